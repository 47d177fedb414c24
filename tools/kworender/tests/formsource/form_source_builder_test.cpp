// Build sources: what they assemble, the fields they may override to make broken files, and
// the messages for lines that cannot be built.
#include "form_file_builder.hpp"
#include "rich_text_builder.hpp"
#include "tests/tool_test_support.hpp"

#include <gtest/gtest.h>

namespace {

using namespace kwo_test;
using namespace kworender_test;

TEST(FormSourceBuilder, AssemblesRecordsWithLengthsCountAndOffsetsWorkedOut) {
    // The source gives no length, count or stream offset; the builder has to supply them. FORMA's
    // entry names no label, so its own name is matched with the form line, while Second is placed
    // by form b. The indented block line adds to the text record above it.
    const std::string source = R"(# a comment line
entry "FORMA"
entry "Second" form=b   # a label that is not the name

form FORMA
rect x1=100 y1=200 x2=500 y2=600 reserved12=0x1111 reserved14=0x2222 line_width=10 reserved18=0x3333 reserved20=0x44444444 fill_mode=0 reserved26=0x5555 colour=0
text x=1000 y=2000 reserved8=0x1111 reserved10=0x2222 font=3 size=8 size_switch=0 reserved18=0x3333
  block a=0x40 l=1 "Hello"
end
form b
arrow x=100 y1=200 x2=0 y2=300 direction=0 reserved14=0x1111 reserved16=0x22222222 reserved20=0x3333 reserved22=0x4444 reserved24=0x55555555
record type=9
)";
    // The builder's output is compared byte for byte with a file put together by the test helpers,
    // so a wrong length or offset shows up as well as a wrong field.
    EXPECT_EQ(build(source),
              form_file({{"FORMA",
                          {rect_record(100, 200, 500, 600, 10, 0, 0),
                           text_record(1000, 2000, 3, 8, 0,
                                       rich_text({{code('a', 0x40) + code('l', 1), "Hello"}})),
                           end_record()}},
                         {"Second", {arrow_record(100, 200, 0, 300, 0), record(9, "")}}}));
}

// Fields left out are 0; -1 and 0xFFFF are the same 16 bits.
TEST(FormSourceBuilder, WritesNegativeAndHexValuesAsTheirBits) {
    // The expected payload is laid out by hand in file order: eight 16-bit fields from x1 to
    // reserved18, the 32-bit reserved20, the 16-bit fill_mode and reserved26, then the 32-bit
    // colour, 28 bytes in all.
    std::string fields;
    for (int v : {-1, -1, -32768, 0, 0, 0, 0, 0}) {
        // The cast wraps a negative value to 32 bits and the field keeps the low 16, so -1 becomes
        // 0xFFFF and -32768 becomes 0x8000.
        put_u16(fields, static_cast<uint32_t>(v));
    }
    put_u32(fields, 0xFFFFFFFF);
    put_u16(fields, 0);
    put_u16(fields, 0);
    put_u32(fields, 0xFFFFFF);
    EXPECT_EQ(build("entry \"F\"\nform F\nrect x1=-1 y1=0xFFFF x2=-32768 reserved20=-1 "
                    "colour=0xFFFFFF\n"),
              form_file({{"F", {record(2, fields)}}}));
}

TEST(FormSourceBuilder, BlocksAndTailsMakeTheRichText) {
    // The operands p=12 and b=0x0C equal the byte that frames a code section and must not end it.
    // A block with no codes and no text still writes its framing, whereas a tail is copied as it
    // stands. The text line gives no fields, so its 16 fixed bytes are 0.
    EXPECT_EQ(build("entry \"F\"\nform F\ntext\n"
                    "  block p=12 s=[800,1280] code=0x71 b=0x0C \"tab\\tmark\\x0E\"\n"
                    "  block \"\"\n"
                    "  tail \"\\x0Crest\"\n"),
              form_file({{"F",
                          {record(3, std::string(16, '\0') +
                                         rich_text({{code('p', 12) + tab_stops({800, 1280}) + "q" +
                                                         code('b', 0x0C),
                                                     "tab\tmark\x0E"},
                                                    {"", ""}}) +
                                         "\x0Crest")}}}));
}

// The fields a well-formed file fixes can be given anyway, to build the files a reader must
// reject.
TEST(FormSourceBuilder, OverridesMakeBrokenFiles) {
    const std::string forms =
        "entry \"A\"\nentry \"B\" revision=3 length=39\nform A\nend\nform B\n";
    // B's entry starts at 6 + 40 = 46, with its revision at byte 1 and the low byte of its length
    // at byte 2. Everything else must match the well-formed file, so a stated length of 39 does
    // not shorten the 40 bytes written or move the streams.
    std::string expected = form_file({{"A", {end_record()}}, {"B", {}}});
    expected[46 + 1] = 3;
    expected[46 + 2] = 39;
    EXPECT_EQ(build(forms), expected);

    // The stated count of 9 stands although one entry follows. The six bytes are type, revision, a
    // 16-bit length and a 16-bit count, low byte first.
    std::string header = build("header type=5 revision=2 length=7 count=9\nentry \"A\"\nform A\n");
    EXPECT_EQ(header.substr(0, 6), std::string("\x05\x02\x07\x00\x09\x00", 6));

    // Overrides change what is stated and not what is written: the rect claims 64 bytes but takes
    // 32, and it stays at 46 although the entry points to 1000, stored as E8 03 00 00.
    const std::string cut = build("entry \"A\" offset=1000\nform A\nrect length=64 revision=0\n");
    EXPECT_EQ(cut.size(), 46u + 32u);
    EXPECT_EQ(cut.substr(46, 4), std::string("\x02\x00\x40\x00", 4));
    EXPECT_EQ(cut.substr(42, 4), std::string("\xE8\x03\x00\x00", 4));
}

TEST(FormSourceBuilder, RawBytesGoWhereTheyStand) {
    // The four raw bytes stand between the directory and form A, so A's stream moves from 46 to
    // 50, which is the 0x32 in the entry. The first 42 bytes, up to the offset field, stay as they
    // were. The extra text becomes the payload of the end record and counts in its length.
    EXPECT_EQ(build("entry \"A\"\nbytes \"\\x00pad\"\nform A\nend extra=\"\\\"q\\\\\"\n"),
              form_file({{"A", {}}}).substr(0, 42) + std::string("\x32\x00\x00\x00", 4) +
                  std::string("\0pad", 4) + record(4, "\"q\\"));
}

TEST(FormSourceBuilder, ReportsTheLineAndWhatIsWrong) {
    // Lines count from 1, and the one reported is where the faulty item begins, not always where
    // the trouble is noticed. An entry that is never placed is reported at the entry, and an
    // oversized text at its text line rather than at the block. That size is 4 + 16 + 70000 + 3 =
    // 70023: record header, fixed fields, text and the block's framing. Signed fields accept
    // -32768 to 65535, so that both spellings of 16 bits fit, while counts and lengths start at 0.
    const struct {
        std::string source;
        std::size_t line;
        std::string message;
    } cases[] = {
        {"entry \"A\"\nform A\nrect x3=1\n", 3,
         "rect has no field \"x3\" (fields: x1, y1, x2, y2, reserved12, reserved14, line_width, "
         "reserved18, reserved20, fill_mode, reserved26, colour, extra, revision, length)"},
        {"entry \"A\"\nform A\nrect x1=70000\n", 3,
         "x1 \"70000\" is out of range (-32768 to 65535)"},
        {"entry \"A\"\nform A\narrow x=1 x=2\n", 3, "arrow has x= twice"},
        {"entry \"A\"\nform A\nrect x1=ten\n", 3, "x1 must be a number, not \"ten\""},
        {"entry \"A\"\nform A\ncircle\n", 3,
         "unknown line \"circle\" (header, entry, form, rect, text, block, tail, arrow, end, "
         "record, "
         "bytes)"},
        {"entry \"A\"\nform A\nblock \"x\"\n", 3, "block lines belong to a text record"},
        {"entry \"A\"\nform A\ntext\n  block a=0x40 \"unterminated\n", 4,
         "string has no closing quote"},
        {"entry \"A\"\nform A\ntext\n  block \"x\" a=0x40\n", 4,
         "a block's text comes last, after its codes"},
        {"entry \"A\"\nform A\ntext\n  block z=1\n", 4,
         "unknown code \"z\" (codes: a b e f l p s t, or code=0xHH for any other byte)"},
        {"entry \"A\"\nform A\ntext\n  block code=0x0C\n", 4,
         "code=0x0C would end the code section; the block's codes end by themselves"},
        {"entry \"A\"\nform A\ntext\n  block s=800\n", 4,
         "tab stops are written s=[800,1280], not \"s=800\""},
        {"entry \"A\"\nform A\nbytes \"\\q\"\n", 3,
         "unknown escape \\q (use \\\\, \\\", \\t, \\n or \\xHH)"},
        {"entry \"A\"\nform A\nrecord\n", 3, "a record line needs type=N"},
        // The header's, an entry's and a record's own fields, each with the record header's.
        {"header size=1\n", 1,
         "header has no field \"size\" (fields: type, revision, length, count)"},
        {"header count=65536\n", 1, "count \"65536\" is out of range (0 to 65535)"},
        {"header type=-1\n", 1, "type \"-1\" is out of range (0 to 255)"},
        {"entry \"A\" size=1\n", 1,
         "entry has no field \"size\" (fields: form, offset, type, revision, length)"},
        {"entry \"A\" offset=-1\n", 1, "offset \"-1\" is out of range (0 to 4294967295)"},
        {"entry \"A\" length=65536\n", 1, "length \"65536\" is out of range (0 to 65535)"},
        {"entry \"A\"\nform A\nrecord type=9 size=1\n", 3,
         "record has no field \"size\" (fields: type, payload, revision, length)"},
        // Bytes from the source are escaped as dump escapes them, so a message cannot carry
        // a terminal's control sequence.
        {"entry \"A\"\nform A\nrect x1=\x1B]0;title\x07\n", 3,
         "x1 must be a number, not \"\\x1B]0;title\\x07\""},
        {"entry \"A\"\nform A\n\x1B[2J\n", 3,
         "unknown line \"\\x1B[2J\" (header, entry, form, rect, text, block, tail, arrow, end, "
         "record, bytes)"},
        {"entry \"A\"\nform A\nbytes \"\\\x9B\"\n", 3,
         "unknown escape \\\\x9B (use \\\\, \\\", \\t, \\n or \\xHH)"},
        {"entry \"A\"\nform A\nrect \x1B=1\n", 3,
         "rect has no field \"\\x1B\" (fields: x1, y1, x2, y2, reserved12, reserved14, "
         "line_width, reserved18, reserved20, fill_mode, reserved26, colour, extra, revision, "
         "length)"},
        {"entry \"A\"\n\nentry \"B\"\n", 1, "form A is never placed: no line \"form A\" follows"},
        {"entry \"A\"\nform A\nform A\n", 3, "form A is already placed on line 2"},
        {"entry \"A\"\nform A\nentry \"B\"\n", 3,
         "entry lines come before the first form, record or bytes"},
        {"entry \"A\"\nheader\n", 2, "the header line comes before everything else"},
        {"entry \"two words\"\n", 1,
         "this entry needs form=LABEL or offset=N: its name cannot be a label"},
        {"entry \"" + std::string(33, 'N') + "\"\n", 1,
         "a form name holds at most 32 bytes, this one has 33"},
        {"entry \"A\"\nform A\ntext\n  block \"" + std::string(70000, 'x') + "\"\nend\n", 3,
         "the record is 70023 bytes long, more than its length field holds (65535)"},
    };
    for (const auto& c : cases) {
        // One source holds a line of 70,000 characters, so the trace is cut to keep a failure
        // readable.
        SCOPED_TRACE(c.source.substr(0, 200));
        try {
            kworender::formsource::build_form_file(c.source);
            // Reached only when nothing was thrown. It records the failure without leaving the
            // loop, so the remaining cases still run.
            ADD_FAILURE() << "built without an error";
        } catch (const kworender::formsource::SourceError& error) {
            // The line number travels in its own member and is not part of the message, so the two
            // are checked separately.
            EXPECT_EQ(error.line, c.line);
            EXPECT_EQ(std::string(error.what()), c.message);
        }
    }
}

} // namespace
