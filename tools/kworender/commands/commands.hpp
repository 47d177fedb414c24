// The subcommands of kworender, each registered on the app by its own function. Each one
// reports failure by throwing ToolError (io/tool_error.hpp), which main turns into one line
// on standard error and exit status 1.
#pragma once

#include <CLI/CLI.hpp>

#include <string>

namespace kworender {

// The help shape every subcommand shares; set before the subcommands are added, which take
// it over from the app.
void use_help_format(CLI::App& app);
// The arguments a command's usage line shows after its name, in the README's words.
void set_usage(CLI::App& command, std::string arguments);

// Adds every subcommand to app, in the order kworender --help lists them (the table in
// command_table.cpp).
void add_commands(CLI::App& app);

} // namespace kworender
