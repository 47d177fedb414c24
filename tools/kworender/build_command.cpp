// kworender build SOURCE -o FILE: a form file assembled from a text source.
#include "commands.hpp"
#include "io/atomic_output.hpp"
#include "io/line_input.hpp"
#include "io/tool_error.hpp"
#include "source/form_source_builder.hpp"

#include <memory>

namespace kworender {
namespace {

struct BuildOptions {
    std::string source;
    std::string output;
};

// Builds the whole file in memory before writing, so a source error throws before the output path
// is touched.
void run_build(const BuildOptions& options) {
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
    // Warnings come after the write, so a failed write reports its error without them.
    for (const SourceWarning& warning : warnings) {
        report("warning: " + input.name() + ":" + std::to_string(warning.line) + ": " +
               warning.message);
    }
}

} // namespace

void add_build_command(CLI::App& app) {
    CLI::App* build = app.add_subcommand(
        "build", "Assemble a form file from a text source (the format 'dump' writes).");
    // The parser stores into these fields and runs the callback after this function has returned.
    // The callback's copy of the shared pointer keeps them alive until then.
    auto options = std::make_shared<BuildOptions>();
    build->add_option("SOURCE", options->source, "Form source")->required();
    build->add_option("-o,--output", options->output, "Form file to write")
        ->required()
        ->type_name("OUT");
    build->callback([options] { run_build(*options); });
}

} // namespace kworender
