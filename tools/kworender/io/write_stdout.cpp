#include "write_stdout.hpp"

#include "tool_error.hpp"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>

namespace kworender::io {

void write_stdout(const std::string& text) {
    if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size() ||
        std::fflush(stdout) != 0) {
        throw ToolError("standard output: " + std::string(std::strerror(errno)));
    }
}

void finish_stdout(int earlier_error) {
    errno = 0;
    std::cout.flush();
    const bool flushed = std::fflush(stdout) == 0;
    if (flushed && !std::ferror(stdout) && std::cout.good()) {
        return;
    }
    // A write that failed earlier may have emptied the buffer: its errno is the reason.
    const int error = errno != 0 ? errno : earlier_error != 0 ? earlier_error : EIO;
    throw ToolError("standard output: " + std::string(std::strerror(error)));
}

} // namespace kworender::io
