// kworender render FILE [FORM ...]: a whole document, one page per form, written by the
// library as any host would write it.
#include "commands.hpp"
#include "formfile/form_choice.hpp"
#include "formfile/form_rendering.hpp"
#include "io/atomic_output.hpp"
#include "io/form_file_input.hpp"
#include "io/tool_error.hpp"

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <system_error>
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

// Whether OUT is a regular file or none yet: what io::AtomicOutput writes to a temporary file
// and puts in place only once all is written, so that nothing of a broken document reaches it.
bool may_be_replaced(const std::string& target) {
    if (target == "-") {
        return false;
    }
    std::error_code ignored;
    const std::filesystem::file_type type = std::filesystem::status(target, ignored).type();
    return type == std::filesystem::file_type::regular ||
           type == std::filesystem::file_type::not_found;
}

void run_render(const RenderRequest& request) {
    const std::string target = request.output.empty() ? "-" : request.output;
    io::refuse_output_over_inputs(request.output, {request.path});
    const io::FormFileInput input(request.path);
    const formfile::CheckedFormFile file = formfile::load_form_file(input.path(), input.name());
    const formfile::FirstOfNames first = formfile::first_of_names(file);
    const std::vector<const formfile::FormDirEntry*> forms =
        formfile::name_forms(input.name(), file, first, request.forms);
    const auto check = [&] { formfile::check_forms(input.name(), file, first, forms); };
    const formfile::DocumentFrame frame{request.envelope, request.title, request.language,
                                        request.user_guid, request.password_guid};
    if (!may_be_replaced(target)) {
        // Written in place: a broken stream is found before the first byte goes out.
        check();
        io::AtomicOutput output(target);
        output.buffer_for_large_writes();
        formfile::write_form_document(output.stream(), input, forms, frame);
        output.commit();
        return;
    }
    // A target replaced only once all is written lets the library's own result decide, with
    // no walk of the streams before it; they are walked, for the same messages and warnings
    // in the same order, only when it refuses one or the target cannot be opened.
    std::optional<io::AtomicOutput> output;
    try {
        output.emplace(target);
    } catch (const io::ToolError&) {
        check();
        throw;
    }
    const bool checked = !output->replaces_target();
    if (checked) {
        check();
    }
    output->buffer_for_large_writes();
    formfile::write_form_document(output->stream(), input, forms, frame,
                                  checked ? std::function<void()>{} : check);
    if (!checked) {
        formfile::warn_unreachable_forms(input.name(), first, forms);
    }
    output->commit();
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
    auto request = std::make_shared<RenderRequest>();
    render->add_option("FILE", request->path, "Form file (.vxo; - for standard input)")->required();
    render->add_option("FORM", request->forms,
                       "Forms to render, one page each, matched without regard to case");
    render
        ->add_option("-o,--output", request->output,
                     "Write the document to this file instead of standard output ('-'); a "
                     "regular file is replaced only when the whole document was written")
        ->type_name("OUT");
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
