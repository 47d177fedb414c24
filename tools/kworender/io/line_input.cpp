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
    // The bytes not yet given move to the front; the buffer grows only for a line longer
    // than it, up to the longest line and its line feed.
    char* data = buffer_.data();
    const char* next = next_ ? next_ : data;
    const auto kept = static_cast<std::size_t>((end_ ? end_ : data) - next);
    std::memmove(data, next, kept);
    if (kept == buffer_.size()) {
        buffer_.resize(std::min(buffer_.size() * 2, MAX_LINE_LENGTH + 1));
        data = buffer_.data();
    }
    // Read only one byte past the bound, so that an endless input stops right there.
    std::size_t wanted = buffer_.size() - kept;
    if (bounded_) {
        wanted = static_cast<std::size_t>(
            std::min<std::uint64_t>(wanted, MAX_READ_ONCE_TEXT + 1 - total_));
    }
    const std::size_t got = std::fread(data + kept, 1, wanted, stream_.get());
    next_ = data;
    end_ = data + kept + got;
    check_bytes_at_hand();
    check_read(stream_.get(), name_);
    total_ += got;
    if (bounded_ && total_ > MAX_READ_ONCE_TEXT) {
        throw ToolError(name_ + ": more than " + mebibytes(MAX_READ_ONCE_TEXT) +
                        ", the most read from a pipe or a device (save it to a file first)");
    }
    return got > 0;
}

std::optional<std::string_view> LineInput::more_lines() {
    for (;;) {
        // Only the bytes just read are searched: those before them hold no line feed.
        const auto searched = static_cast<std::size_t>(end_ - next_);
        if (searched > MAX_LINE_LENGTH) {
            throw ToolError(name_ + ": line " + std::to_string(lines_given_ + 1) +
                            ": longer than " + mebibytes(MAX_LINE_LENGTH) +
                            ", the longest line read");
        }
        if (!fill()) {
            break;
        }
        if (const char* newline = find_line_feed(next_ + searched, end_)) {
            // The buffer holds at most the longest line and its line feed.
            const std::string_view line(next_, static_cast<std::size_t>(newline + 1 - next_));
            next_ = newline + 1;
            ++lines_given_;
            return line;
        }
    }
    if (next_ == end_) {
        return std::nullopt;
    }
    const std::string_view last(next_, static_cast<std::size_t>(end_ - next_));
    next_ = end_;
    return last;
}

} // namespace kworender::io
