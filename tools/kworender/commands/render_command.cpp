// kworender render FILE [FORM ...]: a whole document, one page per form, written by the
// library as any host would write it.
#include "commands.hpp"
#include "formfile/form_choice.hpp"
#include "io/atomic_output.hpp"
#include "io/form_file_input.hpp"
#include "io/input.hpp"
#include "io/stream.hpp"
#include "io/tool_error.hpp"
#include "formfile/form_rendering.hpp"

#include <memory>
#include <vector>

namespace kworender {
namespace {

struct RenderOptions {
    std::string path;
    std::vector<std::string> forms;
    std::string output;
    bool envelope = false;
    std::string user_guid;
    std::string password_guid;
    std::string title;
    std::string language;
};

void write_document(const RenderOptions& options, const FormFileInput& input,
                    const std::vector<const DirEntry*>& forms, std::FILE* out) {
    std::vector<std::string> names;
    for (const DirEntry* entry : forms) {
        names.push_back(entry->name);
    }
    const DocumentFrame frame{options.envelope, options.title, options.language, options.user_guid,
                              options.password_guid};
    if (const auto failed = write_form_document(out, input.path(), names, frame)) {
        throw ToolError(input.name() + ": form " + display_name(*forms[*failed]) +
                        ": the library could not render it");
    }
}

void run_render(const RenderOptions& options) {
    refuse_output_over_inputs(options.output, {options.path});
    const FormFileInput input(options.path);
    const DecodedFormFile file = load_form_file(input.path(), input.name());
    const std::vector<const DirEntry*> forms = choose_forms(input.name(), file, options.forms);
    AtomicOutput output(options.output.empty() ? "-" : options.output);
    write_document(options, input, forms, output.stream());
    output.commit();
}

} // namespace

std::string rendered_document(const std::string& path, const std::vector<std::string>& forms) {
    RenderOptions options;
    options.path = path;
    options.forms = forms;
    const FormFileInput input(options.path);
    const DecodedFormFile file = load_form_file(input.path(), input.name());
    const std::vector<const DirEntry*> chosen = choose_forms(input.name(), file, options.forms);
    const Stream out(std::tmpfile());
    if (!out) {
        throw ToolError("cannot create a temporary file for the rendered document");
    }
    write_document(options, input, chosen, out.get());
    if (std::fflush(out.get()) != 0 || std::fseek(out.get(), 0, SEEK_SET) != 0) {
        throw ToolError("cannot write the rendered document to a temporary file");
    }
    const std::vector<uint8_t> bytes = read_stream_bytes(out.get(), "the rendered document");
    return std::string(bytes.begin(), bytes.end());
}

void add_render_command(CLI::App& app) {
    CLI::App* render = app.add_subcommand(
        "render", "Write a complete document: the header, one page per form, the end. Without "
                  "FORM names every form of the directory is rendered, in directory order.");
    auto options = std::make_shared<RenderOptions>();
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
