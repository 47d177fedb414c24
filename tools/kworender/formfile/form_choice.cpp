#include "form_choice.hpp"

#include "io/tool_error.hpp"

namespace kworender {

std::vector<const DirEntry*> choose_forms(const std::string& path, const DecodedFormFile& file,
                                          const std::vector<std::string>& names) {
    std::vector<const DirEntry*> chosen;
    if (names.empty()) {
        for (const DirEntry& entry : file.directory) {
            chosen.push_back(&entry);
        }
    }
    for (const std::string& name : names) {
        const DirEntry* entry = find_named_form(file, name);
        if (!entry) {
            throw ToolError(path + ": " + missing_form_message(file, name));
        }
        chosen.push_back(entry);
    }
    // Entries that share a stream share its one walk.
    const StreamSummaries walks(file);
    for (const DirEntry* entry : chosen) {
        if (const StreamSummary& walk = walks.of(*entry); walk.problem) {
            throw ToolError(path + ": " + walk_problem(*entry, walk));
        }
        // The library looks forms up by name, so a later entry of the same name is out of
        // its reach: its page shows the first one.
        if (const DirEntry* found = find_named_form(file, entry->name); found != entry) {
            report(path + ": warning: entry " + std::to_string(entry->index) + " \"" +
                   display_name(*entry) + "\" renders as entry " + std::to_string(found->index) +
                   ", the first of that name");
        }
    }
    return chosen;
}

} // namespace kworender
