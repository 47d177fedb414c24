#include "output.hpp"

#include "atomic_output.hpp"
#include "input.hpp"
#include "standard_descriptors.hpp"
#include "tool_error.hpp"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>

namespace kworender::io {
namespace {

[[noreturn]] void throw_output_error(const std::string& where, int error) {
    throw ToolError(where + ": " + std::strerror(error != 0 ? error : EIO));
}

} // namespace

void write_stdout(std::string_view text) {
    require_open_at_start(1);
    // Appending to an input would widen it, or feed the output back in.
    refuse_output_on_input(1, "standard output");
    if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size() ||
        std::fflush(stdout) != 0) {
        throw_output_error("standard output", errno);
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
    throw_output_error("standard output", errno != 0 ? errno : earlier_error);
}

void write_output(const std::string& target, std::string_view text) {
    AtomicOutput output(target);
    output.write(text);
    output.commit();
}

void write_output(const std::string& target, std::span<const std::uint8_t> bytes) {
    write_output(target,
                 std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

} // namespace kworender::io
