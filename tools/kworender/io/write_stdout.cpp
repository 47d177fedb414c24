#include "write_stdout.hpp"

#include "tool_error.hpp"

#include <cstdio>

namespace kworender {

void write_stdout(const std::string& text) {
    if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size() ||
        std::fflush(stdout) != 0) {
        throw ToolError("cannot write to standard output");
    }
}

} // namespace kworender
