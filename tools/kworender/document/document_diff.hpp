// The differences between two documents, element by element and page by page, in words a
// person reads ("TEXT 0014 \"Total income\": .X 512 -> 513"), with the elements they concern
// so that a page drawing can mark them.
#pragma once

#include "document.hpp"

#include <cstddef>
#include <string>
#include <vector>

namespace kworender::document {

struct DiffOptions {
    // Match elements by kind, position and content instead of by number, for hosts that
    // number differently: an inserted element is then one addition.
    bool ignore_numbers = false;
    // With ignore_numbers: the shortest list of differences however long it takes (the
    // square of the elements at worst), rather than a bounded search that may list more for
    // pages that differ in many places.
    bool minimal = false;
};

enum class Change { changed, removed, added };

inline constexpr std::size_t NO_ELEMENT = static_cast<std::size_t>(-1);

struct ElementDifference {
    Change change = Change::changed;
    std::size_t old_index = NO_ELEMENT; // in the old page's elements; none when added
    std::size_t new_index = NO_ELEMENT; // in the new page's elements; none when removed
    std::string description;            // "BOX 0003 removed (2600x3450 at 108,202)"
};

struct PageDifference {
    std::size_t page = 0;           // counted from 0 in document order
    bool in_old = true;             // false: the page was added
    bool in_new = true;             // false: the page was removed
    std::vector<std::string> notes; // about the page itself: ".P 02 -> 03", "added (...)"
    std::vector<ElementDifference> elements;
};

struct DocumentDifference {
    std::vector<std::string> frame;    // "envelope: userGUID differs", "header: .P 2 -> 3"
    std::vector<PageDifference> pages; // only the pages that differ, in document order

    bool same() const { return frame.empty() && pages.empty(); }
};

// Pages are matched by their place in the document; elements by page and number, or as
// DiffOptions says. GUIDs are only said to differ, never shown: one may be a password.
DocumentDifference diff_documents(const Document& old_document, const Document& new_document,
                                  const DiffOptions& options = {});

// One line per difference, each ending in a line feed: "page 2: ..." for a page's.
std::string difference_lines(const DocumentDifference& difference);

// The line that ends the report, without its line feed: "no differences (2 pages, 31
// elements)" or "3 differences: 1 element changed, 1 removed, 1 added, 0 other".
std::string difference_summary(const DocumentDifference& difference, const Document& new_document);

} // namespace kworender::document
