// Where the tool's output goes: standard output, or the file a command's -o names (written
// through AtomicOutput, whole or not at all). Every failure is reported.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace kworender::io {

// Writes text to stdout; throws ToolError when stdout cannot take it or was closed when the
// tool started ("standard output: Bad file descriptor"), before writing anything.
void write_stdout(std::string_view text);

// Flushes stdout and std::cout; throws ToolError ("standard output: ...") when anything
// written to them was lost. earlier_error is errno after writes that may have failed.
void finish_stdout(int earlier_error = 0);

// Writes bytes to target as -o writes (io/atomic_output.hpp): standard output for "-" or an
// empty target.
void write_output(const std::string& target, std::string_view text);
void write_output(const std::string& target, std::span<const std::uint8_t> bytes);

} // namespace kworender::io
