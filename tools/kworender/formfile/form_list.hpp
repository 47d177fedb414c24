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

Listing list_form_file(const CheckedFormFile& file);

} // namespace kworender::formfile
