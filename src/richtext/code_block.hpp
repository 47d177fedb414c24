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

// Reads the code section of the block whose opening 0x0C is at stream[pos] into slot and
// tab_stops, and returns the position of the block's first text byte. When the stream ends
// inside the section, the codes complete before the end are stored, a code cut short is
// dropped, and stream.size() is returned. A tab stop count above MAX_TAB_STOPS is capped;
// the stops beyond it are read over and dropped.
std::size_t parse_code_block(std::span<const uint8_t> stream, std::size_t pos, BlockValues& slot,
                             TabStops& tab_stops);

} // namespace kwo
