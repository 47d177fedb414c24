/*
 * Reads and writes the numbers used in sources. parse_source_number takes decimal or 0x hex with
 * an optional minus and throws a message naming the value; format_hex writes hex that it can read
 * back.
 */
#include "source_numbers.hpp"

#include "io/quoted_bytes.hpp"
#include "io/tool_error.hpp"

#include <charconv>

namespace kworender::formsource {

int64_t parse_source_number(std::string_view text, int64_t min, int64_t max,
                            std::string_view what) {
    const std::string quoted = io::quote_bytes(text);
    std::string_view digits = text;
    const bool negative = digits.starts_with('-');
    if (negative) {
        digits.remove_prefix(1);
    }
    int base = 10;
    // The sign is already gone, so -0x10 is read as -16. from_chars does not accept the prefix
    // itself.
    if (digits.starts_with("0x") || digits.starts_with("0X")) {
        digits.remove_prefix(2);
        base = 16;
    }
    uint64_t magnitude = 0;
    const auto [end, error] =
        std::from_chars(digits.data(), digits.data() + digits.size(), magnitude, base);
    // An overflowing number passes this test, as from_chars still consumes its digits, and is
    // reported as out of range below.
    if (digits.empty() || error == std::errc::invalid_argument ||
        end != digits.data() + digits.size()) {
        throw io::FormatError(std::string(what) + " must be a number, not " + quoted);
    }
    // On overflow from_chars leaves magnitude at 0, which would look in range without the error
    // test.
    const bool in_range =
        error == std::errc{} && (negative ? magnitude <= static_cast<uint64_t>(-min)
                                          : magnitude <= static_cast<uint64_t>(max));
    // A minus is refused when the range starts at 0 or above, even for -0.
    if (!in_range || (negative && min >= 0)) {
        throw io::FormatError(std::string(what) + " " + quoted + " is out of range (" +
                              std::to_string(min) + " to " + std::to_string(max) + ")");
    }
    return negative ? -static_cast<int64_t>(magnitude) : static_cast<int64_t>(magnitude);
}

std::string format_hex(uint32_t value, int min_digits) {
    char digits[8];
    const auto result = std::to_chars(digits, digits + sizeof digits, value, 16);
    std::string text(digits, result.ptr);
    for (char& c : text) {
        if (c >= 'a' && c <= 'f') {
            c = static_cast<char>(c - 'a' + 'A');
        }
    }
    // Pads but never cuts: 12 with two digits is 0x0C, while 0x123 keeps all three.
    if (text.size() < static_cast<std::size_t>(min_digits)) {
        text.insert(0, static_cast<std::size_t>(min_digits) - text.size(), '0');
    }
    return "0x" + text;
}

} // namespace kworender::formsource
