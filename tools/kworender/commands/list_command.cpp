// kworender list FILE [--json]: the directory with each form's record counts.
#include "commands.hpp"
#include "formfile/form_list.hpp"
#include "io/form_file_input.hpp"
#include "io/output.hpp"
#include "io/tool_error.hpp"
#include "json/form_list_json.hpp"

#include <memory>

namespace kworender {

// Registers the list subcommand and does its work in the callback that CLI11 runs after parsing.
// The callback decodes the whole form file once, then builds either JSON or a table from that one
// decoded value. In both forms the listing is written to standard output before its problems are
// handed on, so a file with problems still shows what could be listed.
void add_list_command(CLI::App& app) {
    CLI::App* list = app.add_subcommand(
        "list", "Show the directory: each form's index, name and offset, and how many records "
                "of each kind its stream holds.");
    set_usage(*list, "FILE [--json]");
    // CLI11 keeps references to these values and fills them after this function has returned, so
    // they live on the heap and the callback's copies of the pointers keep them alive.
    auto path = std::make_shared<std::string>();
    auto as_json = std::make_shared<bool>(false);
    list->add_option("FILE", *path, "Form file (.vxo; - for standard input)")->required();
    list->add_flag("--json", *as_json, "Write the directory as JSON instead of a table");
    list->callback([path, as_json] {
        const io::FormFileInput input(*path);
        const formfile::DecodedFormFile file = formfile::load_form_file(input.path(), input.name());
        if (*as_json) {
            const json::JsonListing listing = json::list_form_file_json(file);
            io::write_stdout(listing.json);
            io::fail_on_problems(input.name(), listing.problems);
            return;
        }
        const formfile::Listing listing = formfile::list_form_file(file);
        io::write_stdout(listing.table);
        io::fail_on_problems(input.name(), listing.problems);
    });
}

} // namespace kworender
