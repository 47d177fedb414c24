// The parts of a TEXT element's lines that are not inline: the label rule's walk and a number
// in the rare form, both declared in text_lines.hpp.
#include "text_lines.hpp"

#include <charconv>
#include <cstring>

namespace kwo {

int32_t label_attribute(std::string_view text, int32_t attribute) noexcept {
    bool toggled = false;
    bool seen_digit = false;
    for (char c : text) {
        if (c == TOGGLE_MARK) {
            toggled = !toggled;
        } else if (c >= '0' && c <= '9') {
            seen_digit = true;
        } else if (!(seen_digit && c >= 'a' && c <= 'z')) {
            return attribute;
        }
    }
    if (!seen_digit) {
        return attribute;
    }
    return toggled ? ATTRIBUTE_PLAIN : ATTRIBUTE_BOLD;
}

char* text_lines::put_any_number(char* at, int32_t value, int min_digits) noexcept {
    constexpr int MAX_INT_DIGITS = 11; // "-2147483648"
    char* end = std::to_chars(at, at + MAX_INT_DIGITS, value).ptr;
    const auto length = end - at;
    if (length >= min_digits) {
        return end;
    }
    // Zeros go between the sign and the digits (-5 gives -005): the digits move right.
    const std::ptrdiff_t sign = value < 0 ? 1 : 0;
    const std::ptrdiff_t zeros = min_digits - length;
    std::memmove(at + sign + zeros, at + sign, static_cast<std::size_t>(length - sign));
    std::memset(at + sign, '0', static_cast<std::size_t>(zeros));
    return at + min_digits;
}

} // namespace kwo
