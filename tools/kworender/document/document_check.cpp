/*
 * Turns a finished tally of pages and elements into text: a one-line summary and a list of likely
 * host errors in a document that is otherwise well formed. The visitor built here fills such a
 * tally by reference while a document is read, so the two text functions give whole counts only
 * after that reading ends.
 */
#include "document_check.hpp"

#include "document_format.hpp"
#include "io/counted.hpp"

namespace kworender::document {

using io::counted;

DocumentVisitor tally_visitor(DocumentTally& tally) {
    return {[&tally](std::optional<int32_t> number) { tally.count_page(number); },
            [&tally](Element&& element) { tally.count_element(element); }};
}

std::string check_summary(const DocumentTally& tally) {
    const ElementCounts& counts = tally.elements;
    std::string kinds;
    for (std::size_t kind = 0; kind < counts.of_kind.size(); ++kind) {
        // The index picks both the count and the keyword, so the tally must count kinds in the
        // order of Element's alternatives.
        kinds += (kind == 0 ? "" : ", ") + std::to_string(counts.of_kind[kind]) + ' ' +
                 std::string(format::ELEMENT_KEYWORDS[kind]);
    }
    return "ok: " + counted(tally.pages, "page", "pages") + ", " +
           counted(counts.total(), "element", "elements") + " (" + kinds + ")";
}

std::vector<std::string> host_mistakes(const DocumentTally& tally, int32_t header_page_count) {
    std::vector<std::string> mistakes;
    if (tally.pages > tally.page_blocks) {
        mistakes.push_back(
            counted(tally.elements_before_first_page, "element comes", "elements come") +
            " before the first PAGE block");
    }
    // The sign is tested before the cast, which would turn -1 into a huge unsigned count.
    if (header_page_count < 0 || static_cast<std::size_t>(header_page_count) != tally.page_blocks) {
        mistakes.push_back("the header's .P says " + std::to_string(header_page_count) +
                           " but the document has " +
                           counted(tally.page_blocks, "PAGE block", "PAGE blocks"));
    }
    return mistakes;
}

} // namespace kworender::document
