// The TEXT element emitter shared by value strings and the rich text layout.
#pragma once

#include "call_output.hpp"

#include <cstdint>
#include <string_view>

namespace kwo {

// Switches a run's attribute on or off from where it stands.
inline constexpr char TOGGLE_MARK = 0x0E;

// The attribute values a TEXT element is given: its .B line is the value less
// ATTRIBUTE_PLAIN, so 0 for plain text and 1 for bold.
inline constexpr int32_t ATTRIBUTE_PLAIN = 0x40;
inline constexpr int32_t ATTRIBUTE_BOLD = 0x41;

// Writes one TEXT element for a run at layout position (x, y) into the call's output. Writes
// nothing for an empty or all-space run. A run that reads as a line label (the label rule at
// label_attribute in text_lines.hpp) is written bold; size codes 7 and 10 are written as 8.
// The content is escaped for XML in envelope mode.
void emit_text_element(int32_t x, int32_t y, int32_t h, int32_t attribute, int32_t n,
                       std::string_view text, std::string_view style, int xml_envelope,
                       CallOutput& out);

} // namespace kwo
