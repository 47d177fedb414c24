// kworender view (FILE [FORM ...] | --document DOCUMENT) [-o OUT.html]: every page of a
// document, or of a form file rendered by the library, on one standalone HTML page.
#include "commands.hpp"
#include "document/document_reader.hpp"
#include "document/read_errors.hpp"
#include "document_input.hpp"
#include "io/atomic_output.hpp"
#include "io/input.hpp"
#include "io/line_input.hpp"
#include "io/tool_error.hpp"
#include "pages/view_page.hpp"

#include <memory>
#include <optional>
#include <vector>

namespace kworender {
namespace {

// Collects the pages of a document into one ViewPage and writes them out as a single HTML page.
// The request names either a form file or a description document, and both sources feed the same
// visitor, which passes pages and elements to the view as they are read. Output starts only after
// the source has been visited to its end, so an exception on the way leaves the output unwritten.
struct ViewRequest {
    std::string form_file; // with forms (all of them when none are named), or
    std::vector<std::string> forms;
    std::string document; // a description document
    std::string output;   // empty: the page goes to stdout
};

void run_view(const ViewRequest& request) {
    io::refuse_output_over_inputs(request.output, {request.document, request.form_file});
    // Created in the branches below because its name depends on the source. The visitor's lambdas
    // hold a reference to this pointer, so it must be set before visiting begins.
    std::unique_ptr<pages::ViewPage> view;
    const auto draw_into = [&view] {
        return document::DocumentVisitor{
            [&view](std::optional<int32_t>) { view->page(); },
            [&view](document::Element&& element) { view->element(element); }};
    };
    // The options exclude each other, so at most one source is set and an empty document means the
    // form file is used.
    if (!request.document.empty()) {
        io::LineInput input(request.document);
        view = std::make_unique<pages::ViewPage>(input.name());
        document::visit_checked_document(input.source(), draw_into(), input.name());
    } else {
        view = std::make_unique<pages::ViewPage>(io::input_name(request.form_file));
        visit_rendered_document(request.form_file, request.forms, draw_into());
    }
    write_page_output(request.output, [&view](pages::TextSink& out) { view->write(out); });
}

} // namespace

void add_view_command(CLI::App& app) {
    auto request = std::make_shared<ViewRequest>();
    CLI::App* view = app.add_subcommand(
        "view", "Draw every page of a form file or a description document on one standalone "
                "HTML page: FILE renders its forms through the library first, --document draws "
                "a document.");
    set_usage(*view, "(FILE [FORM ...] | --document DOCUMENT) [-o OUT]");
    CLI::Option* file =
        view->add_option("FILE", request->form_file, "Form file (.vxo; - for standard input)")
            ->type_name("");
    CLI::Option* forms =
        view->add_option("FORM", request->forms, "Forms to draw, one page each (default: all)")
            ->type_name("");
    view->add_option("--document", request->document,
                     "Description document to draw (- for standard input)")
        ->excludes(file)
        ->excludes(forms)
        ->type_name("DOCUMENT");
    view->add_option("-o,--output", request->output, "HTML file to write (default: stdout)")
        ->type_name("OUT");
    // FILE cannot be marked required, since --document may replace it, so the check for neither
    // waits until parsing is done. Throwing CLI11's own error type lets it be reported like other
    // command line mistakes: "FILE or --document is required" is reworded to "missing FILE or
    // --document".
    view->callback([request] {
        if (request->document.empty() && request->form_file.empty()) {
            throw CLI::RequiredError("FILE or --document");
        }
        run_view(*request);
    });
}

} // namespace kworender
