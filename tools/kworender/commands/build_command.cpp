// kworender build SOURCE -o FILE: a form file assembled from a text source.
#include "commands.hpp"
#include "formfile/form_file_reader.hpp"
#include "formsource/form_source_builder.hpp"
#include "io/atomic_output.hpp"
#include "io/file_kinds.hpp"
#include "io/line_input.hpp"
#include "io/output.hpp"
#include "io/tool_error.hpp"

#include <memory>

namespace kworender {
namespace {

struct BuildRequest {
    std::string source;
    std::string output;
    bool quiet = false; // no warnings: for sources that break a file on purpose
};

// A source may build a file on purpose that the library cannot render (to test a host), but
// more often it is a mistake: say so, read by the tool's own reader, and succeed all the same.
void warn_if_unrenderable(const std::string& output, formfile::Bytes bytes) {
    const auto warn = [&output](const std::string& problem) {
        io::report("warning: " + output + ": the library cannot render it: " + problem);
    };
    try {
        const formfile::DecodedFormFile file =
            formfile::decode_form_file(formfile::FormBytes(std::move(bytes)));
        const formfile::StreamSummaries walks(file);
        for (const formfile::DirectoryEntry& entry : file.directory) {
            if (const formfile::StreamSummary& walk = walks.of(entry); walk.problem) {
                warn(formfile::walk_problem(entry, walk));
            }
        }
    } catch (const io::FormatError& error) {
        warn(error.what());
    }
}

void run_build(const BuildRequest& request) {
    io::refuse_output_over_inputs(request.output, {request.source});
    io::LineInput input(request.source);
    formfile::Bytes file;
    std::vector<formsource::SourceWarning> warnings;
    try {
        file = formsource::build_form_file(input.source(), &warnings);
    } catch (const formsource::SourceError& error) {
        const std::string line = error.line ? ":" + std::to_string(error.line) : "";
        throw io::ToolError(input.name() + line + ": " + error.what());
    } catch (const io::WrongKindOfFile& error) {
        throw io::ToolError(input.name() + " " + error.what());
    }
    io::write_output(request.output, file);
    if (request.quiet) {
        return;
    }
    for (const formsource::SourceWarning& warning : warnings) {
        io::report("warning: " + input.name() + ":" + std::to_string(warning.line) + ": " +
                   warning.message);
    }
    warn_if_unrenderable(request.output, std::move(file));
}

} // namespace

void add_build_command(CLI::App& app) {
    CLI::App* build = app.add_subcommand(
        "build", "Assemble a form file from a text source (the format 'dump' writes).");
    set_usage(*build, "SOURCE -o OUT [--quiet]");
    auto request = std::make_shared<BuildRequest>();
    build->add_option("SOURCE", request->source, "Form source (- for standard input)")->required();
    build->add_option("-o,--output", request->output, "Form file to write")
        ->required()
        ->type_name("OUT");
    build->add_flag("-q,--quiet", request->quiet,
                    "Print no warnings (for sources that make a broken file on purpose)");
    build->callback([request] { run_build(*request); });
}

} // namespace kworender
