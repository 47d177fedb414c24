// BOX, LINE and ARROW elements.
#include "shapes.hpp"

#include "block_writer.hpp"
#include "export_guard.hpp"
#include "field_number.hpp"
#include "line_words.hpp"
#include "page_mapping.hpp"
#include "parameter_values.hpp"

#include "KWORenderMgmt.h"

#include <cstring>
#include <iterator>

namespace kwo {
namespace {

constexpr int32_t SHADE_NONE = 0;
constexpr int32_t SHADE_GREY = 5;

// Whether a BOX is shaded (".S" 5, else 0): these greys always are, silver only when filled.
// Worked out without a jump, since a host's colours and fill modes vary from call to call and a
// mispredicted jump costs as much as writing a line.
bool box_shaded(uint32_t colour, int32_t fill_mode) {
    const bool grey = (colour == KWO_COLOUR_SHADE_0A) | (colour == KWO_COLOUR_SHADE_A0) |
                      (colour == KWO_COLOUR_SHADE_CE) | (colour == KWO_COLOUR_SHADE_DF);
    const bool filled_silver = (colour == KWO_COLOUR_SILVER) & (fill_mode == KWO_FILL_SOLID);
    return grey | filled_silver;
}

char* copied(char* at, const ShortElement& element) noexcept {
    std::memcpy(at, element.bytes, element.size);
    return at + element.size;
}

// The line-by-line forms below take any value; the word forms after them the values that
// nearly every element has, and write the same bytes. The first are kept out of line, so that
// the word forms need no stack and few saved registers.
[[gnu::noinline]] char* box_lines(char* at, int32_t x, int32_t y, int32_t w, int32_t h,
                                  int32_t shade, int32_t t, int32_t n) {
    ShortElement element;
    LineWriter(element, 8)
        .keyword("BOX")
        .number('X', x)
        .number('Y', y)
        .number('W', w)
        .number('H', h)
        .number('S', shade)
        .number('T', t)
        .number('N', n, 4);
    return copied(at, element);
}

[[gnu::noinline]] char* line_lines(char* at, int32_t x, int32_t y, int32_t w, int32_t h, int32_t t,
                                   int32_t n) {
    ShortElement element;
    LineWriter(element, 7)
        .keyword("LINE")
        .number('X', x)
        .number('Y', y)
        .number('W', w)
        .number('H', h)
        .number('T', t)
        .number('N', n, 4);
    return copied(at, element);
}

[[gnu::noinline]] char* arrow_lines(char* at, int32_t x, int32_t y, int32_t t, char letter,
                                    int32_t n) {
    ShortElement element;
    LineWriter(element, 6)
        .keyword("ARROW")
        .number('X', x)
        .number('Y', y)
        .number('T', t)
        .text('O', std::string_view(&letter, 1))
        .number('N', n, 4);
    return copied(at, element);
}

char* put_box(char* at, int32_t x, int32_t y, int32_t w, int32_t h, bool shaded, int32_t t,
              int32_t n) {
    using namespace line_words;
    if (!AVAILABLE || !(all_below_10000(x, y, w, h, t) && below_10_pow_8(n))) [[unlikely]] {
        return box_lines(at, x, y, w, h, shaded ? SHADE_GREY : SHADE_NONE, t, n);
    }
    at = store(at, word_of("BOX\n.X ", 7), 7);
    at = put_number(at, static_cast<uint32_t>(x), next_key('Y'));
    at = put_number(at, static_cast<uint32_t>(y), next_key('W'));
    at = put_number(at, static_cast<uint32_t>(w), next_key('H'));
    at = put_number(at, static_cast<uint32_t>(h), next_key('S'));
    // The shade's one digit by arithmetic, not a select that the compiler would make a jump.
    const uint32_t shade_digit = '0' + static_cast<uint32_t>(SHADE_GREY) * shaded;
    at = store(at, shade_digit | uint64_t{next_key('T')} << 8, 5);
    at = put_number(at, static_cast<uint32_t>(t), next_key('N'));
    return put_field_number(at, static_cast<uint32_t>(n));
}

char* put_line(char* at, int32_t x, int32_t y, int32_t w, int32_t h, int32_t t, int32_t n) {
    using namespace line_words;
    // A line width below 10 gives T -1.
    // One jump for the three tests: a second one, on t, would follow the line widths.
    const bool sizes_fit = all_below_10000(x, y, w, h);
    const bool t_fits = from_minus_999_to_9999(t);
    const bool n_fits = below_10_pow_8(n);
    if (!AVAILABLE || !(sizes_fit & t_fits & n_fits)) [[unlikely]] {
        return line_lines(at, x, y, w, h, t, n);
    }
    at = store(at, word_of("LINE\n.X ", 8), 8);
    at = put_number(at, static_cast<uint32_t>(x), next_key('Y'));
    at = put_number(at, static_cast<uint32_t>(y), next_key('W'));
    at = put_number(at, static_cast<uint32_t>(w), next_key('H'));
    at = put_number(at, static_cast<uint32_t>(h), next_key('T'));
    at = put_signed_number(at, t, next_key('N'));
    return put_field_number(at, static_cast<uint32_t>(n));
}

char* put_arrow(char* at, int32_t x, int32_t y, int32_t t, char letter, int32_t n) {
    using namespace line_words;
    if (!AVAILABLE || !(all_below_10000(x, y) && below_10_pow_8(n))) [[unlikely]] {
        return arrow_lines(at, x, y, t, letter, n);
    }
    at = store(at, word_of("ARROW\n.X", 8), 8);
    *at++ = ' ';
    at = put_number(at, static_cast<uint32_t>(x), next_key('Y'));
    at = put_number(at, static_cast<uint32_t>(y), next_key('T'));
    at = put_number(at, static_cast<uint32_t>(t), next_key('O'));
    // The letter, then "\n.N ".
    at = store(at, static_cast<unsigned char>(letter) | uint64_t{next_key('N')} << 8, 5);
    return put_field_number(at, static_cast<uint32_t>(n));
}

char* write_rect(char* at, int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t m,
                 int32_t fill_mode, uint32_t colour, int32_t n) {
    if (x1 > KWO_RECT_MAX_LEFT) {
        return at;
    }
    const int32_t dx = x2 - x1;
    const int32_t dy = y2 - y1;
    if (dy > m && dx > m) {
        if ((fill_mode == KWO_FILL_SOLID) & (colour == KWO_COLOUR_WHITE)) {
            return at;
        }
        return put_box(at, to_page_x(x1), to_page_y(y1), to_page_extent(dx), to_page_extent(dy),
                       box_shaded(colour, fill_mode), (m + 9) / 10, n);
    }
    // A thin rectangle is a line along its long side; the extents wrap to 16 bits here.
    if (y1 <= 0) {
        return at;
    }
    const int32_t w16 = low16(dx);
    const int32_t h16 = low16(dy);
    const int32_t w = w16 > m ? w16 : 0;
    const int32_t h = h16 > m ? h16 : 0;
    if (h > m || w > m) {
        return put_line(at, to_page_x(x1), to_page_y(y1), to_page_extent(w), to_page_extent(h),
                        m / 10 - 1, n);
    }
    return at;
}

char* write_arrow(char* at, int32_t x, int32_t y1, int32_t y2, int32_t direction, int32_t n) {
    // The ".O" letter of each direction; any other has none and writes nothing.
    constexpr char LETTERS[] = {'R', 'L', 'D', 'U'};
    static_assert(LETTERS[KWO_ARROW_RIGHT] == 'R' && LETTERS[KWO_ARROW_LEFT] == 'L' &&
                  LETTERS[KWO_ARROW_DOWN] == 'D' && LETTERS[KWO_ARROW_UP] == 'U');
    if (static_cast<uint32_t>(direction) >= std::size(LETTERS)) {
        return at;
    }
    const char letter = LETTERS[direction];
    // A short mark is a small arrow below y2; a tall one a large arrow above it. Taken from a
    // table rather than by a jump: marks of both kinds come mixed.
    constexpr int32_t SHORT_BELOW = 10;
    constexpr int32_t TALL_ABOVE = -230;
    constexpr int32_t TALL_UP_ABOVE = -120;
    constexpr int32_t Y_SHIFTS[2][2] = {{SHORT_BELOW, SHORT_BELOW}, {TALL_ABOVE, TALL_UP_ABOVE}};
    const int32_t tall = y2 - y1 > 200 ? 1 : 0;
    const int32_t y = low16(y2 + Y_SHIFTS[tall][letter == 'U' ? 1 : 0]);
    return put_arrow(at, to_page_x(x), to_page_y(y), tall, letter, n);
}

} // namespace

char* render_rect(char* at, int x1, int y1, int x2, int y2, int m, int fill_mode, uint32_t colour,
                  int32_t n) {
    return write_rect(at, low16(x1), low16(y1), low16(x2), low16(y2), low16(m), low16(fill_mode),
                      colour, n);
}

char* render_arrow(char* at, int x, int y1, int y2, int direction, int32_t n) {
    return write_arrow(at, low16(x), low16(y1), low16(y2), low16(direction), n);
}

} // namespace kwo

namespace {

// One element, built on the stack and handed to the stream in one piece.
template <class Render>
int write_short_element(std::FILE* out, Render&& render) {
    char bytes[kwo::SHORT_ELEMENT_ROOM];
    const char* end = render(bytes);
    if (end != bytes) {
        std::fwrite(bytes, 1, static_cast<std::size_t>(end - bytes), out);
    }
    return 0;
}

} // namespace

extern "C" KWO_API int KWO_CALL KWO_Render_Rect(FILE* out, int x1, int y1, int x2, int y2, int, int,
                                                int m, int32_t, int fill_mode,
                                                uint32_t colour) KWO_NOEXCEPT {
    const int32_t n = kwo::next_field_num();
    if (out) {
        kwo::call_guarded(0, [&] {
            return write_short_element(out, [&](char* at) {
                return kwo::render_rect(at, x1, y1, x2, y2, m, fill_mode, colour, n);
            });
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
            return write_short_element(
                out, [&](char* at) { return kwo::render_arrow(at, x, y1, y2, direction, n); });
        });
    }
    return 0;
}
