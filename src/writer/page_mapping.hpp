// Layout units to page units.
#pragma once

#include <cstdint>

namespace kwo {

inline constexpr int32_t PAGE_SCALE = 4;
inline constexpr int32_t PAGE_ORIGIN_X = 58;
inline constexpr int32_t PAGE_ORIGIN_Y = 152;
inline constexpr int32_t TEXT_BASELINE_SHIFT = 24;

// Layout units divided by PAGE_SCALE, rounding toward minus infinity, so that a position just
// left of or above the origin lands just left of or above it (-1 to -4 give -1). Used for
// extents as they are, and under the origins for positions.
constexpr int32_t to_page_extent(int32_t v) noexcept {
    return v >> 2;
}

constexpr int32_t to_page_x(int32_t v) noexcept {
    return to_page_extent(v) + PAGE_ORIGIN_X;
}
constexpr int32_t to_page_y(int32_t v) noexcept {
    return to_page_extent(v) + PAGE_ORIGIN_Y;
}
constexpr int32_t to_page_text_y(int32_t v) noexcept {
    return to_page_y(v) + TEXT_BASELINE_SHIFT;
}

static_assert(PAGE_SCALE == 4, "to_page_extent shifts by two bits");

} // namespace kwo
