// Lines handed over one at a time, so that a reader of lines never holds more than one.
#pragma once

#include "byte_scan.hpp"

#include <cstddef>
#include <cstring>
#include <optional>
#include <string_view>

namespace kworender::io {

// Gives the lines of a text in order, each with its line feed when it has one, and none
// after the last. A view it gives lasts until the next call. The bytes at hand are a range
// the source keeps; a line found whole in them costs no call, and only at their end does the
// source go for more (more_lines).
class LineSource {
  public:
    LineSource(const LineSource&) = delete;
    LineSource& operator=(const LineSource&) = delete;

    std::optional<std::string_view> next_line() {
        if (const char* newline = find_line_feed(next_, end_)) {
            const std::string_view line(next_, static_cast<std::size_t>(newline + 1 - next_));
            next_ = newline + 1;
            ++lines_given_;
            return line;
        }
        return more_lines();
    }
    std::optional<std::string_view> operator()() { return next_line(); }

    // Whether the bytes from begin to end, a line just given, hold no carriage return and
    // no NUL. Once this many lines of the bytes at hand are asked about, the rest of them is
    // searched at once, so that a reader that refuses those bytes need not look for them
    // line by line; a reader that asks about few lines (it reads most lines straight from
    // the bytes at hand) has only those searched.
    static constexpr std::size_t LINES_BEFORE_ONE_SEARCH = 32;
    bool line_free_of_cr_and_nul(const char* begin, const char* end) {
        if (rest_free_of_cr_and_nul_ == Known::no && ++lines_asked_ == LINES_BEFORE_ONE_SEARCH) {
            rest_free_of_cr_and_nul_ = holds_cr_or_nul(begin, end_) ? Known::holds : Known::free;
        }
        return rest_free_of_cr_and_nul_ == Known::free || !holds_cr_or_nul(begin, end);
    }

    // The bytes at hand not yet given, for a reader that recognises a line there itself and
    // then takes it with take_through; a line past them is only found by next_line.
    const char* unread() const { return next_; }
    const char* unread_end() const { return end_; }
    // Gives the lines up to the one that ends at line_feed, a line feed in the bytes at hand,
    // as taken: count of them.
    void take_through(const char* line_feed, std::size_t count = 1) {
        next_ = line_feed + 1;
        lines_given_ += count;
    }

  protected:
    LineSource() = default;
    ~LineSource() = default;

    // The next line when the bytes at hand hold no line feed: refills them (setting next_
    // and end_) and looks again, or gives the last line without its line feed, or none.
    virtual std::optional<std::string_view> more_lines() = 0;

    // After the bytes at hand were refilled: forgets what was found in the bytes before.
    void check_bytes_at_hand() {
        rest_free_of_cr_and_nul_ = Known::no;
        lines_asked_ = 0;
    }

    const char* next_ = nullptr; // the bytes at hand not yet given
    const char* end_ = nullptr;
    std::size_t lines_given_ = 0; // whole, with their line feeds

  private:
    // What a search of the bytes at hand, from a line asked about to their end, found.
    enum class Known { no, free, holds };
    Known rest_free_of_cr_and_nul_ = Known::no;
    std::size_t lines_asked_ = 0; // since the bytes at hand were refilled
};

// The lines of text in memory; text must outlive the source.
class TextLines final : public LineSource {
  public:
    explicit TextLines(std::string_view text) {
        next_ = text.data();
        end_ = text.data() + text.size();
        check_bytes_at_hand();
    }

  private:
    std::optional<std::string_view> more_lines() override {
        if (next_ == end_) {
            return std::nullopt;
        }
        const std::string_view last(next_, static_cast<std::size_t>(end_ - next_));
        next_ = end_;
        return last;
    }
};

inline TextLines lines_of(std::string_view text) {
    return TextLines(text);
}

} // namespace kworender::io
