// The tool's exit statuses, as its manual page lists them: 0, 1, and 2 where diff gives it.
#pragma once

namespace kworender::exit_status {

inline constexpr int SUCCESS = 0;
// Bad input, a failing output, a command line mistake or any other error, said on standard
// error; for diff, the documents differ.
inline constexpr int FAILURE = 1;
// diff only: a file could not be read or is not a well-formed document, or its command line
// has a mistake, as diff itself says trouble.
inline constexpr int DIFF_TROUBLE = 2;

// The status of a command line mistake made in the named subcommand (none: before one).
constexpr int command_line_mistake(bool in_diff) {
    return in_diff ? DIFF_TROUBLE : FAILURE;
}

} // namespace kworender::exit_status
