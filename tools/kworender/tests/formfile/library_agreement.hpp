// The tool's reader and the library read one format; this is the check that they agree, for
// the tests and the fuzz target alike. For a form file and a form name:
// - the tool's verdict on the form (its stream walks to an end, or a record stops it) is what
//   KWO_VOXL_Render returns (0 or 1), and a file the tool rejects the library rejects too;
// - the library's page takes exactly one field number per element record the tool counts
//   for that form (the counts list prints), and every element it writes carries the number
//   of a record of its kind: a BOX or LINE a rect's, an ARROW an arrow's, a TEXT a text's.
#pragma once

#include "formfile/form_file_reader.hpp"

#include "KWORenderMgmt.h"

#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kworender_agreement {

struct LibraryPage {
    int result = 0;
    std::vector<std::pair<std::string, int32_t>> elements; // keyword and .N, after the PAGE
    int32_t numbers_taken = 0;
};

// Renders form_name from path as page 1 through the library, then a BOX whose number shows
// how many the page took, and reads back what was written.
inline LibraryPage render_page(const std::string& path, const std::string& form_name) {
    const std::unique_ptr<std::FILE, int (*)(std::FILE*)> out(std::tmpfile(), &std::fclose);
    LibraryPage page;
    if (!out) {
        page.result = -1;
        return page;
    }
    KWO_Render_InitFieldNum(0);
    page.result = KWO_VOXL_Render(0, out.get(), 1, path.c_str(), form_name.c_str());
    KWO_Render_Rect(out.get(), 100, 200, 500, 600, 0, 0, 10, 0, 0, 0);
    std::fflush(out.get());
    std::rewind(out.get());
    // Plain mode: every keyword line starts with a letter, every property line with '.',
    // and no value holds a line break.
    std::string line;
    for (int c = std::fgetc(out.get()); c != EOF; c = std::fgetc(out.get())) {
        if (c != '\n') {
            line += static_cast<char>(c);
            continue;
        }
        if (!line.empty() && line[0] != '.' && line != "PAGE") {
            page.elements.emplace_back(line, 0);
        } else if (line.starts_with(".N ") && !page.elements.empty()) {
            page.elements.back().second = static_cast<int32_t>(std::stol(line.substr(3)));
        }
        line.clear();
    }
    if (!page.elements.empty() && page.elements.back().first == "BOX") {
        page.numbers_taken = page.elements.back().second - 1;
        page.elements.pop_back();
    }
    return page;
}

inline std::optional<uint8_t> record_type_of(std::string_view keyword) {
    if (keyword == "BOX" || keyword == "LINE") {
        return kwo::form_format::rect::LAYOUT.type;
    }
    if (keyword == "ARROW") {
        return kwo::form_format::arrow::LAYOUT.type;
    }
    if (keyword == "TEXT") {
        return kwo::form_format::text::LAYOUT.type;
    }
    return std::nullopt;
}

// Nothing when the tool's reading of file (none: it failed the header and directory checks)
// agrees with what the library did for form_name; otherwise what differs.
inline std::optional<std::string> disagreement(const kworender::formfile::DecodedFormFile* file,
                                               const std::string& form_name,
                                               const LibraryPage& page) {
    if (!file) {
        return page.result == 1 ? std::nullopt
                                : std::optional<std::string>("the tool rejects the file, the "
                                                             "library returned " +
                                                             std::to_string(page.result));
    }
    // Where the tool reports an unknown name, the library renders the first form.
    const kworender::formfile::DirectoryEntry* entry =
        kworender::formfile::find_named_form(*file, form_name);
    if (!entry) {
        entry = &file->directory.front();
    }
    const kworender::formfile::StreamSummaries summaries(*file);
    const kworender::formfile::StreamSummary& summary = summaries.of(*entry);
    const int verdict = summary.problem ? 1 : 0;
    if (page.result != verdict) {
        return "the tool says " + summary.problem.value_or("the form renders") +
               ", the library returned " + std::to_string(page.result);
    }
    if (static_cast<std::size_t>(page.numbers_taken) != summary.elements()) {
        return "the tool counts " + std::to_string(summary.elements()) +
               " element records, the library took " + std::to_string(page.numbers_taken) +
               " field numbers";
    }
    std::vector<uint8_t> element_types;
    kworender::formfile::walk_stream(*file, entry->offset,
                                     [&](const kworender::formfile::RecordSpan& record) {
                                         if (kwo::form_format::stream_role(record.type) ==
                                             kwo::form_format::StreamRole::element) {
                                             element_types.push_back(record.type);
                                         }
                                     });
    for (const auto& [keyword, number] : page.elements) {
        if (number < 1 || static_cast<std::size_t>(number) > element_types.size() ||
            record_type_of(keyword) != element_types[static_cast<std::size_t>(number - 1)]) {
            return "the library wrote " + keyword + " " + std::to_string(number) +
                   ", which is no element of that kind in the tool's walk";
        }
    }
    return std::nullopt;
}

} // namespace kworender_agreement
