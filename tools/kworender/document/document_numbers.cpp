#include "document/document_numbers.hpp"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstring>

namespace kworender::document {

namespace {

// Room for the sign and ten digits, or for a wider zero fill than any document uses.
constexpr std::size_t NUMBER_ROOM = 16;

// Writes value as append_number does into room, returning its length; 0 when min_digits asks
// for more than the room.
std::size_t format_number(char (&room)[NUMBER_ROOM], int32_t value, int min_digits) {
    char digits[NUMBER_ROOM];
    const char* end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    const auto written = static_cast<std::size_t>(end - digits);
    const std::size_t width = min_digits > 0 ? static_cast<std::size_t>(min_digits) : 0;
    const std::size_t length = std::max(width, written);
    if (length > NUMBER_ROOM) {
        return 0;
    }
    // Zeros go between the sign and the digits, as printf's "%04d" puts them (-5: -005).
    const std::size_t sign = value < 0 ? 1u : 0u;
    std::memcpy(room, digits, sign);
    std::memset(room + sign, '0', length - written);
    std::memcpy(room + sign + length - written, digits + sign, written - sign);
    return length;
}

} // namespace

void append_number(std::string& out, int32_t value, int min_digits) {
    char room[NUMBER_ROOM];
    if (const std::size_t length = format_number(room, value, min_digits); length > 0) {
        out.append(room, length);
        return;
    }
    const std::string digits = std::to_string(value);
    const std::size_t sign = value < 0 ? 1u : 0u;
    out.append(digits, 0, sign);
    out.append(static_cast<std::size_t>(min_digits) - digits.size(), '0');
    out.append(digits, sign);
}

bool read_other_number_line(const char* line, std::ptrdiff_t size, char key, int min_digits,
                            int32_t& value) {
    if (size < 4 || line[0] != '.' || line[1] != key || line[2] != ' ') {
        return false;
    }
    return read_document_number({line + 3, static_cast<std::size_t>(size - 3)}, min_digits, value);
}

std::string number_text(int32_t value, int min_digits) {
    std::string text;
    append_number(text, value, min_digits);
    return text;
}

} // namespace kworender::document
