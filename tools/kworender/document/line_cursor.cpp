#include "line_cursor.hpp"

#include "hidden_guids.hpp"
#include "io/quoted_bytes.hpp"

#include <algorithm>

namespace kworender::document {
namespace {

// Of a line found in the document, enough to recognise it.
constexpr std::size_t FOUND_BYTES = 40;

} // namespace

std::string quoted_line(std::string_view line, std::size_t max_bytes) {
    const std::string quoted = io::quote_bytes(line.substr(0, max_bytes));
    return line.size() > max_bytes ? quoted + "..." : quoted;
}

std::optional<std::string_view> LineCursor::next_raw() {
    if (!fetched_) {
        next_ = source_();
        fetched_ = true;
    }
    return next_;
}

bool LineCursor::at_end() {
    return !failed() && !next_raw();
}

std::optional<std::string_view> LineCursor::peek() {
    const auto raw = failed() ? std::nullopt : next_raw();
    if (!raw) {
        return std::nullopt;
    }
    const bool ended = raw->ends_with('\n');
    const std::string_view line = ended ? raw->substr(0, raw->size() - 1) : *raw;
    if (line.find('\r') != std::string_view::npos) {
        fail("expected a line feed alone at the end of the line, found a carriage return");
        return std::nullopt;
    }
    if (line.find('\0') != std::string_view::npos) {
        fail("expected text, found a NUL byte");
        return std::nullopt;
    }
    if (!ended) {
        fail("expected a line feed at the end of the last line");
        return std::nullopt;
    }
    return line;
}

void LineCursor::advance() {
    next_raw(); // the line is taken, whether it was looked at or not
    fetched_ = false;
    next_.reset();
    ++line_number_;
}

void LineCursor::expect(std::string_view line) {
    const auto next = peek();
    if (next == line) {
        advance();
    } else {
        fail_expected(quoted_line(line));
    }
}

std::optional<std::string_view> LineCursor::value_after(std::string_view prefix) {
    const auto next = peek();
    if (!next || !next->starts_with(prefix)) {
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
    while (const auto raw = next_raw()) {
        // Only a whole line, with its line feed, so that reading on from it takes it.
        if (raw->ends_with('\n') && std::find(resume_at.begin(), resume_at.end(),
                                              raw->substr(0, raw->size() - 1)) != resume_at.end()) {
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
