// kworender json DOCUMENT [--lines] [--guids] [-o OUT]: a description document as one JSON
// document, or as JSON Lines written while it is read.
#include "commands.hpp"
#include "document/read_errors.hpp"
#include "io/atomic_output.hpp"
#include "io/line_input.hpp"
#include "io/stream.hpp"
#include "io/temporary_file.hpp"
#include "io/tool_error.hpp"
#include "json/document_json.hpp"
#include "json/document_lines.hpp"

#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

namespace kworender {
namespace {

struct JsonRequest {
    std::string document;
    std::string output; // empty: standard output
    json::JsonOptions options;
    bool lines = false;
};

// The lines go out as they are made. A document that does not read whole ends them with an
// error line where they are written in place (standard output, a pipe), and leaves a file
// that -o names as it was.
void run_json_lines(const JsonRequest& request) {
    io::LineInput input(request.document);
    io::AtomicOutput output(request.output);
    const json::LinesOutput out{[&output](std::string_view text) { output.write(text); },
                                [&output] { std::fflush(output.stream()); }};
    const auto end_with_error = [&](const std::string& message) {
        if (output.replaces_target()) {
            return;
        }
        try {
            output.write(json::error_line(message));
            output.commit();
        } catch (const io::ToolError&) {
            // The output failed too: the first failure is the one reported.
        }
    };
    document::ReadResult result;
    try {
        result = json::write_document_lines(input.source(), out, request.options);
    } catch (const io::ToolError& failure) {
        end_with_error(failure.messages().front());
        throw;
    }
    if (result.error) {
        end_with_error(document::read_error_message(input.name(), *result.error));
        document::throw_read_errors(result, input.name());
    }
    output.commit();
}

void run_json(const JsonRequest& request) {
    io::refuse_output_over_inputs(request.output, {request.document});
    if (request.lines) {
        run_json_lines(request);
        return;
    }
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
                "written for a document that check rejects; with --lines, what was read "
                "before its first problem and an error line (nothing into OUT).");
    set_usage(*json, "DOCUMENT [--lines] [--guids] [-o OUT]");
    json->add_option("DOCUMENT", request->document,
                     "The description document, plain or in its envelope (- for standard input)")
        ->required();
    json->add_flag("--lines", request->lines,
                   "Write JSON Lines as the document is read: a line for the header, each "
                   "page, each element and the end, or an error line where it stops");
    json->add_flag("--guids", request->options.guids,
                   "Also write the envelope's user and password GUIDs");
    json->add_option("-o,--output", request->output, "JSON file to write (default: stdout)")
        ->type_name("OUT");
    json->callback([request] { run_json(*request); });
}

} // namespace kworender
