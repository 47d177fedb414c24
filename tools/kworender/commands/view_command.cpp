// kworender view (FILE [FORM ...] | --document DOCUMENT) [-o OUT.html]: every page of a
// document, or of a form file rendered by the library, on one standalone HTML page.
#include "commands.hpp"
#include "document/document_reader.hpp"
#include "document_input.hpp"
#include "io/atomic_output.hpp"
#include "io/input.hpp"
#include "io/output.hpp"
#include "io/tool_error.hpp"
#include "pages/view_page.hpp"

#include <memory>
#include <vector>

namespace kworender {
namespace {

struct ViewRequest {
    std::string form_file; // with forms (all of them when none are named), or
    std::vector<std::string> forms;
    std::string document; // a description document
    std::string output;   // empty: the page goes to stdout
};

void run_view(const ViewRequest& request) {
    io::refuse_output_over_inputs(request.output, {request.document, request.form_file});
    NamedDocument named;
    if (!request.document.empty()) {
        named = load_document(request.document);
    } else {
        named.name = io::input_name(request.form_file);
        const std::string text = rendered_document(request.form_file, request.forms);
        document::ReadResult result = document::read_document(text);
        if (result.error) {
            throw io::ToolError(request.form_file + ": the library wrote a document that does not "
                                                    "read back");
        }
        named.document = std::move(result.document);
    }
    io::write_output(request.output, pages::view_page(named.document, named.name));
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
    view->callback([request] {
        if (request->document.empty() && request->form_file.empty()) {
            throw CLI::RequiredError("FILE or --document");
        }
        run_view(*request);
    });
}

} // namespace kworender
