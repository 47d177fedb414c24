// kworender: renders form files through the KWORenderMgmt library, lists and dumps them,
// builds them from text sources, and checks and previews description documents.
#include "commands/commands.hpp"
#include "commands/mistake_message.hpp"
#include "io/atomic_output.hpp"
#include "io/output.hpp"
#include "io/quoted_bytes.hpp"
#include "io/standard_descriptors.hpp"
#include "io/tool_error.hpp"

#include <CLI/CLI.hpp>
#include <KWORenderMgmt.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <exception>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

// Edits (insertions, deletions, substitutions) that turn a into b.
std::size_t edit_distance(std::string_view a, std::string_view b) {
    std::vector<std::size_t> row(b.size() + 1);
    for (std::size_t j = 0; j <= b.size(); ++j) {
        row[j] = j;
    }
    for (std::size_t i = 1; i <= a.size(); ++i) {
        std::size_t diagonal = row[0];
        row[0] = i;
        for (std::size_t j = 1; j <= b.size(); ++j) {
            const std::size_t above = row[j];
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] != b[j - 1])});
            diagonal = above;
        }
    }
    return row[b.size()];
}

// The first word that is not an option names the subcommand; CLI11 would only say that one
// is required. Returns the message for a word that names none, or nothing.
std::optional<std::string> unknown_command(const CLI::App& app, int argc, char** argv) {
    const auto word =
        std::find_if(argv + 1, argv + argc, [](const char* arg) { return arg[0] != '-'; });
    if (word == argv + argc) {
        return std::nullopt;
    }
    const std::string name = *word;
    std::string nearest;
    std::size_t nearest_distance = 3; // further than two edits is no longer a typo
    std::string names;
    for (const CLI::App* command : app.get_subcommands({})) {
        if (command->check_name(name)) {
            return std::nullopt;
        }
        const std::string& candidate = command->get_name();
        names += (names.empty() ? "" : ", ") + candidate;
        if (const std::size_t distance = edit_distance(name, candidate);
            distance < nearest_distance) {
            nearest = candidate;
            nearest_distance = distance;
        }
    }
    return "unknown command '" + kworender::io::escape_bytes(name) + "'" +
           (nearest.empty() ? " (the commands are " + names + ")"
                            : " (did you mean '" + nearest + "'?)");
}

} // namespace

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

    kworender::add_render_command(app);
    kworender::add_list_command(app);
    kworender::add_dump_command(app);
    kworender::add_build_command(app);
    kworender::add_richtext_command(app);
    kworender::add_check_command(app);
    kworender::add_json_command(app);
    kworender::add_preview_command(app);
    kworender::add_diff_command(app);
    kworender::add_view_command(app);

    if (const auto message = unknown_command(app, argc, argv)) {
        kworender::io::report(*message);
        return static_cast<int>(CLI::ExitCodes::RequiredError);
    }
    try {
        app.parse(argc, argv); // each subcommand runs in its callback
        kworender::io::finish_stdout();
    } catch (const CLI::ParseError& error) {
        errno = 0;
        const int status = app.exit(error);
        if (status == 0) {
            try {
                kworender::io::finish_stdout(errno); // --help and --version print too
            } catch (const kworender::io::ToolError& failure) {
                kworender::io::report(failure.what());
                return 1;
            }
        }
        return status;
    } catch (...) {
        kworender::io::report_current_exception();
        return 1;
    }
    return 0;
}
