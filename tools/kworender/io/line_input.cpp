#include "line_input.hpp"

#include "tool_error.hpp"

#include <algorithm>
#include <cstring>

namespace kworender::io {
namespace {

constexpr std::size_t BUFFER_SIZE = std::size_t{1} << 16;

std::string mebibytes(std::uint64_t bytes) {
    return std::to_string(bytes >> 20) + " MiB";
}

} // namespace

LineInput::LineInput(const std::string& name)
    : name_(input_name(name)), stream_(open_input(name)), bounded_(is_read_once(name)),
      buffer_(BUFFER_SIZE) {}

bool LineInput::fill() {
    if (std::feof(stream_.get())) {
        return false; // a terminal would wait for another end of input
    }
    // Read only one byte past the bound, so that an endless input stops right there.
    std::size_t wanted = buffer_.size();
    if (bounded_) {
        wanted = static_cast<std::size_t>(
            std::min<std::uint64_t>(wanted, MAX_READ_ONCE_TEXT + 1 - total_));
    }
    begin_ = 0;
    end_ = std::fread(buffer_.data(), 1, wanted, stream_.get());
    check_read(stream_.get(), name_);
    total_ += end_;
    if (bounded_ && total_ > MAX_READ_ONCE_TEXT) {
        throw ToolError(name_ + ": more than " + mebibytes(MAX_READ_ONCE_TEXT) +
                        ", the most read from a pipe or a device (save it to a file first)");
    }
    return end_ > 0;
}

std::optional<std::string_view> LineInput::next_line() {
    line_.clear();
    ++line_number_;
    for (;;) {
        if (begin_ == end_ && !fill()) {
            break;
        }
        const char* start = buffer_.data() + begin_;
        const auto* newline = static_cast<const char*>(std::memchr(start, '\n', end_ - begin_));
        const std::size_t taken =
            newline ? static_cast<std::size_t>(newline - start) + 1 : end_ - begin_;
        if (line_.size() + taken - (newline ? 1 : 0) > MAX_LINE_LENGTH) {
            throw ToolError(name_ + ": line " + std::to_string(line_number_) + ": longer than " +
                            mebibytes(MAX_LINE_LENGTH) + ", the longest line read");
        }
        begin_ += taken;
        if (newline && line_.empty()) {
            return std::string_view(start, taken); // whole in the buffer: no copy
        }
        line_.append(start, taken);
        if (newline) {
            return line_;
        }
    }
    if (line_.empty()) {
        return std::nullopt;
    }
    return line_;
}

LineSource LineInput::source() {
    return [this] { return next_line(); };
}

} // namespace kworender::io
