// Whether an output path names one of the process's descriptors, by what the kernel finds at
// its end rather than by how it is spelled: /dev/stdout in any spelling, /dev/fd/N,
// /proc/self/fd/N and a link to any of them all lead through /proc's links to open files.
#pragma once

#include <optional>
#include <string>

namespace kworender::io {

// The descriptor, open when the tool started, whose open file target leads to; nothing when
// target names a file by its path (or /proc cannot say). Throws ToolError "TARGET: Bad file
// descriptor" ("standard output: Bad file descriptor" for 0 to 2) when target leads to a
// descriptor that was not open at start, whatever the tool opened on it since.
std::optional<int> descriptor_named_by(const std::string& target);

} // namespace kworender::io
