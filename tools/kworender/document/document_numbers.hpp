// Decimal numbers as the document writes them: signed, zero-filled to a minimum number of
// characters ("%04d" for field numbers, "%02d" for page numbers, "%d" for the rest).
#pragma once

#include "io/byte_scan.hpp"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kworender::document {

void append_number(std::string& out, int32_t value, int min_digits = 1);

// The same number as a string of its own, for messages and descriptions.
std::string number_text(int32_t value, int min_digits = 1);

// parse_document_number's work, the value stored in value when it is one: most lines of a
// document are a number, and an optional returned from a call is stored in parts and read
// back whole, which stalls the reader.
inline bool read_document_number(std::string_view text, int min_digits, int32_t& value) {
    // A minus sign, then digits with no zero in front of them but those that fill the
    // number to min_digits characters.
    const std::size_t sign = !text.empty() && text.front() == '-' ? 1 : 0;
    const std::size_t count = text.size() - sign;
    if (count == 0 || count > 11) {
        return false;
    }
    int64_t read = 0;
    for (std::size_t i = sign; i < text.size(); ++i) {
        const int digit = static_cast<unsigned char>(text[i]) - '0';
        if (static_cast<unsigned>(digit) > 9) {
            return false;
        }
        read = read * 10 + digit;
    }
    if (sign) {
        read = -read;
    }
    if (read < INT32_MIN || read > INT32_MAX || (sign && read == 0)) {
        return false;
    }
    // A zero in front is fill, so the number is exactly min_digits long; without one it is
    // as long as its digits make it, at least min_digits.
    const bool filled = count > 1 && text[sign] == '0';
    const auto length = static_cast<int64_t>(text.size());
    if (filled ? length != min_digits : length < min_digits) {
        return false;
    }
    value = static_cast<int32_t>(read);
    return true;
}

// read_number_line's reading of every other line, of size bytes before its line feed: kept out
// of line, so that read_number_line is small enough to be inlined where each property line is
// read.
bool read_other_number_line(const char* line, std::ptrdiff_t size, char key, int min_digits,
                            int32_t& value);

// Whether the line from line to line_feed, its line feed, is the property line ".K <number>"
// with the number as read_document_number reads it, which is then stored in value (unless
// keep_value is false, for a reader that only checks). Eight bytes after the line feed must lie
// in the bytes at hand. A number of one to seven digits with no sign, most lines of a
// document, is read a word at a time with no branch on how many digits it has; any other goes
// to read_document_number. Always inlined: the key and the digits are known where each
// property line is read.
template <bool keep_value = true>
[[gnu::always_inline]] inline bool read_number_line(const char* line, const char* line_feed,
                                                    char key, int min_digits, int32_t& value) {
    namespace scan = io::byte_scan;
    const std::ptrdiff_t size = line_feed - line;
    const auto count = static_cast<std::size_t>(size - 3);
    if constexpr (scan::BY_WORDS) {
        if (count - 1 < 7) {
            const std::uint64_t prefix = '.' | std::uint64_t{static_cast<unsigned char>(key)} << 8 |
                                         std::uint64_t{' '} << 16;
            if (((scan::load(line) ^ prefix) & 0xFFFFFF) != 0) {
                return false;
            }
            // Each byte's digit value; a byte that is no digit has one above 9, its high bit
            // set here (exact up to the lowest such byte), the line feed among them. The top
            // bit is set only so that the mask is never empty: the line feed lies in the word.
            const std::uint64_t values = scan::load(line + 3) ^ (scan::ONES * '0');
            const std::uint64_t non_digits =
                (((values + scan::ONES * 0x76) | values) & scan::HIGHS) | std::uint64_t{1} << 63;
            // Digits up to the line feed; a sign or a refused byte goes the general way.
            if (static_cast<std::size_t>(std::countr_zero(non_digits) / 8) == count) {
                // A zero in front is fill, so the number is exactly min_digits long.
                const bool filled = count > 1 && (values & 0xFF) == 0;
                const auto digits = static_cast<int>(count);
                if (filled ? digits != min_digits : digits < min_digits) {
                    return false;
                }
                if constexpr (keep_value) {
                    // The digits moved to the top bytes, zeros in front of them, then added up
                    // in pairs, fours and eights.
                    std::uint64_t number = values << (8 * (8 - count));
                    number = number * 10 + (number >> 8);
                    number = ((number & 0x000000FF000000FF) * (100 + (1000000ull << 32)) +
                              ((number >> 16) & 0x000000FF000000FF) * (1 + (10000ull << 32))) >>
                             32;
                    value = static_cast<int32_t>(number);
                }
                return true;
            }
        }
    }
    return read_other_number_line(line, size, key, min_digits, value);
}

// The value of text when it is exactly how append_number writes some value with min_digits,
// so that reading and writing back give the same bytes ("083", "+1" and "-0" are refused).
inline std::optional<int32_t> parse_document_number(std::string_view text, int min_digits = 1) {
    int32_t value = 0;
    if (!read_document_number(text, min_digits, value)) {
        return std::nullopt;
    }
    return value;
}

} // namespace kworender::document
