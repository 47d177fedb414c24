// Reads a description document, plain or in its XML envelope, into a Document. Reading
// stops at the first line that does not belong to the format.
#pragma once

#include "document.hpp"
#include "document_tally.hpp"

#include "io/line_source.hpp"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kworender::document {

struct ReadError {
    std::size_t line = 0; // counted from 1; 0 for the input as a whole
    std::string message;  // "expected ..., found ..."
};

struct ReadResult {
    Document document; // what was read up to the error
    std::optional<ReadError> error;
    // When asked to read on past the first error: the errors after it, up to the limit,
    // and the count of those beyond it.
    std::vector<ReadError> later_errors;
    std::size_t errors_beyond_limit = 0;
};

// Reads a document from its lines. Whatever the source
// throws goes through. Reading stops at the first line that does not belong to the format;
// with max_errors above 1 it reads on from the next block keyword (PAGE, BOX, LINE, ARROW,
// TEXT or END) after each error, and keeps up to max_errors of them.
ReadResult read_document(io::LineSource& lines, std::size_t max_errors = 1);
inline ReadResult read_document(io::LineSource&& lines, std::size_t max_errors = 1) {
    return read_document(lines, max_errors);
}
ReadResult read_document(std::string_view bytes, std::size_t max_errors = 1);

// What the reader hands over as it reads, in document order: the start of each page (no
// number for elements written before the first PAGE block), then each of its elements, the
// one an error cut short included.
struct DocumentVisitor {
    std::function<void(std::optional<int32_t> number)> page;
    std::function<void(Element&& element)> element;
    // When set: the envelope and the header, once they are read whole, before any page.
    std::function<void(const Document& header)> header = {};
    // Hand over no page or element that an error cut short, for a caller that writes each
    // one out as it comes.
    bool whole_only = false;
};

// Reads as read_document does, but hands each page and element to visitor instead of
// keeping them, so that a caller holds only what it needs of a document of any size; the
// result's document has the envelope and the header and no pages.
ReadResult visit_document(io::LineSource& lines, const DocumentVisitor& visitor,
                          std::size_t max_errors = 1);
inline ReadResult visit_document(io::LineSource&& lines, const DocumentVisitor& visitor,
                                 std::size_t max_errors = 1) {
    return visit_document(lines, visitor, max_errors);
}

// Reads as visit_document does with a visitor that counts into tally, with the same result
// and counts, but builds nothing of an element it need not: the strings of TEXT elements are
// checked, not decoded.
ReadResult tally_document(io::LineSource& lines, DocumentTally& tally, std::size_t max_errors = 1);
inline ReadResult tally_document(io::LineSource&& lines, DocumentTally& tally,
                                 std::size_t max_errors = 1) {
    return tally_document(lines, tally, max_errors);
}

} // namespace kworender::document
