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

// The line feed after the digits that start at digits, when there are one to seven of them
// and they are followed by a line feed, read as read_document_number reads them (with a
// minus sign before them when negative), the value stored in value; nullptr otherwise.
// Eight bytes from digits must lie before the end of the bytes at hand.
inline const char* read_digits_line(const char* digits, bool negative, int min_digits,
                                    int32_t& value) {
    namespace scan = io::byte_scan;
    // Each byte's digit value; a byte that is no digit has one above 9, its high bit set here.
    const std::uint64_t values = scan::load(digits) ^ (scan::ONES * '0');
    const std::uint64_t non_digits = ((values + scan::ONES * 0x76) | values) & scan::HIGHS;
    if (non_digits == 0) {
        return nullptr;
    }
    const auto count = static_cast<std::size_t>(std::countr_zero(non_digits) / 8);
    if (count == 0 || digits[count] != '\n') {
        return nullptr;
    }
    const auto length = static_cast<int>(count) + (negative ? 1 : 0);
    const bool filled = count > 1 && digits[0] == '0';
    if (filled ? length != min_digits : length < min_digits) {
        return nullptr;
    }
    // The digits moved to the top bytes, zeros in front of them, then added up in pairs,
    // fours and eights.
    std::uint64_t number = values << (8 * (8 - count));
    number = number * 10 + (number >> 8);
    number = ((number & 0x000000FF000000FF) * (100 + (1000000ull << 32)) +
              ((number >> 16) & 0x000000FF000000FF) * (1 + (10000ull << 32))) >>
             32;
    if (negative && number == 0) {
        return nullptr;
    }
    value = negative ? -static_cast<int32_t>(number) : static_cast<int32_t>(number);
    return digits + count;
}

// read_number_line's reading of a number with a sign or more than four digits, on a line
// that starts with its ".K " and has at least twelve bytes before the end: kept out of line,
// so that read_number_line is small enough to be inlined where each property line is read.
const char* read_long_number_line(const char* line, int min_digits, int32_t& value);

// The line feed that ends the property line ".K <number>" starting at line, with the number
// stored in value, when the line lies whole before end, has at most seven digits and is read
// as read_document_number reads it; nullptr for every other line, which is then read the slow
// way and given its verdict there. The digits are found and read a word at a time, with no
// branch on how many there are: most lines of a document are such a line.
inline const char* read_number_line(const char* line, const char* end, char key, int min_digits,
                                    int32_t& value) {
    namespace scan = io::byte_scan;
    if constexpr (!scan::BY_WORDS) {
        return nullptr;
    }
    if (end - line < 12) { // ".K -" and the eight bytes loaded after it
        return nullptr;
    }
    // One xor takes ".K " to zeros and each digit after it to its value.
    const std::uint64_t expected = '.' | std::uint64_t{static_cast<unsigned char>(key)} << 8 |
                                   std::uint64_t{' '} << 16 | (scan::ONES * '0') << 24;
    const std::uint64_t word = scan::load(line) ^ expected;
    if ((word & 0xFFFFFF) != 0) {
        return nullptr;
    }
    // Most numbers have no sign and at most four digits, so the word holds the whole line:
    // the five bytes after ".K " as digit values (the zeros shifted in past them count as
    // digits, so five digits or more go the long way).
    const std::uint64_t short_values = word >> 24;
    const auto short_count = static_cast<unsigned>(
        std::countr_zero(((short_values + scan::ONES * 0x76) | short_values) & scan::HIGHS) / 8);
    const bool short_filled = short_count > 1 && (short_values & 0xFF) == 0;
    if (short_count - 1 < 4 && ((short_values >> (8 * short_count)) & 0xFF) == ('\n' ^ '0') &&
        (short_filled ? static_cast<int>(short_count) == min_digits
                      : static_cast<int>(short_count) >= min_digits)) {
        // The digits moved to the top bytes, zeros in front of them, added up in pairs and
        // then the pairs.
        std::uint32_t pairs = static_cast<std::uint32_t>(short_values) << (8 * (4 - short_count));
        pairs = (pairs * 10 + (pairs >> 8)) & 0x00FF00FF;
        value = static_cast<int32_t>(((pairs * (1 + (100u << 16))) >> 16) & 0xFFFF);
        return line + 3 + short_count;
    }
    return read_long_number_line(line, min_digits, value);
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
