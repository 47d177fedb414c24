/*
 * Pins down how a string of framed codes and text becomes positioned text elements. The builder
 * helpers assemble the bytes, KWO_Render_RTF_String writes its output into a Capture, and
 * text_elements reads that output back as Text values to compare. The library keeps the field
 * number between calls, so the layout helpers reset it first and expect 0001. Beyond plain layout,
 * the tests cover envelope escaping, strings cut off at various points, calls with nothing to
 * read, and long lists of stops or marks.
 */
#include "capture.hpp"
#include "rich_text_builder.hpp"
#include "text_elements.hpp"

#include "KWORenderMgmt.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using kwo_test::a;
using kwo_test::Block;
using kwo_test::Capture;
using kwo_test::code;
using kwo_test::l;
using kwo_test::p;
using kwo_test::rich_text;
using kwo_test::tab_stops;
using kwo_test::Text;
using kwo_test::text_elements;

// The byte written inside a run where the attribute changes, unless envelope mode 1 puts 0x9A in
// its place.
const std::string MARK = "\x0E";

// The cases fill this by position, so {8, 3, 0} means size 8, size switch 3, envelope 0. The size
// holds until a 'p' code in the string replaces it.
struct Params {
    int size = 8;
    int size_switch = 0;
    int envelope = 0;
};

// Lays out bytes at x 1000, y 2000 with field_num 0, handing over a buffer of exactly the
// bytes (no terminator beyond), so a read past length is caught by AddressSanitizer.
std::string lay_out_raw(const std::string& bytes, int length, Params p = {}) {
    std::vector<char> exact(bytes.begin(), bytes.end());
    Capture capture;
    KWO_Render_InitFieldNum(0);
    // The call must return 0 even when the string yields no element, as with one that does not
    // begin with a frame byte.
    EXPECT_EQ(KWO_Render_RTF_String(p.envelope, capture.out(), length, 1000, 2000, 11, 22, 3,
                                    p.size, p.size_switch, 33, exact.data()),
              0);
    return capture.text();
}

// Passes the size of the std::string rather than a strlen, since the bytes contain a NUL after
// each text and the count takes in the last one.
std::vector<Text> lay_out(const std::string& bytes, Params p = {}) {
    return text_elements(lay_out_raw(bytes, static_cast<int>(bytes.size()), p));
}

// An expected element of the first call after the reset, hence the fixed number 0001. The h is the
// size as written, and b is the masked attribute less 0x40.
Text text(int x, int y, int h, int b, std::string content) {
    return Text{x, y, h, b, "0001", std::move(content)};
}

// An empty expected list means that the string must produce no text element at all.
struct LayoutCase {
    const char* what;
    std::string bytes;
    Params params;
    std::vector<Text> expected;
};

TEST(RichTextLayout, Examples) {
    const LayoutCase cases[] = {
        {"one block",
         rich_text({{a(0x40) + l(1) + p(8), "Hello"}}),
         {},
         {text(308, 676, 8, 0, "Hello")}},
        {"attribute changes inside a line become marks",
         rich_text({{a(0x40) + l(1) + p(8), "Hello "}, {a(0x41), "World"}, {a(0x40), " again"}}),
         {},
         {text(308, 676, 8, 0, "Hello " + MARK + "World" + MARK + " again")}},
        {"lines",
         rich_text({{a(0x40) + l(1) + p(8), "Line one"}, {l(2), "Line two"}, {l(4), "Line four"}}),
         {},
         {text(308, 676, 8, 0, "Line one"), text(308, 711, 8, 0, "Line two"),
          text(308, 781, 8, 0, "Line four")}},
        {"lines go back up",
         rich_text({{a(0x40) + l(5), "first"}, {l(3), "up"}, {l(5), "back"}}),
         {},
         {text(308, 676, 8, 0, "first"), text(308, 606, 8, 0, "up"), text(308, 676, 8, 0, "back")}},
        {"tab stops, then beyond the last stop, then a new line",
         rich_text({{a(0x40) + l(1) + p(7) + tab_stops({800, 1280}), "12a\t"},
                    {"", "Text after tab\t"},
                    {"", "second tab\t"},
                    {"", "third"},
                    {l(2), "next line"}}),
         {},
         {text(308, 676, 8, 1, "12a"), text(508, 676, 8, 0, "Text after tab"),
          text(628, 676, 8, 0, "second tab"), text(678, 676, 8, 0, "third"),
          text(678, 711, 8, 0, "next line")}},
        {"no stops: a tab goes to 720",
         rich_text({{a(0x40) + l(1), "one\t"}, {"", "two"}}),
         {},
         {text(308, 676, 8, 0, "one"), text(488, 676, 8, 0, "two")}},
        {"only a trailing tab moves; a second tab beyond the one stop",
         rich_text({{a(0x40) + l(1) + tab_stops({256}), "a\tb\t"}, {"", "k\t"}, {"", "m"}}),
         {},
         {text(308, 676, 8, 0, "a\tb"), text(372, 676, 8, 0, "k"), text(422, 676, 8, 0, "m")}},
        {"the mark before a tab goes with it",
         rich_text({{a(0x40) + l(1), "x"}, {a(0x41), "\t"}, {"", "y"}}),
         {},
         {text(308, 676, 8, 0, "x"), text(488, 676, 8, 1, "y")}},
        {"size 18 moves the base at every block",
         rich_text({{a(0x40) + l(1) + p(18), "eighteen"}, {"", "more"}, {l(2), "x"}}),
         {},
         {text(308, 726, 18, 0, "eighteenmore"), text(308, 876, 18, 0, "x")}},
        {"size 9 is written as 8",
         rich_text({{a(0x40) + l(1) + p(9), "nine"}}),
         {},
         {text(308, 676, 8, 0, "nine")}},
        {"size 10: line height 200",
         rich_text({{a(0x40) + l(1) + p(10), "one"}, {l(3), "two"}}),
         {},
         {text(308, 676, 8, 0, "one"), text(308, 776, 8, 0, "two")}},
        {"size switch above 2 with size 7",
         rich_text({{a(0x40) + l(1) + p(7), "Hello"}, {l(2), "World"}}),
         {8, 3, 0},
         {text(308, 676, 6, 0, "Hello"), text(308, 701, 6, 0, "World")}},
        {"size switch 2 keeps size 7",
         rich_text({{a(0x40) + l(1) + p(7), "Hello"}, {l(2), "World"}}),
         {8, 2, 0},
         {text(308, 676, 8, 0, "Hello"), text(308, 711, 8, 0, "World")}},
        {"one-byte runs keep the normal size under the size switch",
         rich_text({{a(0x41) + l(0), "A"}, {l(1), "B"}, {l(2), "CC"}}),
         {7, 3, 0},
         {text(308, 676, 8, 1, "A"), text(308, 711, 8, 1, "B"), text(308, 746, 8, 1, "CC")}},
        {"an empty block between two changes leaves two marks",
         rich_text({{a(0x40) + l(1), "abc"}, {a(0x41), ""}, {a(0x40), "def"}}),
         {},
         {text(308, 676, 8, 0, "abc" + MARK + MARK + "def")}},
        {"no attribute code", rich_text({{l(1), "Hello"}}), {}, {text(308, 676, 8, -64, "Hello")}},
        {"attribute is masked with 0x41",
         rich_text({{a(0xFF) + l(1), "Hello"}}),
         {},
         {text(308, 676, 8, 1, "Hello")}},
        {"a blank run is not written",
         rich_text({{a(0x40) + l(1), "   "}, {l(2), "two"}}),
         {},
         {text(308, 711, 8, 0, "two")}},
        {"the size parameter is the first block's default",
         rich_text({{a(0x40) + l(1), "x"}}),
         {6, 0, 0},
         {text(308, 676, 6, 0, "x")}},
        {"a tab inside a block's text stays in the run",
         rich_text({{a(0x40) + l(1), "a\tb"}, {"", "c"}}),
         {},
         {text(308, 676, 8, 0, "a\tbc")}},
        {"a new line keeps the tab offset",
         rich_text({{a(0x40) + l(1), "a\t"}, {"", "b"}, {l(2), "c"}}),
         {},
         {text(308, 676, 8, 0, "a"), text(488, 676, 8, 0, "b"), text(488, 711, 8, 0, "c")}},
        {"a later count does not bound the stops",
         rich_text({{a(0x40) + l(1), "a\t"}, {tab_stops({40, 80}), "b\t"}, {"", "c"}}),
         {},
         {text(308, 676, 8, 0, "a"), text(488, 676, 8, 0, "b"), text(488, 676, 8, 0, "c")}},
        {"a leading tab moves the run without splitting",
         rich_text({{a(0x40) + l(1) + tab_stops({400}), "\t"}, {"", "right"}}),
         {},
         {text(408, 676, 8, 0, "right")}},
        {"a string not starting with 0x0C", "x" + rich_text({{a(0x40) + l(1), "Hello"}}), {}, {}},
    };
    for (const LayoutCase& c : cases) {
        EXPECT_EQ(lay_out(c.bytes, c.params), c.expected) << c.what;
    }
}

// The number belongs to the call, not to the run: two lines from one call share 0042 and the
// second call takes 0043. The counter is raised before use, which is why 41 leads to 0042.
TEST(RichTextLayout, AllRunsShareOneNumberAndTheNextCallTakesTheNext) {
    Capture capture;
    KWO_Render_InitFieldNum(41);
    std::string bytes = rich_text({{a(0x40) + l(1), "one"}, {l(2), "two"}});
    KWO_Render_RTF_String(0, capture.out(), static_cast<int>(bytes.size()), 1000, 2000, 0, 0, 0, 8,
                          0, 0, bytes.c_str());
    KWO_Render_RTF_String(0, capture.out(), static_cast<int>(bytes.size()), 1000, 2000, 0, 0, 0, 8,
                          0, 0, bytes.c_str());
    std::vector<std::string> numbers;
    for (const Text& t : text_elements(capture.text())) {
        numbers.push_back(t.n);
    }
    EXPECT_EQ(numbers, (std::vector<std::string>{"0042", "0042", "0043", "0043"}));
}

// In mode 1 the comma becomes 0x9B, the attribute mark 0x9A, and the angle brackets are escaped.
// With 0x10000 the comma becomes 0x0F, the mark stays 0x0E and the brackets pass unchanged.
TEST(RichTextLayout, EnvelopeModeEscapesTheRun) {
    std::string bytes = rich_text({{a(0x40) + l(1), "A, "}, {a(0x41), "<b>"}});
    std::vector<Text> texts = lay_out(bytes, {8, 0, 1});
    EXPECT_EQ(texts, (std::vector<Text>{text(308, 676, 8, 0, "A\x9B \x9A&lt;b&gt;")}));
    EXPECT_EQ(lay_out(bytes, {8, 0, 0x10000}),
              (std::vector<Text>{text(308, 676, 8, 0, "A\x0F " + MARK + "<b>")}));
}

// A run is escaped with one room for its whole element up to a few hundred bytes and in
// pieces beyond: at every length around the change, and in runs made of several blocks, the
// content is the same.
TEST(RichTextLayout, EnvelopeRunsOfEveryLengthAlike) {
    // Runs through 240 to 270 one by one, then 381 and 492, so the neighbourhood of the change is
    // covered closely and longer runs by sample.
    for (std::size_t size = 240; size <= 600; size += size < 270 ? 1 : 111) {
        std::string run;
        std::string escaped;
        for (std::size_t i = 0; i < size; ++i) {
            // The six bytes mix plain letters with ones that are replaced or grow: each full cycle
            // becomes 1 + 5 + 1 + 1 + 1 + 4 = 13 bytes, so 240 bytes come out as 520.
            const char c = "a&b,\x96<"[i % 6];
            run += c;
            escaped += c == '&'      ? "&amp;"
                       : c == ','    ? "\x9B"
                       : c == '\x96' ? "-"
                       : c == '<'    ? "&lt;"
                                     : std::string(1, c);
        }
        EXPECT_EQ(lay_out(rich_text({{a(0x40) + l(1), run}}), {8, 0, 1}),
                  (std::vector<Text>{text(308, 676, 8, 0, escaped)}))
            << "size " << size;
        // The second block joins the first run behind a 0x9A mark, while the new line starts
        // another run. That last block has no attribute code of its own, so it keeps 0x41 and is
        // expected with b 1.
        EXPECT_EQ(
            lay_out(rich_text({{a(0x40) + l(1), run}, {a(0x41), "x"}, {l(2), run}}), {8, 0, 1}),
            (std::vector<Text>{text(308, 676, 8, 0, escaped + "\x9Ax"),
                               text(308, 711, 8, 1, escaped)}))
            << "size " << size << ", three blocks";
    }
}

// Only bytes that reach the content as text become spaces: the layout still reads the frame
// bytes and the trailing tab, and its own marks are written 0x9A. An operand 0x0C is a size,
// and a 0x0C inside the text is text.
TEST(RichTextLayout, EnvelopeModeWritesControlTextBytesAsSpaces) {
    // The size operand equals the frame byte, so codes must be read as letter and operand, not by
    // searching for the next 0x0C. In the same way a text ends at its NUL, not at a 0x0C within
    // it.
    const std::string bytes = rich_text({{a(0x40) + l(1) + p(0x0C), "a\x01\x0C"
                                                                    "b\t"},
                                         {a(0x41), "c\x1F\td"},
                                         {l(2), "\x0C"}});
    // The bytes 0x01, 0x0C and 0x1F each turn into one space, but the tab between them and "d"
    // stays. The last text becomes a single space and is still written, although a run of real
    // blanks in the examples is not.
    EXPECT_EQ(lay_out(bytes, {8, 0, 1}),
              (std::vector<Text>{text(308, 676, 12, 0, "a  b"), text(488, 676, 12, 1, "c \td"),
                                 text(488, 726, 12, 1, " ")}));
    // The same bytes with envelope 0: positions and sizes agree, and the control bytes come
    // through untouched.
    EXPECT_EQ(lay_out(bytes, {8, 0, 0}), (std::vector<Text>{text(308, 676, 12, 0,
                                                                 "a\x01\x0C"
                                                                 "b"),
                                                            text(488, 676, 12, 1, "c\x1F\td"),
                                                            text(488, 726, 12, 1, "\x0C")}));
}

// Short texts are searched and copied in words of eight bytes and overlapping pieces, in one
// pass while the string has enough bytes left: every length, before a terminator followed by
// a long block or by a short one, and before the end of the string, comes through whole.
TEST(RichTextLayout, TextsOfEveryShortLengthComeThroughWhole) {
    // Long enough that plenty of bytes remain in the string after the short texts, in contrast to
    // the cases that end right behind them.
    const std::string last(70, 'z');
    // Up to nine words of eight bytes, so lengths just below, at and just above each multiple of
    // eight occur.
    for (std::size_t size = 1; size <= 72; ++size) {
        std::string run;
        for (std::size_t i = 0; i < size; ++i) {
            // Neighbouring bytes differ, so a piece copied to the wrong place or copied twice
            // changes the result.
            run += static_cast<char>('a' + i % 26);
        }
        const std::string bytes = rich_text({{a(0x40) + l(1), run}, {l(2), run}});
        EXPECT_EQ(lay_out(bytes),
                  (std::vector<Text>{text(308, 676, 8, 0, run), text(308, 711, 8, 0, run)}))
            << "size " << size;
        // The second text cut off by the end of the string: no terminator after it.
        EXPECT_EQ(lay_out(bytes.substr(0, bytes.size() - 1)),
                  (std::vector<Text>{text(308, 676, 8, 0, run), text(308, 711, 8, 0, run)}))
            << "size " << size << ", no terminator";
        // The same two texts again, now followed by a third line that must itself arrive complete
        // at 746.
        EXPECT_EQ(lay_out(rich_text({{a(0x40) + l(1), run}, {l(2), run}, {l(3), last}})),
                  (std::vector<Text>{text(308, 676, 8, 0, run), text(308, 711, 8, 0, run),
                                     text(308, 746, 8, 0, last)}))
            << "size " << size << ", a long block after";
    }
}

// Zero length, negative length, a null string and a null stream each write nothing but still use
// up a number. The one real call therefore comes fifth and carries 0005.
TEST(RichTextLayout, NothingToReadTakesANumberAndWritesNothing) {
    const std::string bytes = rich_text({{a(0x40) + l(1), "Hello"}});
    Capture capture;
    KWO_Render_InitFieldNum(0);
    KWO_Render_RTF_String(0, capture.out(), 0, 1000, 2000, 0, 0, 0, 8, 0, 0, bytes.c_str());
    KWO_Render_RTF_String(0, capture.out(), -5, 1000, 2000, 0, 0, 0, 8, 0, 0, bytes.c_str());
    KWO_Render_RTF_String(0, capture.out(), 9, 1000, 2000, 0, 0, 0, 8, 0, 0, nullptr);
    KWO_Render_RTF_String(0, nullptr, 9, 1000, 2000, 0, 0, 0, 8, 0, 0, bytes.c_str());
    KWO_Render_RTF_String(0, capture.out(), static_cast<int>(bytes.size()), 1000, 2000, 0, 0, 0, 8,
                          0, 0, bytes.c_str());
    EXPECT_EQ(text_elements(capture.text()),
              (std::vector<Text>{Text{308, 676, 8, 0, "0005", "Hello"}}));
}

TEST(RichTextLayout, LengthBoundsTheRead) {
    const std::string full =
        rich_text({{a(0x40) + l(1), "Hello"}}) + rich_text({{a(0x41) + l(2), "World"}});
    // Finds the second block's opening frame by looking for the first 0x0C after the first NUL.
    // The first block takes 12 bytes (6 for frames and codes, 5 for "Hello", 1 for the NUL), so
    // this is index 12.
    const std::size_t second_block = full.find('\x0C', 1 + full.find('\0'));
    struct Case {
        const char* what;
        std::size_t length;
        std::vector<Text> expected;
    };
    // The cuts follow from that layout. Length 9 leaves 6 bytes of codes and "Hel"; 16 ends on the
    // letter 'l', so the attribute change already counts but the line change does not. Length 6
    // holds the codes and no text. Three bytes off the end take the NUL and "ld", leaving "Wor".
    const Case cases[] = {
        {"whole string",
         full.size(),
         {text(308, 676, 8, 0, "Hello"), text(308, 711, 8, 1, "World")}},
        {"inside the first text", 9, {text(308, 676, 8, 0, "Hel")}},
        {"right after the first terminator", second_block, {text(308, 676, 8, 0, "Hello")}},
        {"inside the second block's operand",
         second_block + 4,
         {text(308, 676, 8, 0, "Hello" + MARK)}}, // 'a' 0x41 stored, 'l' cut off
        {"inside the second text",
         full.size() - 3,
         {text(308, 676, 8, 0, "Hello"), text(308, 711, 8, 1, "Wor")}},
        {"before the first closing", 6, {}},
    };
    for (const Case& c : cases) {
        // The string itself is cut as well, so the buffer ends exactly at the length and a read
        // beyond it leaves the allocation.
        const std::string cut = full.substr(0, c.length);
        EXPECT_EQ(text_elements(lay_out_raw(cut, static_cast<int>(c.length))), c.expected)
            << c.what;
    }
}

TEST(RichTextLayout, TabStopCutOffIsDropped) {
    // The 's' code loses its last byte: no count, so the tab goes to 720.
    std::string bytes =
        "\x0C" + a(0x40) + l(1) + "\x0C" + "x\t" + std::string(1, '\0') + "\x0C" + "s\x01\x01";
    // The trailing tab ends the run "x". No text follows the cut codes, so there is no second
    // element.
    EXPECT_EQ(lay_out(bytes), (std::vector<Text>{text(308, 676, 8, 0, "x")}));
}

TEST(RichTextLayout, FortyTabStops) {
    std::vector<int> stops;
    std::string codes = a(0x40) + l(1) + "s" + std::string(1, static_cast<char>(40));
    for (int k = 1; k <= 40; ++k) {
        // High byte first: the third stop, 300, is 0x012C and goes in as 01 2C.
        codes += static_cast<char>((k * 100) >> 8);
        codes += static_cast<char>((k * 100) & 0xFF);
    }
    std::string bytes = rich_text({{codes, "t\t"}});
    // With the block above this makes 34 texts that end in a tab, and "end" is the 35th. The text
    // at index k therefore stands after k tabs.
    for (int k = 2; k <= 34; ++k) {
        bytes += rich_text({{"", "t\t"}});
    }
    bytes += rich_text({{"", "end"}});
    std::vector<Text> texts = lay_out(bytes);
    // Ends the test here if the count is wrong, since the checks below index up to 34.
    ASSERT_EQ(texts.size(), 35u);
    EXPECT_EQ(texts[32].x, (1000 + 3200) / 4 + 58); // the 32nd stop
    // The list does have a 33rd stop, 3300, but only 32 are kept, so the tab goes to 3200 + 200.
    // The next tab stays at 3400 rather than adding another 200.
    EXPECT_EQ(texts[33].x, (1000 + 3400) / 4 + 58); // beyond it: stop 32 plus 200
    EXPECT_EQ(texts[34].x, (1000 + 3400) / 4 + 58);
}

TEST(RichTextLayout, ManyMarksNeverOverflowTheRun) {
    // Each empty block that changes the attribute adds a mark and no text.
    std::string bytes = rich_text({{a(0x40) + l(1), "x"}});
    std::string expected = "x";
    for (int k = 0; k < 1000; ++k) {
        // The first round sets 0x41 against the 0x40 before it and the rounds then alternate, so
        // each block is a real change and adds one mark.
        bytes += rich_text({{a(k % 2 ? 0x40 : 0x41), ""}});
        expected += MARK;
    }
    bytes += rich_text({{"", "y"}});
    expected += "y";
    // The 1000 marks and two letters stay one run with b 0, the attribute in force where the run
    // began.
    EXPECT_EQ(lay_out(bytes), (std::vector<Text>{text(308, 676, 8, 0, expected)}));
}

} // namespace
