// Rich text strings: blocks of codes and text.
//
// A block is 0x0C, a code section, 0x0C, text bytes, 0x00. Codes are one letter, most with
// one operand byte; 's' takes a count and that many big-endian 16-bit tab stops.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace kwo {

inline constexpr uint8_t BLOCK_DELIMITER = 0x0C;
inline constexpr uint8_t BLOCK_TERMINATOR = 0x00;
inline constexpr int MAX_TAB_STOPS = 32;

// The values a code section sets. The layout holds three of these (first, pending, current)
// and hands one of them to the parser as the slot to fill.
struct BlockValues {
    int32_t size = 0;
    int32_t attribute = 0;
    int32_t line = 0;
    int32_t tab_count = 0;
    int32_t font = 0;
    int32_t t_value = 0;
};

// Offsets from the string's x, shared by all blocks of a string. Entry 0 is always 0.
using TabStops = std::array<int32_t, MAX_TAB_STOPS + 1>;

// Stores the 's' code whose count byte is at stream[pos]; returns the position of the last
// stop's second byte, or stream.size() when the stops are cut off (nothing is stored then).
std::size_t store_tab_stops(std::span<const uint8_t> stream, std::size_t pos, BlockValues& slot,
                            TabStops& tab_stops);

// Reads the code section of the block whose opening 0x0C is at stream[pos] into slot and
// tab_stops, and returns the position of the block's first text byte. When the stream ends
// inside the section, the codes complete before the end are stored, a code cut short is
// dropped, and stream.size() is returned. A tab stop count above MAX_TAB_STOPS is capped;
// the stops beyond it are read over and dropped. Inline: the layout reads a section for
// every block, and most hold one or two codes.
inline std::size_t parse_code_block(std::span<const uint8_t> stream, std::size_t pos,
                                    BlockValues& slot, TabStops& tab_stops) {
    const std::size_t end = stream.size();
    ++pos; // the opening 0x0C
    if (pos < end && stream[pos] == BLOCK_DELIMITER) {
        return pos + 1; // empty code section
    }
    while (pos < end) {
        const uint8_t code = stream[pos];
        // The codes with an operand, a b e f l p s t, as bits from 'a' on.
        constexpr uint32_t WITH_OPERAND =
            1u << 0 | 1u << 1 | 1u << 4 | 1u << 5 | 1u << 11 | 1u << 15 | 1u << 18 | 1u << 19;
        const unsigned letter = static_cast<unsigned>(code) - unsigned{'a'};
        if (letter < 20 && (WITH_OPERAND >> letter & 1u) != 0) {
            ++pos;
            if (pos >= end) {
                return end;
            }
            // An operand byte is never the end of the section, even when it is 0x0C.
            const int32_t operand = stream[pos];
            // Tested in the order of how often strings carry them; 'b' and 'e' skip their
            // operand.
            if (code == 'a') {
                slot.attribute = operand;
            } else if (code == 'l') {
                slot.line = operand;
            } else if (code == 'p') {
                slot.size = operand;
            } else if (code == 's') {
                pos = store_tab_stops(stream, pos, slot, tab_stops);
            } else if (code == 'f') {
                slot.font = operand;
            } else if (code == 't') {
                slot.t_value = operand;
            }
        }
        ++pos;
        if (pos < end && stream[pos] == BLOCK_DELIMITER) {
            return pos + 1;
        }
    }
    return end;
}

} // namespace kwo
