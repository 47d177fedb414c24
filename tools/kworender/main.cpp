// kworender: renders form files through the KWORenderMgmt library, lists and dumps them,
// builds them from text sources, and checks and previews description documents.
#include "commands/commands.hpp"
#include "commands/exit_status.hpp"
#include "commands/mistake_message.hpp"
#include "io/atomic_output.hpp"
#include "io/output.hpp"
#include "io/standard_descriptors.hpp"
#include "io/tool_error.hpp"

#include <CLI/CLI.hpp>
#include <KWORenderMgmt.h>

#include <cerrno>
#include <cstdio>
#include <exception>
#include <new>
#include <string>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

int main(int argc, char** argv) {
    // Before anything is opened, so that no input or temporary file becomes descriptor 0, 1
    // or 2, and before anything is written.
    kworender::io::open_closed_standard_descriptors();
    kworender::io::report_file_size_limit_as_error();
#ifdef _WIN32
    // Documents, dumps and SVG go out with the bytes they have on every other system: in text
    // mode the runtime would write each line feed as CR LF. (Standard input is switched where
    // it is read.)
    _setmode(_fileno(stdout), _O_BINARY);
#endif
    CLI::App app{"Render, inspect and build form files with the KWORenderMgmt library.",
                 "kworender"};
    app.set_version_flag("--version", "kworender " KWO_VERSION_STRING);
    // Options start with - on Windows too, so that /kwo/forms/f.vxo is a file there as well.
    // Set before the subcommands are added, which take it over.
    app.allow_windows_style_options(false);
    app.require_subcommand(1);
    kworender::use_help_format(app);
    app.failure_message(kworender::mistake_message);

    kworender::add_commands(app);

    if (const auto message = kworender::unknown_command(app, argc, argv)) {
        kworender::io::report(*message);
        return kworender::exit_status::command_line_mistake(false);
    }
    try {
        app.parse(argc, argv); // each subcommand runs in its callback
        kworender::io::finish_stdout();
    } catch (const CLI::RuntimeError& ended) {
        return ended.get_exit_code(); // a command's own status, such as diff's 1
    } catch (const CLI::ParseError& error) {
        errno = 0;
        // --help and --version end the parse too, with the parser's status 0.
        if (app.exit(error) == kworender::exit_status::SUCCESS) {
            try {
                kworender::io::finish_stdout(errno);
            } catch (const kworender::io::ToolError& failure) {
                kworender::io::report(failure.what());
                return kworender::exit_status::FAILURE;
            }
            return kworender::exit_status::SUCCESS;
        }
        const CLI::App* diff = app.get_subcommand("diff");
        return kworender::exit_status::command_line_mistake(diff->parsed());
    } catch (...) {
        kworender::io::report_current_exception();
        return kworender::exit_status::FAILURE;
    }
    return kworender::exit_status::SUCCESS;
}
