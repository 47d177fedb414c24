/*
 * Calls KWO_Render_ValueString through the public header and checks which position, weight and
 * style each kind and variant gives, and that the rules for text elements hold here too. The value
 * helper resets the field numbering before its call, so its blocks carry number 0001 whatever ran
 * before. EmptyOrNullTextTakesANumber makes its calls directly, because it needs the numbering to
 * run on from one call to the next.
 */
#include "capture.hpp"

#include "KWORenderMgmt.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using kwo_test::Capture;
using kwo_test::lines;

constexpr int32_t KIND_BOLD = 266;
// Its low 16 bits are 0x010A, which is 266, the same as KIND_BOLD; the two differ only when all 32
// bits are compared.
constexpr int32_t KIND_SHIFTED = 0x2001010A;

// Also expects a return value of 0, even for text that writes nothing. The 77 appears in none of
// the expected blocks.
std::string value(int32_t kind, uint32_t variant, const char* text = "Total", int x = 400,
                  int y = 800, int envelope = 0) {
    Capture capture;
    KWO_Render_InitFieldNum(0);
    EXPECT_EQ(KWO_Render_ValueString(envelope, capture.out(), x, y, kind, variant, 77, text), 0);
    return capture.text();
}

// Takes page positions, not the layout positions passed to value.
std::string text_block(int x, int y, int b, bool styled, std::string_view content = "Total") {
    std::string block = lines({"TEXT", ".X " + std::to_string(x), ".Y " + std::to_string(y), ".H 8",
                               ".B " + std::to_string(b), ".A 0", ".N 0001"});
    if (styled) {
        block += ".S 10CN\n";
    }
    return block + ".E " + std::string(content) + "\n";
}

// Unshifted, x 400 and y 800 map to page 158 and 376. KIND_BOLD is raised by 60 layout units, (800
// - 60) / 4 + 176 = 361, and has no style line. KIND_SHIFTED moves X by +30, +12, -13 or -50 page
// units for variants 0 to 1, 2, 3 to 4, and 5 upward.
TEST(ValueString, KindsAndVariants) {
    struct Case {
        int32_t kind;
        uint32_t variant;
        std::string expected;
    };
    const Case cases[] = {
        {KIND_BOLD, 0, text_block(158, 361, 1, false)},
        {KIND_BOLD, 3, text_block(158, 361, 1, false)},
        {KIND_SHIFTED, 0, text_block(188, 376, 0, true)},
        {KIND_SHIFTED, 1, text_block(188, 376, 0, true)},
        {KIND_SHIFTED, 2, text_block(170, 376, 0, true)},
        {KIND_SHIFTED, 3, text_block(145, 376, 0, true)},
        {KIND_SHIFTED, 4, text_block(145, 376, 0, true)},
        {KIND_SHIFTED, 5, text_block(108, 376, 0, true)},
        {KIND_SHIFTED, 99, text_block(108, 376, 0, true)},
        {KIND_SHIFTED, 0xFFFFFFFF, text_block(108, 376, 0, true)}, // unsigned: large
        {5, 0, text_block(158, 376, 0, true)},
        {5, 2, text_block(158, 376, 0, true)}, // variant only shifts the shifted kind
        {KIND_BOLD + 0x10000, 0, text_block(158, 376, 0, true)}, // kind compared whole
    };
    for (const Case& c : cases) {
        EXPECT_EQ(value(c.kind, c.variant), c.expected)
            << "kind " << c.kind << " variant " << c.variant;
    }
}

TEST(ValueString, EmitterRulesApply) {
    EXPECT_EQ(value(5, 0, "12"), text_block(158, 376, 1, true, "12")); // label rule
    EXPECT_EQ(value(5, 0, "   "), "");
    // The comma keeps "1,5" from counting as a label, so .B stays 0; in the envelope it is written
    // as 0x9B.
    EXPECT_EQ(value(5, 0, "1,5", 400, 800, 1), text_block(158, 376, 0, true,
                                                          "1\x9B"
                                                          "5"));
}

// Short plain values are written from a small array of their own, others through the call's
// output: at every length, in both forms, the element is the same. Each value opens with a
// letter, so the label rule keeps the kind's attribute.
TEST(ValueString, EveryLengthAlike) {
    const std::string pattern = "a,\n9&<\x0E\x96";
    // Tries each size up to 40, then every seventh up to 600, so a change of path at a short
    // length is met exactly.
    for (std::size_t size = 1; size <= 600; size += size < 40 ? 1 : 7) {
        std::string text = "a";
        std::string plain = "a";
        std::string escaped = "a";
        for (std::size_t i = 1; i < size; ++i) {
            // The pattern has 8 characters and a step of 3 shares no factor with 8, so 8 steps in
            // a row visit them all. Adding size shifts the start: size 2 picks index 5, '<', and
            // the text is "a<".
            const char c = pattern[(i * 3 + size) % pattern.size()];
            text += c;
            plain += c == ',' ? "\x0F" : c == '\n' ? " " : std::string(1, c);
            escaped += c == ','      ? "\x9B"
                       : c == '\n'   ? " "
                       : c == '&'    ? "&amp;"
                       : c == '<'    ? "&lt;"
                       : c == '\x0E' ? "\x9A"
                       : c == '\x96' ? "-"
                                     : std::string(1, c);
        }
        ASSERT_EQ(value(5, 0, text.c_str()), text_block(158, 376, 0, true, plain))
            << "size " << size;
        ASSERT_EQ(value(KIND_BOLD, 0, text.c_str()), text_block(158, 361, 1, false, plain))
            << "size " << size;
        ASSERT_EQ(value(5, 0, text.c_str(), 400, 800, 1), text_block(158, 376, 0, true, escaped))
            << "size " << size;
    }
}

// The first three calls, with empty text, null text and a null stream, write nothing but still use
// up numbers 1 to 3, so the fourth block carries 0004.
TEST(ValueString, EmptyOrNullTextTakesANumber) {
    Capture capture;
    KWO_Render_InitFieldNum(0);
    KWO_Render_ValueString(0, capture.out(), 400, 800, 5, 0, 0, "");
    KWO_Render_ValueString(0, capture.out(), 400, 800, 5, 0, 0, nullptr);
    KWO_Render_ValueString(0, nullptr, 400, 800, 5, 0, 0, "Total");
    KWO_Render_ValueString(0, capture.out(), 400, 800, KIND_BOLD, 0, 0, "Total");
    EXPECT_EQ(capture.text(),
              lines({"TEXT", ".X 158", ".Y 361", ".H 8", ".B 1", ".A 0", ".N 0004", ".E Total"}));
}

TEST(ValueString, OffsetAboveTheTopRoundsDown) {
    // y 40 - 60 is -20 layout units: one page unit per 4, rounded down, below the origin.
    EXPECT_EQ(value(KIND_BOLD, 0, "Total", 400, 40), text_block(158, 171, 1, false));
    EXPECT_EQ(value(5, 0, "Total", 0x10000 + 400, 0x10000 + 800),
              text_block(158, 376, 0, true)); // 16-bit cut of x and y
}

} // namespace
