// What dump writes: every field by name, escaped bytes, offsets, labels and the bytes that
// belong to no record.
#include "form_file_builder.hpp"
#include "rich_text_builder.hpp"
#include "tests/tool_test_support.hpp"

#include <gtest/gtest.h>

namespace {

using namespace kwo_test;
using namespace kworender_test;

TEST(FormDump, WritesEveryFieldAndTheRichTextBlocks) {
    // The lone "q" is a code byte without an operand, which dump has to write as code=0x71. The
    // \x01 follows the closed block and opens no new one, so it must come out as a tail line.
    const std::string rich = rich_text({{code('a', 0x41) + code('l', 2) + tab_stops({800}) + "q",
                                         "Say \"hi\"\t\x0E\xE9"}}) +
                             "\x01";
    // The offsets expected below add up from the sizes: two entries put the first stream at 6 + 2
    // * 40 = 86, the rect takes 32 bytes (118), the text 4 + 16 + 24 (162), the arrow 28 (190) and
    // the end 4 (194).
    const std::string file = form_file({{"FORMA",
                                         {rect_record(100, -200, 500, 600, 10, 1, 0xC0C0C0),
                                          text_record(1000, 2000, 3, 7, 3, rich),
                                          arrow_record(100, 200, 0, 401, 3), end_record()}},
                                        {"FormB", {record(9, "\x7F", 2)}}});
    // The reserved fields of a record hold different bit patterns, so a field read from the wrong
    // place changes the text. The revision is printed for the record that carries 2 and left out
    // for the others.
    EXPECT_EQ(kworender::formsource::dump_form_file(decode(file)).source,
              "header  # @0, 2 forms\n"
              "entry \"FORMA\"  # @6, stream at 86\n"
              "entry \"FormB\"  # @46, stream at 194\n"
              "\n"
              "form FORMA\n"
              "rect x1=100 y1=-200 x2=500 y2=600 reserved12=0x1111 reserved14=0x2222 "
              "line_width=10 reserved18=0x3333 reserved20=0x44444444 fill_mode=1 "
              "reserved26=0x5555 colour=0xC0C0C0  # @86\n"
              "text x=1000 y=2000 reserved8=0x1111 reserved10=0x2222 font=3 size=7 "
              "size_switch=3 reserved18=0x3333  # @118\n"
              "  block a=0x41 l=2 s=[800] code=0x71 \"Say \\\"hi\\\"\\t\\x0E\\xE9\"\n"
              "  tail \"\\x01\"\n"
              "arrow x=100 y1=200 x2=0 y2=401 direction=3 reserved14=0x1111 "
              "reserved16=0x22222222 reserved20=0x3333 reserved22=0x4444 "
              "reserved24=0x55555555  # @162\n"
              "end  # @190\n"
              "\n"
              "form FormB\n"
              "record type=9 revision=2 payload=\"\\x7F\"  # @194\n");
}

// Three entries put A's stream at 6 + 3 * 40 = 126. Its end record is printed once, under the
// labels of both A and B, while C gets no label and keeps its explicit offset in the entry line.
TEST(FormDump, ShowsSharedStreamsAndBytesOutsideEveryStream) {
    std::string file = form_file({{"A", {end_record()}}, {"B", {}}, {"C", {}}});
    // Writing the low byte is enough, because the offsets form_file worked out are below 256 and
    // their upper three bytes are already 0.
    file[6 + 40 + 36] = static_cast<char>(126); // B shares A's stream
    file[6 + 80 + 36] = 0;                      // C points at the header
    // The extra record starts at 130, right after A's end, and takes 6 bytes. The three NULs at
    // 136 are too few for a 4-byte record header, so they can only be shown as bytes.
    file += record(6, "xy") + std::string(3, '\0');
    EXPECT_EQ(kworender::formsource::dump_form_file(decode(file)).source,
              "header  # @0, 3 forms\n"
              "entry \"A\"  # @6, stream at 126\n"
              "entry \"B\"  # @46, stream at 126\n"
              "entry \"C\" offset=0  # @86, stream at 0\n"
              "\n"
              "form A\n"
              "\n"
              "form B\n"
              "end  # @126\n"
              "record type=6 payload=\"xy\"  # @130, not in any form's stream\n"
              "bytes \"\\x00\\x00\\x00\"  # @136\n");
}

TEST(FormDump, ReportsAMalformedStreamAfterShowingWhatCameBefore) {
    const std::string rect = rect_record(1, 2, 3, 4, 5, 6, 7);
    // The whole rect fills 46 to 78. The second keeps its header, which still claims 32 bytes, but
    // the file ends 8 bytes after it starts.
    const kworender::formfile::DecodedFormFile file =
        decode(form_file({{"F", {rect, rect.substr(0, 8)}}}));
    const kworender::formsource::Dump dump =
        kworender::formsource::dump_one_form(file, file.directory[0]);
    // Everything up to the first rect is compared exactly; the check after it looks for the start
    // of the intact record's line.
    EXPECT_EQ(dump.source.substr(0, dump.source.find("rect")),
              "header  # @0, 1 form\nentry \"F\"  # @6, stream at 46\n\nform F\n");
    EXPECT_NE(dump.source.find("rect x1=1 y1=2 x2=3 y2=4"), std::string::npos);
    // Comparing the whole vector also proves that the break is reported once and that nothing else
    // is.
    EXPECT_EQ(dump.problems,
              std::vector<std::string>{"form F: record at offset 78 is cut short: its length is "
                                       "32, the file has 8 bytes left"});
}

// A dump handed on in pieces as it grows is the same text as the dump held whole.
TEST(FormDump, ASinkGetsTheWholeDumpInPieces) {
    // The dump must be long enough to be handed on before it is finished: 20,000 rects make
    // 640,000 bytes of records, and 100,000 more bytes lie behind the form's end.
    std::vector<std::string> records(20000, rect_record(1, 2, 3, 4, 5, 6, 7));
    records.push_back(end_record());
    const kworender::formfile::DecodedFormFile file =
        decode(form_file({{"F", records}}) + std::string(100000, '\x01'));
    for (const bool one_form : {false, true}) {
        const kworender::formsource::Dump whole =
            one_form ? kworender::formsource::dump_one_form(file, file.directory[0])
                     : kworender::formsource::dump_form_file(file);
        std::string pieces;
        int count = 0;
        const kworender::formsource::DumpSink sink = [&](std::string_view text) {
            // The view is copied at once, so the test does not depend on how long the text behind
            // it stays valid.
            pieces += text;
            ++count;
        };
        const kworender::formsource::Dump spilled =
            one_form ? kworender::formsource::dump_one_form(file, file.directory[0], sink)
                     : kworender::formsource::dump_form_file(file, sink);
        // Without this check a sink that was never called would pass, since the returned source
        // alone would equal the whole dump.
        EXPECT_GT(count, 1);
        // What the sink was not given stays in the returned source, so a caller has to write that
        // last part out after the pieces.
        EXPECT_EQ(pieces + spilled.source, whole.source);
    }
}

} // namespace
