// The subcommands of kworender, each registered on the app by its own function.
#pragma once

#include <CLI/CLI.hpp>

#include <cstdio>
#include <string>

namespace kworender {

void add_render_command(CLI::App& app);
void add_list_command(CLI::App& app);
void add_dump_command(CLI::App& app);
void add_build_command(CLI::App& app);
void add_richtext_command(CLI::App& app);

// Writes text to stdout; throws ToolError when stdout cannot take it.
void write_stdout(const std::string& text);

} // namespace kworender
