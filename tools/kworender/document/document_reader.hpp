// Reads a description document, plain or in its XML envelope, into a Document. Reading
// stops at the first line that does not belong to the format.
#pragma once

#include "document.hpp"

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

ReadResult read_document(std::string_view bytes);

} // namespace kworender
