// The lines of a TEXT element, written into room that the caller has checked. Inline, so
// that a value string, a single element with constant parts, is written with no call.
#pragma once

#include "block_writer.hpp"
#include "call_output.hpp"
#include "digit_pairs.hpp"
#include "line_words.hpp"
#include "page_mapping.hpp"
#include "parameter_values.hpp"
#include "string_forms.hpp"
#include "text_element.hpp"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace kwo {

// "TEXT", five keyed numbers of at most 11 characters, "\n.A 0" and the line feed.
inline constexpr std::size_t MAX_TEXT_HEAD_SIZE = 4 + 5 * (4 + 11) + 5 + 1;

// The most a plain element takes beside its head: ".S ", ".E " and their line feeds, the
// style and the text (each written byte for byte).
constexpr std::size_t plain_text_lines_size(std::size_t style_size, std::size_t text_size) {
    return style_size + text_size + 8;
}

// Escaped runs up to this size are written with one room check for the whole element.
inline constexpr std::size_t MAX_ESCAPED_RUN_SIZE = 256;

// The most an escaped run's ".E " line takes: its escaped bytes, the word that may be stored
// whole past them, and the line feed.
constexpr std::size_t escaped_text_lines_size(std::size_t text_size) {
    return 3 + text_size * MAX_ESCAPED_SIZE + 8 + 1;
}

// The label rule: a run that starts with a digit and goes on with digits and lowercase letters
// a to z in any order (12, 12a, 1b, 1a2b), with any number of marks among them, is a line
// label and is written bold, or plain when an odd number of marks has switched it. Anything
// else keeps its attribute.
int32_t label_attribute(std::string_view text, int32_t attribute) noexcept;

// The blank test and the label rule in one: false for a run that writes nothing (empty or
// all spaces), else true with attribute set. A space ends the label rule's walk at once, and
// anything but a space makes the run worth writing, so the first byte decides which of the
// two has to walk the run.
inline bool text_run_attribute(std::string_view text, int32_t& attribute) noexcept {
    if (text.empty()) {
        return false;
    }
    const char first = text.front();
    if (first == ' ') {
        return text.find_first_not_of(' ') != std::string_view::npos;
    }
    if (first == TOGGLE_MARK || (first >= '0' && first <= '9')) {
        attribute = label_attribute(text, attribute);
    }
    return true;
}

namespace text_lines {

// Each line's key goes out together with the line feed that ends the line before it, as
// four bytes ("\n.X ").
using LineKey = char[5];

// key and value, zero-filled to min_digits (at most 4). A value below 10000 is written as
// four digits ending where its kept digits end, with no jump on its digit count (random
// positions would mispredict it); the key, stored after them, covers the leading zeros. The
// digits and their count come from one table load; on a little-endian machine they go to
// memory in one store (a value string's head takes three of them), elsewhere as two pairs.
inline char* put_keyed_number(char* at, const LineKey& key, int32_t value,
                              int min_digits) noexcept {
    if (static_cast<uint32_t>(value) >= 10000) {
        std::memcpy(at, key, 4);
        // A position off the page or a field number past 9999: rare.
        return LineWriter::put_number(at + 4, value, min_digits);
    }
    const auto v = static_cast<uint32_t>(value);
    const uint32_t four = line_words::four_digits(v);
    const int kept = 4 - static_cast<int>(line_words::leading_zero_bits(four) / 8);
    char* end = at + 4 + std::max(min_digits, kept);
    if constexpr (line_words::AVAILABLE) {
        std::memcpy(end - 4, &four, 4);
    } else {
        std::memcpy(end - 4, &DIGIT_PAIRS[v / 100 * 2], 2);
        std::memcpy(end - 2, &DIGIT_PAIRS[v % 100 * 2], 2);
    }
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

} // namespace text_lines

// "TEXT" and its lines up to ".N", line feed included, for a run at layout position (x, y)
// with size code h, a line at a time: at most MAX_TEXT_HEAD_SIZE bytes, none written past
// them.
inline char* put_text_head_by_lines(char* at, int32_t x, int32_t y, int32_t h, int32_t attribute,
                                    int32_t n) noexcept {
    using namespace text_lines;
    // Size codes 7 and 10 are written as 8.
    const int32_t size = (h == 7 || h == 10) ? 8 : h;
    std::memcpy(at, "TEXT", 4);
    at = put_keyed_number(at + 4, "\n.X ", to_page_x(x), 1);
    at = put_keyed_number(at, "\n.Y ", to_page_text_y(y), 1);
    at = put_keyed_small_number(at, "\n.H ", size);
    at = put_keyed_small_number(at, "\n.B ", attribute - ATTRIBUTE_PLAIN);
    std::memcpy(at, "\n.A 0", 5);
    at = put_keyed_number(at + 5, "\n.N ", n, 4);
    *at = '\n';
    return at + 1;
}

// The same head, the usual one (positions below 10000, a field number below 10^8, a size and a bold
// digit) a word at a time: a number, its line feed and the next key in one store, the last
// lines in three; the last store writes four bytes past the head, within MAX_TEXT_HEAD_SIZE.
inline char* put_text_head(char* at, int32_t x, int32_t y, int32_t h, int32_t attribute,
                           int32_t n) noexcept {
    // Size codes 7 and 10 are written as 8.
    const int32_t size = (h == 7 || h == 10) ? 8 : h;
    const int32_t bold = attribute - ATTRIBUTE_PLAIN;
    const int32_t page_x = to_page_x(x);
    const int32_t page_y = to_page_text_y(y);
    if (!line_words::AVAILABLE || !line_words::all_below_10000(page_x, page_y) ||
        !line_words::below_10_pow_8(n) || static_cast<uint32_t>(size) >= 10 ||
        static_cast<uint32_t>(bold) >= 10) {
        return put_text_head_by_lines(at, x, y, h, attribute, n);
    }
    using namespace line_words;
    at = store(at, word_of("TEXT\n.X ", 8), 8);
    at = put_number(at, static_cast<uint32_t>(page_x), next_key('Y'));
    at = put_number(at, static_cast<uint32_t>(page_y), next_key('H'));
    // The size digit, "\n.B ", the bold digit, "\n.A 0\n.N ", the four digits of n, "\n".
    at = store(at,
               word_of("0\n.B 0\n.", 8) + static_cast<uint32_t>(size) +
                   (uint64_t{static_cast<uint32_t>(bold)} << 40),
               8);
    if (n >= 10000) {
        // A page of more than 9999 elements: up to eight digits, then the line feed.
        at = store(at, word_of("A 0\n.N ", 7), 7);
        return put_field_number(at, static_cast<uint32_t>(n));
    }
    const uint32_t digits = four_digits(static_cast<uint32_t>(n));
    at = store(at, word_of("A 0\n.N ", 7) | uint64_t{digits} << 56, 8);
    return store(at, digits >> 8 | uint32_t{'\n'} << 24, 4);
}
// The word head: "TEXT\n.X " and two numbers with their keys, eight bytes each at most, the
// last lines in twenty bytes, and the last store's four bytes past them.
static_assert(3 * 8 + 20 + 4 <= MAX_TEXT_HEAD_SIZE);
// With a field number of eight digits: "A 0\n.N ", two stores of its digits and the last
// store's three bytes past them.
static_assert(4 * 8 + 7 + 4 + 5 + 3 <= MAX_TEXT_HEAD_SIZE);

// ".K ", bytes in form and the line feed.
inline char* put_text_line(char* at, char key, std::string_view bytes,
                           const ByteForm& form) noexcept {
    at[0] = '.';
    at[1] = key;
    at[2] = ' ';
    at = BlockWriter::put_string(at + 3, bytes, form);
    *at = '\n';
    return at + 1;
}

// emit_text_element for a run with no style, the head written inline: the rich text layout
// writes a few such runs for every string.
inline void emit_text_run(int32_t x, int32_t y, int32_t h, int32_t attribute, int32_t n,
                          std::string_view text, int xml_envelope, CallOutput& out) {
    if (!text_run_attribute(text, attribute)) {
        return;
    }
    BlockWriter& block = out.block();
    const bool envelope = envelope_on(xml_envelope);
    // A long run escaped may grow up to MAX_ESCAPED_SIZE times and goes on in pieces after
    // ".E "; others take one room check.
    const bool in_pieces = envelope && text.size() > MAX_ESCAPED_RUN_SIZE;
    const std::size_t lines_size = in_pieces  ? 3
                                   : envelope ? escaped_text_lines_size(text.size())
                                              : plain_text_lines_size(0, text.size());
    char* at = put_text_head(block.room(MAX_TEXT_HEAD_SIZE + lines_size), x, y, h, attribute, n);
    if (!envelope) {
        block.commit(put_text_line(at, 'E', text, TEXT_PLAIN));
    } else if (!in_pieces) {
        std::memcpy(at, ".E ", 3);
        at = BlockWriter::put_string(at + 3, text, TEXT_ENVELOPE);
        *at = '\n';
        block.commit(at + 1);
    } else {
        std::memcpy(at, ".E ", 3);
        block.commit(at + 3);
        block.append_string(text, TEXT_ENVELOPE);
        block.append('\n');
    }
    out.end_element();
}

} // namespace kwo
