// AtomicOutput on Windows: the same temporary file and rename as on POSIX, with the old
// file's attributes kept; no links are followed.
#ifdef _WIN32

#include "atomic_output.hpp"

#include "atomic_output_shared.hpp"
#include "output.hpp"
#include "removal_on_signal.hpp"
#include "temporary_file.hpp"
#include "tool_error.hpp"

#include <cstdio>
#include <filesystem>
#include <system_error>

#define WIN32_LEAN_AND_MEAN
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

namespace kworender::io {
namespace {

namespace fs = std::filesystem;
using namespace atomic_output_shared;

// The attributes that belong to the file replaced and so go over to the new one, as its
// mode does on POSIX.
constexpr DWORD KEPT_ATTRIBUTES = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN |
                                  FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE;

DWORD settable(DWORD attributes) {
    return attributes == 0 ? FILE_ATTRIBUTE_NORMAL : attributes;
}

} // namespace

// Windows has no SIGXFSZ.
void report_file_size_limit_as_error() {}

AtomicOutput::AtomicOutput(const std::string& target)
    : target_(target_named(target)), final_(target_) {
    if (target_ == "-") {
        stream_ = stdout;
        return;
    }
    TemporaryFile file =
        create_temporary_file((directory_of(final_) / TEMPORARY_STEM).string(), "wb");
    if (!file.stream) {
        throw ToolError(target_ + ": cannot create a file beside it: " + error_text());
    }
    temporary_ = std::move(file.name);
    stream_ = file.stream.release();
    arm_removal(-1, temporary_.c_str(), nullptr);
}

AtomicOutput::~AtomicOutput() {
    if (stream_ && stream_ != stdout) {
        std::fclose(stream_);
    }
    if (!temporary_.empty()) {
        if (!committed_) {
            std::remove(temporary_.c_str());
        }
        disarm_removal();
    }
}

void AtomicOutput::commit() {
    if (stream_ == stdout) {
        finish_stdout(errno); // the library's writes that failed left their reason there
        committed_ = true;
        return;
    }
    const bool written = !std::ferror(stream_) && std::fflush(stream_) == 0;
    const int closed = std::fclose(stream_);
    stream_ = nullptr;
    if (!written || closed != 0) {
        throw ToolError(target_ + ": cannot write: " + error_text());
    }
    before_replace();
    // The new file takes the old one's attributes before it takes its name. A read-only file
    // cannot be replaced, so it loses that attribute first, and gets it back if the rename
    // fails.
    const DWORD old = ::GetFileAttributesA(final_.c_str());
    const bool replacing = old != INVALID_FILE_ATTRIBUTES && !(old & FILE_ATTRIBUTE_DIRECTORY);
    if (replacing) {
        ::SetFileAttributesA(temporary_.c_str(), settable(old & KEPT_ATTRIBUTES));
        if (old & FILE_ATTRIBUTE_READONLY) {
            ::SetFileAttributesA(final_.c_str(), settable(old & ~DWORD{FILE_ATTRIBUTE_READONLY}));
        }
    }
    std::error_code error;
    fs::rename(temporary_, final_, error);
    if (error) {
        if (replacing) {
            ::SetFileAttributesA(final_.c_str(), old);
            // So that the destructor can remove it.
            ::SetFileAttributesA(temporary_.c_str(), FILE_ATTRIBUTE_NORMAL);
        }
        throw ToolError(target_ + ": cannot replace: " + error.message());
    }
    committed_ = true;
}

} // namespace kworender::io

#endif
