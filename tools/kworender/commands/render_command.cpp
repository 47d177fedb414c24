// kworender render FILE [FORM ...]: a whole document, one page per form, written by the
// library as any host would write it.
#include "commands.hpp"
#include "formfile/form_rendering.hpp"
#include "io/atomic_output.hpp"

#include <memory>
#include <string>
#include <vector>

namespace kworender {
namespace {

// Gathers the render options in one shared request and passes them to the library-backed renderer.
// add_render_command binds each option to a field, CLI11 fills the fields while parsing, and the
// callback then gives the finished request to run_render. Nothing is opened or written here: the
// output path goes on to render_form_document with the rest.
struct RenderRequest {
    std::string path;
    std::vector<std::string> forms;
    std::string output;
    bool envelope = false;
    std::string user_guid;
    std::string password_guid;
    std::string title;
    std::string language;
};

void run_render(const RenderRequest& request) {
    // Must stay ahead of the rendering call, which receives the output path and may write to it.
    io::refuse_output_over_inputs(request.output, {request.path});
    // The braced values are matched by position: envelope, title, language, user GUID, password
    // GUID. That is not the field order of RenderRequest, and four of them are strings, so a
    // swapped pair would still compile.
    formfile::render_form_document(request.path, request.forms,
                                   {request.envelope, request.title, request.language,
                                    request.user_guid, request.password_guid},
                                   request.output);
}

} // namespace

void add_render_command(CLI::App& app) {
    CLI::App* render = app.add_subcommand(
        "render", "Write a complete document: the header, one page per form, the end. Without "
                  "FORM names every form of the directory is rendered, in directory order.");
    set_usage(*render, "FILE [FORM ...] [-o OUT] [--envelope [--user-guid GUID] [--password-guid "
                       "GUID]] [--title S] [--language L]");
    auto request = std::make_shared<RenderRequest>();
    render->add_option("FILE", request->path, "Form file (.vxo; - for standard input)")->required();
    // Positionals are filled in the order they are added, so FILE has to come first: "a.vxo X Y"
    // gives path "a.vxo" and forms {"X", "Y"}. With FILE alone the vector stays empty, which
    // stands for every form.
    render->add_option("FORM", request->forms,
                       "Forms to render, one page each, matched without regard to case");
    render
        ->add_option("-o,--output", request->output,
                     "Write the document to this file instead of standard output ('-'); a "
                     "regular file is replaced only when the whole document was written")
        ->type_name("OUT");
    // Kept as a pointer so that both GUID options can depend on it; a GUID given without
    // --envelope fails in parsing, before the callback runs.
    CLI::Option* envelope =
        render->add_flag("--envelope", request->envelope, "Wrap the document in the XML envelope");
    render->add_option("--user-guid", request->user_guid, "User GUID of the envelope")
        ->type_name("GUID")
        ->needs(envelope);
    render->add_option("--password-guid", request->password_guid, "Password GUID of the envelope")
        ->type_name("GUID")
        ->needs(envelope);
    render
        ->add_option("--title", request->title,
                     "Written on the .S line of the form information block")
        ->type_name("S");
    render
        ->add_option("--language", request->language,
                     "Written on the .L line of the form information block")
        ->type_name("L");
    render->callback([request] { run_render(*request); });
}

} // namespace kworender
