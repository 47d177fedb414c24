// The tool's reader: what it says about a header, a directory or a stream that fails, and
// the list table built on it.
#include "form_file_builder.hpp"
#include "formfile/form_choice.hpp"
#include "formfile/form_list.hpp"
#include "rich_text_builder.hpp"
#include "tests/tool_test_support.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

using namespace kwo_test;
using namespace kworender_test;

// Runs decode and hands back the text of the FormatError it throws. A file that decodes gives "no
// error", so a case whose damage goes unnoticed fails its comparison instead of passing silently.
// Another exception type is not caught and fails the test.
std::string decode_error(const std::string& file) {
    try {
        decode(file);
    } catch (const kworender::io::FormatError& error) {
        return error.what();
    }
    return "no error";
}

// The smallest complete file here, 50 bytes: the 6-byte header record, one 40-byte directory entry
// at offset 6, and a 4-byte end record at offset 46. The tests below damage copies of it by byte
// position.
const std::string ONE_FORM = form_file({{"FORMA", {end_record()}}});
// The header's payload, an entry count of 1 as two bytes, low byte first. The explicit length
// keeps the zero byte, at which a plain C string would end.
const std::string COUNT_1("\x01\x00", 2);

// Each file is wrong in one place and otherwise well formed, so the message shows which check
// stopped it. ONE_FORM.substr(6) is the file without its header, so that a damaged header can be
// put in front.
TEST(FormFileReader, NamesTheHeaderOrDirectoryCheckThatFails) {
    std::string two_entries = form_file({{"A", {end_record()}}, {"B", {end_record()}}});
    // The header takes 6 bytes and the first entry 40, so the second entry starts at 46. Its
    // length follows the type and revision bytes, which puts the low byte at 48.
    two_entries[6 + 40 + 2] = 39; // the second entry's length
    std::string entry_revision = ONE_FORM;
    // Byte 6 is the first entry's type and byte 7 its revision.
    entry_revision[7] = 3;
    const struct {
        std::string file;
        std::string message;
    } cases[] = {
        {record(0, COUNT_1, 2) + ONE_FORM.substr(6), "header revision is 2, expected 1"},
        {record(5, COUNT_1) + ONE_FORM.substr(6), "header type is 5, expected 0"},
        {record(0, COUNT_1 + '\0') + ONE_FORM.substr(6), "header length is 7, expected 6"},
        {ONE_FORM.substr(0, 3), "too short for a header record (3 bytes)"},
        {ONE_FORM.substr(0, 5), "the file ends inside the header record (5 bytes)"},
        {record(0, std::string(2, '\0')), "header entry count is 0: the directory is empty"},
        {ONE_FORM.substr(0, 45), "the directory of 1 entry needs 46 bytes, the file has 45 bytes"},
        {two_entries, "directory entry 1 length is 39, expected 40"},
        {entry_revision, "directory entry 0 revision is 3, expected 1"},
    };
    // The short files mark different limits: 3 bytes cannot hold a 4-byte record header, 5 bytes
    // hold one that announces 6, and 45 bytes are one fewer than the 6 + 40 that a directory of
    // one entry needs.
    for (const auto& c : cases) {
        EXPECT_EQ(decode_error(c.file), c.message);
    }
}

// The name field is 32 bytes wide. A shorter name ends at its first zero byte, while stored_name()
// also keeps what follows it; a name of 32 characters fills the field and has no zero byte to end
// it.
TEST(FormFileReader, DecodesTheDirectory) {
    std::string name_with_junk("AB\0junk", 7);
    const kworender::formfile::DecodedFormFile file =
        decode(form_file({{name_with_junk, {end_record()}}, {std::string(32, 'N'), {}}}));
    ASSERT_EQ(file.directory.size(), 2u);
    EXPECT_EQ(file.directory[0].name, "AB");
    EXPECT_EQ(file.directory[0].stored_name(), name_with_junk);
    // Two entries put the first stream at 6 + 2 * 40 = 86, which is also where streams_begin()
    // places the end of the directory.
    EXPECT_EQ(file.directory[0].offset, 86u);
    EXPECT_EQ(file.directory[1].name, std::string(32, 'N'));
    EXPECT_EQ(file.streams_begin(), 86u);
}

// Names match whatever their case, and of two that differ only in case the first in the directory
// wins. The whole name must match, so "Form" does not find "FormA". The message for a missing form
// lists the names as stored, in directory order.
TEST(FormFileReader, FindsFormsAsTheLibraryDoes) {
    const kworender::formfile::DecodedFormFile file =
        decode(form_file({{"FormA", {end_record()}}, {"forma", {}}, {"B", {}}}));
    EXPECT_EQ(kworender::formfile::find_named_form(file, "FORMA"), &file.directory[0]);
    EXPECT_EQ(kworender::formfile::find_named_form(file, "b"), &file.directory[2]);
    EXPECT_EQ(kworender::formfile::find_named_form(file, "Form"), nullptr);
    EXPECT_EQ(kworender::formfile::missing_form_message(file, "C"),
              "no form named \"C\" (the file holds FormA, forma, B)");
}

// Forms come back in the order they were asked for, and one asked for twice comes back twice. The
// results point into file.directory, so the decoded file must outlive them.
TEST(FormChoice, TakesTheFirstOfANameAndBoundsThePagesOfARun) {
    using kworender::formfile::choose_forms;
    using kworender::formfile::MAX_PAGES_PER_RUN;
    const kworender::formfile::DecodedFormFile file =
        decode(form_file({{"FormA", {end_record()}}, {"B", {end_record()}}}));
    EXPECT_EQ(choose_forms("f.vxo", file, {"b", "FORMA", "B"}),
              (std::vector<const kworender::formfile::DirectoryEntry*>{
                  &file.directory[1], &file.directory[0], &file.directory[1]}));
    try {
        choose_forms("f.vxo", file, {"C"});
        ADD_FAILURE() << "an unknown name was taken";
    } catch (const kworender::io::ToolError& error) {
        EXPECT_EQ(error.messages().front(), "f.vxo: no form named \"C\" (the file holds FormA, B)");
    }
    // A run's cost is its pages times the directory's entries, so the pages are bounded.
    for (const std::size_t entries : {MAX_PAGES_PER_RUN, MAX_PAGES_PER_RUN + 1}) {
        std::vector<Form> forms;
        for (std::size_t i = 0; i < entries; ++i) {
            forms.push_back({"F" + std::to_string(i), {end_record()}});
        }
        const kworender::formfile::DecodedFormFile many = decode(form_file(forms));
        if (entries == MAX_PAGES_PER_RUN) {
            // An empty list of names selects every form in the directory.
            EXPECT_EQ(choose_forms("many.vxo", many, {}).size(), entries);
            continue;
        }
        try {
            choose_forms("many.vxo", many, {});
            ADD_FAILURE() << "more pages than a run renders were taken";
        } catch (const kworender::io::ToolError& error) {
            EXPECT_EQ(error.messages().front(),
                      "many.vxo: 4097 forms to render, more than the 4096 pages of one run (name "
                      "the forms to render)");
        }
    }
}

// Each stream starts right after the directory (offset 46) unless its entry says otherwise.
TEST(FormFileReader, StopsAStreamWhereTheLibraryWouldAndSaysWhy) {
    // A rect record is 32 bytes long, so a walk that starts at 46 and reads one whole rect stands
    // at 78, the offset in many of the cases below.
    const std::string rect = rect_record(0, 0, 0, 0, 0, 0, 0);
    // The record that ends a stream is not counted, and end_offset is where it starts, not where
    // it stops. In the third case the rect ends at 78, and the skipped records of 5, 4 and 4 bytes
    // lead to 83, 87 and 91: four records, end at 91. On a problem, end_offset is the start of the
    // record that could not be read. A length of 0 has to be refused, since it would never move
    // the walk forward.
    const struct {
        std::string stream;
        std::size_t records; // read before the walk stopped
        std::size_t end_offset;
        std::string problem; // empty: the walk ends well
    } cases[] = {
        {rect + end_record() + rect, 1, 78, ""},
        {rect + record(9, "") + rect, 1, 78, ""},
        {rect + record(6, "x") + record(7, "") + record(8, "") + end_record(), 4, 91, ""},
        {rect, 1, 78,
         "the stream reaches the end of the file at offset 78 without an end-of-form "
         "record"},
        {rect + rect.substr(0, 20), 1, 78,
         "record at offset 78 is cut short: its length is 32, the file has 20 bytes left"},
        {rect + "\x02\x01", 1, 78,
         "record at offset 78 is cut short: 2 bytes left, less than a record header"},
        {std::string("\x04\x01\x00\x00", 4), 0, 46, "record at offset 46 has length 0"},
        {std::string("\x09\x01\x02\x00", 4), 0, 46,
         "record at offset 46 has length 2, shorter than its 4-byte header"},
        {record(2, std::string(20, '\0')) + end_record(), 0, 46,
         "rect record at offset 46 has length 24, expected at least 32"},
        {record(3, std::string(10, '\0')) + end_record(), 0, 46,
         "text record at offset 46 has length 14, expected at least 20"},
        {record(5, std::string(20, '\0')) + end_record(), 0, 46,
         "arrow record at offset 46 has length 24, expected at least 28"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.problem);
        const kworender::formfile::DecodedFormFile file = decode(form_file({{"F", {c.stream}}}));
        const kworender::formfile::StreamSummary walk =
            kworender::formfile::walk_stream(file, file.directory[0].offset);
        EXPECT_EQ(walk.records(), c.records);
        EXPECT_EQ(walk.end_offset, c.end_offset);
        // A walk that ends well has no problem set, which value_or turns into the empty string of
        // the table.
        EXPECT_EQ(walk.problem.value_or(""), c.problem);
        // The lean walk that render checks with agrees on whether there is a problem.
        EXPECT_EQ(kworender::formfile::stream_reads_soundly(file, file.directory[0].offset),
                  !walk.problem);
    }
}

TEST(FormFileReader, AStreamOffsetPastTheEndIsAProblem) {
    std::string file = ONE_FORM;
    // The entry's offset field starts at 6 + 36 = 42, low byte first. It held 46, so changing the
    // low byte alone makes it 100. Decoding still succeeds; the bad offset only shows when the
    // stream is walked.
    file[42] = 100; // the entry's offset
    const kworender::formfile::DecodedFormFile decoded = decode(file);
    EXPECT_EQ(kworender::formfile::walk_stream(decoded, decoded.directory[0].offset).problem,
              "no record at offset 100: the file ends at 50");
    EXPECT_FALSE(kworender::formfile::stream_reads_soundly(decoded, decoded.directory[0].offset));
}

// Three entries put the first stream at 6 + 3 * 40 = 126. FORMA takes 32 + 32 + 20 + 4 + 28 + 4 =
// 120 bytes, so B starts at 246 and Broken, after B's 4 bytes, at 250. Broken's whole rect is
// still counted, and its error lies at 250 + 32 = 282.
TEST(FormList, CountsEachKindAndShowsWhereAStreamBreaks) {
    const std::string rect = rect_record(0, 0, 0, 0, 0, 0, 0);
    const kworender::formfile::DecodedFormFile file = decode(form_file({
        {"FORMA",
         {rect, rect, text_record(0, 0, 0, 8, 0, ""), record(6, ""), arrow_record(0, 0, 0, 0, 0),
          end_record()}},
        {"B", {record(9, "")}},
        {"Broken", {rect, rect.substr(0, 10)}},
    }));
    const kworender::formfile::Listing listing = kworender::formfile::list_form_file(file);
    EXPECT_EQ(listing.table,
              "index  name    offset  rect  text  arrow  skipped  ends with\n"
              "    0  FORMA      126     2     1      1        1  end of form\n"
              "    1  B          246     0     0      0        0  type 9 record\n"
              "    2  Broken     250     1     0      0        0  error at offset 282\n");
    EXPECT_EQ(listing.problems,
              std::vector<std::string>{"form Broken: record at offset 282 is cut short: its "
                                       "length is 32, the file has 10 bytes left"});
}

// Records of every size up to the longest, so that they straddle the read buffer's end in
// every way: read from the file on demand, list and dump give what they give for the bytes
// in memory.
TEST(FormFileReader, AFileReadOnDemandReadsAsTheBytesInMemory) {
    std::vector<std::string> records;
    // The sizes run 0, 7, 28, 91 and so on up to 22960, each with a skipped record after it, so
    // the records start at irregular offsets.
    for (std::size_t size = 0; size < 65000; size = size * 3 + 7) {
        records.push_back(
            text_record(1, 2, 0, 8, 0, std::string(size, 'x') + rich_text({{"", "y"}})));
        records.push_back(record(6, std::string(size % 1000, '\x06')));
    }
    // A record's length is a 16-bit number, so 65535 is the largest, and 20 of those bytes are the
    // fixed part of a text record.
    records.push_back(text_record(1, 2, 0, 8, 0, std::string(65535 - 20, 'z')));
    records.push_back(end_record());
    // The zero bytes lie behind the last end record and belong to no stream, so they must change
    // neither the listing nor the dump.
    const std::string bytes =
        form_file({{"LONG", records}, {"SHORT", {end_record()}}}) + std::string(200000, '\0');
    // Declared before from_file and so destroyed after it, because from_file goes on reading from
    // the file in this directory.
    const TempDir dir;
    const kworender::formfile::DecodedFormFile from_file =
        kworender::formfile::load_form_file(dir.write("long.vxo", bytes));
    const kworender::formfile::DecodedFormFile in_memory = decode(bytes);
    EXPECT_EQ(from_file.bytes.size(), bytes.size());
    const kworender::formfile::Listing listing = kworender::formfile::list_form_file(from_file);
    EXPECT_EQ(listing.table, kworender::formfile::list_form_file(in_memory).table);
    EXPECT_TRUE(listing.problems.empty());
    EXPECT_EQ(kworender::formsource::dump_form_file(from_file).source,
              kworender::formsource::dump_form_file(in_memory).source);
    for (const kworender::formfile::DecodedFormFile* file : {&from_file, &in_memory}) {
        EXPECT_TRUE(kworender::formfile::stream_reads_soundly(*file, file->directory[0].offset));
    }
    // The same records cut off one byte before the end of the file, where the last read ends.
    const std::string stream_bytes = bytes.substr(0, bytes.size() - 200000);
    // The five bytes dropped are SHORT's whole 4-byte end record and the last byte of LONG's.
    // LONG's walk therefore finds 3 bytes where a record header needs 4.
    const kworender::formfile::DecodedFormFile cut = kworender::formfile::load_form_file(
        dir.write("cut.vxo", stream_bytes.substr(0, stream_bytes.size() - 5)));
    EXPECT_FALSE(kworender::formfile::stream_reads_soundly(cut, cut.directory[0].offset));
    EXPECT_TRUE(kworender::formfile::walk_stream(cut, cut.directory[0].offset).problem);
}

// An entry may point anywhere a 32-bit offset reaches; the file is sparse, so only what is
// written takes room.
TEST(FormFileReader, ReadsAStreamFarBeyondTwoGibibytes) {
    // 3 GiB is 3221225472: too large for a signed 32-bit offset, which stops at 2147483647, but
    // within an unsigned one.
    const uint64_t far = uint64_t{3} << 30;
    std::string bytes = form_file({{"FAR", {}}});
    for (int k = 0; k < 4; ++k) {
        // Overwrites the entry's four offset bytes at 42 to 45, low byte first; here they become
        // 0, 0, 0 and 0xC0.
        bytes[6 + 36 + static_cast<std::size_t>(k)] = static_cast<char>(far >> (8 * k));
    }
    const TempDir dir;
    const std::string path = dir.write("far.vxo", bytes);
    {
        // Opening for both reading and writing keeps the directory already in the file, where
        // opening for writing alone would empty it. The inner block closes the stream, and so
        // flushes it, before the file is loaded.
        std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
        file.seekp(static_cast<std::streamoff>(far));
        const std::string stream = rect_record(1, 2, 3, 4, 5, 6, 7) + end_record();
        file.write(stream.data(), static_cast<std::streamsize>(stream.size()));
        ASSERT_TRUE(file) << "cannot write at 3 GiB here";
    }
    const kworender::formfile::DecodedFormFile file = kworender::formfile::load_form_file(path);
    EXPECT_EQ(kworender::formfile::list_form_file(file).table,
              "index  name      offset  rect  text  arrow  skipped  ends with\n"
              "    0  FAR   3221225472     1     0      0        0  end of form\n");
}

} // namespace
