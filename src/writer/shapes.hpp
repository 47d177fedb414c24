// BOX, LINE and ARROW elements behind KWO_Render_Rect and KWO_Render_Triangle, for the
// exports and for form pages, which write them straight into the page's output.
#pragma once

#include "block_writer.hpp"
#include "line_words.hpp"

#include <cstddef>
#include <cstdint>

namespace kwo {

// The room an element needs where it is written: its longest form, and the few bytes that a
// word store may write beyond its end.
inline constexpr std::size_t SHORT_ELEMENT_ROOM =
    sizeof(ShortElement::bytes) + line_words::WORD_SLACK;

// KWO_Render_Rect's element with the field number n, written at `at` (SHORT_ELEMENT_ROOM bytes
// free); returns the element's end, at itself when nothing is written. The 16-bit values as
// the export takes them (only their low 16 bits are read).
char* render_rect(char* at, int x1, int y1, int x2, int y2, int m, int fill_mode, uint32_t colour,
                  int32_t n);

// KWO_Render_Triangle's element with the field number n, written as render_rect's.
char* render_arrow(char* at, int x, int y1, int y2, int direction, int32_t n);

} // namespace kwo
