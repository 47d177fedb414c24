// The directory of a form file as JSON: what `list` shows as a table, with how each walk ended
// in fixed words, and the same problems.
#pragma once

#include "formfile/form_file_reader.hpp"

#include <string>
#include <vector>

namespace kworender::json {

struct JsonListing {
    std::string json;                  // one JSON document, ending in a line feed
    std::vector<std::string> problems; // one per malformed form stream, as list reports them
};

JsonListing list_form_file_json(const formfile::DecodedFormFile& file);

} // namespace kworender::json
