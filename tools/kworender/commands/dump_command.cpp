// kworender dump FILE [FORM]: every record decoded, written as a source build reads back.
#include "commands.hpp"
#include "formsource/form_dump.hpp"
#include "io/form_file_input.hpp"
#include "io/output.hpp"
#include "io/tool_error.hpp"

#include <memory>

namespace kworender {
namespace {

// An empty form means the whole file.
struct DumpRequest {
    std::string path;
    std::string form;
};

// Dumps the whole file or one form to standard output. Text leaves in two ways: through the sink
// while the dump runs, and as the remainder in dump.source at the end.
void run_dump(const DumpRequest& request) {
    const io::FormFileInput input(request.path);
    const formfile::DecodedFormFile file = formfile::load_form_file(input.path(), input.name());
    // Written out as it grows: a dump can be many times the size of its file.
    const formsource::DumpSink to_stdout = [](std::string_view text) {
        io::write_stdout(std::string(text));
    };
    formsource::Dump dump;
    if (request.form.empty()) {
        dump = formsource::dump_form_file(file, to_stdout);
    } else if (const formfile::DirectoryEntry* entry =
                   formfile::find_named_form(file, request.form)) {
        dump = formsource::dump_one_form(file, *entry, to_stdout);
    } else {
        throw io::ToolError(input.name() + ": " +
                            formfile::missing_form_message(file, request.form));
    }
    // This must follow the dump call, since it completes the text the sink has already sent out.
    io::write_stdout(dump.source);
    // Problems come last, so the dump is already written when they are reported.
    io::fail_on_problems(input.name(), dump.problems);
}

} // namespace

void add_dump_command(CLI::App& app) {
    CLI::App* dump = app.add_subcommand(
        "dump", "Decode every record, field by field, as a source that 'build' turns back into "
                "the same file. With FORM, only that form, as the source of a one-form file.");
    set_usage(*dump, "FILE [FORM]");
    // Shared with the callback, which runs after this function has returned.
    auto request = std::make_shared<DumpRequest>();
    dump->add_option("FILE", request->path, "Form file (.vxo; - for standard input)")->required();
    dump->add_option("FORM", request->form, "Form name, matched without regard to case");
    dump->callback([request] { run_dump(*request); });
}

} // namespace kworender
