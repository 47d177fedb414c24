/*
 * Collects the text by letting the callback fill a scratch stream, then rewinding that stream and
 * reading it back whole.
 */
#include "captured_output.hpp"

#include "input.hpp"
#include "stream.hpp"
#include "temporary_file.hpp"
#include "tool_error.hpp"

#include <cerrno>
#include <cstring>

namespace kworender::io {

namespace {

constexpr const char* WHAT = "the library's output";

} // namespace

std::string capture_output(const std::function<void(std::FILE*)>& write) {
    const Stream out(open_scratch_stream());
    const auto fail = [] {
        throw ToolError(std::string(WHAT) +
                        ": cannot keep it in a temporary file: " + std::strerror(errno));
    };
    if (!out) {
        fail();
    }
    write(out.get());
    // The flush makes a failed buffered write show here rather than as missing text, and without
    // the rewind reading would start after the last byte written.
    if (std::ferror(out.get()) || std::fflush(out.get()) != 0 ||
        std::fseek(out.get(), 0, SEEK_SET) != 0) {
        fail();
    }
    const std::vector<std::uint8_t> bytes = read_stream_bytes(out.get(), WHAT);
    return std::string(bytes.begin(), bytes.end());
}

} // namespace kworender::io
