// BOX, LINE and ARROW elements behind KWO_Render_Rect and KWO_Render_Triangle, for the
// exports and for form pages, which add them to the page's output. An element that is not
// written leaves the ShortElement empty.
#pragma once

#include "block_writer.hpp"

#include <cstdint>
#include <cstdio>

namespace kwo {

// KWO_Render_Rect's element with the field number n; the 16-bit values as the export takes
// them (only their low 16 bits are read).
void render_rect(ShortElement& out, int x1, int y1, int x2, int y2, int m, int fill_mode,
                 uint32_t colour, int32_t n);

// KWO_Render_Triangle's element with the field number n.
void render_arrow(ShortElement& out, int x, int y1, int y2, int direction, int32_t n);

// Hands the element, if any, to the stream in one piece.
void write_element(const ShortElement& element, std::FILE* out) noexcept;

} // namespace kwo
