// kworender: the host tool around KWORenderMgmt.
#include "check_command.hpp"
#include "preview_command.hpp"

#include <CLI/CLI.hpp>

int main(int argc, char** argv) {
    CLI::App app{"kworender: check and preview form description documents"};
    app.require_subcommand(1);
    add_check_command(app);
    add_preview_command(app);
    CLI11_PARSE(app, argc, argv);
    return 0;
}
