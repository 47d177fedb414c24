// kworender render FILE [FORM ...]: a whole document, one page per form, written by the
// library as any host would write it.
#include "commands.hpp"
#include "formfile/form_choice.hpp"
#include "io/atomic_output.hpp"
#include "io/form_file_input.hpp"
#include "io/input.hpp"
#include "io/tool_error.hpp"

#include "KWORenderMgmt.h"

#include <memory>
#include <vector>

namespace kworender {
namespace {

// Renders the chosen forms of a form file into one document, either for the render subcommand or
// as a string for other code. On the command line, the parser fills a RenderOptions and the
// callback passes it to run_render, which loads the file, picks the forms and commits the output
// last. rendered_document takes the same path with a temporary file in place of the output. Both
// go through write_document, so header, page order and end come out alike for the same options.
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

// Throws at the first form that fails, with the header and earlier pages already in out and no end
// written. A caller must therefore drop what out holds when this throws.
void write_document(const RenderOptions& options, const FormFileInput& input,
                    const std::vector<const DirEntry*>& forms, std::FILE* out) {
    const int envelope = options.envelope ? 1 : 0;
    // The header takes the page count before any page exists, so the list of forms has to be final
    // by now.
    KWO_WriteHeader(envelope, out, static_cast<int>(forms.size()), options.title.c_str(),
                    options.language.c_str(), options.user_guid.c_str(),
                    options.password_guid.c_str());
    int page = 0;
    for (const DirEntry* entry : forms) {
        KWO_Render_InitFieldNum(0); // each page's elements are numbered from 0001
        // The count goes up before the call, so two forms become pages 1 and 2, in step with the
        // total given to the header.
        if (KWO_VOXL_Render(envelope, out, ++page, input.path().c_str(), entry->name.c_str()) !=
            0) {
            throw ToolError(input.name() + ": form " + display_name(*entry) +
                            ": the library could not render it");
        }
    }
    KWO_WriteEnd(envelope, out);
}

// The form file is loaded and the forms are chosen before the output is opened, so an unreadable
// file or an unknown form name ends the command before there is any output to undo.
void run_render(const RenderOptions& options) {
    refuse_output_over_inputs(options.output, {options.path});
    const FormFileInput input(options.path);
    const FormFile file = load_form_file(input.path(), input.name());
    const std::vector<const DirEntry*> forms = choose_forms(input.name(), file, options.forms);
    AtomicOutput output(options.output.empty() ? "-" : options.output);
    write_document(options, input, forms, output.stream());
    // Reached only when every page and the end were written; an exception from write_document
    // skips it.
    output.commit();
}

} // namespace

// Only path and forms are set, so the document has no envelope and its title, language and GUIDs
// are empty.
std::string rendered_document(const std::string& path, const std::vector<std::string>& forms) {
    RenderOptions options;
    options.path = path;
    options.forms = forms;
    const FormFileInput input(options.path);
    const FormFile file = load_form_file(input.path(), input.name());
    const std::vector<const DirEntry*> chosen = choose_forms(input.name(), file, options.forms);
    // The library writes to a FILE, not to memory, hence the temporary file. The deleter closes it
    // on every way out, exceptions included, and closing a tmpfile also removes it.
    const std::unique_ptr<std::FILE, int (*)(std::FILE*)> out(std::tmpfile(), &std::fclose);
    if (!out) {
        throw ToolError("cannot create a temporary file for the rendered document");
    }
    write_document(options, input, chosen, out.get());
    // The flush brings out a write error still waiting in the buffer. The position is at the end
    // after writing, so without the seek the read below would find nothing.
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
    // CLI11 keeps references to these fields and fills them while parsing, after this function has
    // returned. The callback's copy of the pointer keeps them alive until then.
    auto options = std::make_shared<RenderOptions>();
    render->add_option("FILE", options->path, "Form file (.vxo)")->required();
    render->add_option("FORM", options->forms,
                       "Forms to render, one page each, matched without regard to case");
    render
        ->add_option("-o,--output", options->output,
                     "Write the document to this file instead of standard output ('-'); a "
                     "regular file is replaced only when the whole document was written")
        ->type_name("OUT");
    // Kept so that the two GUID options can require it: --user-guid without --envelope is a
    // command line error.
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
