#include "text_element.hpp"

#include "block_writer.hpp"
#include "layout_values.hpp"
#include "page_mapping.hpp"

#include <algorithm>
#include <array>
#include <cstring>

namespace kwo {
namespace {

constexpr int32_t ATTRIBUTE_PLAIN = 0x40;
constexpr int32_t ATTRIBUTE_BOLD = 0x41;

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

// The envelope form, by byte value: each byte is replaced by up to MAX_ESCAPED_SIZE bytes
// (none: the byte is dropped), most of them by itself.
constexpr std::size_t MAX_ESCAPED_SIZE = 6; // "&quot;"

struct Escaped {
    char bytes[MAX_ESCAPED_SIZE];
    uint8_t size;
};

using EscapedTable = std::array<Escaped, 256>;

constexpr EscapedTable escaped_table() {
    EscapedTable table{};
    for (std::size_t c = 0; c < table.size(); ++c) {
        table[c] = {{static_cast<char>(c)}, 1};
    }
    auto replace = [&table](unsigned char c, std::string_view with) {
        table[c] = {};
        with.copy(table[c].bytes, with.size());
        table[c].size = static_cast<uint8_t>(with.size());
    };
    replace(0x0A, " ");
    replace(0x0D, " ");
    replace(0x0E, "\x9A");
    replace(0x22, "&quot;");
    replace(0x26, "&amp;");
    replace(0x27, "&apos;");
    replace(0x2C, "\x9B");
    replace(0x3C, "&lt;");
    replace(0x3E, "&gt;");
    replace(0x95, "");
    replace(0x96, "-");
    replace(0x97, "-");
    replace(0xD7, "\x9C");
    return table;
}

constexpr EscapedTable ESCAPED = escaped_table();

// ".E " and the run in the envelope form.
void append_escaped_content_line(BlockWriter& block, std::string_view text) {
    block.append(".E ");
    // In pieces, so a long run does not reserve six times its size at once.
    constexpr std::size_t PIECE = 256;
    for (std::size_t start = 0; start < text.size(); start += PIECE) {
        const std::string_view piece = text.substr(start, PIECE);
        char* at = block.room(piece.size() * MAX_ESCAPED_SIZE);
        for (char c : piece) {
            // Every replacement is copied whole; the cursor moves by its real size.
            const Escaped& escaped = ESCAPED[static_cast<unsigned char>(c)];
            std::memcpy(at, escaped.bytes, MAX_ESCAPED_SIZE);
            at += escaped.size;
        }
        block.commit(at);
    }
    block.append('\n');
}

// ".E " and the run in the plain form: the comma becomes 0x0F (the comma separates values
// for the reader); line breaks become spaces so a run stays on its line.
void append_plain_content_line(BlockWriter& block, std::string_view text) {
    char* at = block.room(text.size() + 4);
    *at++ = '.';
    *at++ = 'E';
    *at++ = ' ';
    for (char c : text) {
        *at++ = c == ',' ? '\x0F' : (c == '\n' || c == '\r') ? ' ' : c;
    }
    *at++ = '\n';
    block.commit(at);
}

} // namespace

void emit_text_element(int32_t x, int32_t y, int32_t h, int32_t attribute, int32_t n,
                       std::string_view text, std::string_view style, int xml_envelope,
                       std::FILE* out) {
    if (is_blank(text)) {
        return;
    }
    BlockWriter block;
    LineWriter(block, 7)
        .keyword("TEXT")
        .number('X', to_page_x(x))
        .number('Y', to_page_text_y(y))
        .number('H', text_size(h))
        .number('B', label_attribute(text, attribute) - ATTRIBUTE_PLAIN)
        .text('A', "0")
        .number('N', n, 4);
    if (!style.empty()) {
        block.property_text('S', style);
    }
    if (envelope_on(xml_envelope)) {
        append_escaped_content_line(block, text);
    } else {
        append_plain_content_line(block, text);
    }
    block.write_to(out);
}

} // namespace kwo
