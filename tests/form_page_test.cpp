/*
 * Checks KWO_VOXL_Render from the form file on disk to the text it writes. Most tests build a file
 * in a TempDir, render one form through render and compare the result code and the text with page
 * plus the expected elements. The page block comes out before the file is judged, so a failed
 * render still leaves it in the stream. Further tests compare text records with
 * KWO_Render_RTF_String, whole documents with reference files, and the descriptors open before and
 * after many renders.
 */
#include "capture.hpp"
#include "form_file_builder.hpp"
#include "form_fixtures.hpp"
#include "open_descriptors.hpp"
#include "rich_text_builder.hpp"

#include "KWORenderMgmt.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <future>

#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

using namespace kwo_test;

// number is the page number as it is written, with two digits; the other lines are the same for
// each page rendered here.
std::string page(const char* number) {
    return lines({"PAGE", std::string(".P ") + number, ".O 0", ".M 0", ".F L", ".2 0"});
}

const std::string FORMA_ELEMENTS =
    lines({"BOX",   ".X 83",  ".Y 202", ".W 100", ".H 100", ".S 0",   ".T 1",    ".N 0001",
           "TEXT",  ".X 308", ".Y 676", ".H 8",   ".B 0",   ".A 0",   ".N 0002", ".E Hello",
           "ARROW", ".X 83",  ".Y 229", ".T 0",   ".O R",   ".N 0003"});

// This is also what rect_record(100, 200, 500, 205, 10, 0, 0) gives, the record many tests below
// use: x is 100 / 4 + 58 = 83, y is 200 / 4 + 152 = 202 and the width is 400 / 4 = 100.
const std::string FORMB_ELEMENTS =
    lines({"LINE", ".X 83", ".Y 202", ".W 100", ".H 0", ".T 0", ".N 0001"});

struct Rendered {
    int result;
    std::string text;
};

Rendered render(const char* path, const char* name, int page_number = 1, int envelope = 0) {
    Capture capture;
    // The field number is global to the library and outlives a call, so without this reset the .N
    // lines would depend on the renders before.
    KWO_Render_InitFieldNum(0);
    const int result = KWO_VOXL_Render(envelope, capture.out(), page_number, path, name);
    return {result, capture.text()};
}

TEST(FormPage, FindsTheFormByNameWithoutRegardToCase) {
    TempDir dir;
    const std::string path = dir.write("two.vxo", TWO_FORMS);
    struct Case {
        const char* name;
        std::string elements;
    };
    // A name that is not in the directory is no error: the first form is rendered and the result
    // is 0.
    const Case cases[] = {
        {"FORMA", FORMA_ELEMENTS},
        {"forma", FORMA_ELEMENTS},
        {"FORMB", FORMB_ELEMENTS},
        {"formb", FORMB_ELEMENTS},
        {"nothere", FORMA_ELEMENTS}, // an unknown name renders the first
                                     // form
        {"", FORMA_ELEMENTS},
    };
    for (const Case& c : cases) {
        Rendered r = render(path.c_str(), c.name);
        EXPECT_EQ(r.result, 0) << c.name;
        EXPECT_EQ(r.text, page("01") + c.elements) << c.name;
    }
}

TEST(FormPage, PageNumber) {
    TempDir dir;
    const std::string path = dir.write("two.vxo", TWO_FORMS);
    EXPECT_EQ(render(path.c_str(), "FormB", 7).text, page("07") + FORMB_ELEMENTS);
    EXPECT_EQ(render(path.c_str(), "FormB", 12).text, page("12") + FORMB_ELEMENTS);
}

// The fallback keeps the directory of the missing path and looks there for the form name with
// .vxo, so missing.xyz leads to FormB.vxo. Only when that file is missing as well is the result 1.
TEST(FormPage, MissingPathFallsBackToTheFormNameBesideIt) {
    TempDir dir;
    dir.write("FormB.vxo",
              form_file({{"FormB", {rect_record(100, 200, 500, 205, 10, 0, 0), end_record()}}}));
    Rendered r = render(dir.file("missing.xyz").c_str(), "FormB");
    EXPECT_EQ(r.result, 0);
    EXPECT_EQ(r.text, page("01") + FORMB_ELEMENTS);

    Rendered neither = render(dir.file("missing.xyz").c_str(), "FormC");
    EXPECT_EQ(neither.result, 1);
    EXPECT_EQ(neither.text, page("01"));
}

TEST(FormPage, InvalidFilesWriteThePageOnly) {
    TempDir dir;
    std::string revision_2 = TWO_FORMS;
    revision_2[1] = 2;
    std::string no_entries = TWO_FORMS;
    no_entries[4] = 0;
    // The first 50 bytes end 4 bytes into the second directory entry, which starts at 46.
    for (const std::string& bytes : {revision_2, no_entries, TWO_FORMS.substr(0, 50)}) {
        Rendered r = render(dir.write("bad.vxo", bytes).c_str(), "FORMA");
        EXPECT_EQ(r.result, 1);
        EXPECT_EQ(r.text, page("01"));
    }
}

TEST(FormPage, TypesOutsideTheStreamEndTheWalkWithZero) {
    TempDir dir;
    // The record has 40 bytes, enough for a rectangle, so it is the type and not the length that
    // ends the walk. The box behind it must not appear.
    for (int type : {0, 1, 9, 200, 255}) {
        const std::string path = dir.write(
            "f.vxo", form_file({{"F",
                                 {rect_record(100, 200, 500, 205, 10, 0, 0),
                                  record(static_cast<uint8_t>(type), std::string(36, '\0')),
                                  rect_record(100, 200, 500, 600, 10, 0, 0)}}}));
        Rendered r = render(path.c_str(), "F");
        EXPECT_EQ(r.result, 0) << "type " << type;
        EXPECT_EQ(r.text, page("01") + FORMB_ELEMENTS) << "type " << type;
    }
}

TEST(FormPage, UnusableRecordsStopTheWalkWithOne) {
    const std::string line_record = rect_record(100, 200, 500, 205, 10, 0, 0);
    struct Case {
        const char* what;
        std::string bad;
    };
    // record adds 4 header bytes to its content, so 27 bytes make 31, one less than a rectangle
    // needs. The record past the end has type 6, which is passed over when whole; it claims 24
    // bytes and only 10 are there.
    const Case cases[] = {
        {"rectangle of 31 bytes", record(2, std::string(27, '\0'))},
        {"text of 19 bytes", record(3, std::string(15, '\0'))},
        {"arrow of 27 bytes", record(5, std::string(23, '\0'))},
        {"record of 3 bytes", std::string("\x04\x01\x03\x00", 4)},
        {"record of length 0", std::string("\x04\x01\x00\x00", 4)},
        {"record past the end of the file", record(6, std::string(20, '\0')).substr(0, 10)},
        {"end of the file before an end record", ""},
    };
    TempDir dir;
    for (const Case& c : cases) {
        const std::string path = dir.write("f.vxo", form_file({{"F", {line_record, c.bad}}}));
        // render is not used here because the stream must stay open for one more element after the
        // walk has stopped.
        Capture capture;
        KWO_Render_InitFieldNum(0);
        EXPECT_EQ(KWO_VOXL_Render(0, capture.out(), 1, path.c_str(), "F"), 1) << c.what;
        // The bad record took no number: the next element is 0002.
        KWO_Render_Rect(capture.out(), 100, 200, 500, 205, 0, 0, 10, 0, 0, 0);
        EXPECT_EQ(capture.text(),
                  page("01") + FORMB_ELEMENTS +
                      lines({"LINE", ".X 83", ".Y 202", ".W 100", ".H 0", ".T 0", ".N 0002"}))
            << c.what;
    }
}

TEST(FormPage, EveryTypeAsAHeaderOnlyRecord) {
    // A record of 4 bytes of each type between two lines: too short for an element, passed
    // over for 6 to 8, and the end of the walk for every other type.
    const std::string line_record = rect_record(100, 200, 500, 205, 10, 0, 0);
    const std::string second_line =
        lines({"LINE", ".X 83", ".Y 202", ".W 100", ".H 0", ".T 0", ".N 0002"});
    TempDir dir;
    for (int type = 0; type < 256; ++type) {
        const std::string path =
            dir.write("f.vxo", form_file({{"F",
                                           {line_record, record(static_cast<uint8_t>(type), ""),
                                            line_record, end_record()}}}));
        // Type 4 is in neither group: its 4 bytes are a complete end record, so the walk ends with
        // 0 just as it does for an unknown type.
        const bool element = type == 2 || type == 3 || type == 5;
        const bool skipped = type >= 6 && type <= 8;
        Rendered r = render(path.c_str(), "F");
        EXPECT_EQ(r.result, element ? 1 : 0) << "type " << type;
        // The second line is 0002 although a record stands between the two, since a record that is
        // passed over takes no number.
        EXPECT_EQ(r.text, page("01") + FORMB_ELEMENTS + (skipped ? second_line : ""))
            << "type " << type;
    }
}

TEST(FormPage, OffsetBeyondTheFileReturnsOne) {
    TempDir dir;
    std::string bytes = TWO_FORMS;
    // An entry keeps its offset in the last 4 of its 40 bytes, low byte first, so + 3 is the
    // highest byte. The entry stays valid in itself, and the failure comes only when the form's
    // records are to be read.
    bytes[6 + 36 + 3] = '\xFF'; // FORMA's offset: 0xFF000056
    Rendered r = render(dir.write("f.vxo", bytes).c_str(), "FORMA");
    EXPECT_EQ(r.result, 1);
    EXPECT_EQ(r.text, page("01"));
}

TEST(FormPage, TextIsBoundedByItsRecord) {
    // The rich text lacks its terminator; the bytes after the record must not be read as text.
    const std::string cut = "\x0C" + code('a', 0x40) + code('l', 1) + "\x0CHel";
    TempDir dir;
    const std::string path = dir.write(
        "f.vxo", form_file({{"F", {text_record(1000, 2000, 0, 8, 0, cut), end_record()}}}));
    Rendered r = render(path.c_str(), "F");
    EXPECT_EQ(r.result, 0);
    EXPECT_EQ(r.text, page("01") + lines({"TEXT", ".X 308", ".Y 676", ".H 8", ".B 0", ".A 0",
                                          ".N 0001", ".E Hel"}));
}

// Unlike a record that is too short, a text record without text is valid: it writes nothing but
// uses up 0001, so the line behind it is 0002.
TEST(FormPage, EmptyTextRecordTakesANumber) {
    TempDir dir;
    const std::string path = dir.write(
        "f.vxo", form_file({{"F",
                             {text_record(1000, 2000, 0, 8, 0, ""),
                              rect_record(100, 200, 500, 205, 10, 0, 0), end_record()}}}));
    Rendered r = render(path.c_str(), "F");
    EXPECT_EQ(r.result, 0);
    EXPECT_EQ(r.text,
              page("01") + lines({"LINE", ".X 83", ".Y 202", ".W 100", ".H 0", ".T 0", ".N 0002"}));
}

// A TEXT record writes what KWO_Render_RTF_String writes for its values: the strings of one
// short block, which the page writes without the layout, around every rule that block may
// meet, and strings beside them that the layout takes.
TEST(FormPage, TextRecordsWriteWhatTheRichTextExportWrites) {
    // The values go both into the record and straight into the KWO_Render_RTF_String call, so the
    // two outputs must match without any expected text written by hand.
    struct Case {
        int x, y, font, size, size_switch;
        std::string text;
    };
    // The text breaks off at a code letter, before its operand. The two literals are joined at run
    // time because a hex escape takes every hex digit after it: in one literal the a would become
    // part of the number.
    const std::string cut_codes = std::string("\x0C") + "a";
    const Case cases[] = {
        {1000, 2000, 1, 8, 0, rich_text({{a(0x40), "Line 6 of the form"}})},
        {1000, 2000, 1, 8, 0, rich_text({{a(0x40) + p(9), "size nine"}})},
        {1000, 2000, 1, 8, 0, rich_text({{a(0x40) + p(18), "size eighteen"}})},
        {1000, 2000, 1, 7, 3, rich_text({{a(0x40), "switched seven"}})},
        {1000, 2000, 1, 7, 0, rich_text({{a(0x40), "unswitched seven"}})},
        {1000, 2000, 1, 9, 0, rich_text({{a(0x40), "nine from the record"}})},
        {1000, 2000, 1, 10, 0, rich_text({{a(0x40) + l(3) + code('f', 2), "line three"}})},
        {1000, 2000, 1, 8, 0, rich_text({{a(0xFF), "attribute masked"}})},
        {1000, 2000, 1, 8, 0, rich_text({{a(0x40), "12a"}})},
        {1000, 2000, 1, 8, 0, rich_text({{a(0x40), "   "}})},
        {1000, 2000, 1, 8, 0,
         rich_text({{a(0x40), "\x0E"
                              "7"}})},
        {1000, 2000, 1, 8, 0, rich_text({{a(0x40), ""}})},
        {1000, 2000, 1, 8, 0, rich_text({{"", "no codes"}})},
        {1000, 2000, 1, 8, 0, rich_text({{a(0x40) + tab_stops({800}), "Name:\t"}})},
        {1000, 2000, 1, 8, 0, rich_text({{a(0x40), "\t"}})},
        {1000, 2000, 1, 8, 0, rich_text({{a(0x40), "Name "}, {a(0x41), "bold"}})},
        {1000, 2000, 1, 8, 0, rich_text({{a(0x40), "Line one"}, {l(1), "line two"}})},
        {1000, 2000, 1, 8, 0, rich_text({{a(0x40), "trailing bytes"}}) + "xyz"},
        {1000, 2000, 1, 8, 0, "\x0C" + a(0x40) + "\x0CHel"},
        {1000, 2000, 1, 8, 0, cut_codes},
        {1000, 2000, 1, 8, 0, "Hello"},
        {1000, 2000, 1, 8, 0, rich_text({{a(0x40), std::string(61, 'x')}})},
        {1000, 2000, 1, 8, 0, rich_text({{a(0x40), std::string(62, 'x')}})},
        {1000, 2000, 1, 8, 0, rich_text({{a(0x40), std::string(300, 'x')}})},
        {1000, 2000, 1, 8, 0, rich_text({{a(0x40), "Tax & <spouse> \"quoted\""}})},
        {30000, 60000, 1, 8, 0, rich_text({{a(0x40), "off the page"}})},
    };
    TempDir dir;
    const std::string empty = dir.write("empty.vxo", form_file({{"F", {end_record()}}}));
    for (int envelope : {0, 1}) {
        // A form with nothing but an end record gives the page block alone, in the form this
        // envelope value produces, since page only spells out the plain one.
        const std::string page_block = render(empty.c_str(), "F", 1, envelope).text;
        for (const Case& c : cases) {
            const std::string path = dir.write(
                "f.vxo", form_file({{"F",
                                     {text_record(c.x, c.y, c.font, c.size, c.size_switch, c.text),
                                      end_record()}}}));
            Capture expected;
            // Both sides must start from 0 for their .N lines to agree; render does the same reset
            // on its own.
            KWO_Render_InitFieldNum(0);
            // The length is passed apart from the pointer and bounds the text, as the record's
            // length does on the other side. This matters for the cases without an end byte.
            KWO_Render_RTF_String(envelope, expected.out(), static_cast<int>(c.text.size()), c.x,
                                  c.y, 0, 0, c.font, c.size, c.size_switch, 0, c.text.c_str());
            const Rendered r = render(path.c_str(), "F", 1, envelope);
            EXPECT_EQ(r.result, 0);
            // PrintToString escapes the control bytes, so a failing case can be read in the log.
            EXPECT_EQ(r.text, page_block + expected.text())
                << "envelope " << envelope << ", text " << testing::PrintToString(c.text);
        }
    }
}

TEST(FormPage, ThirtyTwoByteNameMatchesWhole) {
    const std::string name32 = "ABCDEFGHIJKLMNOPQRSTUVWXYZ012345";
    TempDir dir;
    const std::string path = dir.write(
        "f.vxo", form_file({{"FIRST", {end_record()}},
                            {name32, {rect_record(100, 200, 500, 205, 10, 0, 0), end_record()}}}));
    EXPECT_EQ(render(path.c_str(), "abcdefghijklmnopqrstuvwxyz012345").text,
              page("01") + FORMB_ELEMENTS);
    // A name of 31 characters is only a prefix of the stored one and does not match. The render
    // falls back to FIRST, which has no elements, so just the page block is written.
    EXPECT_EQ(render(path.c_str(), name32.substr(0, 31).c_str()).text, page("01"));
}

// A null name is not treated like an empty one: the empty name renders the first form and returns
// 0, while null returns 1. With a stream present, the page block is written in both null cases.
TEST(FormPage, NullArguments) {
    TempDir dir;
    const std::string path = dir.write("two.vxo", TWO_FORMS);
    EXPECT_EQ(KWO_VOXL_Render(0, nullptr, 1, path.c_str(), "FORMA"), 1);
    Rendered no_path = render(nullptr, "FORMA");
    EXPECT_EQ(no_path.result, 1);
    EXPECT_EQ(no_path.text, page("01"));
    Rendered no_name = render(path.c_str(), nullptr);
    EXPECT_EQ(no_name.result, 1);
    EXPECT_EQ(no_name.text, page("01"));
}

TEST(FormPage, TypicalPageGoldenDocuments) {
    TempDir dir;
    const std::string path = dir.write("two.vxo", TWO_FORMS);
    for (int envelope : {0, 1}) {
        Capture capture;
        KWO_WriteHeader(envelope, capture.out(), 2, "Form", "EN", "{user-guid}", "{password-guid}");
        // The number is set after the header and before the page, so the form's elements start at
        // 0001 whatever ran earlier in the process.
        KWO_Render_InitFieldNum(0);
        EXPECT_EQ(KWO_VOXL_Render(envelope, capture.out(), 1, path.c_str(), "FORMA"), 0);
        KWO_WriteEnd(envelope, capture.out());
        const char* golden = envelope ? "/typical_page_envelope.txt" : "/typical_page_plain.txt";
        EXPECT_EQ(capture.text(), read_file(std::string(KWO_TEST_DATA_DIR) + golden))
            << "envelope " << envelope;
    }
}

#ifndef _WIN32
// A file that is not a regular one is refused at once: a FIFO, whether it is the path or the
// form-named file beside a missing path, with or without a writer holding it open, would
// otherwise block the host. A render that has not returned in time is let go by unblock (a
// writer that comes and goes, or one that closes), so a failure ends the test instead of
// hanging it.
TEST(FormPage, RendersOnlyFromARegularFile) {
    TempDir dir;
    const std::string fifo = dir.file("fifo.vxo");
    const std::string fifo_beside = dir.file("FIFOFORM.vxo");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    ASSERT_EQ(::mkfifo(fifo_beside.c_str(), 0600), 0);
    std::filesystem::create_directory(dir.file("directory.vxo"));
    const auto writer_comes_and_goes = [](const std::string& path) {
        // path is captured by value, as the function is stored in a case and called long after
        // this one has returned.
        return [path] {
            // With O_NONBLOCK the open fails at once when nobody has the FIFO open for reading, so
            // the helper cannot block itself. A render waiting in its open is woken by the writer
            // and then reads an end of file once the writer closes.
            const int fd = ::open(path.c_str(), O_WRONLY | O_NONBLOCK);
            if (fd >= 0) {
                ::close(fd);
            }
        };
    };
    // A writer that holds the FIFO open with a whole form file in it.
    const std::string held = dir.file("held.vxo");
    ASSERT_EQ(::mkfifo(held.c_str(), 0600), 0);
    // On Linux, opening a FIFO with O_RDWR returns without waiting for a reader, which O_WRONLY
    // alone would do.
    const int held_writer = ::open(held.c_str(), O_RDWR);
    ASSERT_GE(held_writer, 0);
    // Nothing reads the FIFO yet, so the form file has to fit into the pipe's buffer for this
    // write to return.
    ASSERT_EQ(::write(held_writer, TWO_FORMS.data(), TWO_FORMS.size()),
              static_cast<ssize_t>(TWO_FORMS.size()));
    bool held_open = true;
    // This may run as an unblock and again at the end of the test. The flag keeps the second call
    // from closing a descriptor number that may belong to another file by then.
    const auto close_held = [&] {
        if (held_open) {
            ::close(held_writer);
            held_open = false;
        }
    };
    struct Case {
        std::string path;
        const char* name;
        std::function<void()> unblock;
    };
    // The held FIFO contains a valid form, so a render that read it would succeed and show up as a
    // wrong result. /dev/zero never comes to an end, and /dev/null is at its end from the start.
    const Case cases[] = {
        {fifo, "FORMA", writer_comes_and_goes(fifo)},
        {dir.file("missing.xyz"), "FIFOFORM", writer_comes_and_goes(fifo_beside)},
        {held, "FORMA", close_held},
        {dir.file("directory.vxo"), "FORMA", [] {}},
        {"/dev/null", "FORMA", [] {}},
        {"/dev/zero", "FORMA", [] {}},
    };
    for (const Case& c : cases) {
        // The async policy forces a thread of its own; a deferred call would run only in get, and
        // the wait could not time it. Capturing c by reference is sound because get returns before
        // the loop moves on.
        auto rendered =
            std::async(std::launch::async, [&c] { return render(c.path.c_str(), c.name); });
        if (rendered.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
            ADD_FAILURE() << c.path << ": the render blocks";
            // This has to come before get, which would otherwise wait for the blocked render
            // without limit.
            c.unblock();
        }
        const Rendered r = rendered.get();
        EXPECT_EQ(r.result, 1) << c.path;
        EXPECT_EQ(r.text, page("01")) << c.path;
    }
    close_held();
}
#endif

#if defined(__linux__)
TEST(FormPage, NoDescriptorIsLeftOpen) {
    TempDir dir;
    std::string revision_2 = TWO_FORMS;
    revision_2[1] = 2;
    std::string second_entry_39 = TWO_FORMS;
    // The second entry starts at 46 and its length is the third byte; 39 is one less than an
    // entry's 40 bytes.
    second_entry_39[6 + 40 + 2] = 39;
    std::string far_offset = TWO_FORMS;
    far_offset[6 + 36 + 3] = '\xFF';
    dir.write("beside.vxo", TWO_FORMS);
    std::filesystem::create_directory(dir.file("a-directory.vxo"));
    // The second record has 14 bytes. The case built from this drops the last 4 bytes of the file,
    // so the walk fails inside that record, after one element has been written.
    const std::string cut_record =
        form_file({{"F", {rect_record(100, 200, 500, 600, 10, 0, 0), record(6, "0123456789")}}});
    struct Case {
        std::string path;
        const char* name;
        int result;
    };
    // Every way a render can end, from a whole walk to a file that cannot be opened.
    const Case cases[] = {
        {dir.write("good.vxo", TWO_FORMS), "FORMA", 0},
        {dir.file("missing.xyz"), "beside", 0},
        {dir.file("missing.vxo"), "nothere", 1},
        {dir.write("revision.vxo", revision_2), "FORMA", 1},
        {dir.write("entry.vxo", second_entry_39), "FORMA", 1},
        {dir.write("short.vxo", TWO_FORMS.substr(0, 60)), "FORMA", 1},
        {dir.write("empty.vxo", ""), "FORMA", 1},
        {dir.write("offset.vxo", far_offset), "FORMA", 1},
        {dir.write("cut.vxo", cut_record.substr(0, cut_record.size() - 4)), "F", 1},
        {dir.write("no_end.vxo", form_file({{"F", {record(7, "")}}})), "F", 1},
        {dir.write("bad_record.vxo", form_file({{"F", {record(2, "")}}})), "F", 1},
        {dir.file("a-directory.vxo"), "FORMA", 1},
        {dir.write("type_9.vxo", form_file({{"F", {record(9, "")}}})), "F", 0},
    };
    Capture capture;
    // Counted after the files are written and the capture is open, so the capture's own descriptor
    // is part of both counts.
    const std::size_t before = open_descriptors();
    // 10000 renders over 13 cases run each case at least 769 times, so a descriptor lost in just
    // one of them makes a clear difference. The counter hides the render function inside the loop,
    // and the library is called directly with one shared capture.
    for (int render = 0; render < 10000; ++render) {
        const Case& c = cases[static_cast<std::size_t>(render) % std::size(cases)];
        const int result = KWO_VOXL_Render(0, capture.out(), 1, c.path.c_str(), c.name);
        // Results are checked in the first round only; later rounds repeat the same calls for the
        // sake of the descriptor count.
        if (render < static_cast<int>(std::size(cases))) {
            EXPECT_EQ(result, c.result) << c.path;
        }
    }
    KWO_VOXL_Render(0, capture.out(), 1, nullptr, "FORMA");
    EXPECT_EQ(open_descriptors(), before);
}
#endif

} // namespace
