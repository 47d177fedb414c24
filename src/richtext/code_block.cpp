/*
 * Decodes the tab stops of an 's' code, checking that all are present before storing any.
 */
#include "code_block.hpp"

#include <algorithm>

namespace kwo {

std::size_t store_tab_stops(std::span<const uint8_t> stream, std::size_t pos, BlockValues& slot,
                            TabStops& tab_stops) {
    const std::size_t count = stream[pos];
    // With pos 5 and count 3, the stops fill bytes 6 to 11, so last is 11.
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

} // namespace kwo
