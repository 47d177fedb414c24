/*
 * Checks the reading side of form files at two levels. open_form_file is given whole files, valid
 * or with one defect, and must return the checked directory or nothing. FormRecordReader is given
 * bare record streams without header or directory, and must hand out one record per call and an
 * empty span when it cannot.
 */
#include "form_file_builder.hpp"

#include "formfile/form_file.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <span>
#include <vector>

namespace {

using namespace kwo_test;

// The offsets used below follow from this layout: a 6-byte header, two 40-byte directory entries
// at 6 and 46, and the records from 86 on.
const std::string TWO_FORMS = form_file({
    {"FORMA", {rect_record(100, 200, 500, 600, 10, 0, 0), end_record()}},
    {"FormB", {end_record()}},
});

TEST(FormFile, OpensAndReadsTheDirectory) {
    TempDir dir;
    std::optional<kwo::CheckedFormFile> file = kwo::open_form_file(dir.write("f.vxo", TWO_FORMS));
    ASSERT_TRUE(file);
    EXPECT_EQ(file->entry_count, 2);
    ASSERT_EQ(file->directory.size(), 2u);
    EXPECT_EQ(file->directory[0].name, "FORMA");
    EXPECT_EQ(file->directory[0].offset, 86u); // 6 + 2 * 40
    EXPECT_EQ(file->directory[1].name, "FormB");
    // FORMA's rectangle takes 32 bytes and its end record 4, so FormB starts at 122.
    EXPECT_EQ(file->directory[1].offset, 86u + 32 + 4);
}

TEST(FormFile, InvalidHeadersAndDirectoriesFailToOpen) {
    struct Case {
        const char* what;
        std::size_t offset;
        char value;
    };
    // Each case changes one byte of a valid two-form file.
    const Case cases[] = {
        {"header revision 2", 1, 2},      {"header revision 0", 1, 0},
        {"header type 1", 0, 1},          {"header length 7", 2, 7},
        {"entry count 0", 4, 0},          {"first entry type 2", 6, 2},
        {"first entry revision 2", 7, 2}, {"second entry length 39", 46 + 2, 39},
        {"second entry type 0", 46, 0},
    };
    TempDir dir;
    for (const Case& c : cases) {
        std::string bytes = TWO_FORMS;
        bytes[c.offset] = c.value;
        EXPECT_FALSE(kwo::open_form_file(dir.write("bad.vxo", bytes))) << c.what;
    }
    // 85 bytes, one less than the header and the two announced entries need.
    EXPECT_FALSE(kwo::open_form_file(dir.write("short.vxo", TWO_FORMS.substr(0, 6 + 40 + 39))))
        << "shorter than its directory";
    EXPECT_FALSE(kwo::open_form_file(dir.write("empty.vxo", ""))) << "empty file";
    EXPECT_FALSE(kwo::open_form_file(dir.file("missing.vxo"))) << "missing file";
}

TEST(FormFile, NameWithoutNulIsAllThirtyTwoBytes) {
    // The name fills its field, so no NUL ends it and the entry's offset follows directly; reading
    // on to a NUL would take offset bytes into the name.
    const std::string name32 = "ABCDEFGHIJKLMNOPQRSTUVWXYZ012345";
    TempDir dir;
    std::optional<kwo::CheckedFormFile> file =
        kwo::open_form_file(dir.write("f.vxo", form_file({{name32, {end_record()}}})));
    ASSERT_TRUE(file);
    EXPECT_EQ(file->directory[0].name, name32);
}

// std::span has no operator==, so the bytes are copied into a vector that EXPECT_EQ can compare
// and print.
std::vector<uint8_t> bytes_of(std::span<const uint8_t> record) {
    return {record.begin(), record.end()};
}

TEST(FormFile, RecordsReadOneAfterAnother) {
    const std::string stream = end_record() + rect_record(1, 2, 3, 4, 5, 6, 7) +
                               record(7, std::string(100, 'x')) + end_record();
    TempDir dir;
    kwo::FileHandle file(std::fopen(dir.write("records.bin", stream).c_str(), "rb"));
    ASSERT_TRUE(file);
    kwo::FormRecordReader records(file.get());

    // An end record is handed out like any other and reading goes on behind it; stopping there is
    // left to the caller.
    EXPECT_EQ(bytes_of(records.next()), std::vector<uint8_t>({4, 1, 4, 0}));
    const std::string rect = rect_record(1, 2, 3, 4, 5, 6, 7);
    EXPECT_EQ(bytes_of(records.next()), std::vector<uint8_t>(rect.begin(), rect.end()));
    const std::span<const uint8_t> other = records.next();
    // The span covers the whole record: 4 header bytes and 100 of content.
    EXPECT_EQ(other.size(), 104u);
    EXPECT_EQ(other.back(), 'x');
    EXPECT_EQ(bytes_of(records.next()), std::vector<uint8_t>({4, 1, 4, 0}));
    EXPECT_TRUE(records.next().empty()) << "end of file";
}

TEST(FormFile, RecordsOfEveryLengthAcrossTheReadBuffer) {
    // Longer together than the reader's buffer: records straddle its refills, and the last
    // one has the longest length the format allows.
    const std::string a = record(7, std::string(40000, 'a'));
    const std::string b = record(6, std::string(50000, 'b'));
    // The two-byte length counts the 4 header bytes too, so 65531 bytes of content give the
    // largest value, 65535.
    const std::string c = record(8, std::string(65535 - 4, 'c'));
    TempDir dir;
    kwo::FileHandle file(std::fopen(dir.write("long.bin", a + b + c + end_record()).c_str(), "rb"));
    ASSERT_TRUE(file);
    kwo::FormRecordReader records(file.get());
    for (const std::string* expected : {&a, &b, &c}) {
        const std::span<const uint8_t> got = records.next();
        ASSERT_EQ(got.size(), expected->size());
        EXPECT_TRUE(std::equal(got.begin(), got.end(), expected->begin(),
                               [](uint8_t x, char y) { return x == static_cast<uint8_t>(y); }));
    }
    EXPECT_EQ(bytes_of(records.next()), std::vector<uint8_t>({4, 1, 4, 0}));
    EXPECT_TRUE(records.next().empty());
}

TEST(FormFile, SeekStartsReadingAtTheOffset) {
    const std::string stream = rect_record(1, 2, 3, 4, 5, 6, 7) + end_record();
    TempDir dir;
    kwo::FileHandle file(std::fopen(dir.write("seek.bin", stream).c_str(), "rb"));
    ASSERT_TRUE(file);
    kwo::FormRecordReader records(file.get());
    EXPECT_EQ(records.next().size(), 32u);
    ASSERT_TRUE(records.seek(0)) << "back to a record already read";
    EXPECT_EQ(records.next().size(), 32u);
    // 32 is the length of the rectangle, so this lands on the end record.
    ASSERT_TRUE(records.seek(32));
    EXPECT_EQ(bytes_of(records.next()), std::vector<uint8_t>({4, 1, 4, 0}));
}

TEST(FormFile, UnreadableRecords) {
    struct Case {
        const char* what;
        std::string bytes;
    };
    // The explicit count of 4 keeps the NUL bytes, at which a plain literal would end. The 40
    // bytes behind the header make sure that the length itself is refused, not a lack of data.
    const Case cases[] = {
        {"length 0", std::string("\x02\x01\x00\x00", 4) + std::string(40, 'x')},
        {"shorter than its header", std::string("\x02\x01\x03\x00", 4) + std::string(40, 'x')},
        {"longer than the file", rect_record(1, 2, 3, 4, 5, 6, 7).substr(0, 31)},
        {"header cut short", std::string("\x02\x01", 2)},
        {"nothing", ""},
    };
    TempDir dir;
    for (const Case& c : cases) {
        kwo::FileHandle file(std::fopen(dir.write("r.bin", c.bytes).c_str(), "rb"));
        ASSERT_TRUE(file);
        kwo::FormRecordReader records(file.get());
        // An unreadable record gives the same empty span as the end of the file, so a caller
        // cannot tell the two apart.
        EXPECT_TRUE(records.next().empty()) << c.what;
    }
}

} // namespace
