// kworender dump FILE [FORM]: every record decoded, written as a source build reads back.
#include "commands.hpp"
#include "formsource/form_dump.hpp"
#include "io/form_file_input.hpp"
#include "io/tool_error.hpp"
#include "io/write_stdout.hpp"

#include <memory>

namespace kworender {
namespace {

struct DumpOptions {
    std::string path;
    std::string form;
};

void run_dump(const DumpOptions& options) {
    const FormFileInput input(options.path);
    const DecodedFormFile file = load_form_file(input.path(), input.name());
    // Written out as it grows: a dump can be many times the size of its file.
    const DumpSink to_stdout = [](std::string_view text) { write_stdout(std::string(text)); };
    Dump dump;
    if (options.form.empty()) {
        dump = dump_form_file(file, to_stdout);
    } else if (const DirEntry* entry = find_named_form(file, options.form)) {
        dump = dump_one_form(file, *entry, to_stdout);
    } else {
        throw ToolError(input.name() + ": " + missing_form_message(file, options.form));
    }
    write_stdout(dump.source);
    fail_on_problems(input.name(), dump.problems);
}

} // namespace

void add_dump_command(CLI::App& app) {
    CLI::App* dump = app.add_subcommand(
        "dump", "Decode every record, field by field, as a source that 'build' turns back into "
                "the same file. With FORM, only that form, as the source of a one-form file.");
    auto options = std::make_shared<DumpOptions>();
    dump->add_option("FILE", options->path, "Form file (.vxo; - for standard input)")->required();
    dump->add_option("FORM", options->form, "Form name, matched without regard to case");
    dump->callback([options] { run_dump(*options); });
}

} // namespace kworender
