#include "capture.hpp"

#include "writer/document_frame.hpp"

#include "KWORenderMgmt.h"

#include <gtest/gtest.h>

namespace {

using kwo_test::Capture;
using kwo_test::lines;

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

TEST(Header, PlainModeStartsWithTheFormInformation) {
    Capture capture;
    int result = KWO_WriteHeader(0, capture.out(), 3, "Form A", "EN", "guid-u", "guid-p");
    EXPECT_EQ(capture.text(), fixed_blocks(".S Form A", ".L EN", ".P 3"));
    EXPECT_EQ(result, 5); // ".P 3\n"
}

TEST(Header, EmptyStringsAndNegativePage) {
    Capture capture;
    int result = KWO_WriteHeader(0, capture.out(), -7, "", "", "", "");
    EXPECT_EQ(capture.text(), fixed_blocks(".S ", ".L ", ".P -7"));
    EXPECT_EQ(result, 6);
}

TEST(Header, EnvelopeWrapsTheGuids) {
    Capture capture;
    int result = KWO_WriteHeader(1, capture.out(), 12, "S", "L", "{U-1}", "{P-2}");
    EXPECT_EQ(capture.text(), lines({"<KWOFILE>", "\t<userGUID>{U-1}</userGUID>",
                                     "\t<passwordGUID>{P-2}</passwordGUID>", "\t<DATA>"}) +
                                  fixed_blocks(".S S", ".L L", ".P 12"));
    EXPECT_EQ(result, 6);
}

TEST(Header, EnvelopeWithEmptyGuids) {
    Capture capture;
    KWO_WriteHeader(-1, capture.out(), 1, "", "", "", "");
    EXPECT_EQ(capture.text(), lines({"<KWOFILE>", "\t<userGUID></userGUID>",
                                     "\t<passwordGUID></passwordGUID>", "\t<DATA>"}) +
                                  fixed_blocks(".S ", ".L ", ".P 1"));
}

TEST(Header, FlagIsReadOnItsLow16Bits) {
    Capture plain;
    Capture high_bit_only;
    KWO_WriteHeader(0, plain.out(), 1, "s", "l", "u", "p");
    KWO_WriteHeader(0x10000, high_bit_only.out(), 1, "s", "l", "u", "p");
    EXPECT_EQ(high_bit_only.text(), plain.text());
}

TEST(Header, GuidsAreNotReadInPlainMode) {
    Capture capture;
    KWO_WriteHeader(0, capture.out(), 1, "s", "l", nullptr, nullptr);
    EXPECT_EQ(capture.text(), fixed_blocks(".S s", ".L l", ".P 1"));
}

TEST(Header, EnvelopeEscapesCallerStringsForXml) {
    Capture capture;
    KWO_WriteHeader(1, capture.out(), 1, "A&B <x>", "\"q\" 'a'", "<u&>", "p\"'");
    EXPECT_EQ(capture.text(),
              lines({"<KWOFILE>", "\t<userGUID>&lt;u&amp;&gt;</userGUID>",
                     "\t<passwordGUID>p&quot;&apos;</passwordGUID>", "\t<DATA>"}) +
                  fixed_blocks(".S A&amp;B &lt;x&gt;", ".L &quot;q&quot; &apos;a&apos;", ".P 1"));
}

TEST(Header, PlainModeWritesCallerStringsAsGiven) {
    Capture capture;
    KWO_WriteHeader(0, capture.out(), 1, "A&B <x>", "\"q\" 'a'", "", "");
    EXPECT_EQ(capture.text(), fixed_blocks(".S A&B <x>", ".L \"q\" 'a'", ".P 1"));
}

TEST(Header, LineBreaksInCallerStringsBecomeSpaces) {
    Capture plain;
    KWO_WriteHeader(0, plain.out(), 1, "one\ntwo", "a\r\nb", "", "");
    EXPECT_EQ(plain.text(), fixed_blocks(".S one two", ".L a  b", ".P 1"));

    Capture envelope;
    KWO_WriteHeader(1, envelope.out(), 1, "x\ny", "z", "u\r1", "p\n2");
    EXPECT_EQ(envelope.text(), lines({"<KWOFILE>", "\t<userGUID>u 1</userGUID>",
                                      "\t<passwordGUID>p 2</passwordGUID>", "\t<DATA>"}) +
                                   fixed_blocks(".S x y", ".L z", ".P 1"));
}

TEST(Header, ControlBytesBecomeSpacesInTheEnvelopeOnly) {
    Capture plain;
    KWO_WriteHeader(0, plain.out(), 1,
                    "a\x01\x1F"
                    "b",
                    "\x0C\t", "\x02", "\x03");
    EXPECT_EQ(plain.text(), fixed_blocks(".S a\x01\x1F"
                                         "b",
                                         ".L \x0C\t", ".P 1"));

    Capture envelope;
    KWO_WriteHeader(1, envelope.out(), 1,
                    "a\x01\x1F"
                    "b",
                    "\x0C\t",
                    "{1\x0E"
                    "2}",
                    "\x81\x1B");
    EXPECT_EQ(envelope.text(), lines({"<KWOFILE>", "\t<userGUID>{1 2}</userGUID>",
                                      "\t<passwordGUID>\x81 </passwordGUID>", "\t<DATA>"}) +
                                   fixed_blocks(".S a  b", ".L  \t", ".P 1"));
}

TEST(Header, NullStringsCountAsEmpty) {
    Capture capture;
    KWO_WriteHeader(1, capture.out(), 1, nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(capture.text(), lines({"<KWOFILE>", "\t<userGUID></userGUID>",
                                     "\t<passwordGUID></passwordGUID>", "\t<DATA>"}) +
                                  fixed_blocks(".S ", ".L ", ".P 1"));
}

TEST(End, PlainAndEnvelope) {
    Capture plain;
    EXPECT_EQ(KWO_WriteEnd(0, plain.out()), 18);
    EXPECT_EQ(plain.text(), lines({"ASCIIDATAAPPR", "END"}));

    Capture envelope;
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
    ASSERT_NE(read_only, nullptr);
    EXPECT_LT(KWO_WriteHeader(0, read_only, 1, "s", "l", "", ""), 0);
    EXPECT_LT(KWO_WriteEnd(0, read_only), 0);
    std::fclose(read_only);
}

TEST(Page, NumberIsZeroFilledToTwoDigits) {
    struct Case {
        int32_t page;
        const char* line;
    };
    for (const Case& c :
         {Case{7, ".P 07"}, Case{12, ".P 12"}, Case{123, ".P 123"}, Case{-3, ".P -3"}}) {
        Capture capture;
        {
            kwo::CallOutput output(capture.out());
            kwo::write_page_block(output, c.page);
        }
        EXPECT_EQ(capture.text(), lines({"PAGE", c.line, ".O 0", ".M 0", ".F L", ".2 0"}));
    }
}

} // namespace
