// Form files written out as build sources: every byte of the file, in file order, with each
// record decoded field by field, so that building the dump gives back the same file.
#pragma once

#include "form_file_reader.hpp"

#include <string>
#include <vector>

namespace kworender {

struct Dump {
    std::string source;
    std::vector<std::string> problems; // one per malformed form stream, "form X: ..."
};

// The whole file: header, directory, then streams and any other bytes in file order.
Dump dump_form_file(const DecodedFormFile& file);

// One form as the source of a file that holds only that form.
Dump dump_one_form(const DecodedFormFile& file, const DirEntry& entry);

} // namespace kworender
