#include "form_choice.hpp"

#include "io/tool_error.hpp"

namespace kworender::formfile {

std::vector<const FormDirEntry*> choose_forms(const std::string& path, const CheckedFormFile& file,
                                              const std::vector<std::string>& names) {
    std::vector<const FormDirEntry*> chosen;
    if (names.empty()) {
        for (const FormDirEntry& entry : file.directory) {
            chosen.push_back(&entry);
        }
    }
    for (const std::string& name : names) {
        const FormDirEntry* entry = find_named_form(file, name);
        if (!entry) {
            throw io::ToolError(path + ": " + missing_form_message(file, name));
        }
        chosen.push_back(entry);
    }
    // Entries that share a stream share its one walk.
    const StreamSummaries walks(file);
    for (const FormDirEntry* entry : chosen) {
        if (const StreamSummary& walk = walks.of(*entry); walk.problem) {
            throw io::ToolError(path + ": " + walk_problem(*entry, walk));
        }
        // The library looks forms up by name, so a later entry of the same name is out of
        // its reach: its page shows the first one.
        if (const FormDirEntry* found = find_named_form(file, entry->name); found != entry) {
            io::report(path + ": warning: entry " + std::to_string(entry->index) + " \"" +
                       display_name(*entry) + "\" renders as entry " +
                       std::to_string(found->index) + ", the first of that name");
        }
    }
    return chosen;
}

} // namespace kworender::formfile
