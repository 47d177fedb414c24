// kworender: renders form files through the KWORenderMgmt library, lists and dumps them,
// builds them from text sources, and checks and previews description documents.
#include "commands.hpp"
#include "io/tool_error.hpp"

#include <CLI/CLI.hpp>
#include <KWORenderMgmt.h>

#include <cstdio>
#include <exception>
#include <new>
#include <string>

int main(int argc, char** argv) {
    CLI::App app{"Render, inspect and build form files with the KWORenderMgmt library.",
                 "kworender"};
    app.set_version_flag("--version", "kworender " KWO_VERSION_STRING);
    app.require_subcommand(1);
    kworender::use_help_format(app);

    kworender::add_render_command(app);
    kworender::add_list_command(app);
    kworender::add_dump_command(app);
    kworender::add_build_command(app);
    kworender::add_richtext_command(app);
    kworender::add_check_command(app);
    kworender::add_preview_command(app);
    kworender::add_diff_command(app);
    kworender::add_view_command(app);

    try {
        app.parse(argc, argv); // each subcommand runs in its callback
    } catch (const CLI::ParseError& error) {
        return app.exit(error);
    } catch (const kworender::ToolError& error) {
        for (const std::string& message : error.messages()) {
            kworender::report(message);
        }
        return 1;
    } catch (const std::bad_alloc&) {
        // Said without allocating: there may be no memory left to build a message in.
        std::fputs("kworender: out of memory\n", stderr);
        return 1;
    } catch (const std::exception& error) {
        kworender::report(error.what());
        return 1;
    }
    return 0;
}
