// The table of subcommands: each one's function that adds it to the app, in the order
// kworender --help lists them and the tool's messages name them. A new subcommand is a file of
// its own with such a function, and a line here.
#include "commands.hpp"

namespace kworender {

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

namespace {

using AddCommand = void (*)(CLI::App&);
constexpr AddCommand COMMANDS[] = {
    add_render_command,   add_list_command,  add_dump_command, add_build_command,
    add_richtext_command, add_check_command, add_json_command, add_preview_command,
    add_diff_command,     add_view_command,
};

} // namespace

void add_commands(CLI::App& app) {
    for (const AddCommand add : COMMANDS) {
        add(app);
    }
}

} // namespace kworender
