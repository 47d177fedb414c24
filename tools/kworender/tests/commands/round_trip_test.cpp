// build(dump(file)) gives back the file byte for byte: fixtures with every oddity a
// well-formed file may hold, and random files behind a valid header and directory.
#include "form_file_builder.hpp"
#include "rich_text_builder.hpp"
#include "tests/tool_test_support.hpp"

#include <gtest/gtest.h>

#include <random>

namespace {

using namespace kwo_test;
using namespace kworender_test;

// The fixtures use this whole, with a tail or with a cut block after it, and the random rounds
// take a prefix of any length from it, so the dump also meets rich text that stops part way.
const std::string HELLO = rich_text({{code('a', 0x40) + code('l', 1) + code('p', 8), "Hello"}});

// A file whose directory is given entry by entry, followed by body bytes as they are.
std::string file_with(const std::vector<std::pair<std::string, uint32_t>>& entries,
                      const std::string& body) {
    // The header record holds only the entry count. With its 4 bytes of record header it takes 6
    // bytes, and each directory entry takes 40: 4 of record header, 32 of name and 4 of offset.
    // body_at repeats these sizes, so the two must change together.
    std::string header_payload;
    put_u16(header_payload, static_cast<uint32_t>(entries.size()));
    std::string bytes = record(0, header_payload);
    for (const auto& [name, offset] : entries) {
        std::string payload = name;
        // Shorter names are filled up with NULs, and bytes after a NUL inside the name are kept,
        // which the "junk" fixture needs. A name of 32 bytes has no NUL at all, and a longer one
        // would lose its end.
        payload.resize(32, '\0');
        put_u32(payload, offset);
        bytes += record(1, payload);
    }
    return bytes + body;
}

// Where the body of file_with starts for n entries.
uint32_t body_at(std::size_t entries, std::size_t offset_in_body = 0) {
    // Offsets count from the start of the file. With two entries and 4 bytes of gap in the body
    // the result is 6 + 80 + 4 = 90.
    return static_cast<uint32_t>(6 + 40 * entries + offset_in_body);
}

// The flag matters only to the test of reported problems. The round trip must hold for malformed
// files as well.
struct Fixture {
    const char* what;
    std::string file;
    bool well_formed = true;
};

std::vector<Fixture> fixtures() {
    const std::string rect = rect_record(100, 200, 500, 600, 10, 1, 0xC0C0C0);
    const std::string arrow = arrow_record(100, 200, 0, 401, 3);
    const std::string text = text_record(1000, 2000, 3, 7, 3, HELLO);
    const std::string stream = rect + text + arrow + end_record();
    // Offsets into a body are sums of its pieces. LATE skips 4 zero bytes, one stream and the 3
    // bytes of "pad". MID skips the 20 bytes before a text record's rich text and 2 bytes of that
    // text, and so lands on 04 01 04 00, a whole end record whose length of 4 counts its own
    // header.
    return {
        {"two forms with a skipped record, a type 9 end and records after the ends",
         form_file({{"FORMA",
                     {rect, text, record(6, "skip"), arrow, end_record(),
                      rect_record(1, 2, 3, 4, 5, 6, 7)}},
                    {"FormB", {rect_record(100, 200, 500, 205, 10, 0, 0), record(9, ""), rect}}})},
        {"streams in the opposite order to the directory, with gaps and trailing bytes",
         file_with({{"LATE", body_at(2, 4 + stream.size() + 3)}, {"EARLY", body_at(2, 4)}},
                   std::string("\0\0\0\0", 4) + stream + "pad" + stream + "trailing")},
        {"two entries on one stream, a third starting in its middle",
         file_with({{"A", body_at(3)}, {"B", body_at(3)}, {"C", body_at(3, rect.size())}}, stream)},
        {"an entry on the header, one on an end record inside a text record's rich text",
         file_with({{"HEAD", 0}, {"MID", body_at(2, 20 + 2)}},
                   text_record(0, 0, 0, 8, 0, std::string("\x0C\x0C\x04\x01\x04\x00", 6)) +
                       stream)},
        {"names with bytes after the NUL, without a NUL, with spaces, twice the same",
         file_with({{std::string("AB\0junk", 7), body_at(5)},
                    {std::string(32, 'N'), body_at(5)},
                    {"with space", body_at(5)},
                    {"twice", body_at(5)},
                    {"twice", body_at(5)}},
                   stream)},
        {"records of revision 7 and records longer than their fields",
         form_file(
             {{"F",
               {record(2, std::string(28, '\x11') + "more", 7), record(5, std::string(30, 'x')),
                record(3, std::string(16, '\0')), record(4, "end bytes", 0)}}})},
        {"rich text with a tail, a cut block, 0x0C operands, unknown codes and many stops",
         form_file(
             {{"F",
               {text_record(0, 0, 0, 8, 0, HELLO + "tail"),
                text_record(0, 0, 0, 8, 0,
                            HELLO + "\x0C"
                                    "a"),
                text_record(0, 0, 0, 8, 0, "no block at all"),
                text_record(0, 0, 0, 8, 0,
                            rich_text({{code('p', 0x0C) + "qX" + code('b', 0x0C), "\x0E\t\xE9"},
                                       {"", ""},
                                       {std::string("s\x21") + std::string(66, '\x01'), "x"}})),
                end_record()}}})},
        {"a malformed stream: a record cut short by the end of the file",
         form_file({{"F", {rect, record(2, std::string(60, 'r')).substr(0, 40)}}}), false},
        {"a malformed stream: an entry at the end of the file",
         file_with({{"EOF", body_at(1, stream.size())}}, stream), false},
    };
}

TEST(RoundTrip, BuildingTheDumpGivesBackTheFile) {
    for (const Fixture& fixture : fixtures()) {
        SCOPED_TRACE(fixture.what);
        const kworender::formsource::Dump dump =
            kworender::formsource::dump_form_file(decode(fixture.file));
        // The comparison is of whole files, so gaps, trailing bytes and the order of the streams
        // count as much as the records do.
        EXPECT_EQ(build(dump.source), fixture.file) << dump.source;
    }
}

TEST(RoundTrip, OnlyMalformedFixturesHaveProblems) {
    for (const Fixture& fixture : fixtures()) {
        SCOPED_TRACE(fixture.what);
        // This checks both directions: a well-formed file must give no problem, however odd it is,
        // and a malformed one must give at least one.
        EXPECT_EQ(kworender::formsource::dump_form_file(decode(fixture.file)).problems.empty(),
                  fixture.well_formed);
    }
}

// Random bodies made of record-like pieces (types 0 to 10, lengths that may be short, long or
// past the end) and random bytes, with entries at random offsets: whatever the bytes, the dump
// must read_error_message every one of them.
TEST(RoundTrip, HoldsForRandomFilesWithAValidDirectory) {
    std::mt19937 random(20240601);
    // The result runs from 0 to n - 1, and n must not be 0. Calls that pass a size therefore add
    // 1, which also lets them pick the size itself.
    const auto pick = [&](uint32_t n) { return static_cast<uint32_t>(random() % n); };
    for (int round = 0; round < 400; ++round) {
        std::string body;
        const uint32_t pieces = pick(12);
        for (uint32_t p = 0; p < pieces; ++p) {
            if (pick(4) == 0) {
                body += static_cast<char>(pick(256));
                continue;
            }
            const uint8_t type = static_cast<uint8_t>(pick(11));
            std::string payload;
            // About half of the type 3 records get 16 zero bytes and a prefix of HELLO, since
            // purely random bytes would seldom look like rich text. The others are filled at
            // random like any other type, and may be too short for their fields.
            if (type == 3 && pick(2)) {
                payload = std::string(16, '\0') +
                          HELLO.substr(0, pick(static_cast<uint32_t>(HELLO.size()) + 1));
            } else {
                for (uint32_t n = pick(40); n > 0; --n) {
                    // A quarter of the bytes are set to 0x0C, so that sequences built on that byte
                    // turn up often.
                    payload += static_cast<char>(pick(4) ? pick(256) : 0x0C);
                }
            }
            std::string r = record(type, payload, static_cast<uint8_t>(pick(3)));
            if (pick(8) == 0) {
                r[2] = static_cast<char>(pick(256)); // a length that does not fit the bytes
            }
            body += r;
        }
        const std::size_t count = 1 + pick(4);
        std::vector<std::pair<std::string, uint32_t>> entries;
        for (std::size_t e = 0; e < count; ++e) {
            // One offset in five is below 400 wherever that falls: in the header, in the directory
            // or past the end. The others lie in the body or just behind it. With two entries and
            // a body of 50 bytes they run from 86 to 136, and 136 is the size of the file.
            const uint32_t offset =
                pick(5) == 0 ? pick(400)
                             : body_at(count, pick(static_cast<uint32_t>(body.size()) + 1));
            // There are only three names, so four entries are sure to repeat one, and the dump has
            // to keep entries of the same name apart.
            entries.emplace_back("F" + std::to_string(pick(3)), offset);
        }
        const std::string file = file_with(entries, body);
        const kworender::formsource::Dump dump =
            kworender::formsource::dump_form_file(decode(file));
        ASSERT_EQ(build(dump.source), file) << "round " << round << "\n" << dump.source;
    }
}

TEST(RoundTrip, OneFormDumpBuildsAFileWithThatFormAlone) {
    const std::string forma = rect_record(100, 200, 500, 600, 10, 0, 0) +
                              text_record(1000, 2000, 0, 8, 0, HELLO) + end_record();
    const std::string formb = arrow_record(1, 2, 3, 4, 1) + end_record();
    const kworender::formfile::DecodedFormFile file =
        decode(form_file({{"FORMA", {forma}}, {"FormB", {formb}}}));
    const kworender::formsource::Dump dump =
        kworender::formsource::dump_one_form(file, file.directory[1]);
    // The expected file is built afresh with one directory entry, so FormB's stream starts at
    // another offset than in the file it was dumped from. A dump that kept the old offset, or
    // anything of FORMA, would fail here.
    EXPECT_EQ(build(dump.source), form_file({{"FormB", {formb}}}));
}

} // namespace
