// Descriptors 0, 1 and 2 as the tool found them, and the paths that name a descriptor. A
// descriptor the caller left closed would otherwise be taken by the first file the tool
// opens, and /dev/stdout would then name an input.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace kworender::io {

// Opens /dev/null onto each of 0, 1 and 2 that is closed, for the use it does not serve (read
// only for output, write only for input, so that any use of it fails), and remembers which
// were closed. First thing in main, before anything else is opened.
void open_closed_standard_descriptors();

// "standard input", "standard output" or "standard error".
std::string standard_descriptor_name(int descriptor);

// Throws ToolError "standard output: Bad file descriptor" (or input, error) when the
// descriptor (0, 1 or 2) was closed when the tool started; does nothing for any other.
void require_open_at_start(int descriptor);

// The descriptor a path names as the system's own names for descriptors do: /dev/stdin,
// /dev/stdout, /dev/stderr, /dev/fd/N, /proc/self/fd/N, /proc/thread-self/fd/N and /proc/PID/fd/N
// with the tool's own PID; none for any other path.
std::optional<int> named_descriptor(std::string_view path);

} // namespace kworender::io
