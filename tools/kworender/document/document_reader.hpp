// Reads a description document, plain or in its XML envelope, into a Document. Reading
// stops at the first line that does not belong to the format.
#pragma once

#include "document.hpp"

#include "io/line_source.hpp"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kworender {

struct ReadError {
    std::size_t line = 0; // counted from 1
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

// Reads the lines as they come: only the document read so far is held. Whatever the source
// throws goes through. Reading stops at the first line that does not belong to the format;
// with max_errors above 1 it reads on from the next block keyword (PAGE, BOX, LINE, ARROW,
// TEXT or END) after each error, and keeps up to max_errors of them.
ReadResult read_document(const LineSource& lines, std::size_t max_errors = 1);
ReadResult read_document(std::string_view bytes, std::size_t max_errors = 1);

} // namespace kworender
