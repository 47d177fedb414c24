// The one line kworender prints for a command line mistake.
#pragma once

#include <CLI/CLI.hpp>

#include <optional>
#include <string>

namespace kworender {

// For CLI11's failure_message: "kworender: render: unknown option --bogus (kworender render
// --help shows the usage)", lower case after the command, with its line feed. app is the
// tool's own app after the parse that failed.
std::string mistake_message(const CLI::App* app, const CLI::Error& error);

// The first word of argv that is not an option names the subcommand; CLI11 would only say
// that one is required. Returns the message for a word that names none of app's, with the
// nearest name when one is at most two edits away, or nothing.
std::optional<std::string> unknown_command(const CLI::App& app, int argc, char** argv);

} // namespace kworender
