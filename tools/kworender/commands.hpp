// The subcommands of kworender, each registered on the app by its own function.
#pragma once

#include <CLI/CLI.hpp>

#include <cstdio>
#include <string>
#include <vector>

namespace kworender {

void add_render_command(CLI::App& app);
void add_list_command(CLI::App& app);
void add_dump_command(CLI::App& app);
void add_build_command(CLI::App& app);
void add_richtext_command(CLI::App& app);
void add_diff_command(CLI::App& app);
void add_view_command(CLI::App& app);

// The document `render FILE FORM...` writes (every form when none are named), as text.
std::string rendered_document(const std::string& path, const std::vector<std::string>& forms);

// Writes text to stdout; throws ToolError when stdout cannot take it.
void write_stdout(const std::string& text);

} // namespace kworender
