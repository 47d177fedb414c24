// The one line kworender prints for a command line mistake.
#pragma once

#include <CLI/CLI.hpp>

#include <string>

namespace kworender {

// For CLI11's failure_message: "kworender: render: unknown option --bogus (kworender render
// --help shows the usage)", lower case after the command, with its line feed. app is the
// tool's own app after the parse that failed.
std::string mistake_message(const CLI::App* app, const CLI::Error& error);

} // namespace kworender
