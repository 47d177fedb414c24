// kworender json: each fixture document written as JSON, parsed back by a JSON parser, and
// compared with what check counts in it and with the values it holds.
#include "document/document_check.hpp"
#include "document/document_format.hpp"
#include "document/document_reader.hpp"
#include "document/read_errors.hpp"
#include "io/line_input.hpp"
#include "io/line_source.hpp"
#include "io/stream.hpp"
#include "io/tool_error.hpp"
#include "json/document_json.hpp"
#include "json/json_strings.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <random>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace {

using namespace kworender::document;
using kworender::io::LineInput;
using kworender::io::Stream;
using kworender::json::write_document_json;
using kworender::json::write_pages_json;
using nlohmann::json;

// Namespace-scope objects of one source file are initialized in the order they are defined, and
// CASES builds its paths from this string, so it has to stay above CASES.
const std::string FIXTURES = KWORENDER_JSON_DATA_DIR;

// Works on a stream just written as well as on one opened for reading. The flush has to come
// before the first read, since C does not allow input straight after output on the same stream,
// and the rewind makes the text start at the first byte wherever the stream stood.
std::string read_back(std::FILE* stream) {
    std::fflush(stream);
    std::rewind(stream);
    std::string text;
    char buffer[4096];
    std::size_t read = 0;
    while ((read = std::fread(buffer, 1, sizeof buffer, stream)) > 0) {
        text.append(buffer, read);
    }
    return text;
}

// Keeps the read's outcome beside the text, so a test can look at the error before it parses
// anything.
struct Converted {
    ReadResult result;
    std::string json; // empty when the document has an error
};

// What the json command writes for the document at path.
Converted convert(const std::string& path, bool guids) {
    LineInput input(path);
    // The pages are written to a stream of their own while the document is still being read. The
    // members around them come from result.document, which is complete only when that read has
    // ended, so the final object is put together in a second step into out.
    const Stream pages(std::tmpfile());
    const Stream out(std::tmpfile());
    Converted converted{write_pages_json(input.source(), pages.get(), MAX_REPORTED_ERRORS), {}};
    // With an error the second step is left out and json stays an empty string.
    if (!converted.result.error) {
        write_document_json(out.get(), converted.result.document, pages.get(), {guids});
        converted.json = read_back(out.get());
    }
    return converted;
}

// Reads the file again with the tally visitor and without the JSON writer, so its counts can serve
// as a second opinion on what convert wrote. An error in the document fails the calling test but
// does not stop it, and the tally then holds what was counted up to there.
DocumentTally tally_of(const std::string& path) {
    LineInput input(path);
    DocumentTally tally;
    const ReadResult result = visit_document(input.source(), tally_visitor(tally));
    EXPECT_FALSE(result.error) << path;
    return tally;
}

// A value is compared with the whole of what its pointer leads to. Where that is an object, a
// member too many fails the case just as a missing one does.
struct JsonCase {
    std::string file;
    bool guids;
    // JSON pointers and the values found there.
    std::vector<std::pair<std::string, json>> values;
    // Pointers that must lead to nothing, for members that are left out rather than written as
    // null.
    std::vector<std::string> absent;
};

// The JSON library takes a brace list as an object when each item is a pair that starts with a
// string, and as an array otherwise. A list of runs therefore needs one more pair of braces than a
// single object: {{{"text", "Total"}, {"bold", false}}} is an array holding one run. Two tests
// walk this table, so a new entry has to hold for both.
const JsonCase CASES[] = {
    {FIXTURES + "/plain.txt",
     false,
     {{"/title", "Plain form"},
      {"/language", "EN"},
      {"/page_count", 1},
      {"/unit", {{"per_inch", 360}}},
      {"/envelope", false},
      {"/pages/0/page", 1},
      {"/pages/0/elements/0",
       {{"type", "BOX"},
        {"number", 1},
        {"x", 83},
        {"y", 202},
        {"width", 475},
        {"height", 200},
        {"shade", 5},
        {"thickness", 1}}},
      {"/pages/0/elements/1",
       {{"type", "LINE"},
        {"number", 2},
        {"x", 83},
        {"y", 452},
        {"width", 475},
        {"height", 0},
        {"thickness", 0}}},
      {"/pages/0/elements/2",
       {{"type", "ARROW"},
        {"number", 3},
        {"x", 133},
        {"y", 529},
        {"large", false},
        {"direction", "down"}}},
      {"/pages/0/elements/3",
       {{"type", "TEXT"},
        {"number", 4},
        {"x", 158},
        {"y", 626},
        {"points", 8},
        {"bold", false},
        {"style", "10CN"},
        {"text", "Total"},
        {"runs", {{{"text", "Total"}, {"bold", false}}}}}},
      // A line label is written bold, so its one run is bold.
      {"/pages/0/elements/4/bold", true},
      {"/pages/0/elements/4/runs", {{{"text", "12a"}, {"bold", true}}}}},
     {"/guids", "/pages/0/elements/4/style", "/pages/0/elements/2/T", "/pages/0/elements/3/B"}},
    // A raw value that neither true nor false can say is kept under its letter too.
    {FIXTURES + "/raw_values.txt",
     false,
     {{"/pages/0/elements/0/large", true},
      {"/pages/0/elements/1",
       {{"type", "ARROW"},
        {"number", 2},
        {"x", 133},
        {"y", 529},
        {"large", false},
        {"T", 7},
        {"direction", "up"}}},
      {"/pages/0/elements/2/bold", false},
      {"/pages/0/elements/2/B", -64},
      {"/pages/0/elements/2/runs", {{{"text", "No code"}, {"bold", false}}}},
      {"/pages/0/elements/3/B", -63}},
     {"/pages/0/elements/0/T"}},
    {FIXTURES + "/envelope.txt",
     false,
     {{"/title", "Tom & Jerry's <form>"},
      {"/envelope", true},
      {"/pages/0/elements/0/text", "Hi, <W> & \"x\" 'y' \u00D7"},
      {"/pages/0/elements/1/runs",
       {{{"text", "Read the "}, {"bold", false}},
        {{"text", "instructions"}, {"bold", true}},
        {{"text", " first."}, {"bold", false}}}}},
     {"/guids"}},
    {FIXTURES + "/envelope.txt",
     true,
     {{"/guids", {{"user", "{user-1}"}, {"password", "{pass\"word}"}}}},
     {}},
    {FIXTURES + "/bold_runs.txt",
     false,
     {{"/pages/0/elements/0/text", "Read the instructions first."},
      {"/pages/0/elements/0/runs",
       {{{"text", "Read the "}, {"bold", false}},
        {{"text", "instructions"}, {"bold", true}},
        {{"text", " first."}, {"bold", false}}}},
      // Starts bold; an empty bold block between two normal ones leaves no run of its own.
      {"/pages/0/elements/1/bold", true},
      {"/pages/0/elements/1/text", "Bold then not, still not"},
      {"/pages/0/elements/1/runs",
       {{{"text", "Bold"}, {"bold", true}}, {{"text", " then not, still not"}, {"bold", false}}}}},
     {}},
    {FIXTURES + "/commas.txt",
     false,
     {{"/title", "Commas, too"},
      {"/pages/0/elements/0/text", "48,250"},
      {"/pages/0/elements/1/runs", {{{"text", "Wages, salaries, tips"}, {"bold", false}}}}},
     {}},
    {FIXTURES + "/windows_1252.txt",
     false,
     {{"/title", "Caf\u00E9"},
      {"/language", "FR"},
      // The unassigned 0x81 stays a character of its own, U+0081.
      {"/pages/0/elements/0/text",
       "\u20AC 5 \u2013 na\u00EFve \u201Cquoted\u201D \u0178\u00FF \u0081"}},
     {}},
    {FIXTURES + "/empty_pages.txt",
     false,
     {{"/page_count", 4},
      {"/pages/1", {{"page", 2}, {"elements", json::array()}}},
      {"/pages/2/elements/0/text", "three"},
      {"/pages/3", {{"page", 4}, {"elements", json::array()}}}},
     {"/pages/4"}},
    // Elements before the first PAGE block are a page without a number.
    {KWO_TEST_DATA_DIR "/golden_envelope.txt", false, {{"/pages/0/page", nullptr}}, {}},
};

// Compares the parsed JSON in two ways: its pages and elements are counted and set against
// tally_of for the same file, then the case's pointers are looked up one by one.
TEST(JsonCommand, WritesWhatCheckCountsAndTheValuesTheDocumentHolds) {
    for (const JsonCase& c : CASES) {
        SCOPED_TRACE(c.file + (c.guids ? " --guids" : ""));
        const Converted converted = convert(c.file, c.guids);
        ASSERT_FALSE(converted.result.error);
        const json document = json::parse(converted.json);

        const DocumentTally tally = tally_of(c.file);
        ASSERT_EQ(document["pages"].size(), tally.pages);
        ElementCounts counts;
        for (const json& page : document["pages"]) {
            for (const json& element : page["elements"]) {
                const std::string type = element["type"];
                // The position of a type in ELEMENT_KEYWORDS is also its index in of_kind, so the
                // two have to keep the same order. An unknown type gives the end position, and the
                // assertion stops the test before that is used as an index.
                const auto kind = std::find(format::ELEMENT_KEYWORDS.begin(),
                                            format::ELEMENT_KEYWORDS.end(), type);
                ASSERT_NE(kind, format::ELEMENT_KEYWORDS.end()) << type;
                ++counts.of_kind[static_cast<std::size_t>(kind - format::ELEMENT_KEYWORDS.begin())];
            }
        }
        EXPECT_EQ(counts, tally.elements);

        for (const auto& [pointer, value] : c.values) {
            const json::json_pointer at(pointer);
            // The document is const, so looking up a missing pointer cannot add it and must not be
            // tried. Asking first also tells a member that is null, like the page number in
            // golden_envelope.txt, from one that is not there.
            ASSERT_TRUE(document.contains(at)) << pointer;
            EXPECT_EQ(document[at], value) << pointer;
        }
        for (const std::string& pointer : c.absent) {
            EXPECT_FALSE(document.contains(json::json_pointer(pointer))) << pointer;
        }
    }
}

// Joins the runs of each TEXT and compares them with its text member: "Read the ", "instructions"
// and " first." must give "Read the instructions first.". Empty runs are refused as well, because
// the joined text would not show them. A document with an error would give an empty string here,
// on which parse throws, and that fails the test too.
TEST(JsonCommand, EveryTextsRunsMakeUpItsText) {
    for (const JsonCase& c : CASES) {
        SCOPED_TRACE(c.file);
        const json document = json::parse(convert(c.file, false).json);
        for (const json& page : document["pages"]) {
            for (const json& element : page["elements"]) {
                if (element["type"] != "TEXT") {
                    continue;
                }
                std::string joined;
                for (const json& run : element["runs"]) {
                    EXPECT_FALSE(run["text"].get<std::string>().empty());
                    joined += run["text"].get<std::string>();
                }
                EXPECT_EQ(joined, element["text"]);
            }
        }
    }
}

// Declared here because the next test needs it before its definition further down.
std::string file_text(const std::string& path);

// A TEXT of many 64 KiB pieces, with bytes the JSON escapes and weight switches single and
// doubled, is written in the bytes one object of it dumps to (built here the plain way).
TEST(JsonCommand, ALongTextIsWrittenAsOneObjectWouldBe) {
    // The seed is fixed and the generator's sequence is laid down by the C++ standard, so each run
    // tests the same content. The plain remainder below keeps it so, where a standard distribution
    // could pick differently from one library to another.
    std::mt19937 random(41);
    // No line end is among these characters, because the content has to stay on the one line of
    // its .E field. The toggle mark is one of 14, so two marks in a row turn up often in 300000
    // picks.
    const std::string alphabet =
        std::string("ab\"\\/\x01\x1F\x7F\x80\xE9\xFF \t") + kworender::document::TOGGLE_MARK;
    for (const bool bold : {false, true}) {
        std::string content;
        for (int i = 0; i < 300000; ++i) {
            content += alphabet[random() % alphabet.size()];
        }
        // The document is plain.txt up to its first TEXT block, with the long TEXT put in place of
        // all that followed. The header and the elements before it stay as they were.
        const std::string plain = file_text(FIXTURES + "/plain.txt");
        const std::size_t text_at = plain.find("TEXT\n");
        const std::string document = plain.substr(0, text_at) + "TEXT\n.X 1\n.Y 2\n.H 8\n.B " +
                                     (bold ? "1" : "0") + "\n.A 0\n.N 0009\n.E " + content +
                                     "\nASCIIDATAAPPR\nEND\n";
        const Stream pages(std::tmpfile());
        const ReadResult result =
            write_pages_json(kworender::io::lines_of(document), pages.get(), MAX_REPORTED_ERRORS);
        ASSERT_FALSE(result.error) << result.error->message;
        const std::string written = read_back(pages.get());

        // An ordered_json keeps its members in the order they were added, which a comparison of
        // bytes needs. The plain json type would sort them by name.
        nlohmann::ordered_json runs = nlohmann::ordered_json::array();
        std::string text;
        std::string run;
        // weight is what the marks read so far ask for, run_weight is what the run being gathered
        // has. They differ between a mark and the next character.
        bool weight = bold;
        bool run_weight = bold;
        // An empty run is not added. That covers content that begins with a mark, where the weight
        // changes before a character was gathered.
        const auto end_run = [&] {
            if (!run.empty()) {
                // dump throws on strings that are not UTF-8, and the alphabet's bytes from 0x80 up
                // are not, so the text goes through unicode_string first.
                runs.push_back(
                    {{"text", kworender::json::unicode_string(run)}, {"bold", run_weight}});
                run.clear();
            }
        };
        for (const char c : content) {
            if (c == kworender::document::TOGGLE_MARK) {
                // A mark does not end the run by itself; only a following character of another
                // weight does. So "a", mark, mark, "b" stays one run "ab", as the weight is back
                // where it was when "b" comes.
                weight = !weight;
                continue;
            }
            if (weight != run_weight) {
                end_run();
                run_weight = weight;
            }
            run += c;
            text += c;
        }
        // The last run has no character after it to end it.
        end_run();
        const nlohmann::ordered_json expected = {{"type", "TEXT"},
                                                 {"number", 9},
                                                 {"x", 1},
                                                 {"y", 2},
                                                 {"points", 8},
                                                 {"bold", bold},
                                                 {"text", kworender::json::unicode_string(text)},
                                                 {"runs", runs}};
        // The elements kept from plain.txt come before this one, so the object is searched for and
        // not compared with the whole output. The line end before it and the brackets after it pin
        // its place: it starts a line, and it closes its elements, its page and the list of pages.
        EXPECT_NE(written.find("\n" + expected.dump() + "]}]"), std::string::npos);
    }
}

std::string file_text(const std::string& path) {
    const Stream in(std::fopen(path.c_str(), "rb"));
    return read_back(in.get());
}

// Changes the first occurrence only. The text is taken by value, so the caller's fixture stays
// whole for the next case. When from is not found the test fails and the text comes back
// unchanged, since replace would throw at that position.
std::string replaced(std::string text, std::string_view from, std::string_view to) {
    const std::size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    return at == std::string::npos ? text : text.replace(at, from.size(), to);
}

// Documents check rejects, the envelope's fixed lines among them: json's reading finds the
// error check finds, on the same line (the command then writes no JSON at all, which the
// json_rejects command line cases show).
TEST(JsonCommand, ADocumentCheckRejectsHasCheckErrorAndNoJson) {
    // Both fixtures are kept whole, and each case below damages a copy in one place. The second
    // half of a pair is a part of the message expected for it.
    const std::string envelope = file_text(FIXTURES + "/envelope.txt");
    const std::string plain = file_text(FIXTURES + "/plain.txt");
    const std::vector<std::pair<std::string, std::string>> documents = {
        {file_text(KWORENDER_TEST_DATA_DIR "/broken_page.txt"), "expected \".O 0\""},
        {replaced(envelope, "</KWOFILE>\n", ""), "expected \"</KWOFILE>\""},
        {replaced(envelope, "\t<DATA>\n", "<DATA>\n"), "expected \"\\t<DATA>\""},
        {replaced(envelope, "\t</DATA>\n", ""), "expected \"\\t</DATA>\""},
        {replaced(plain, ".V 2.20\n", ".V 2.21\n"), "expected \".V 2.20\""},
        {replaced(plain, "END\n", ""), "expected \"END\""},
    };
    for (const auto& [document, message] : documents) {
        SCOPED_TRACE(message);
        const ReadResult checked = read_document(document, MAX_REPORTED_ERRORS);
        ASSERT_TRUE(checked.error);
        // This pins the message to the damage done. Without it, the comparison below would also
        // pass if both readings failed alike for some other reason.
        EXPECT_NE(checked.error->message.find(message), std::string::npos)
            << checked.error->message;

        const Stream pages(std::tmpfile());
        const ReadResult result =
            write_pages_json(kworender::io::lines_of(document), pages.get(), MAX_REPORTED_ERRORS);
        ASSERT_TRUE(result.error);
        EXPECT_EQ(result.error->line, checked.error->line);
        EXPECT_EQ(result.error->message, checked.error->message);
    }
}

// The pages' scratch file, whose reads fail once a given count of bytes has been read.
struct FailingPages {
    std::string bytes;
    // Bytes handed out since the start or the last rewind, which is also the position of the next
    // read.
    std::size_t served = 0;
    // Once served reaches this count, reads fail; with 0 the very first one does.
    std::size_t fail_after;
};

// Makes a stdio stream out of the struct with glibc's fopencookie. The stream keeps a pointer to
// pages, which therefore has to outlive it.
std::FILE* open_failing_pages(FailingPages& pages) {
    cookie_io_functions_t io{};
    io.read = [](void* cookie, char* buffer, std::size_t size) -> ssize_t {
        auto& p = *static_cast<FailingPages*>(cookie);
        if (p.served >= p.fail_after) {
            // stdio turns the -1 into the stream's error state and leaves errno for its user,
            // which is how the reason gets into the message the test expects.
            errno = EIO;
            return -1;
        }
        // Gives no more than was asked for, than is left before the failure, or than is left of
        // the bytes. With fail_after 10 and nothing served, a request for 4096 bytes gets 10, and
        // the next request fails.
        const std::size_t n = std::min({size, p.fail_after - p.served, p.bytes.size() - p.served});
        std::copy_n(p.bytes.data() + p.served, n, buffer);
        p.served += n;
        return static_cast<ssize_t>(n);
    };
    // Only going back to the start is supported, and it makes the count towards fail_after begin
    // anew. The callback has to leave the new position in offset, which is 0 already.
    io.seek = [](void* cookie, off64_t* offset, int whence) -> int {
        auto& p = *static_cast<FailingPages*>(cookie);
        if (*offset != 0 || whence != SEEK_SET) {
            return -1;
        }
        p.served = 0;
        return 0;
    };
    return fopencookie(&pages, "rb", io);
}

// A read of the pages that fails part way, after some of the JSON went out, still leaves one
// whole JSON object: the pages read so far and an "error" member with the reason; the
// command fails with the same words.
TEST(JsonCommand, APagesReadThatFailsStillEndsAWholeObject) {
    const std::string path = FIXTURES + "/plain.txt";
    LineInput input(path);
    const Stream scratch(std::tmpfile());
    const ReadResult result = write_pages_json(input.source(), scratch.get(), MAX_REPORTED_ERRORS);
    ASSERT_FALSE(result.error);
    const std::string pages = read_back(scratch.get());
    // The pages stream is a complete JSON array by itself, so it can be parsed here as the measure
    // for the cut ones.
    const json whole = json::parse(pages);
    // Tries each possible length short of the full one, so the failure falls inside names, strings
    // and numbers as well as between elements. As fail_after stays below the size, the failure
    // comes before the end of the pages.
    for (std::size_t fail_after = 0; fail_after < pages.size(); ++fail_after) {
        SCOPED_TRACE(fail_after);
        // Declared before the stream that points to it, so it is destroyed after that stream is
        // closed.
        FailingPages failing{pages, 0, fail_after};
        const Stream from(open_failing_pages(failing));
        const Stream out(std::tmpfile());
        // Stays empty if nothing is thrown, and the comparison below then fails.
        std::string message;
        try {
            write_document_json(out.get(), result.document, from.get(), {});
        } catch (const kworender::io::ToolError& error) {
            message = error.what();
        }
        EXPECT_EQ(message, "cannot read back the JSON pages from their temporary file: " +
                               std::string(std::strerror(EIO)));
        // parse throws on an unfinished object, so getting past this line already shows that the
        // writer closed what it had opened before it threw.
        const json got = json::parse(read_back(out.get()));
        EXPECT_EQ(got.at("error"), message);
        // The title comes from result.document and not from the failing stream, so it is there
        // however early the read fails.
        EXPECT_EQ(got.at("title"), "Plain form");
        // The pages that went out are the first ones, each with the first of its elements,
        // whole but for the very last, a TEXT whose runs may stop short.
        const json& some = got.at("pages");
        // The member has to be there even when no page went out, and it may then be null; at would
        // throw if it were missing.
        if (some.is_null()) {
            continue;
        }
        // Also guards the lookups in whole below, which must not go past its end.
        ASSERT_LE(some.size(), whole.size());
        for (std::size_t page = 0; page < some.size(); ++page) {
            EXPECT_EQ(some[page].at("page"), whole[page].at("page"));
            const json& elements = some[page].at("elements");
            ASSERT_LE(elements.size(), whole[page].at("elements").size());
            for (std::size_t e = 0; e < elements.size(); ++e) {
                const json& expected = whole[page]["elements"][e];
                // True for all elements but the last one of the last page, and for that one too
                // unless it is a TEXT. These must have come through whole.
                if (page + 1 < some.size() || e + 1 < elements.size() ||
                    expected.at("type") != "TEXT") {
                    EXPECT_EQ(elements[e], expected);
                    continue;
                }
                // A copy, because whole is needed again for the next length. Its runs are cut to
                // as many as went out and the objects are then compared entire, so the runs
                // written must be the first ones, unaltered, and text must be complete. For
                // "Total" with no run written, the element still has that text beside an empty
                // list of runs.
                json cut_short = expected;
                const json& runs = elements[e].at("runs");
                ASSERT_LE(runs.size(), expected.at("runs").size());
                cut_short["runs"].erase(cut_short["runs"].begin() +
                                            static_cast<std::ptrdiff_t>(runs.size()),
                                        cut_short["runs"].end());
                EXPECT_EQ(elements[e], cut_short);
            }
        }
    }
}

} // namespace
