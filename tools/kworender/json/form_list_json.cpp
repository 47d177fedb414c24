#include "form_list_json.hpp"

#include "json_strings.hpp"

#include "formfile/form_list.hpp"

#include <nlohmann/json.hpp>

#include <string_view>

namespace kworender::json {
namespace {

namespace form_format = kwo::form_format;

// The word for how a walk ended: at an end-of-form record ("end"), at a record of a type that
// is not part of a form ("other"), where the file ends before the stream does ("cut"), or at a
// record the library cannot use ("error").
std::string_view ending_word(const formfile::StreamSummary& walk) {
    using form_format::StreamRecordCheck;
    if (!walk.problem) {
        return walk.ending_type && form_format::stream_role(*walk.ending_type) ==
                                       form_format::StreamRole::end_of_form
                   ? "end"
                   : "other";
    }
    switch (walk.problem_check) {
    case StreamRecordCheck::no_record:
    case StreamRecordCheck::cut_header:
    case StreamRecordCheck::cut_record:
        return "cut";
    case StreamRecordCheck::ok: // a walk with a problem has failed a check
    case StreamRecordCheck::zero_length:
    case StreamRecordCheck::shorter_than_header:
    case StreamRecordCheck::shorter_than_fields:
        break;
    }
    return "error";
}

} // namespace

JsonListing list_form_file_json(const formfile::DecodedFormFile& file) {
    using namespace formfile;
    using nlohmann::ordered_json;
    JsonListing listing;
    std::string forms;
    const StreamSummaries walks(file);
    for (const DirectoryEntry& entry : file.directory) {
        const StreamSummary& walk = walks.of(entry);
        const std::string_view ends_with = ending_word(walk);
        ordered_json form = {{"index", entry.index},   {"name", unicode_string(entry.name)},
                             {"offset", entry.offset}, {"records", walk.records()},
                             {"rects", walk.rects},    {"texts", walk.texts},
                             {"arrows", walk.arrows},  {"skipped", walk.skipped},
                             {"ends_with", ends_with}, {"end_offset", walk.end_offset}};
        if (ends_with == "other" && walk.ending_type) {
            form["end_type"] = *walk.ending_type;
        }
        if (walk.problem) {
            form["message"] = *walk.problem;
            listing.problems.push_back(walk_problem(entry, walk));
        }
        // One form a line, as json writes one element a line.
        forms += (forms.empty() ? "\n" : ",\n") + form.dump();
    }
    listing.json = "{\"forms\":[" + forms + "]}\n";
    return listing;
}

} // namespace kworender::json
