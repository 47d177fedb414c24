#include "text_element.hpp"

#include "block_writer.hpp"
#include "layout_values.hpp"
#include "page_mapping.hpp"

#include <algorithm>
#include <charconv>
#include <cstring>

namespace kwo {
namespace {

bool is_blank(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return c == ' '; });
}

// A run such as 12, 12a or 1b, with any marks among it, is a line label and is written bold
// (or plain when an odd number of marks has switched it). Anything else keeps its attribute.
int32_t label_attribute(std::string_view text, int32_t attribute) {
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

int32_t text_size(int32_t h) {
    return (h == 7 || h == 10) ? 8 : h;
}

// The head of an element is written with fixed stores: each line's key goes out together
// with the line feed that ends the line before it, as four bytes ("\n.X ").
using LineKey = char[5];

// "TEXT", five keyed numbers of at most 11 characters, "\n.A 0" and the line feed.
constexpr std::size_t MAX_HEAD_SIZE = 4 + 5 * (4 + 11) + 5 + 1;

constexpr char DIGIT_PAIRS[] = "00010203040506070809"
                               "10111213141516171819"
                               "20212223242526272829"
                               "30313233343536373839"
                               "40414243444546474849"
                               "50515253545556575859"
                               "60616263646566676869"
                               "70717273747576777879"
                               "80818283848586878889"
                               "90919293949596979899";

// Any value, zero-filled as printf's "%0*d" fills it (the sign counts as a character). Rare:
// a position off the page or a field number past 9999.
char* put_any_number(char* at, int32_t value, int min_digits) noexcept {
    constexpr int MAX_INT_DIGITS = 11; // "-2147483648"
    char* end = std::to_chars(at, at + MAX_INT_DIGITS, value).ptr;
    const auto length = end - at;
    if (length >= min_digits) {
        return end;
    }
    const std::ptrdiff_t sign = value < 0 ? 1 : 0;
    const std::ptrdiff_t zeros = min_digits - length;
    std::memmove(at + sign + zeros, at + sign, static_cast<std::size_t>(length - sign));
    std::memset(at + sign, '0', static_cast<std::size_t>(zeros));
    return at + min_digits;
}

// key and value, zero-filled to min_digits (at most 4). A value below 10000 is written as
// four digits ending where its kept digits end, with no jump on its digit count (random
// positions would mispredict it); the key, stored after them, covers the leading zeros.
inline char* put_keyed_number(char* at, const LineKey& key, int32_t value,
                              int min_digits) noexcept {
    if (static_cast<uint32_t>(value) >= 10000) {
        std::memcpy(at, key, 4);
        return put_any_number(at + 4, value, min_digits);
    }
    const auto v = static_cast<uint32_t>(value);
    const int digits = std::max(min_digits, 1 + (v >= 10) + (v >= 100) + (v >= 1000));
    char* end = at + 4 + digits;
    std::memcpy(end - 4, &DIGIT_PAIRS[v / 100 * 2], 2);
    std::memcpy(end - 2, &DIGIT_PAIRS[v % 100 * 2], 2);
    std::memcpy(at, key, 4);
    return end;
}

// key and a value that is nearly always one digit (a size code, an attribute).
inline char* put_keyed_small_number(char* at, const LineKey& key, int32_t value) noexcept {
    if (static_cast<uint32_t>(value) >= 10) {
        return put_keyed_number(at, key, value, 1);
    }
    std::memcpy(at, key, 4);
    at[4] = static_cast<char>('0' + value);
    return at + 5;
}

// "TEXT" and its lines up to ".N", line feed included.
char* put_text_head(char* at, int32_t x, int32_t y, int32_t h, int32_t b, int32_t n) noexcept {
    std::memcpy(at, "TEXT", 4);
    at = put_keyed_number(at + 4, "\n.X ", x, 1);
    at = put_keyed_number(at, "\n.Y ", y, 1);
    at = put_keyed_small_number(at, "\n.H ", h);
    at = put_keyed_small_number(at, "\n.B ", b);
    std::memcpy(at, "\n.A 0", 5);
    at = put_keyed_number(at + 5, "\n.N ", n, 4);
    *at = '\n';
    return at + 1;
}

// ".K ", bytes in form and the line feed, at at, which has room for them.
char* put_text_line(char* at, char key, std::string_view bytes, const ByteForm& form) noexcept {
    at[0] = '.';
    at[1] = key;
    at[2] = ' ';
    at = BlockWriter::put_string(at + 3, bytes, form);
    *at = '\n';
    return at + 1;
}

} // namespace

void emit_text_element(int32_t x, int32_t y, int32_t h, int32_t attribute, int32_t n,
                       std::string_view text, std::string_view style, int xml_envelope,
                       CallOutput& out) {
    if (text.empty()) {
        return;
    }
    // A space ends the label rule's walk at once, and anything but a space makes the run worth
    // writing: the first byte decides which of the two tests has to walk the run.
    const char first = text.front();
    if (first == ' ') {
        if (is_blank(text)) {
            return;
        }
    } else if (first == TOGGLE_MARK || (first >= '0' && first <= '9')) {
        attribute = label_attribute(text, attribute);
    }
    BlockWriter& block = out.block();
    const bool envelope = envelope_on(xml_envelope);
    // Plain, the whole element takes one room check; escaped, its content may grow up to
    // MAX_ESCAPED_SIZE times and goes on in pieces.
    const std::size_t plain_size = envelope ? 0 : style.size() + text.size() + 8;
    char* at = block.room(MAX_HEAD_SIZE + plain_size);
    at = put_text_head(at, to_page_x(x), to_page_text_y(y), text_size(h),
                       attribute - ATTRIBUTE_PLAIN, n);
    if (!envelope) {
        if (!style.empty()) {
            at = put_text_line(at, 'S', style, CALLER_PLAIN);
        }
        block.commit(put_text_line(at, 'E', text, TEXT_PLAIN));
    } else {
        block.commit(at);
        if (!style.empty()) {
            block.append(".S ");
            block.append_string(style, CALLER_XML);
            block.append('\n');
        }
        block.append(".E ");
        block.append_string(text, TEXT_ENVELOPE);
        block.append('\n');
    }
    out.end_element();
}

} // namespace kwo
