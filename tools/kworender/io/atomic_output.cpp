#include "atomic_output.hpp"

#include "tool_error.hpp"

#include <cerrno>
#include <cstring>
#include <random>
#include <string>

namespace kworender {
namespace {

constexpr int TEMPORARY_NAME_ATTEMPTS = 100;

std::string error_text() {
    return std::strerror(errno);
}

} // namespace

AtomicOutput::AtomicOutput(std::filesystem::path target) : target_(std::move(target)) {
    std::random_device random;
    for (int attempt = 0; attempt < TEMPORARY_NAME_ATTEMPTS && !stream_; ++attempt) {
        temporary_ = target_;
        temporary_ += ".tmp-" + std::to_string(random());
        // "x": fail rather than open a file that already exists.
        stream_ = std::fopen(temporary_.string().c_str(), "wbx");
        if (!stream_ && errno != EEXIST) {
            break;
        }
    }
    if (!stream_) {
        throw ToolError(target_.string() + ": cannot create a file beside it: " + error_text());
    }
}

AtomicOutput::~AtomicOutput() {
    if (stream_) {
        std::fclose(stream_);
    }
    if (!committed_) {
        std::error_code ignored;
        std::filesystem::remove(temporary_, ignored);
    }
}

void AtomicOutput::commit() {
    const bool written = !std::ferror(stream_) && std::fflush(stream_) == 0;
    const int closed = std::fclose(stream_);
    stream_ = nullptr;
    if (!written || closed != 0) {
        throw ToolError(target_.string() + ": cannot write: " + error_text());
    }
    std::error_code error;
    std::filesystem::rename(temporary_, target_, error);
    if (error) {
        throw ToolError(target_.string() + ": cannot replace: " + error.message());
    }
    committed_ = true;
}

void write_file_atomically(const std::filesystem::path& path, std::span<const uint8_t> bytes) {
    AtomicOutput output(path);
    if (std::fwrite(bytes.data(), 1, bytes.size(), output.stream()) != bytes.size()) {
        throw ToolError(path.string() + ": cannot write: " + error_text());
    }
    output.commit();
}

} // namespace kworender
