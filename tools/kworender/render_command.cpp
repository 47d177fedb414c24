// kworender render FILE [FORM ...]: a whole document, one page per form, written by the
// library as any host would write it.
#include "commands.hpp"
#include "formfile/form_file_reader.hpp"
#include "io/atomic_output.hpp"
#include "io/form_file_input.hpp"
#include "io/tool_error.hpp"
#include "library_render.hpp"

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

// The entries to render, in page order. Every one is checked here, so that a bad name or a
// broken stream is reported before anything is written.
std::vector<const DirEntry*> choose_forms(const RenderOptions& options, const std::string& name,
                                          const DecodedFormFile& file) {
    std::vector<const DirEntry*> chosen;
    if (options.forms.empty()) {
        for (const DirEntry& entry : file.directory) {
            chosen.push_back(&entry);
        }
    }
    for (const std::string& form : options.forms) {
        const DirEntry* entry = find_named_form(file, form);
        if (!entry) {
            throw ToolError(name + ": " + missing_form_message(file, form));
        }
        chosen.push_back(entry);
    }
    const StreamSummaries walks(file);
    for (const DirEntry* entry : chosen) {
        if (const StreamSummary& walk = walks.of(*entry); walk.problem) {
            throw ToolError(name + ": " + walk_problem(*entry, walk));
        }
        // The library looks forms up by name, so a later entry of the same name is out of
        // its reach: its page shows the first one.
        if (const DirEntry* found = find_named_form(file, entry->name); found != entry) {
            report(name + ": warning: entry " + std::to_string(entry->index) + " \"" +
                   display_name(*entry) + "\" renders as entry " + std::to_string(found->index) +
                   ", the first of that name");
        }
    }
    return chosen;
}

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
    const FormFileInput input(options.path);
    const DecodedFormFile file = load_form_file(input.path(), input.name());
    const std::vector<const DirEntry*> forms = choose_forms(options, input.name(), file);
    if (options.output.empty()) {
        write_document(options, input, forms, stdout);
        if (std::ferror(stdout) || std::fflush(stdout) != 0) {
            throw ToolError("cannot write to standard output");
        }
        return;
    }
    AtomicOutput output(options.output);
    write_document(options, input, forms, output.stream());
    output.commit();
}

} // namespace

void add_render_command(CLI::App& app) {
    CLI::App* render = app.add_subcommand(
        "render", "Write a complete document: the header, one page per form, the end. Without "
                  "FORM names every form of the directory is rendered, in directory order.");
    auto options = std::make_shared<RenderOptions>();
    render->add_option("FILE", options->path, "Form file (.vxo)")->required();
    render->add_option("FORM", options->forms,
                       "Forms to render, one page each, matched without regard to case");
    render
        ->add_option("-o,--output", options->output,
                     "Write the document to this file instead of standard output; it is "
                     "replaced only when the whole document was written")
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
