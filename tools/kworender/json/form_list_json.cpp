#include "form_list_json.hpp"

#include "json_strings.hpp"

#include "formfile/form_list.hpp"

#include <nlohmann/json.hpp>

namespace kworender::json {

JsonListing list_form_file_json(const formfile::DecodedFormFile& file) {
    using namespace formfile;
    using nlohmann::ordered_json;
    JsonListing listing;
    std::string forms;
    const StreamSummaries walks(file);
    for (const DirectoryEntry& entry : file.directory) {
        const StreamSummary& walk = walks.of(entry);
        const ordered_json form = {
            {"index", entry.index},          {"name", unicode_string(entry.name)},
            {"offset", entry.offset},        {"records", walk.records},
            {"rects", walk.rects},           {"texts", walk.texts},
            {"arrows", walk.arrows},         {"skipped", walk.skipped},
            {"ends_with", walk_ending(walk)}};
        // One form a line, as json writes one element a line.
        forms += (forms.empty() ? "\n" : ",\n") + form.dump();
        if (walk.problem) {
            listing.problems.push_back(walk_problem(entry, walk));
        }
    }
    listing.json = "{\"forms\":[" + forms + "]}\n";
    return listing;
}

} // namespace kworender::json
