// The directory of a form file as a table: each form's index, name, offset and how many
// records of each kind its stream holds.
#pragma once

#include "form_file_reader.hpp"

#include <string>
#include <vector>

namespace kworender::formfile {

struct Listing {
    std::string table;
    std::vector<std::string> problems; // one per malformed form stream
};

Listing list_form_file(const DecodedFormFile& file);

// How the walk of a form's stream ended, as the table's last column says it: "end of form",
// "type 9 record" or "error at offset 212".
std::string walk_ending(const StreamSummary& walk);

} // namespace kworender::formfile
