// BOX, LINE and ARROW elements.
#include "shapes.hpp"

#include "block_writer.hpp"
#include "export_guard.hpp"
#include "field_number.hpp"
#include "layout_values.hpp"
#include "page_mapping.hpp"

#include "KWORenderMgmt.h"

namespace kwo {
namespace {

constexpr int32_t RECT_MAX_LEFT = 10800;
constexpr uint32_t COLOUR_WHITE = 0xFFFFFF;
constexpr uint32_t COLOUR_SILVER = 0xC0C0C0;
constexpr int32_t FILL_SOLID = 1;
constexpr int32_t SHADE_NONE = 0;
constexpr int32_t SHADE_GREY = 5;

// The ".S" value of a BOX: these greys are always shaded, silver only when filled.
int32_t box_shade(uint32_t colour, int32_t fill_mode) {
    switch (colour) {
    case 0x0A0A0A:
    case 0xA0A0A0:
    case 0xCECECE:
    case 0xDFDFDF:
        return SHADE_GREY;
    case COLOUR_SILVER:
        return fill_mode == FILL_SOLID ? SHADE_GREY : SHADE_NONE;
    default:
        return SHADE_NONE;
    }
}

void write_box(ShortElement& out, int32_t x1, int32_t y1, int32_t dx, int32_t dy, int32_t shade,
               int32_t m, int32_t n) {
    LineWriter(out, 8)
        .keyword("BOX")
        .number('X', to_page_x(x1))
        .number('Y', to_page_y(y1))
        .number('W', to_page_extent(dx))
        .number('H', to_page_extent(dy))
        .number('S', shade)
        .number('T', (m + 9) / 10)
        .number('N', n, 4);
}

void write_line(ShortElement& out, int32_t x1, int32_t y1, int32_t w, int32_t h, int32_t m,
                int32_t n) {
    LineWriter(out, 7)
        .keyword("LINE")
        .number('X', to_page_x(x1))
        .number('Y', to_page_y(y1))
        .number('W', to_page_extent(w))
        .number('H', to_page_extent(h))
        .number('T', m / 10 - 1)
        .number('N', n, 4);
}

void write_rect(ShortElement& out, int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t m,
                int32_t fill_mode, uint32_t colour, int32_t n) {
    if (x1 > RECT_MAX_LEFT) {
        return;
    }
    const int32_t dx = x2 - x1;
    const int32_t dy = y2 - y1;
    if (dy > m && dx > m) {
        if (fill_mode == FILL_SOLID && colour == COLOUR_WHITE) {
            return;
        }
        write_box(out, x1, y1, dx, dy, box_shade(colour, fill_mode), m, n);
        return;
    }
    // A thin rectangle is a line along its long side; the extents wrap to 16 bits here.
    if (y1 <= 0) {
        return;
    }
    const int32_t w16 = low16(dx);
    const int32_t h16 = low16(dy);
    const int32_t w = w16 > m ? w16 : 0;
    const int32_t h = h16 > m ? h16 : 0;
    if (h > m || w > m) {
        write_line(out, x1, y1, w, h, m, n);
    }
}

// The ".O" letter of a direction, or 0 for a direction that has none.
char arrow_letter(int32_t direction) {
    switch (direction) {
    case 0:
        return 'R';
    case 1:
        return 'L';
    case 2:
        return 'D';
    case 3:
        return 'U';
    default:
        return 0;
    }
}

void write_arrow(ShortElement& out, int32_t x, int32_t y1, int32_t y2, int32_t direction,
                 int32_t n) {
    const char letter = arrow_letter(direction);
    if (letter == 0) {
        return;
    }
    // A short mark is a small arrow below y2; a tall one a large arrow above it.
    int32_t thick = 0;
    int32_t y = 0;
    if (y2 - y1 <= 200) {
        y = y2 + 10;
    } else {
        thick = 1;
        y = letter == 'U' ? y2 - 120 : y2 - 230;
    }
    y = low16(y);
    LineWriter(out, 6)
        .keyword("ARROW")
        .number('X', to_page_x(x))
        .number('Y', to_page_y(y))
        .number('T', thick)
        .text('O', std::string_view(&letter, 1))
        .number('N', n, 4);
}

} // namespace

void write_element(const ShortElement& element, std::FILE* out) noexcept {
    if (element.size != 0) {
        std::fwrite(element.bytes, 1, element.size, out);
    }
}

void render_rect(ShortElement& out, int x1, int y1, int x2, int y2, int m, int fill_mode,
                 uint32_t colour, int32_t n) {
    write_rect(out, low16(x1), low16(y1), low16(x2), low16(y2), low16(m), low16(fill_mode), colour,
               n);
}

void render_arrow(ShortElement& out, int x, int y1, int y2, int direction, int32_t n) {
    write_arrow(out, low16(x), low16(y1), low16(y2), low16(direction), n);
}

} // namespace kwo

extern "C" KWO_API int KWO_CALL KWO_Render_Rect(FILE* out, int x1, int y1, int x2, int y2, int, int,
                                                int m, int32_t, int fill_mode,
                                                uint32_t colour) KWO_NOEXCEPT {
    const int32_t n = kwo::next_field_num();
    if (out) {
        kwo::call_guarded(0, [&] {
            kwo::ShortElement element;
            kwo::render_rect(element, x1, y1, x2, y2, m, fill_mode, colour, n);
            kwo::write_element(element, out);
            return 0;
        });
    }
    return 0;
}

extern "C" KWO_API int KWO_CALL KWO_Render_Triangle(FILE* out, int x, int y1, int, int y2,
                                                    int direction, int, int32_t, int,
                                                    int32_t) KWO_NOEXCEPT {
    const int32_t n = kwo::next_field_num();
    if (out) {
        kwo::call_guarded(0, [&] {
            kwo::ShortElement element;
            kwo::render_arrow(element, x, y1, y2, direction, n);
            kwo::write_element(element, out);
            return 0;
        });
    }
    return 0;
}
