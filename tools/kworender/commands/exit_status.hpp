// The tool's exit statuses, as its manual page lists them.
#pragma once

#include <CLI/CLI.hpp>

namespace kworender::exit_status {

inline constexpr int SUCCESS = 0;
// Bad input, a failing output or any other error, said on standard error; for diff, the
// documents differ.
inline constexpr int FAILURE = 1;
// diff only: a file could not be read or is not a well-formed document.
inline constexpr int DIFF_TROUBLE = 2;
// A command line mistake is above 100, one status for each kind of mistake: the parser's
// (CLI::ExitCodes), which scripts may have come to tell apart. A word that names no command
// has the status of a missing one.
inline constexpr int UNKNOWN_COMMAND = static_cast<int>(CLI::ExitCodes::RequiredError);

} // namespace kworender::exit_status
