#include "block_writer.hpp"

#include <algorithm>
#include <charconv>
#include <cstring>

namespace kwo {

void BlockWriter::append_one_line_xml(std::string_view bytes) {
    for (char c : bytes) {
        switch (c) {
        case '&':
            append("&amp;");
            break;
        case '<':
            append("&lt;");
            break;
        case '>':
            append("&gt;");
            break;
        case '"':
            append("&quot;");
            break;
        case '\'':
            append("&apos;");
            break;
        case '\n':
        case '\r':
            append(' ');
            break;
        default:
            append(c);
            break;
        }
    }
}

char* LineWriter::put_number(char* at, int32_t value, int min_digits) noexcept {
    constexpr std::size_t MAX_INT_DIGITS = 11; // "-2147483648"
    char* end = std::to_chars(at, at + MAX_INT_DIGITS, value).ptr;
    const auto length = end - at;
    if (length >= min_digits) {
        return end;
    }
    // Zeros go between the sign and the digits (-5 gives -005): the digits move right.
    const auto width = std::min<std::ptrdiff_t>(min_digits, MAX_INT_DIGITS);
    const std::ptrdiff_t sign = value < 0 ? 1 : 0;
    const std::ptrdiff_t zeros = width - length;
    std::memmove(at + sign + zeros, at + sign, static_cast<std::size_t>(length - sign));
    std::memset(at + sign, '0', static_cast<std::size_t>(zeros));
    return at + width;
}

} // namespace kwo
