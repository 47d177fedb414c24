// kworender build SOURCE -o FILE: a form file assembled from a text source.
#include "commands.hpp"
#include "formfile/form_file_reader.hpp"
#include "io/atomic_output.hpp"
#include "io/line_input.hpp"
#include "io/tool_error.hpp"
#include "formsource/form_source_builder.hpp"

#include <memory>

namespace kworender {
namespace {

struct BuildOptions {
    std::string source;
    std::string output;
};

// A source may build a file on purpose that the library cannot render (to test a host), but
// more often it is a mistake: say so, read by the tool's own reader, and succeed all the same.
void warn_if_unrenderable(const std::string& output, Bytes bytes) {
    const auto warn = [&output](const std::string& problem) {
        report("warning: " + output + ": the library cannot render it: " + problem);
    };
    try {
        const DecodedFormFile file = decode_form_file(FormBytes(std::move(bytes)));
        const StreamSummaries walks(file);
        for (const DirEntry& entry : file.directory) {
            if (const StreamSummary& walk = walks.of(entry); walk.problem) {
                warn(walk_problem(entry, walk));
            }
        }
    } catch (const FormatError& error) {
        warn(error.what());
    }
}

void run_build(const BuildOptions& options) {
    refuse_output_over_inputs(options.output, {options.source});
    LineInput input(options.source);
    Bytes file;
    std::vector<SourceWarning> warnings;
    try {
        file = build_form_file(input.source(), &warnings);
    } catch (const SourceError& error) {
        const std::string line = error.line ? ":" + std::to_string(error.line) : "";
        throw ToolError(input.name() + line + ": " + error.what());
    }
    write_file_atomically(options.output, file);
    for (const SourceWarning& warning : warnings) {
        report("warning: " + input.name() + ":" + std::to_string(warning.line) + ": " +
               warning.message);
    }
    warn_if_unrenderable(options.output, std::move(file));
}

} // namespace

void add_build_command(CLI::App& app) {
    CLI::App* build = app.add_subcommand(
        "build", "Assemble a form file from a text source (the format 'dump' writes).");
    auto options = std::make_shared<BuildOptions>();
    build->add_option("SOURCE", options->source, "Form source (- for standard input)")->required();
    build->add_option("-o,--output", options->output, "Form file to write")
        ->required()
        ->type_name("OUT");
    build->callback([options] { run_build(*options); });
}

} // namespace kworender
