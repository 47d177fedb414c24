#include "capture.hpp"

#include "KWORenderMgmt.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using kwo_test::Capture;
using kwo_test::lines;

struct RectCase {
    const char* what;
    int x1, y1, x2, y2, m, fill;
    uint32_t colour;
    std::string expected; // the block, or "" for nothing
};

std::string box(int x, int y, int w, int h, int s, int t) {
    return lines({"BOX", ".X " + std::to_string(x), ".Y " + std::to_string(y),
                  ".W " + std::to_string(w), ".H " + std::to_string(h), ".S " + std::to_string(s),
                  ".T " + std::to_string(t), ".N 0001"});
}

std::string line(int x, int y, int w, int h, int t) {
    return lines({"LINE", ".X " + std::to_string(x), ".Y " + std::to_string(y),
                  ".W " + std::to_string(w), ".H " + std::to_string(h), ".T " + std::to_string(t),
                  ".N 0001"});
}

std::string render_rect(const RectCase& c) {
    Capture capture;
    KWO_Render_InitFieldNum(0);
    EXPECT_EQ(
        KWO_Render_Rect(capture.out(), c.x1, c.y1, c.x2, c.y2, 0, 0, c.m, 0, c.fill, c.colour), 0);
    return capture.text();
}

TEST(Rect, BoxesLinesAndNothing) {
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
    for (const Case& c : {Case{0, 58}, Case{-1, 57}, Case{-4, 57}, Case{-5, 56}, Case{3, 58},
                          Case{4, 59}, Case{-32768, -8134}}) {
        RectCase rect{"negative x", c.x1, 200, c.x1 + 400, 600, 10, 0, 0, ""};
        EXPECT_EQ(render_rect(rect), box(c.page_x, 202, 100, 100, 0, 1)) << "x1 " << c.x1;
    }
    // Negative line widths let negative extents through: they round down as well.
    RectCase negative_extent{"negative extent", 100, 200, 95, 190, -20, 0, 0, ""};
    EXPECT_EQ(render_rect(negative_extent), box(83, 202, -2, -3, 0, -1));
}

struct ArrowCase {
    int x, y1, y2, direction;
    std::string expected;
};

std::string arrow(int x, int y, int t, char o, const char* n = "0001") {
    return lines({"ARROW", ".X " + std::to_string(x), ".Y " + std::to_string(y),
                  ".T " + std::to_string(t), std::string(".O ") + o, std::string(".N ") + n});
}

TEST(Triangle, SizeAndPlacement) {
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
    for (int direction : {4, -1, 0xFFFF, 255}) {
        Capture capture;
        KWO_Render_InitFieldNum(0);
        EXPECT_EQ(KWO_Render_Triangle(capture.out(), 100, 200, 0, 300, direction, 0, 0, 0, 0), 0);
        KWO_Render_Triangle(capture.out(), 100, 200, 0, 300, 0, 0, 0, 0, 0);
        EXPECT_EQ(capture.text(), arrow(83, 229, 0, 'R', "0002")) << "direction " << direction;
    }
}

TEST(Shapes, NullStreamTakesANumberAndReturnsZero) {
    Capture capture;
    KWO_Render_InitFieldNum(0);
    EXPECT_EQ(KWO_Render_Rect(nullptr, 100, 200, 500, 600, 0, 0, 10, 0, 0, 0), 0);
    EXPECT_EQ(KWO_Render_Triangle(nullptr, 100, 200, 0, 300, 0, 0, 0, 0, 0), 0);
    KWO_Render_Triangle(capture.out(), 100, 200, 0, 300, 0, 0, 0, 0, 0);
    EXPECT_EQ(capture.text(), arrow(83, 229, 0, 'R', "0003"));
}

} // namespace
