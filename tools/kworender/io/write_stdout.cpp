#include "commands.hpp"
#include "tool_error.hpp"

#include <cerrno>
#include <cstring>
#include <iostream>

namespace kworender {

void write_stdout(const std::string& text) {
    if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size() ||
        std::fflush(stdout) != 0) {
        throw ToolError("standard output: " + std::string(std::strerror(errno)));
    }
}

void finish_stdout() {
    errno = 0;
    std::cout.flush();
    const bool flushed = std::fflush(stdout) == 0;
    if (flushed && !std::ferror(stdout) && std::cout.good()) {
        return;
    }
    // An earlier write may have failed where errno has since been reused.
    const int error = errno != 0 ? errno : EIO;
    throw ToolError("standard output: " + std::string(std::strerror(error)));
}

} // namespace kworender
