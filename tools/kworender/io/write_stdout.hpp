// Standard output as the tool writes it: whole texts, with a failure reported.
#pragma once

#include <string>

namespace kworender::io {

// Writes text to stdout; throws ToolError when stdout cannot take it.
void write_stdout(const std::string& text);

// Flushes stdout and std::cout; throws ToolError ("standard output: ...") when anything
// written to them was lost. earlier_error is errno after writes that may have failed.
void finish_stdout(int earlier_error = 0);

} // namespace kworender::io
