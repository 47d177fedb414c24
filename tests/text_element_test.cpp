/*
 * Checks the bytes a text element is written as: head lines, optional style line, content line.
 * The element tests run the writer into a capture through emit and compare with lines spelled out
 * here, or with nothing for a blank run. The head tests call the two head writers on a raw buffer
 * through head_bytes, first against a literal, then against each other over a grid of edge values.
 */
#include "capture.hpp"

#include "writer/text_element.hpp"
#include "writer/text_lines.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace {

using kwo_test::Capture;
using kwo_test::lines;

constexpr int PLAIN = 0;
constexpr int ENVELOPE = 1;

// The default place (1000, 2000) lands on page position (308, 676): 1000 / 4 + 58 and 2000 / 4 +
// 176. text_block expects those numbers, so the two must change together.
std::string emit(std::string_view text, int attribute = 0x40, int h = 8,
                 std::string_view style = "", int envelope = PLAIN, int x = 1000, int y = 2000) {
    // The inner scope destroys output before the capture is read, so nothing it does on
    // destruction is missed.
    Capture capture;
    {
        kwo::CallOutput output(capture.out());
        kwo::emit_text_element(x, y, h, attribute, 1, text, style, envelope, output);
    }
    return capture.text();
}

// b and content go in as given: the caller spells out the adjusted attribute and any replaced
// bytes.
std::string text_block(std::string_view b, std::string_view content, std::string_view h = "8") {
    return lines({"TEXT", ".X 308", ".Y 676", std::string(".H ") + std::string(h),
                  std::string(".B ") + std::string(b), ".A 0", ".N 0001",
                  std::string(".E ") + std::string(content)});
}

// .B is the attribute less 0x40, so 0x41 gives 1 and 0 gives -64.
TEST(TextElement, WritesTheBlock) {
    EXPECT_EQ(emit("Hello"), text_block("0", "Hello"));
    EXPECT_EQ(emit("Hello", 0x41), text_block("1", "Hello"));
    EXPECT_EQ(emit("Hello", 0), text_block("-64", "Hello"));
    EXPECT_EQ(emit("  lead", 0x40), text_block("0", "  lead"));
}

// A run of nothing but spaces leaves out the whole block, head included, even when a style is
// given.
TEST(TextElement, BlankRunsWriteNothing) {
    EXPECT_EQ(emit(""), "");
    EXPECT_EQ(emit("   "), "");
    EXPECT_EQ(emit(" ", 0x41, 8, "10CN", ENVELOPE), "");
    // Blank means spaces as passed: control bytes written as spaces still make a run.
    EXPECT_EQ(emit("\x01\n", 0x40, 8, "", ENVELOPE), text_block("0", "  "));
}

TEST(TextElement, SizeCodes) {
    struct Case {
        int h;
        const char* written;
    };
    for (const Case& c : {Case{7, "8"}, Case{10, "8"}, Case{6, "6"}, Case{8, "8"}, Case{9, "9"},
                          Case{18, "18"}, Case{0, "0"}}) {
        EXPECT_EQ(emit("x", 0x40, c.h), text_block("0", "x", c.written)) << "h " << c.h;
    }
}

// A run that starts with a digit and goes on with digits or lowercase letters alone, toggle marks
// skipped, changes .B. "12a" gives 1 from 0x40 and from 0x00, where subtraction alone would give 0
// and -64; a marked "12" with 0x41 gives 0 instead of 1.
TEST(TextElement, LabelRule) {
    struct Case {
        std::string text;
        int attribute;
        const char* b;
    };
    const std::string mark(1, kwo::TOGGLE_MARK);
    const Case cases[] = {
        {"12a", 0x40, "1"},
        {"12a", 0x00, "1"},
        {"12", 0x40, "1"},
        {"1b", 0x40, "1"},
        {"1a2b", 0x40, "1"},
        // The ends of the lowercase range, and the bytes just past them.
        {"1z", 0x40, "1"},
        {"1{", 0x40, "0"},
        {"1`", 0x40, "0"},
        {"9a", 0x40, "1"},
        {"1/", 0x40, "0"},
        {"1:", 0x40, "0"},
        {"0", 0x40, "1"},
        {"12A", 0x40, "0"},
        {"a1", 0x40, "0"},
        {"12 ", 0x40, "0"},
        {"1.2", 0x40, "0"},
        {"abc", 0x41, "1"},
        {mark + "12" + mark, 0x40, "1"},
        {mark + "12", 0x41, "0"},
        {mark, 0x41, "1"}, // no digit: unchanged
        {mark + mark + "7", 0x40, "1"},
    };
    for (const Case& c : cases) {
        // The marks are skipped for the rule but stay in the content.
        std::string expected = text_block(c.b, c.text);
        EXPECT_EQ(emit(c.text, c.attribute), expected) << "run " << c.text;
    }
}

// A line feed in the style becomes a space even in plain form, as it would otherwise start a new
// line. Byte 0x01 becomes a space in the envelope form and stays in the plain one.
TEST(TextElement, StyleLine) {
    EXPECT_EQ(emit("Total", 0x40, 8, "10CN"), lines({"TEXT", ".X 308", ".Y 676", ".H 8", ".B 0",
                                                     ".A 0", ".N 0001", ".S 10CN", ".E Total"}));
    EXPECT_EQ(emit("Total", 0x40, 8, "a\nb"), lines({"TEXT", ".X 308", ".Y 676", ".H 8", ".B 0",
                                                     ".A 0", ".N 0001", ".S a b", ".E Total"}));
    EXPECT_EQ(emit("Total", 0x40, 8, "a\x01<b>", ENVELOPE),
              lines({"TEXT", ".X 308", ".Y 676", ".H 8", ".B 0", ".A 0", ".N 0001",
                     ".S a &lt;b&gt;", ".E Total"}));
    EXPECT_EQ(emit("Total", 0x40, 8, "a\x01<b>"),
              lines({"TEXT", ".X 308", ".Y 676", ".H 8", ".B 0", ".A 0", ".N 0001", ".S a\x01<b>",
                     ".E Total"}));
}

// A comma becomes 0x0F in plain form and 0x9B in the envelope. The envelope also turns 0x0E into
// 0x9A and 0xD7 into 0x9C, drops 0x95 and writes 0x96 and 0x97 as hyphens. A 0x0F already in the
// run becomes a space there, not 0x9B.
TEST(TextElement, ContentForms) {
    struct Case {
        std::string run;
        std::string plain;
        std::string escaped;
    };
    // The strings with 0xD7 are split because a hex escape takes in every hex digit after it, and
    // the 3 would join it.
    const Case cases[] = {
        {"Hi, <W> & \"x\" 'y'", "Hi\x0F <W> & \"x\" 'y'",
         "Hi\x9B &lt;W&gt; &amp; &quot;x&quot; &apos;y&apos;"},
        {"a\x95z", "a\x95z", "az"},
        {"\x96\x97", "\x96\x97", "--"},
        {"5\xD7"
         "3",
         "5\xD7"
         "3",
         "5\x9C"
         "3"},
        {"on\x0Eoff", "on\x0Eoff", "on\x9Aoff"},
        {"line\none\rtwo", "line one two", "line one two"},
        {"\x9A\x9B\x0F", "\x9A\x9B\x0F", "\x9A\x9B "},
        // XML allows no control byte but tab; the bytes Windows-1252 leaves undefined are
        // characters all the same and stay.
        {"a\x01\x08\x0B\x0C\x0F\x1F\tz", "a\x01\x08\x0B\x0C\x0F\x1F\tz", "a      \tz"},
        {"\x81\x8D\x8F\x90\x9D\x7F", "\x81\x8D\x8F\x90\x9D\x7F", "\x81\x8D\x8F\x90\x9D\x7F"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(emit(c.run), text_block("0", c.plain)) << "plain " << c.run;
        EXPECT_EQ(emit(c.run, 0x40, 8, "", ENVELOPE), text_block("0", c.escaped))
            << "escaped " << c.run;
        // This value is not zero yet counts as plain, so a bare test for nonzero would fail here.
        EXPECT_EQ(emit(c.run, 0x40, 8, "", 0x10000), text_block("0", c.plain))
            << "flag 0x10000 is plain " << c.run;
    }
}

std::string repeated(std::string_view piece, int times) {
    std::string text;
    for (int i = 0; i < times; ++i) {
        text += piece;
    }
    return text;
}

// The plain run stays at 1500 bytes, while the envelope grows each 5-byte piece to 9, 2700 in all.
TEST(TextElement, LongRunsKeepEveryByte) {
    // Long enough to outgrow the block's first buffer, with replacements on both sides of
    // every few hundred bytes.
    const std::string run = repeated("a&b,\x0E", 300);
    EXPECT_EQ(emit(run), text_block("0", repeated("a&b\x0F\x0E", 300)));
    EXPECT_EQ(emit(run, 0x40, 8, "", ENVELOPE), text_block("0", repeated("a&amp;b\x9B\x9A", 300)));
    const std::string dropped = repeated("x\x95", 400);
    EXPECT_EQ(emit(dropped, 0x40, 8, "", ENVELOPE), text_block("0", std::string(400, 'x')));
}

// A position is divided by 4 and rounded down before the shift. The negative cases show it: -5
// gives -2 + 58 = 56, where cutting towards zero would give 57.
TEST(TextElement, PlacementAddsTheBaselineShift) {
    struct Case {
        int x, y;
        const char* page_x;
        const char* page_y;
    };
    for (const Case& c : {Case{0, 0, "58", "176"}, Case{-1, -1, "57", "175"},
                          Case{-5, -20, "56", "171"}, Case{400, 740, "158", "361"}}) {
        EXPECT_EQ(emit("v", 0x40, 8, "", PLAIN, c.x, c.y),
                  lines({"TEXT", std::string(".X ") + c.page_x, std::string(".Y ") + c.page_y,
                         ".H 8", ".B 0", ".A 0", ".N 0001", ".E v"}))
            << c.x << "," << c.y;
    }
}

// The head as written a word at a time and as written line by line, bytes after it left as
// they were: fill is stored over buf first.
struct HeadBytes {
    std::string written;
    bool beyond_untouched;
};

// put receives the start of the buffer and returns the end of what it wrote. The 16 bytes past
// MAX_TEXT_HEAD_SIZE are a guard; bytes between the returned end and that size may be overwritten
// and are not checked.
template <class Put>
HeadBytes head_bytes(Put put) {
    constexpr char FILL = '#';
    char buf[kwo::MAX_TEXT_HEAD_SIZE + 16];
    std::memset(buf, FILL, sizeof buf);
    const char* end = put(buf);
    bool untouched = true;
    for (std::size_t k = kwo::MAX_TEXT_HEAD_SIZE; k < sizeof buf; ++k) {
        untouched = untouched && buf[k] == FILL;
    }
    // The cast gives both pointers one type, which the string's iterator constructor needs.
    return {std::string(static_cast<const char*>(buf), end), untouched};
}

TEST(TextHead, WrittenAsItsLines) {
    const auto head = head_bytes([](char* at) {
        return kwo::put_text_head(at, (9999 - 58) * 4, (10 - 176) * 4, 7, 0x41, 42);
    });
    EXPECT_EQ(head.written, "TEXT\n.X 9999\n.Y 10\n.H 8\n.B 1\n.A 0\n.N 0042\n");
}

// The word head against the line head at each edge of a number's digit count and of the
// ranges the word head takes (it hands the rest to the line head), and never past
// MAX_TEXT_HEAD_SIZE.
TEST(TextHead, WordsMatchTheLinesAtEveryEdge) {
    const int32_t page_positions[] = {-1000, -1, 0, 9, 10, 99, 100, 999, 1000, 9999, 10000, 123456};
    const int32_t sizes[] = {0, 6, 7, 8, 9, 10, 18};
    // Less 0x40, these give 0, 1, 9, 10, -64 and -1.
    const int32_t attributes[] = {0x40, 0x41, 0x49, 0x4A, 0x00, 0x3F};
    const int32_t field_numbers[] = {0,         1,         9,     10,       999,      1000,
                                     9999,      10000,     99999, 100000,   12345678, 99999999,
                                     100000000, INT32_MAX, -1,    INT32_MIN};
    for (int32_t page_x : page_positions) {
        for (int32_t page_y : page_positions) {
            // Layout positions that map to these page positions.
            const int32_t x = (page_x - 58) * 4;
            // Multiples of 4 divide exactly, so rounding plays no part here.
            const int32_t y = (page_y - 176) * 4;
            for (int32_t h : sizes) {
                for (int32_t attribute : attributes) {
                    for (int32_t n : field_numbers) {
                        const auto words = head_bytes([&](char* at) {
                            return kwo::put_text_head(at, x, y, h, attribute, n);
                        });
                        const auto by_lines = head_bytes([&](char* at) {
                            return kwo::put_text_head_by_lines(at, x, y, h, attribute, n);
                        });
                        // ASSERT stops at the first mismatch; the grid has 96,768 combinations,
                        // too many to report one by one.
                        ASSERT_EQ(words.written, by_lines.written)
                            << page_x << " " << page_y << " " << h << " " << attribute << " " << n;
                        ASSERT_TRUE(words.beyond_untouched && by_lines.beyond_untouched);
                    }
                }
            }
        }
    }
}

} // namespace
