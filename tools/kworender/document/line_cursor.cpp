/*
 * Holds the less travelled paths of the cursor: refused lines, failure messages and recovery. A
 * line is judged once, when it is fetched; peek_refused turns that judgement into a failure, fail
 * keeps only the first one, and recover clears it and skips ahead. Failing does not take the line.
 */
#include "line_cursor.hpp"

#include "hidden_guids.hpp"
#include "io/byte_scan.hpp"
#include "io/quoted_bytes.hpp"

#include <algorithm>
#include <cstring>

namespace kworender::document {
namespace {

// Of a line found in the document, enough to recognise it.
constexpr std::size_t FOUND_BYTES = 40;

} // namespace

std::string quoted_line(std::string_view line, std::size_t max_bytes) {
    // Cut before quoting, so no escape is split and max_bytes counts the line's own bytes.
    const std::string quoted = io::quote_bytes(line.substr(0, max_bytes));
    return line.size() > max_bytes ? quoted + "..." : quoted;
}

LineCursor::LineState LineCursor::refused_state() const {
    // A line with both is refused for the carriage return.
    return line().find('\r') != std::string_view::npos ? LineState::carriage_return
                                                       : LineState::nul;
}

bool LineCursor::ends_in_crlf() {
    return next_raw() && state_ == LineState::carriage_return && line().ends_with('\r');
}

std::optional<std::string_view> LineCursor::peek_refused() {
    if (failed() || !next_raw()) {
        return std::nullopt;
    }
    switch (state_) {
    case LineState::whole:
        return line();
    case LineState::carriage_return:
        fail("expected a line feed alone at the end of the line, found a carriage return");
        break;
    case LineState::nul:
        fail("expected text, found a NUL byte");
        break;
    case LineState::no_line_feed:
        fail("expected a line feed at the end of the last line");
        break;
    }
    return std::nullopt;
}

void LineCursor::fail_expected(std::string_view what) {
    if (failed()) {
        return;
    }
    const auto next = peek();
    if (failed()) {
        return; // the line itself is broken, and that is the first thing to fix
    }
    fail("expected " + std::string(what) + ", found " +
         (next ? quoted_line(hide_found_text_ ? with_text_hidden(*next) : with_guids_hidden(*next),
                             FOUND_BYTES)
               : std::string("the end of the document")));
}

void LineCursor::recover(std::span<const std::string_view> resume_at) {
    failure_.reset();
    // next_raw rather than peek, so broken lines are passed over without a new failure. The search
    // starts at the next line, which may be the very one that failed.
    while (next_raw()) {
        // Only a whole line, with its line feed, so that reading on from it takes it.
        if (state_ != LineState::no_line_feed &&
            std::find(resume_at.begin(), resume_at.end(), line()) != resume_at.end()) {
            return;
        }
        advance();
    }
}

void LineCursor::fail(std::string message) {
    if (!failed()) {
        failure_ = std::move(message);
        // line_number_ is that of the next line, the one the message is about.
        failure_line_ = line_number_;
    }
}

} // namespace kworender::document
