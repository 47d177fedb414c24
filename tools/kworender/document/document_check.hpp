// What `kworender check` reports: the count of pages and elements of a good document, or the
// first line that does not belong to the format.
#pragma once

#include "document.hpp"
#include "document_reader.hpp"

#include <cstddef>
#include <string>
#include <vector>

namespace kworender::document {

struct ElementCounts {
    std::size_t boxes = 0;
    std::size_t lines = 0;
    std::size_t arrows = 0;
    std::size_t texts = 0;

    std::size_t total() const { return boxes + lines + arrows + texts; }
    bool operator==(const ElementCounts&) const = default;
};

// What check says of a document's pages, counted as they are read, so that none is kept.
struct DocumentTally {
    std::size_t pages = 0;
    std::size_t page_blocks = 0;                // the pages that start with a PAGE block
    std::size_t elements_before_first_page = 0; // on the page without a PAGE block
    ElementCounts elements;
};

// A visitor for visit_document that counts into tally, which must outlive it.
DocumentVisitor tally_visitor(DocumentTally& tally);

// "ok: 2 pages, 7 elements (2 BOX, 1 LINE, 1 ARROW, 3 TEXT)"
std::string check_summary(const DocumentTally& tally);

// What a well-formed document most likely holds by its host's mistake: elements before the
// first PAGE block, and a header ".P" (header_page_count) other than the number of PAGE
// blocks.
std::vector<std::string> host_mistakes(const DocumentTally& tally, int32_t header_page_count);

} // namespace kworender::document
