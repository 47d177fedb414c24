#include "code_block.hpp"

#include <algorithm>

namespace kwo {
namespace {

// Stores the 's' code whose count byte is at stream[pos]; returns the position of the last
// stop's second byte, or stream.size() when the stops are cut off (nothing is stored then).
std::size_t store_tab_stops(std::span<const uint8_t> stream, std::size_t pos, BlockValues& slot,
                            TabStops& tab_stops) {
    const std::size_t count = stream[pos];
    const std::size_t last = pos + 2 * count;
    if (last >= stream.size()) {
        return stream.size();
    }
    const std::size_t kept = std::min<std::size_t>(count, MAX_TAB_STOPS);
    slot.tab_count = static_cast<int32_t>(kept);
    for (std::size_t k = 1; k <= kept; ++k) {
        const std::size_t high = pos + 2 * k - 1;
        tab_stops[k] = stream[high] * 256 + stream[high + 1];
    }
    return last;
}

} // namespace

std::size_t parse_code_block(std::span<const uint8_t> stream, std::size_t pos, BlockValues& slot,
                             TabStops& tab_stops) {
    const std::size_t end = stream.size();
    ++pos; // the opening 0x0C
    if (pos < end && stream[pos] == BLOCK_DELIMITER) {
        return pos + 1; // empty code section
    }
    while (pos < end) {
        const uint8_t code = stream[pos];
        const bool has_operand = code == 'a' || code == 'b' || code == 'e' || code == 'f' ||
                                 code == 'l' || code == 'p' || code == 's' || code == 't';
        if (has_operand) {
            ++pos;
            if (pos >= end) {
                return end;
            }
            // An operand byte is never the end of the section, even when it is 0x0C.
            const int32_t operand = stream[pos];
            switch (code) {
            case 'a':
                slot.attribute = operand;
                break;
            case 'f':
                slot.font = operand;
                break;
            case 'l':
                slot.line = operand;
                break;
            case 'p':
                slot.size = operand;
                break;
            case 't':
                slot.t_value = operand;
                break;
            case 's':
                pos = store_tab_stops(stream, pos, slot, tab_stops);
                break;
            default:
                break; // 'b' and 'e' skip their operand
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
