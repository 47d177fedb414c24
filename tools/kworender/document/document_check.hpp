// What `kworender check` reports: the count of pages and elements of a good document, or the
// first line that does not belong to the format.
#pragma once

#include "document.hpp"
#include "document_reader.hpp"
#include "document_tally.hpp"

#include <cstddef>
#include <string>
#include <vector>

namespace kworender::document {

// A visitor for visit_document that counts into tally, which must outlive it (tally_document
// counts the same, faster).
DocumentVisitor tally_visitor(DocumentTally& tally);

// "ok: 2 pages, 7 elements (2 BOX, 1 LINE, 1 ARROW, 3 TEXT)"
std::string check_summary(const DocumentTally& tally);

// What a well-formed document most likely holds by its host's mistake: elements before the
// first PAGE block, and a header ".P" (header_page_count) other than the number of PAGE
// blocks.
std::vector<std::string> host_mistakes(const DocumentTally& tally, int32_t header_page_count);

} // namespace kworender::document
