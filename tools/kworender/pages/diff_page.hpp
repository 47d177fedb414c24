// kworender diff --html's page: each page that differs drawn twice, old and new, side by
// side or one over the other, its removed, added and changed elements marked in colour and
// listed beside it, each entry linked to its element.
#pragma once

#include "document/document.hpp"
#include "document/document_diff.hpp"
#include "pages/text_sink.hpp"

#include <string>
#include <string_view>

namespace kworender::pages {

struct DiffSides {
    const document::Document& old_document;
    const document::Document& new_document;
    std::string_view old_name;
    std::string_view new_name;
};

// summary is the report's last line. The page is written as it is made: only the page pair
// being drawn waits in memory or in temporary files.
void write_diff_page(TextSink& out, const DiffSides& sides,
                     const document::DocumentDifference& difference, std::string_view summary);
std::string diff_page(const DiffSides& sides, const document::DocumentDifference& difference,
                      std::string_view summary);

} // namespace kworender::pages
