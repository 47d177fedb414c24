// Reads a description document, plain or in its XML envelope, into a Document. Reading
// stops at the first line that does not belong to the format.
#pragma once

#include "document.hpp"

#include "io/line_source.hpp"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace kworender {

struct ReadError {
    std::size_t line = 0; // counted from 1
    std::string message;  // "expected ..., found ..."
};

struct ReadResult {
    Document document; // what was read up to the error
    std::optional<ReadError> error;
};

// Reads the lines as they come: only the document read so far is held. Whatever the source
// throws goes through.
ReadResult read_document(const LineSource& lines);
ReadResult read_document(std::string_view bytes);

} // namespace kworender
