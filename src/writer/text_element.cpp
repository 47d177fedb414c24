#include "text_element.hpp"

#include "block_writer.hpp"
#include "layout_values.hpp"
#include "page_mapping.hpp"

#include <algorithm>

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

} // namespace

void emit_text_element(int32_t x, int32_t y, int32_t h, int32_t attribute, int32_t n,
                       std::string_view text, std::string_view style, int xml_envelope,
                       CallOutput& out) {
    if (is_blank(text)) {
        return;
    }
    BlockWriter& block = out.block();
    LineWriter(block, 7)
        .keyword("TEXT")
        .number('X', to_page_x(x))
        .number('Y', to_page_text_y(y))
        .number('H', text_size(h))
        .number('B', label_attribute(text, attribute) - ATTRIBUTE_PLAIN)
        .text('A', "0")
        .number('N', n, 4);
    const bool envelope = envelope_on(xml_envelope);
    if (!style.empty() && envelope) {
        block.append(".S ");
        block.append_string(style, CALLER_XML);
        block.append('\n');
    } else if (!style.empty()) {
        block.property_text('S', style);
    }
    if (envelope) {
        block.append(".E ");
        block.append_string(text, TEXT_ENVELOPE);
        block.append('\n');
    } else {
        block.property_text('E', text, TEXT_PLAIN);
    }
    out.end_element();
}

} // namespace kwo
