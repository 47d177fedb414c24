#include "line_cursor.hpp"

#include "hidden_guids.hpp"
#include "io/quoted_bytes.hpp"

#include <algorithm>
#include <cstring>

namespace kworender::document {
namespace {

// Of a line found in the document, enough to recognise it.
constexpr std::size_t FOUND_BYTES = 40;

// Most lines are a few bytes (".X 158"): compared and searched here, byte by byte, rather
// than by calls into the C library, which cost more than the bytes themselves; long lines
// (TEXT content) are searched by memchr.
constexpr std::size_t SHORT_LINE = 32;

bool same_bytes(std::string_view a, std::string_view b) {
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

bool holds(std::string_view line, char byte) {
    if (line.size() > SHORT_LINE) {
        return std::memchr(line.data(), byte, line.size()) != nullptr;
    }
    for (const char c : line) {
        if (c == byte) {
            return true;
        }
    }
    return false;
}

} // namespace

std::string quoted_line(std::string_view line, std::size_t max_bytes) {
    const std::string quoted = io::quote_bytes(line.substr(0, max_bytes));
    return line.size() > max_bytes ? quoted + "..." : quoted;
}

bool LineCursor::next_raw() {
    if (!fetched_) {
        fetched_ = true;
        const std::optional<std::string_view> got = source_();
        has_next_ = got.has_value();
        if (has_next_) {
            // Looked at once, however often the line is asked for.
            const char* data = got->data();
            const std::size_t size = got->size();
            const bool ended = size > 0 && data[size - 1] == '\n';
            line_ = std::string_view(data, ended ? size - 1 : size);
            if (holds(line_, '\r')) {
                state_ = LineState::carriage_return;
            } else if (holds(line_, '\0')) {
                state_ = LineState::nul;
            } else {
                state_ = ended ? LineState::whole : LineState::no_line_feed;
            }
        }
    }
    return has_next_;
}

bool LineCursor::at_end() {
    return !failed() && !next_raw();
}

bool LineCursor::ends_in_crlf() {
    return next_raw() && state_ == LineState::carriage_return && line_.ends_with('\r');
}

std::optional<std::string_view> LineCursor::peek() {
    if (failed() || !next_raw()) {
        return std::nullopt;
    }
    switch (state_) {
    case LineState::whole:
        return line_;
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

void LineCursor::advance() {
    next_raw(); // the line is taken, whether it was looked at or not
    fetched_ = false;
    has_next_ = false;
    ++line_number_;
}

void LineCursor::expect(std::string_view line) {
    const auto next = peek();
    if (next && same_bytes(*next, line)) {
        advance();
    } else {
        fail_expected(quoted_line(line));
    }
}

std::optional<std::string_view> LineCursor::value_after(std::string_view prefix) {
    const auto next = peek();
    if (!next || next->size() < prefix.size() ||
        !same_bytes(next->substr(0, prefix.size()), prefix)) {
        return std::nullopt;
    }
    return next->substr(prefix.size());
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
         (next ? quoted_line(with_guids_hidden(*next), FOUND_BYTES)
               : std::string("the end of the document")));
}

void LineCursor::recover(std::span<const std::string_view> resume_at) {
    failure_.reset();
    while (next_raw()) {
        // Only a whole line, with its line feed, so that reading on from it takes it.
        if (state_ != LineState::no_line_feed &&
            std::find(resume_at.begin(), resume_at.end(), line_) != resume_at.end()) {
            return;
        }
        advance();
    }
}

void LineCursor::fail(std::string message) {
    if (!failed()) {
        failure_ = std::move(message);
        failure_line_ = line_number_;
    }
}

} // namespace kworender::document
