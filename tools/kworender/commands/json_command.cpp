// kworender json DOCUMENT [--guids] [-o OUT]: a description document as one JSON document.
#include "commands.hpp"
#include "document/read_errors.hpp"
#include "io/atomic_output.hpp"
#include "io/line_input.hpp"
#include "io/stream.hpp"
#include "io/temporary_file.hpp"
#include "io/tool_error.hpp"
#include "json/document_json.hpp"

#include <cstdio>
#include <memory>

namespace kworender {
namespace {

struct JsonRequest {
    std::string document;
    std::string output; // empty: standard output
    json::JsonOptions options;
};

void run_json(const JsonRequest& request) {
    io::refuse_output_over_inputs(request.output, {request.document});
    io::LineInput input(request.document);
    // The pages wait in a temporary file until the document has been read to its end and
    // found well-formed: nothing reaches the output for one that is not.
    const io::Stream pages(io::open_scratch_stream());
    if (!pages) {
        throw io::ToolError("cannot open a temporary file for the JSON pages");
    }
    const document::ReadResult result =
        json::write_pages_json(input.source(), pages.get(), document::MAX_REPORTED_ERRORS);
    document::throw_read_errors(result, input.name());
    io::AtomicOutput output(request.output);
    json::write_document_json(output.stream(), result.document, pages.get(), request.options);
    output.commit();
}

} // namespace

void add_json_command(CLI::App& app) {
    auto request = std::make_shared<JsonRequest>();
    CLI::App* json = app.add_subcommand(
        "json", "Write a description document as JSON: the header, then each page with its "
                "elements, TEXT content decoded to Unicode with its bold runs. Nothing is "
                "written for a document that check rejects.");
    set_usage(*json, "DOCUMENT [--guids] [-o OUT]");
    json->add_option("DOCUMENT", request->document,
                     "The description document, plain or in its envelope (- for standard input)")
        ->required();
    json->add_flag("--guids", request->options.guids,
                   "Also write the envelope's user and password GUIDs");
    json->add_option("-o,--output", request->output, "JSON file to write (default: stdout)")
        ->type_name("OUT");
    json->callback([request] { run_json(*request); });
}

} // namespace kworender
