// The part of AtomicOutput that is the same on every system: writing, buffering, the check
// against the inputs. Opening and committing are in atomic_output_posix.cpp and
// atomic_output_windows.cpp, the removal on a signal in removal_on_signal.cpp.
#include "atomic_output.hpp"

#include "atomic_output_shared.hpp"
#include "tool_error.hpp"

#include <cstring>
#include <filesystem>
#include <system_error>

#include <sys/stat.h>

namespace kworender::io {
namespace {

namespace fs = std::filesystem;
using atomic_output_shared::error_text;

// Checks an output name against the inputs, then carries bytes to the stdio stream that the
// platform constructors open, turning a short write into a ToolError. The two platform halves call
// the shared helpers here, and both run the hook below in commit(), after the temporary file is
// closed and before the rename.
void (*before_replace_hook)() = nullptr;

} // namespace

void set_before_replace_hook(void (*hook)()) {
    before_replace_hook = hook;
}

namespace atomic_output_shared {

std::string error_text(int error) {
    return std::strerror(error);
}

fs::path directory_of(const fs::path& file) {
    const fs::path parent = file.parent_path();
    return parent.empty() ? fs::path(".") : parent;
}

std::string target_named(const std::string& target) {
    return target.empty() ? "-" : target;
}

void before_replace() {
    if (before_replace_hook) {
        before_replace_hook();
    }
}

} // namespace atomic_output_shared

void refuse_output_over_inputs(const std::string& output,
                               std::initializer_list<std::string> inputs) {
    std::error_code error;
    // A missing output, or one whose status cannot be read, is not a regular file either, so it
    // returns here without an error.
    if (output == "-" || !fs::is_regular_file(fs::status(output, error))) {
        return;
    }
    for (const std::string& input : inputs) {
        // An input that cannot be compared sets error and counts as no match, so the loop goes on
        // to the next one.
        if (input != "-" && fs::equivalent(output, input, error) && !error) {
            throw ToolError(output + ": is the input " + input + " itself; not writing over it");
        }
    }
}

namespace {

bool is_regular_file(std::FILE* stream) {
#ifndef _WIN32
    struct stat info {};
    return fstat(fileno(stream), &info) == 0 && S_ISREG(info.st_mode);
#else
    struct _stat64 info {};
    return _fstat64(_fileno(stream), &info) == 0 && (info.st_mode & _S_IFMT) == _S_IFREG;
#endif
}

} // namespace

void AtomicOutput::buffer_for_large_writes() {
    if (!is_regular_file(stream_)) {
        std::setvbuf(stream_, nullptr, _IONBF, 0);
        return;
    }
    static char buffer[std::size_t{1} << 20];
    static bool given = false;
    // Two streams must not share the one static buffer; given stays false when setvbuf refuses, so
    // a later output may still get it.
    if (!given) {
        given = std::setvbuf(stream_, buffer, _IOFBF, sizeof buffer) == 0;
    }
}

void AtomicOutput::write(std::string_view bytes) {
    // Success may only mean that stdio's buffer took the bytes; a later failure shows when
    // commit() flushes. An empty view passes, as 0 equals 0.
    if (std::fwrite(bytes.data(), 1, bytes.size(), stream_) != bytes.size()) {
        fail_write(errno);
    }
}

void AtomicOutput::fail_write(int error) const {
    // Tests the stream rather than the name, so /dev/stdout on POSIX is reported as standard
    // output too.
    if (stream_ == stdout) {
        throw ToolError("standard output: " + error_text(error));
    }
    throw ToolError(target_ + ": cannot write: " + error_text(error));
}

} // namespace kworender::io
