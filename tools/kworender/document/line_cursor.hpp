// The lines of a document one at a time, with the first failure kept: after it every read
// gives nothing, so a reader can be written as straight-line code and look at the failure
// once at the end.
#pragma once

#include "io/line_source.hpp"

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace kworender::document {

// A line quoted for a message as every message quotes bytes (quote_bytes), cut after
// max_bytes.
std::string quoted_line(std::string_view line, std::size_t max_bytes = std::string_view::npos);

class LineCursor {
  public:
    // Reads from source, which must outlive the cursor.
    explicit LineCursor(io::LineSource& source) : source_(source) {}

    // The next line without its line feed, or none at the end or after a failure. A line
    // with a carriage return or a NUL, or without its line feed, is a failure.
    std::optional<std::string_view> peek() {
        if (!failed() && next_raw() && state_ == LineState::whole) {
            return line();
        }
        return peek_refused();
    }
    void advance() {
        next_raw(); // the line is taken, whether it was looked at or not
        fetched_ = false;
        has_next_ = false;
        ++line_number_;
    }
    bool at_end() { return !failed() && !next_raw(); }
    // The next line's bytes as they are, whatever they hold, or none at the end: for telling
    // what kind of file this is before reading it as a document.
    std::optional<std::string_view> next_line_as_found() {
        return next_raw() ? std::optional<std::string_view>(line()) : std::nullopt;
    }
    // Whether the next line ends in CR LF (or, as the last line, in CR), whatever else it
    // holds.
    bool ends_in_crlf();

    // Lets read_lines(at, end) read lines straight from the bytes at hand, from at (the
    // next line's first byte) to end, and takes the lines it read: it moves at past them,
    // each with its line feed, and gives back their count. The lines after them are read as
    // any other. For lines that a reader knows by their first bytes, so that no line feed
    // need be searched for.
    template <typename ReadLines>
    std::size_t take_unread_lines(ReadLines&& read_lines) {
        if (fetched_ || failed()) {
            return 0;
        }
        const char* at = source_.unread();
        const std::size_t taken = read_lines(at, source_.unread_end());
        if (taken > 0) {
            source_.take_through(at - 1, taken);
            line_number_ += taken;
        }
        return taken;
    }
    // Takes the next line when it is exactly line and lies whole in the bytes at hand; false
    // otherwise, nothing taken.
    bool take_unread_line(std::string_view line) {
        return take_unread_lines([line](const char*& at, const char* end) -> std::size_t {
                   const char* line_feed = line_feed_after(at, end, line);
                   at = line_feed ? line_feed + 1 : at;
                   return line_feed ? 1 : 0;
               }) == 1;
    }
    // The line feed after line when the bytes from at (before end) are line and a line feed.
    static const char* line_feed_after(const char* at, const char* end, std::string_view line) {
        if (end - at <= static_cast<std::ptrdiff_t>(line.size()) ||
            !same_bytes({at, line.size()}, line) || at[line.size()] != '\n') {
            return nullptr;
        }
        return at + line.size();
    }

    // Takes the next line when it is exactly line; a failure otherwise.
    void expect(std::string_view line) {
        if (take_unread_line(line)) {
            return;
        }
        const auto next = peek();
        if (next && same_bytes(*next, line)) {
            advance();
        } else {
            fail_expected(quoted_line(line));
        }
    }
    // The rest of the next line when it starts with prefix; the line is not taken, so a
    // value that turns out wrong fails on its own line.
    std::optional<std::string_view> value_after(std::string_view prefix) {
        const auto next = peek();
        if (!next || next->size() < prefix.size() ||
            !same_bytes(next->substr(0, prefix.size()), prefix)) {
            return std::nullopt;
        }
        return next->substr(prefix.size());
    }

    // Fails on the next line (the end of the document when there is none): "expected what,
    // found ..." with the line as found, its GUIDs hidden.
    void fail_expected(std::string_view what);
    // While on, a line found where another was expected is quoted with only its tags shown
    // (with_text_hidden): for the envelope's GUID lines, which may be damaged beyond looking
    // like one.
    void hide_found_text(bool on) { hide_found_text_ = on; }
    // Fails on the next line with a message of its own.
    void fail(std::string message);

    // Forgets the failure and skips to the next line that is one of resume_at (or the end),
    // so that a checker can read on and find the next problem.
    void recover(std::span<const std::string_view> resume_at);

    bool failed() const { return failure_.has_value(); }
    std::size_t failure_line() const { return failure_line_; }
    const std::string& failure_message() const { return *failure_; }

  private:
    // What the next line holds that the format refuses, found when it is fetched.
    enum class LineState { whole, carriage_return, nul, no_line_feed };

    // Most lines are a few bytes (".X 158"): compared here rather than by a call into the C
    // library, which costs more than the bytes themselves.
    static bool same_bytes(std::string_view a, std::string_view b) {
        if (a.size() != b.size()) {
            return false;
        }
        for (std::size_t i = 0; i < a.size(); ++i) {
            if (a[i] != b[i]) {
                return false;
            }
        }
        return true;
    }

    // Fetches the next line once; false at the end.
    bool next_raw() {
        if (!fetched_) {
            fetch();
        }
        return has_next_;
    }
    void fetch() {
        fetched_ = true;
        const std::optional<std::string_view> got = source_.next_line();
        has_next_ = got.has_value();
        if (!has_next_) {
            return;
        }
        // Looked at once, however often the line is asked for.
        const char* data = got->data();
        const std::size_t size = got->size();
        const bool ended = size > 0 && data[size - 1] == '\n';
        line_data_ = data;
        line_size_ = ended ? size - 1 : size;
        if (!source_.line_free_of_cr_and_nul(data, data + line_size_)) {
            state_ = refused_state();
        } else {
            state_ = ended ? LineState::whole : LineState::no_line_feed;
        }
    }
    // What a line with a carriage return or a NUL is refused for.
    LineState refused_state() const;
    // What peek gives for a line that is not whole: the failure it is, or none at the end.
    std::optional<std::string_view> peek_refused();

    // The next line without its line feed, as two members apart: a view stored in two
    // parts and read back as one 16-byte load would wait for both stores, on every line.
    std::string_view line() const { return {line_data_, line_size_}; }

    io::LineSource& source_;
    const char* line_data_ = nullptr;
    bool has_next_ = false; // valid while fetched_
    LineState state_ = LineState::whole;
    bool fetched_ = false;
    bool hide_found_text_ = false;
    std::size_t line_size_ = 0;
    std::size_t line_number_ = 1; // of the next line
    std::optional<std::string> failure_;
    std::size_t failure_line_ = 0;
};

} // namespace kworender::document
