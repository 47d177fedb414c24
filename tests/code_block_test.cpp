/*
 * Tests the parser of the code sections that stand before each piece of rich text: a 0x0C byte,
 * codes made of a letter and its operand, and a closing 0x0C. Each test builds such bytes, parses
 * them from index 0 and checks the stored values together with the returned index, where the text
 * starts. The index matters as much as the values, since it shows that each operand was stepped
 * over by its right length.
 */
#include "rich_text_builder.hpp"

#include "richtext/code_block.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace {

using kwo_test::code;
using kwo_test::tab_stops;

// Everything one parse yields. The stops start as zeros, so an entry the parser leaves alone
// compares equal to 0.
struct Parsed {
    kwo::BlockValues values;
    kwo::TabStops stops{};
    std::size_t text_at = 0;
};

// Parses the block at the start of bytes, from a buffer exactly as long as bytes, so any
// read past the end is caught by AddressSanitizer.
Parsed parse(const std::string& bytes) {
    std::vector<uint8_t> exact(bytes.begin(), bytes.end());
    Parsed parsed;
    parsed.text_at = kwo::parse_code_block(exact, 0, parsed.values, parsed.stops);
    return parsed;
}

TEST(CodeBlock, StoresOneOperandCodes) {
    Parsed p = parse("\x0C" + code('a', 0x40) + code('l', 1) + code('p', 8) + "\x0CHi");
    EXPECT_EQ(p.values.attribute, 0x40);
    EXPECT_EQ(p.values.line, 1);
    EXPECT_EQ(p.values.size, 8);
    // One opening byte, three codes of two bytes and the closing byte make 8, the index of the H.
    EXPECT_EQ(p.text_at, 8u);

    Parsed f =
        parse("\x0C" + code('f', 3) + code('t', 200) + code('a', 1) + code('a', 0xFF) + "\x0C");
    EXPECT_EQ(f.values.font, 3);
    // Operands are read as unsigned bytes: 200 must not turn into -56, nor 0xFF below into -1.
    EXPECT_EQ(f.values.t_value, 200);
    EXPECT_EQ(f.values.attribute, 0xFF); // the last of two
}

// The byte after p is its operand whatever its value, so 0x0C here means size 12. Taken as the
// closing byte, it would end the section early and lose the l code.
TEST(CodeBlock, OperandByteIsNeverTheClosing) {
    Parsed p = parse("\x0C" + code('p', 0x0C) + code('l', 2) + "\x0Ctext");
    EXPECT_EQ(p.values.size, 12);
    EXPECT_EQ(p.values.line, 2);
    EXPECT_EQ(p.text_at, 6u);
}

TEST(CodeBlock, SkippedAndUnknownCodes) {
    // b and e skip their operand (here 0x0C and 'l'); q and X are skipped alone.
    Parsed p = parse("\x0C" + code('a', 0x40) + code('b', 0x0C) + "qX" + code('e', 'l') +
                     code('l', 3) + "\x0C");
    EXPECT_EQ(p.values.attribute, 0x40);
    // Were the operand of e read as a code of its own, its l would take the next l as operand and
    // line would be 108.
    EXPECT_EQ(p.values.line, 3);
    EXPECT_EQ(p.values.size, 0);
    EXPECT_EQ(p.text_at, 12u);
}

TEST(CodeBlock, EmptySection) {
    Parsed p = parse("\x0C\x0Ctext");
    EXPECT_EQ(p.text_at, 2u);
    EXPECT_EQ(p.values.attribute, 0);
    EXPECT_EQ(p.values.line, 0);
}

// A list of stops is the letter s, a count and two bytes per stop, high byte first. Entries are
// filled from index 1, and index 0 stays 0. Two stops take 6 bytes, which with the two frame bytes
// puts the text at 8.
TEST(CodeBlock, TabStops) {
    Parsed two = parse("\x0C" + tab_stops({800, 1280}) + "\x0C");
    EXPECT_EQ(two.values.tab_count, 2);
    EXPECT_EQ(two.stops[0], 0);
    EXPECT_EQ(two.stops[1], 800);
    EXPECT_EQ(two.stops[2], 1280);
    EXPECT_EQ(two.text_at, 8u);

    Parsed none = parse("\x0C" + tab_stops({}) + code('l', 4) + "\x0C");
    EXPECT_EQ(none.values.tab_count, 0);
    EXPECT_EQ(none.values.line, 4);
}

// Both sections go into the same values and stops. The second sets the count to 1 and replaces
// entry 1 only, so entries 2 and 3 keep their old numbers, and tab_count alone tells how many
// belong to the latest list.
TEST(CodeBlock, LaterStopsOverwriteFromOne) {
    std::vector<uint8_t> first = {0x0C, 's', 3, 0, 1, 0, 2, 0, 3, 0x0C};
    std::vector<uint8_t> second = {0x0C, 's', 1, 0xFF, 0xFF, 0x0C};
    kwo::BlockValues values;
    kwo::TabStops stops{};
    kwo::parse_code_block(first, 0, values, stops);
    kwo::parse_code_block(second, 0, values, stops);
    EXPECT_EQ(values.tab_count, 1);
    EXPECT_EQ(stops[1], 65535);
    EXPECT_EQ(stops[2], 2);
    EXPECT_EQ(stops[3], 3);
}

TEST(CodeBlock, MoreThanThirtyTwoStopsAreCappedAndReadOver) {
    std::string section = "\x0C";
    section += 's';
    section += static_cast<char>(40);
    for (int k = 1; k <= 40; ++k) {
        // Each stop is the byte k followed by 0, so stop 3 reads as 3 * 256 = 768. The bytes are
        // appended singly because a NUL in a string literal would end it.
        section += static_cast<char>(k);
        section += static_cast<char>(0);
    }
    section += code('l', 9) + "\x0C";
    Parsed p = parse(section);
    EXPECT_EQ(p.values.tab_count, kwo::MAX_TAB_STOPS);
    for (int k = 1; k <= kwo::MAX_TAB_STOPS; ++k) {
        EXPECT_EQ(p.stops[static_cast<std::size_t>(k)], k * 256) << "stop " << k;
    }
    EXPECT_EQ(p.values.line, 9); // still aligned after the 40 stops
    EXPECT_EQ(p.text_at, section.size());
}

TEST(CodeBlock, SectionCutShortStoresTheCompleteCodesOnly) {
    struct Case {
        const char* what;
        std::string bytes;
        int attribute, size, tab_count, stop1;
    };
    // When the bytes run out, the returned index is their size, so no text follows. A list of
    // stops counts as one code: in the fourth case the first stop, 0x0320, is whole but the second
    // is cut, and neither the count nor the first stop is stored.
    const Case cases[] = {
        {"opening only", "\x0C", 0, 0, 0, 0},
        {"inside an operand", "\x0C" + code('a', 0x40) + "p", 0x40, 0, 0, 0},
        {"after a code", "\x0C" + code('a', 0x40) + code('p', 8), 0x40, 8, 0, 0},
        {"inside a tab stop", "\x0C" + code('a', 0x41) + "s\x02\x03\x20\x05", 0x41, 0, 0, 0},
        {"before the count", "\x0C" + code('a', 0x41) + "s", 0x41, 0, 0, 0},
    };
    for (const Case& c : cases) {
        Parsed p = parse(c.bytes);
        EXPECT_EQ(p.text_at, c.bytes.size()) << c.what;
        EXPECT_EQ(p.values.attribute, c.attribute) << c.what;
        EXPECT_EQ(p.values.size, c.size) << c.what;
        EXPECT_EQ(p.values.tab_count, c.tab_count) << c.what;
        EXPECT_EQ(p.stops[1], c.stop1) << c.what;
    }
}

} // namespace
