// The subcommands of kworender, each registered on the app by its own function. Each one
// reports failure by throwing ToolError (io/tool_error.hpp), which main turns into one line
// on standard error and exit status 1.
#pragma once

#include <CLI/CLI.hpp>

#include <string>
#include <vector>

namespace kworender {

// The help shape every subcommand shares; set before the subcommands are added, which take
// it over from the app.
void use_help_format(CLI::App& app);
// The arguments a command's usage line shows after its name, in the README's words.
void set_usage(CLI::App& command, std::string arguments);

void add_render_command(CLI::App& app);
void add_list_command(CLI::App& app);
void add_dump_command(CLI::App& app);
void add_build_command(CLI::App& app);
void add_richtext_command(CLI::App& app);
void add_check_command(CLI::App& app);
void add_json_command(CLI::App& app);
void add_preview_command(CLI::App& app);
void add_diff_command(CLI::App& app);
void add_view_command(CLI::App& app);

} // namespace kworender
