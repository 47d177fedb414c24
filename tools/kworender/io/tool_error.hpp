// The tool's failures, and the one way its messages reach standard error.
#pragma once

#include "quoted_bytes.hpp"

#include <cstdio>
#include <exception>
#include <new>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace kworender::io {

// A subcommand's failure: main prints each message, which names the file it is about, as a
// line of its own.
class ToolError : public std::runtime_error {
  public:
    explicit ToolError(const std::string& message)
        : std::runtime_error(message), messages_{message} {}
    // Several problems found in one input, in the order they were found; not empty.
    explicit ToolError(std::vector<std::string> messages)
        : std::runtime_error(messages.front()), messages_(std::move(messages)) {}

    const std::vector<std::string>& messages() const noexcept { return messages_; }

  private:
    std::vector<std::string> messages_;
};

// The input is not what its format allows; the caller adds where it came from.
struct FormatError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// File names and other user data reach the terminal escaped, whatever a message holds, and a
// newline in them cannot start a second line.
inline void report(const std::string& message) {
    std::fprintf(stderr, "kworender: %s\n", escape_unprintable(message).c_str());
}

// Reports the exception being handled, inside a catch block: each of a ToolError's messages,
// "out of memory" said without allocating (there may be no memory left to build a message
// in), any other exception's text. The caller picks the exit status.
inline void report_current_exception() noexcept {
    try {
        throw;
    } catch (const ToolError& error) {
        for (const std::string& message : error.messages()) {
            report(message);
        }
    } catch (const std::bad_alloc&) {
        std::fputs("kworender: out of memory\n", stderr);
    } catch (const std::exception& error) {
        report(error.what());
    } catch (...) {
        std::fputs("kworender: unknown failure\n", stderr);
    }
}

// Fails with each problem, prefixed with where it was found, when there is any.
inline void fail_on_problems(const std::string& where, const std::vector<std::string>& problems) {
    if (problems.empty()) {
        return;
    }
    std::vector<std::string> messages;
    for (const std::string& problem : problems) {
        messages.push_back(where + ": " + problem);
    }
    throw ToolError(std::move(messages));
}

} // namespace kworender::io
