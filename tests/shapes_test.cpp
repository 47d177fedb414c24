/*
 * Checks the text blocks that KWO_Render_Rect and KWO_Render_Triangle write for given layout
 * coordinates. A test sets the field counter with KWO_Render_InitFieldNum, draws into a fresh
 * Capture and compares the whole text with a block spelled by box, line, arrow or number_line. The
 * counter carries over from one call to the next, so it has to be set before a number can be
 * predicted. For boxes and lines a page position is the layout position divided by 4, rounded
 * down, plus 58 for x or 152 for y, so 100, 200 becomes 83, 202.
 */
#include "capture.hpp"

#include "KWORenderMgmt.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <string>

namespace {

using kwo_test::Capture;
using kwo_test::lines;

// One call and its expected output. The coordinates, m and fill are full ints so that rows can
// pass values beyond 16 bits.
struct RectCase {
    const char* what;
    int x1, y1, x2, y2, m, fill;
    uint32_t colour;
    std::string expected; // the block, or "" for nothing
};

// Takes page values, already mapped and divided by 4. The number is fixed at 0001, so it matches
// only the first element after the counter is set to 0.
std::string box(int x, int y, int w, int h, int s, int t) {
    return lines({"BOX", ".X " + std::to_string(x), ".Y " + std::to_string(y),
                  ".W " + std::to_string(w), ".H " + std::to_string(h), ".S " + std::to_string(s),
                  ".T " + std::to_string(t), ".N 0001"});
}

// Has no .S line, unlike box: a LINE block carries no shade.
std::string line(int x, int y, int w, int h, int t) {
    return lines({"LINE", ".X " + std::to_string(x), ".Y " + std::to_string(y),
                  ".W " + std::to_string(w), ".H " + std::to_string(h), ".T " + std::to_string(t),
                  ".N 0001"});
}

// Restarts the numbering on every call, so the rows of a table don't depend on their order. A
// return value other than 0 fails the test here, and the text is still compared by the caller.
std::string render_rect(const RectCase& c) {
    Capture capture;
    KWO_Render_InitFieldNum(0);
    EXPECT_EQ(
        KWO_Render_Rect(capture.out(), c.x1, c.y1, c.x2, c.y2, 0, 0, c.m, 0, c.fill, c.colour), 0);
    return capture.text();
}

TEST(Rect, BoxesLinesAndNothing) {
    // An extent no greater than m counts as thin: 205 - 200 = 5 against m = 10 turns the box into
    // a line, and two thin extents leave nothing. The width .T is (m + 9) / 10 on a box, so 25
    // gives 3, but m / 10 - 1 on a line, so 30 gives 2. White suppresses a box only when fill is
    // 1, and does not suppress a line.
    const RectCase cases[] = {
        {"box", 100, 200, 500, 600, 10, 0, 0x000000, box(83, 202, 100, 100, 0, 1)},
        {"wide line width", 100, 200, 500, 600, 25, 0, 0x000000, box(83, 202, 100, 100, 0, 3)},
        {"white filled box", 100, 200, 500, 600, 10, 1, 0xFFFFFF, ""},
        {"white unfilled box", 100, 200, 500, 600, 10, 0, 0xFFFFFF, box(83, 202, 100, 100, 0, 1)},
        {"white filled thin line", 100, 200, 500, 205, 10, 1, 0xFFFFFF, line(83, 202, 100, 0, 0)},
        {"horizontal line", 100, 200, 500, 205, 10, 0, 0, line(83, 202, 100, 0, 0)},
        {"vertical line", 100, 200, 104, 600, 10, 0, 0, line(83, 202, 0, 100, 0)},
        {"thin both ways", 100, 200, 105, 205, 10, 0, 0, ""},
        {"line at the top edge", 100, 0, 500, 5, 10, 0, 0, ""},
        {"right of the limit", 10801, 200, 11201, 600, 10, 0, 0, ""},
        {"at the limit", 10800, 200, 11200, 600, 10, 0, 0, box(2758, 202, 100, 100, 0, 1)},
        {"line width 30", 100, 200, 500, 205, 30, 0, 0, line(83, 202, 100, 0, 2)},
        {"16-bit cut of every coordinate", 0x10000 + 100, 0x30000 + 200, -0x10000 + 500,
         0x7FFF0000 + 600, 0x10000 + 10, 0x10000, 0, box(83, 202, 100, 100, 0, 1)},
        // Line extents wrap to 16 bits: 30000 - (-30000) is -5536 there.
        {"line extent wraps", -30000, 1, 30000, 5, 10, 0, 0, ""},
    };
    for (const RectCase& c : cases) {
        EXPECT_EQ(render_rect(c), c.expected) << c.what;
    }
}

TEST(Rect, ShadeTable) {
    struct Case {
        uint32_t colour;
        int fill;
        int shade;
    };
    // The first three greys get shade 5 with each fill tried, while 0xC0C0C0 needs fill 1. The
    // last row shows that the top byte takes part in the comparison: 0x01C0C0C0 gets shade 0
    // although its low 24 bits match.
    const Case cases[] = {
        {0x0A0A0A, 0, 5}, {0x0A0A0A, 1, 5}, {0xA0A0A0, 0, 5}, {0xA0A0A0, 1, 5},   {0xCECECE, 0, 5},
        {0xCECECE, 3, 5}, {0xDFDFDF, 0, 5}, {0xDFDFDF, 1, 5}, {0xC0C0C0, 1, 5},   {0xC0C0C0, 0, 0},
        {0xC0C0C0, 2, 0}, {0x808080, 1, 0}, {0x000000, 1, 0}, {0x01C0C0C0, 1, 0},
    };
    for (const Case& c : cases) {
        RectCase rect{"shade", 100, 200, 500, 600, 10, c.fill, c.colour, ""};
        EXPECT_EQ(render_rect(rect), box(83, 202, 100, 100, c.shade, 1))
            << std::hex << "colour 0x" << c.colour << " fill " << c.fill;
    }
}

TEST(Rect, NegativePositionsRoundTowardMinusInfinity) {
    struct Case {
        int x1;
        int page_x;
    };
    // Tells rounding down from C++ division, which truncates toward zero: -1 / 4 must count as -1
    // and give 57, where truncation would give 58. Likewise -5 counts as -2 and gives 56.
    for (const Case& c : {Case{0, 58}, Case{-1, 57}, Case{-4, 57}, Case{-5, 56}, Case{3, 58},
                          Case{4, 59}, Case{-32768, -8134}}) {
        RectCase rect{"negative x", c.x1, 200, c.x1 + 400, 600, 10, 0, 0, ""};
        EXPECT_EQ(render_rect(rect), box(c.page_x, 202, 100, 100, 0, 1)) << "x1 " << c.x1;
    }
    // Negative line widths let negative extents through: they round down as well.
    RectCase negative_extent{"negative extent", 100, 200, 95, 190, -20, 0, 0, ""};
    // The extents are -5 and -10, which round down to -2 and -3. The line width truncates instead:
    // (-20 + 9) / 10 = -11 / 10 = -1.
    EXPECT_EQ(render_rect(negative_extent), box(83, 202, -2, -3, 0, -1));
}

// Holds no x2, because the test passes a fixed 9999 that must leave no trace in the output.
struct ArrowCase {
    int x, y1, y2, direction;
    std::string expected;
};

// The number can be given, for tests in which earlier calls have already used up 0001.
std::string arrow(int x, int y, int t, char o, const char* n = "0001") {
    return lines({"ARROW", ".X " + std::to_string(x), ".Y " + std::to_string(y),
                  ".T " + std::to_string(t), std::string(".O ") + o, std::string(".N ") + n});
}

TEST(Triangle, SizeAndPlacement) {
    // Up to 200 apart the arrow is small (.T 0) and sits at y2 + 10: 310 / 4 is 77, plus 152 is
    // 229. Beyond that it is large and still follows y2, not y1: raising y2 from 401 to 32767
    // moves .Y from 194 to 8286, a quarter of the difference. The row from -32768 to 32767 needs
    // the distance in more than 16 bits, since 65535 cut to a signed 16-bit value is -1 and would
    // look small.
    const ArrowCase cases[] = {
        {100, 200, 300, 0, arrow(83, 229, 0, 'R')},
        {100, 200, 400, 1, arrow(83, 254, 0, 'L')}, // exactly 200 apart: small
        {100, 200, 401, 0, arrow(83, 194, 1, 'R')},
        {100, 200, 401, 2, arrow(83, 194, 1, 'D')},
        {100, 200, 401, 3, arrow(83, 222, 1, 'U')},
        {100, 200, 300, 0x10003, arrow(83, 229, 0, 'U')}, // direction cut to 16 bits
        {-8, 200, 300, 0, arrow(56, 229, 0, 'R')},
        {100, -32768, 32767, 0, arrow(83, 8286, 1, 'R')},
        // y2 + 10 wraps to 16 bits before mapping: 32767 + 10 is -32759.
        {100, 32767, 32767, 0, arrow(83, -8038, 0, 'R')},
    };
    for (const ArrowCase& c : cases) {
        Capture capture;
        KWO_Render_InitFieldNum(0);
        EXPECT_EQ(
            KWO_Render_Triangle(capture.out(), c.x, c.y1, 9999, c.y2, c.direction, 1, 2, 3, 4), 0);
        EXPECT_EQ(capture.text(), c.expected) << "y2 " << c.y2 << " direction " << c.direction;
    }
}

TEST(Triangle, DirectionWithoutLetterWritesNothingButTakesNumber) {
    // The first call must leave the stream empty yet use up 0001, which shows as 0002 on the valid
    // arrow that follows. 0xFFFF is the 16-bit pattern of -1.
    for (int direction : {4, -1, 0xFFFF, 255}) {
        Capture capture;
        KWO_Render_InitFieldNum(0);
        EXPECT_EQ(KWO_Render_Triangle(capture.out(), 100, 200, 0, 300, direction, 0, 0, 0, 0), 0);
        KWO_Render_Triangle(capture.out(), 100, 200, 0, 300, 0, 0, 0, 0, 0);
        EXPECT_EQ(capture.text(), arrow(83, 229, 0, 'R', "0002")) << "direction " << direction;
    }
}

// The element numbers at every width and sign, across the edges where the writer changes how
// it puts a number down (four digits, five and more, a sign), for each line of each element.
// The expected blocks are spelled with printf, apart from the writer.
std::string number_line(char key, int value, const char* format = "%d") {
    // Sixteen bytes hold the longest int, -2147483648, with its terminator.
    char digits[16];
    std::snprintf(digits, sizeof digits, format, value);
    return std::string(".") + key + " " + digits;
}

std::string field_number_line(int n) {
    // The width of four includes the sign, so -1 becomes -001 while -1000 simply runs longer.
    return number_line('N', n, "%04d");
}

// A layout position whose page position is page, with its origin.
int layout_at(int page, int origin) {
    // Undoes the mapping exactly, since a multiple of 4 has nothing to round. Page x -8134 gives
    // (-8134 - 58) * 4 = -32768, the lowest 16-bit value, and 2758 gives 10800, the largest x1
    // that is still drawn.
    return (page - origin) * 4;
}

TEST(Shapes, NumbersOfEveryWidthAndSign) {
    const int widths[] = {-8134, -1000, -999, -10, -9, -1, 0, 1, 9, 10, 99, 100, 999, 1000, 2758};
    const int field_numbers[] = {0,         1,         9999, 10000, 99999, 99999999, 100000000,
                                 INT32_MAX, INT32_MIN, -1,   -999,  -1000, -10000};
    // Runs one drawing call so that its element gets number n, and returns the text. The
    // subtraction is done in unsigned because INT32_MIN - 1 would overflow a signed int, which is
    // undefined.
    auto written = [](int n, auto call) {
        Capture capture;
        // The number before n, INT32_MAX before INT32_MIN as the counter wraps.
        KWO_Render_InitFieldNum(static_cast<int>(static_cast<unsigned>(n) - 1u));
        call(capture.out());
        return capture.text();
    };
    // Positions: BOX, LINE and ARROW at each page x and y.
    for (int x : widths) {
        const int x1 = layout_at(x, 58);
        // The largest y keeps the box below within 16 bits: (7343 - 152) * 4 + 4000 = 32764, and
        // one page unit more would reach 32768 and wrap.
        for (int y : {-8040, -1, 0, 9, 10, 999, 1000, 7343}) {
            const int y1 = layout_at(y, 152);
            EXPECT_EQ(written(1,
                              [&](FILE* out) {
                                  KWO_Render_Rect(out, x1, y1, x1 + 100, y1 + 4000, 0, 0, 10, 0, 1,
                                                  0xC0C0C0);
                              }),
                      lines({"BOX", number_line('X', x), number_line('Y', y), ".W 25", ".H 1000",
                             ".S 5", ".T 1", ".N 0001"}))
                << "x " << x << " y " << y;
            // A line whose y1 is 0 or less is not drawn, so of these page positions just those
            // above 152 are tried as a LINE. The width 2 is thin against m = 9, and .T is 9 / 10 -
            // 1 = -1.
            if (y1 > 0) {
                EXPECT_EQ(written(1,
                                  [&](FILE* out) {
                                      KWO_Render_Rect(out, x1, y1, x1 + 2, y1 + 3996, 0, 0, 9, 0, 0,
                                                      0);
                                  }),
                          lines({"LINE", number_line('X', x), number_line('Y', y), ".W 0", ".H 999",
                                 ".T -1", ".N 0001"}))
                    << "x " << x << " y " << y;
            }
            EXPECT_EQ(written(1,
                              [&](FILE* out) {
                                  // The small arrow adds 10 to y2, so passing y1 - 10 puts it at
                                  // page y. For y1 = -32768 the arguments fall below the 16-bit
                                  // range, and the wrap cancels out when the 10 is added.
                                  KWO_Render_Triangle(out, x1, y1 - 50, 0, y1 - 10, 2, 0, 0, 0, 0);
                              }),
                      lines({"ARROW", number_line('X', x), number_line('Y', y), ".T 0", ".O D",
                             ".N 0001"}))
                << "x " << x << " y " << y;
        }
    }
    // Extents up to 16383 (a 16-bit difference of 65532) and below zero (a line width below
    // zero lets them through).
    for (int e : {-8191, -1000, -999, -1, 0, 1, 9, 10, 99, 100, 999, 1000, 9999, 10000, 16383}) {
        // The start is chosen so that both ends fit in 16 bits: -32768 + 65532 = 32764 going up,
        // and 10800 - 32764 = -21964 going down. A negative extent cannot start further right, as
        // x1 above 10800 draws nothing.
        const int x1 = e < 0 ? 10800 : -32768;
        EXPECT_EQ(written(1,
                          [&](FILE* out) {
                              // With m at -32768 even the extent -32764 is greater than m, so each
                              // of these stays a BOX. Its .T is (-32768 + 9) / 10 = -3275.
                              KWO_Render_Rect(out, x1, 200, x1 + 4 * e, 600, 0, 0, -32768, 0, 0, 0);
                          }),
                  lines({"BOX", number_line('X', x1 / 4 + 58), ".Y 202", number_line('W', e),
                         ".H 100", ".S 0", ".T -3275", ".N 0001"}))
            << "w " << e;
        // No such limit applies to y1, so negative heights start at 32764, the highest multiple of
        // 4 in the 16-bit range.
        const int y1 = e < 0 ? 32764 : -32768;
        EXPECT_EQ(written(1,
                          [&](FILE* out) {
                              KWO_Render_Rect(out, 100, y1, 500, y1 + 4 * e, 0, 0, -32768, 0, 0, 0);
                          }),
                  lines({"BOX", ".X 83", number_line('Y', y1 / 4 + 152), ".W 100",
                         number_line('H', e), ".S 0", ".T -3275", ".N 0001"}))
            << "h " << e;
    }
    // Line widths for T: (m + 9) / 10 on a BOX, m / 10 - 1 on a LINE.
    for (int m :
         {-32768, -10009, -10000, -9990, -9980, -100, -11,  -10,  -9,    0,     9,     10,
          19,     20,     99,     100,   109,   110,  9990, 9999, 10000, 10010, 10011, 31999}) {
        EXPECT_EQ(written(1,
                          [&](FILE* out) {
                              // Both extents are 65532, above the largest m tried, so the shape
                              // stays a BOX whatever the line width.
                              KWO_Render_Rect(out, -32768, -32768, 32764, 32764, 0, 0, m, 0, 0, 0);
                          }),
                  lines({"BOX", ".X -8134", ".Y -8040", ".W 16383", ".H 16383", ".S 0",
                         number_line('T', (m + 9) / 10), ".N 0001"}))
            << "m " << m;
        EXPECT_EQ(written(1,
                          [&](FILE* out) {
                              // The height is 0 for m of 0 or more and m itself below that, so it
                              // is never greater than m and the shape stays a LINE. The width
                              // 32000 must exceed the largest m, 31999, or both extents would be
                              // thin and nothing would be written.
                              KWO_Render_Rect(out, 100, 200, 32100, 200 + std::min(m, 0), 0, 0, m,
                                              0, 0, 0);
                          }),
                  lines({"LINE", ".X 83", ".Y 202", ".W 8000", ".H 0", number_line('T', m / 10 - 1),
                         ".N 0001"}))
            << "m " << m;
    }
    // Field numbers: at least four digits, zeros after the sign.
    for (int n : field_numbers) {
        const std::string n_line = field_number_line(n);
        EXPECT_EQ(written(n,
                          [&](FILE* out) {
                              KWO_Render_Rect(out, 100, 200, 500, 600, 0, 0, 10, 0, 0, 0xDFDFDF);
                          }),
                  lines({"BOX", ".X 83", ".Y 202", ".W 100", ".H 100", ".S 5", ".T 1", n_line}))
            << "n " << n;
        EXPECT_EQ(
            written(
                n, [&](FILE* out) { KWO_Render_Rect(out, 100, 200, 500, 205, 0, 0, 10, 0, 0, 0); }),
            lines({"LINE", ".X 83", ".Y 202", ".W 100", ".H 0", ".T 0", n_line}))
            << "n " << n;
        EXPECT_EQ(
            written(n,
                    [&](FILE* out) { KWO_Render_Triangle(out, 100, 200, 0, 401, 3, 0, 0, 0, 0); }),
            lines({"ARROW", ".X 83", ".Y 222", ".T 1", ".O U", n_line}))
            << "n " << n;
    }
}

TEST(Shapes, NullStreamTakesANumberAndReturnsZero) {
    Capture capture;
    KWO_Render_InitFieldNum(0);
    EXPECT_EQ(KWO_Render_Rect(nullptr, 100, 200, 500, 600, 0, 0, 10, 0, 0, 0), 0);
    EXPECT_EQ(KWO_Render_Triangle(nullptr, 100, 200, 0, 300, 0, 0, 0, 0, 0), 0);
    // The two calls without a stream took numbers 1 and 2, so this arrow must carry 0003.
    KWO_Render_Triangle(capture.out(), 100, 200, 0, 300, 0, 0, 0, 0, 0);
    EXPECT_EQ(capture.text(), arrow(83, 229, 0, 'R', "0003"));
}

} // namespace
