// How the tool fails: a complete one-line message for stderr and a non-zero exit status.
#pragma once

#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

namespace kworender {

// Thrown by a subcommand; main prints "kworender: " and the message and exits with 1.
struct ToolError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Thrown after the problems were already reported, to exit with 1 and print nothing more.
struct ReportedFailure {};

// The input is not what its format allows; the caller adds where it came from.
struct FormatError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

inline void report(const std::string& message) {
    std::fprintf(stderr, "kworender: %s\n", message.c_str());
}

// Reports each problem, prefixed with where it was found, and fails when there was any.
inline void fail_on_problems(const std::string& where, const std::vector<std::string>& problems) {
    for (const std::string& problem : problems) {
        report(where + ": " + problem);
    }
    if (!problems.empty()) {
        throw ReportedFailure{};
    }
}

} // namespace kworender
