#include "text_element.hpp"

#include "block_writer.hpp"
#include "layout_values.hpp"
#include "page_mapping.hpp"

#include <algorithm>
#include <array>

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

// Replacement bytes of the envelope form, by byte value; an empty entry means the byte is
// dropped, a null entry that it is written as it is.
using Replacements = std::array<const char*, 256>;

constexpr Replacements escaped_replacements() {
    Replacements table{};
    table[0x0A] = " ";
    table[0x0D] = " ";
    table[0x0E] = "\x9A";
    table[0x22] = "&quot;";
    table[0x26] = "&amp;";
    table[0x27] = "&apos;";
    table[0x2C] = "\x9B";
    table[0x3C] = "&lt;";
    table[0x3E] = "&gt;";
    table[0x95] = "";
    table[0x96] = "-";
    table[0x97] = "-";
    table[0xD7] = "\x9C";
    return table;
}

constexpr Replacements ESCAPED = escaped_replacements();

void append_escaped_content(BlockWriter& block, std::string_view text) {
    for (char c : text) {
        const char* replacement = ESCAPED[static_cast<unsigned char>(c)];
        if (replacement) {
            block.append(std::string_view(replacement));
        } else {
            block.append(c);
        }
    }
}

// Plain form: the comma becomes 0x0F (the comma separates values for the reader); line
// breaks become spaces so a run stays on its ".E" line.
void append_plain_content(BlockWriter& block, std::string_view text) {
    for (char c : text) {
        switch (c) {
        case ',':
            block.append('\x0F');
            break;
        case '\n':
        case '\r':
            block.append(' ');
            break;
        default:
            block.append(c);
            break;
        }
    }
}

} // namespace

void emit_text_element(int32_t x, int32_t y, int32_t h, int32_t attribute, int32_t n,
                       std::string_view text, std::string_view style, int xml_envelope,
                       std::FILE* out) {
    if (is_blank(text)) {
        return;
    }
    BlockWriter block;
    block.keyword("TEXT");
    block.property('X', to_page_x(x));
    block.property('Y', to_page_text_y(y));
    block.property('H', text_size(h));
    block.property('B', label_attribute(text, attribute) - ATTRIBUTE_PLAIN);
    block.append(".A 0\n");
    block.property_padded('N', n, 4);
    if (!style.empty()) {
        block.property_text('S', style);
    }
    block.append(".E ");
    if (envelope_on(xml_envelope)) {
        append_escaped_content(block, text);
    } else {
        append_plain_content(block, text);
    }
    block.append('\n');
    block.write_to(out);
}

} // namespace kwo
