// Decimal numbers as the document writes them: signed, zero-filled to a minimum number of
// characters ("%04d" for field numbers, "%02d" for page numbers, "%d" for the rest).
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kworender::document {

void append_number(std::string& out, int32_t value, int min_digits = 1);

// The value of text when it is exactly how append_number writes some value with min_digits,
// so that reading and writing back give the same bytes ("083", "+1" and "-0" are refused).
// parse_document_number's work, the value stored in value when it is one: most lines of a
// document are a number, and an optional returned from a call is stored in parts and read
// back whole, which stalls the reader.
inline bool read_document_number(std::string_view text, int min_digits, int32_t& value) {
    // Read and checked in one pass: a minus sign, then digits with no zero in front of
    // them but those that fill the number to min_digits characters.
    const bool negative = !text.empty() && text.front() == '-';
    const std::string_view digits = text.substr(negative ? 1 : 0);
    if (digits.empty() || digits.size() > 11) {
        return false;
    }
    int64_t read = 0;
    std::size_t leading_zeros = 0;
    for (const char c : digits) {
        if (c < '0' || c > '9') {
            return false;
        }
        if (read == 0 && c == '0') {
            ++leading_zeros;
        }
        read = read * 10 + (c - '0');
    }
    if (negative) {
        read = -read;
    }
    if (read < INT32_MIN || read > INT32_MAX || (negative && read == 0)) {
        return false;
    }
    // The length the number has written without a zero fill ("0" for zero), sign included.
    const std::size_t natural =
        (negative ? 1 : 0) + std::max<std::size_t>(digits.size() - leading_zeros, 1);
    const std::size_t width = min_digits > 0 ? static_cast<std::size_t>(min_digits) : 0;
    if (text.size() != std::max(width, natural)) {
        return false;
    }
    value = static_cast<int32_t>(read);
    return true;
}

inline std::optional<int32_t> parse_document_number(std::string_view text, int min_digits = 1) {
    int32_t value = 0;
    if (!read_document_number(text, min_digits, value)) {
        return std::nullopt;
    }
    return value;
}

} // namespace kworender::document
