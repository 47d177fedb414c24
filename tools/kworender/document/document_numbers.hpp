// Decimal numbers as the document writes them: signed, zero-filled to a minimum number of
// characters ("%04d" for field numbers, "%02d" for page numbers, "%d" for the rest).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kworender::document {

void append_number(std::string& out, int32_t value, int min_digits = 1);

// The value of text when it is exactly how append_number writes some value with min_digits,
// so that reading and writing back give the same bytes ("083", "+1" and "-0" are refused).
std::optional<int32_t> parse_document_number(std::string_view text, int min_digits = 1);

} // namespace kworender::document
