// The descriptors as the tool found them, 0, 1 and 2 kept taken, and the paths spelled as
// names of descriptors. A descriptor the caller left closed would otherwise be taken by the
// first file the tool opens, and /dev/stdout would then name an input.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kworender::io {

// Remembers which descriptors are open, then opens /dev/null onto each of 0, 1 and 2 that is
// closed, for the use it does not serve (read only for output, write only for input, so that
// any use of it fails). First thing in main, before anything else is opened.
void open_closed_standard_descriptors();

// Whether descriptor was open when the tool started (open_closed_standard_descriptors); in a
// process that never called it, whether it is open now.
bool open_at_start(int descriptor);

// The descriptors that were open when the tool started, in rising order.
const std::vector<int>& descriptors_open_at_start();

// "standard input", "standard output" or "standard error".
std::string standard_descriptor_name(int descriptor);

// Throws ToolError "standard output: Bad file descriptor" (or input, error) when the
// descriptor (0, 1 or 2) was closed when the tool started; does nothing for any other.
void require_open_at_start(int descriptor);

// The descriptor a path names as the system's own names for descriptors do, once the path is
// made lexically normal (// and /./ folded): /dev/stdin, /dev/stdout, /dev/stderr, /dev/fd/N,
// /proc/self/fd/N, /proc/thread-self/fd/N and /proc/PID/fd/N with the tool's own PID; none
// for any other path. Only a spelling: io/descriptor_target.hpp says what a path leads to.
std::optional<int> named_descriptor(std::string_view path);

} // namespace kworender::io
