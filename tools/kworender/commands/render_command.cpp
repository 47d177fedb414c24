// kworender render FILE [FORM ...]: a whole document, one page per form, written by the
// library as any host would write it.
#include "commands.hpp"
#include "formfile/form_choice.hpp"
#include "formfile/form_rendering.hpp"
#include "io/atomic_output.hpp"
#include "io/form_file_input.hpp"

#include <memory>
#include <vector>

namespace kworender {
namespace {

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

void run_render(const RenderRequest& options) {
    io::refuse_output_over_inputs(options.output, {options.path});
    const io::FormFileInput input(options.path);
    const formfile::CheckedFormFile file = formfile::load_form_file(input.path(), input.name());
    const std::vector<const formfile::FormDirEntry*> forms =
        formfile::choose_forms(input.name(), file, options.forms);
    io::AtomicOutput output(options.output.empty() ? "-" : options.output);
    output.write_unbuffered();
    formfile::write_form_document(output.stream(), input, forms,
                                  {options.envelope, options.title, options.language,
                                   options.user_guid, options.password_guid});
    output.commit();
}

} // namespace

std::string rendered_document(const std::string& path, const std::vector<std::string>& forms) {
    const io::FormFileInput input(path);
    const formfile::CheckedFormFile file = formfile::load_form_file(input.path(), input.name());
    return formfile::form_document_text(input, formfile::choose_forms(input.name(), file, forms),
                                        {});
}

void add_render_command(CLI::App& app) {
    CLI::App* render = app.add_subcommand(
        "render", "Write a complete document: the header, one page per form, the end. Without "
                  "FORM names every form of the directory is rendered, in directory order.");
    set_usage(*render, "FILE [FORM ...] [-o OUT] [--envelope [--user-guid GUID] [--password-guid "
                       "GUID]] [--title S] [--language L]");
    auto options = std::make_shared<RenderRequest>();
    render->add_option("FILE", options->path, "Form file (.vxo; - for standard input)")->required();
    render->add_option("FORM", options->forms,
                       "Forms to render, one page each, matched without regard to case");
    render
        ->add_option("-o,--output", options->output,
                     "Write the document to this file instead of standard output ('-'); a "
                     "regular file is replaced only when the whole document was written")
        ->type_name("OUT");
    CLI::Option* envelope =
        render->add_flag("--envelope", options->envelope, "Wrap the document in the XML envelope");
    render->add_option("--user-guid", options->user_guid, "User GUID of the envelope")
        ->type_name("GUID")
        ->needs(envelope);
    render->add_option("--password-guid", options->password_guid, "Password GUID of the envelope")
        ->type_name("GUID")
        ->needs(envelope);
    render
        ->add_option("--title", options->title,
                     "Written on the .S line of the form information block")
        ->type_name("S");
    render
        ->add_option("--language", options->language,
                     "Written on the .L line of the form information block")
        ->type_name("L");
    render->callback([options] { run_render(*options); });
}

} // namespace kworender
