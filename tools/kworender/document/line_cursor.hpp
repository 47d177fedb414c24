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
    explicit LineCursor(io::LineSource source) : source_(std::move(source)) {}

    // The next line without its line feed, or none at the end or after a failure. A line
    // with a carriage return or a NUL, or without its line feed, is a failure.
    std::optional<std::string_view> peek();
    void advance();
    bool at_end();

    // Takes the next line when it is exactly line; a failure otherwise.
    void expect(std::string_view line);
    // The rest of the next line when it starts with prefix; the line is not taken, so a
    // value that turns out wrong fails on its own line.
    std::optional<std::string_view> value_after(std::string_view prefix);

    // Fails on the next line (the end of the document when there is none): "expected what,
    // found ..." with the line as found.
    void fail_expected(std::string_view what);
    // Fails on the next line with a message of its own.
    void fail(std::string message);

    // Forgets the failure and skips to the next line that is one of resume_at (or the end),
    // so that a checker can read on and find the next problem.
    void recover(std::span<const std::string_view> resume_at);

    bool failed() const { return failure_.has_value(); }
    std::size_t failure_line() const { return failure_line_; }
    const std::string& failure_message() const { return *failure_; }

  private:
    // Fetches the next line once; false at the end.
    bool next_raw();

    // What the next line holds that the format refuses, found when it is fetched.
    enum class LineState { whole, carriage_return, nul, no_line_feed };

    io::LineSource source_;
    bool has_next_ = false; // valid while fetched_
    std::string_view line_; // the next line without its line feed
    LineState state_ = LineState::whole;
    bool fetched_ = false;
    std::size_t line_number_ = 1; // of the next line
    std::optional<std::string> failure_;
    std::size_t failure_line_ = 0;
};

} // namespace kworender::document
