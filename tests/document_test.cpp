/*
 * Checks the bytes and the return values of the calls that open a document, close it and start a
 * page. Most tests give a call a fresh scratch stream, read back everything written and compare it
 * with text built from expected lines, so a missing or an extra byte fails. The expected header
 * comes from two helpers, one for the envelope's opening and one for the blocks both modes share.
 * Other tests pass a null or read-only stream and look only for a negative result.
 */
#include "capture.hpp"

#include "writer/document_frame.hpp"

#include "KWORenderMgmt.h"

#include <gtest/gtest.h>

namespace {

using kwo_test::Capture;
using kwo_test::lines;

// Only three lines vary, and they are passed in finished form, prefix and escaping included. The
// .P line has to stay last, since the header's result is checked against its length.
std::string fixed_blocks(std::string_view s_line, std::string_view l_line,
                         std::string_view p_line) {
    return lines({"FORMINFORMATION",
                  s_line,
                  l_line,
                  ".F FD1040",
                  ".V 1.25",
                  ".R 1",
                  ".N 1",
                  ".C 1",
                  ".T 2001",
                  ".D 7",
                  "FORMSDESIGNERINFORMATION",
                  ".V 2.20",
                  "HEADER",
                  ".H 1",
                  ".M 1",
                  ".V 8",
                  ".A 1",
                  ".L 66",
                  ".T 0",
                  ".X 66",
                  ".F 0",
                  ".E 0",
                  ".U 360",
                  p_line});
}

// The lines the envelope opens with, around the two GUIDs as they are written.
std::string envelope_head(std::string_view user, std::string_view password) {
    // The temporary strings live until the return statement ends, and lines() copies them before
    // that, so the views it takes stay valid.
    return lines({"<KWOFILE>", "\t<userGUID>" + std::string(user) + "</userGUID>",
                  "\t<passwordGUID>" + std::string(password) + "</passwordGUID>", "\t<DATA>"});
}

// Each call's whole output, and its result: the bytes of the last line written, ".P" and its
// line feed.
TEST(Header, Table) {
    struct Case {
        const char* what;
        // Only the low 16 bits count: -1 has them all set and selects the envelope, while 0x10000
        // has none set and stays plain.
        int xml_envelope;
        int pages;
        const char* title;
        const char* language;
        const char* user;
        const char* password;
        std::string head; // envelope_head, or nothing in plain mode
        std::string s_line;
        std::string l_line;
        std::string p_line;
    };
    // Each byte is replaced on its own, so "a\r\nb" gives two spaces. In the envelope a tab and
    // \x81 are kept. Literals are split after \x1F and \x0E because a hex escape would take in the
    // digit or letter that follows.
    const Case cases[] = {
        {"plain mode starts with the form information", 0, 3, "Form A", "EN", "guid-u", "guid-p",
         "", ".S Form A", ".L EN", ".P 3"},
        {"empty strings and a negative page count", 0, -7, "", "", "", "", "", ".S ", ".L ",
         ".P -7"},
        {"the envelope wraps the GUIDs", 1, 12, "S", "L", "{U-1}", "{P-2}",
         envelope_head("{U-1}", "{P-2}"), ".S S", ".L L", ".P 12"},
        {"an envelope with empty GUIDs", -1, 1, "", "", "", "", envelope_head("", ""), ".S ", ".L ",
         ".P 1"},
        {"the flag is read on its low 16 bits", 0x10000, 1, "s", "l", "u", "p", "", ".S s", ".L l",
         ".P 1"},
        {"GUIDs are not read in plain mode", 0, 1, "s", "l", nullptr, nullptr, "", ".S s", ".L l",
         ".P 1"},
        {"the envelope escapes caller strings for XML", 1, 1, "A&B <x>", "\"q\" 'a'", "<u&>",
         "p\"'", envelope_head("&lt;u&amp;&gt;", "p&quot;&apos;"), ".S A&amp;B &lt;x&gt;",
         ".L &quot;q&quot; &apos;a&apos;", ".P 1"},
        {"plain mode writes caller strings as given", 0, 1, "A&B <x>", "\"q\" 'a'", "", "", "",
         ".S A&B <x>", ".L \"q\" 'a'", ".P 1"},
        {"line breaks become spaces in plain mode", 0, 1, "one\ntwo", "a\r\nb", "", "", "",
         ".S one two", ".L a  b", ".P 1"},
        {"line breaks become spaces in the envelope", 1, 1, "x\ny", "z", "u\r1", "p\n2",
         envelope_head("u 1", "p 2"), ".S x y", ".L z", ".P 1"},
        {"control bytes stay in plain mode", 0, 1,
         "a\x01\x1F"
         "b",
         "\x0C\t", "\x02", "\x03", "",
         ".S a\x01\x1F"
         "b",
         ".L \x0C\t", ".P 1"},
        {"control bytes become spaces in the envelope", 1, 1,
         "a\x01\x1F"
         "b",
         "\x0C\t",
         "{1\x0E"
         "2}",
         "\x81\x1B", envelope_head("{1 2}", "\x81 "), ".S a  b", ".L  \t", ".P 1"},
        {"null strings count as empty", 1, 1, nullptr, nullptr, nullptr, nullptr,
         envelope_head("", ""), ".S ", ".L ", ".P 1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Capture capture;
        const int result = KWO_WriteHeader(c.xml_envelope, capture.out(), c.pages, c.title,
                                           c.language, c.user, c.password);
        EXPECT_EQ(capture.text(), c.head + fixed_blocks(c.s_line, c.l_line, c.p_line));
        // For ".P 3" this is 5: four characters and the line feed, however long the rest of the
        // header is.
        EXPECT_EQ(result, static_cast<int>(c.p_line.size() + 1));
    }
}

TEST(End, PlainAndEnvelope) {
    Capture plain;
    // Both lines count here: 14 bytes for ASCIIDATAAPPR and 4 for END, line feeds included.
    EXPECT_EQ(KWO_WriteEnd(0, plain.out()), 18);
    EXPECT_EQ(plain.text(), lines({"ASCIIDATAAPPR", "END"}));

    Capture envelope;
    // Here the result covers just the two closing tags: 9 bytes with the tab, then 11.
    EXPECT_EQ(KWO_WriteEnd(1, envelope.out()), 20);
    EXPECT_EQ(envelope.text(), lines({"ASCIIDATAAPPR", "END", "\t</DATA>", "</KWOFILE>"}));

    Capture high_bit_only;
    EXPECT_EQ(KWO_WriteEnd(0x10000, high_bit_only.out()), 18);
    EXPECT_EQ(high_bit_only.text(), plain.text());
}

TEST(Frame, NullStreamWritesNothingAndFails) {
    EXPECT_EQ(KWO_WriteHeader(0, nullptr, 1, "s", "l", "u", "p"), -1);
    EXPECT_EQ(KWO_WriteEnd(1, nullptr), -1);
}

TEST(Frame, FailedWritesAreReportedNegative) {
    // A stream opened for reading only refuses every write.
    std::FILE* read_only = std::fopen(KWO_TEST_DATA_DIR "/exported_names.txt", "rb");
    // Stops the test if the file cannot be opened, because a null stream also gives negative
    // results and the checks below would pass without testing a failed write.
    ASSERT_NE(read_only, nullptr);
    EXPECT_LT(KWO_WriteHeader(0, read_only, 1, "s", "l", "", ""), 0);
    EXPECT_LT(KWO_WriteEnd(0, read_only), 0);
    std::fclose(read_only);
}

// Two is a minimum width: 123 keeps its three digits, and the sign of -3 takes up one place, so no
// zero is added. The header's .P line has no such fill.
TEST(Page, NumberIsZeroFilledToTwoDigits) {
    struct Case {
        int32_t page;
        const char* line;
    };
    for (const Case& c :
         {Case{7, ".P 07"}, Case{12, ".P 12"}, Case{123, ".P 123"}, Case{-3, ".P -3"}}) {
        Capture capture;
        {
            // The inner braces end this object's life before the capture is read.
            kwo::CallOutput output(capture.out());
            kwo::write_page_block(output, c.page);
        }
        EXPECT_EQ(capture.text(), lines({"PAGE", c.line, ".O 0", ".M 0", ".F L", ".2 0"}));
    }
}

} // namespace
