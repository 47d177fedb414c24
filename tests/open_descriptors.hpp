// Test helper: how many file descriptors the process has open (Linux only).
#pragma once

#if defined(__linux__)
#include <cstddef>
#include <filesystem>
#include <iterator>

namespace kwo_test {

inline std::size_t open_descriptors() {
    return static_cast<std::size_t>(
        std::distance(std::filesystem::directory_iterator("/proc/self/fd"),
                      std::filesystem::directory_iterator{}));
}

} // namespace kwo_test
#endif
