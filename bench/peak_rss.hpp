// Peak resident size of one form page render, measured in a fresh process: a process's peak
// never goes down, so each figure needs a process of its own.
#pragma once

#include <string>

namespace kwo_bench {

// The command line option that makes this program the measured child.
inline constexpr const char* RENDER_ONCE_OPTION = "--render-once";

// Starts this program again with RENDER_ONCE_OPTION and path, and returns the peak resident
// size in KiB that the child reports. An empty path measures a child that renders nothing.
long peak_rss_kib_of_render(const std::string& path);

// The child's side: renders FORMA of path (unless it is empty) to /dev/null, then prints its
// peak resident size in KiB. Returns the exit code.
int render_once(const std::string& path);

} // namespace kwo_bench
