// kworender list FILE: the directory with each form's record counts.
#include "commands.hpp"
#include "formfile/form_list.hpp"
#include "io/form_file_input.hpp"
#include "io/output.hpp"
#include "io/tool_error.hpp"

#include <memory>

namespace kworender {

void add_list_command(CLI::App& app) {
    CLI::App* list = app.add_subcommand(
        "list", "Show the directory: each form's index, name and offset, and how many records "
                "of each kind its stream holds.");
    set_usage(*list, "FILE");
    auto path = std::make_shared<std::string>();
    list->add_option("FILE", *path, "Form file (.vxo; - for standard input)")->required();
    list->callback([path] {
        const io::FormFileInput input(*path);
        const formfile::Listing listing =
            formfile::list_form_file(formfile::load_form_file(input.path(), input.name()));
        io::write_stdout(listing.table);
        io::fail_on_problems(input.name(), listing.problems);
    });
}

} // namespace kworender
