// Form files written out as build sources: every byte of the file, in file order, with each
// record decoded field by field, so that building the dump gives back the same file.
#pragma once

#include "formfile/form_file_reader.hpp"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace kworender::formsource {

struct Dump {
    std::string source;
    std::vector<std::string> problems; // one per malformed form stream, "form X: ..."
};

// Where a dump's text goes as it grows, so that a large dump is written out in pieces rather
// than held whole; without one, all of it stays in Dump::source.
using DumpSink = std::function<void(std::string_view)>;

// The whole file: header, directory, then streams and any other bytes in file order. With a
// sink, source holds only what was not yet handed to it.
Dump dump_form_file(const formfile::DecodedFormFile& file, const DumpSink& sink = {});

// One form as the source of a file that holds only that form.
Dump dump_one_form(const formfile::DecodedFormFile& file, const formfile::DirectoryEntry& entry,
                   const DumpSink& sink = {});

} // namespace kworender::formsource
