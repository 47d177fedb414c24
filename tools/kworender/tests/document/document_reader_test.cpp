// The reader on documents the library wrote, and on broken ones: the first bad line, with
// its number and what belongs there.
#include "document/document_check.hpp"
#include "document/document_numbers.hpp"
#include "document/document_reader.hpp"

#include "capture.hpp"

#include "KWORenderMgmt.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <climits>
#include <memory>
#include <random>
#include <sstream>
#include <vector>

namespace {

using namespace kworender::io;
using namespace kworender::document;

std::string fixture(const char* name) {
    return kwo_test::read_file(std::string(KWO_TEST_DATA_DIR "/") + name);
}

// The elements of the golden documents: a host's calls without a PAGE block.
const std::vector<Element> GOLDEN_ELEMENTS = {
    Box{83, 202, 100, 100, 5, 1, 1},
    LineElement{83, 402, 600, 0, 1, 2},
    Arrow{83, 229, 0, 'D', 3},
    Text{158, 361, 8, 1, 4, "", "Total, \"due\""},
    Text{308, 376, 8, 1, 5, "10CN", "12a"},
};

// What a number line may hold, said the slow way: the value, when writing it back gives
// exactly the same characters.
std::optional<int32_t> written_back(std::string_view text, int min_digits) {
    int32_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size()) {
        return std::nullopt;
    }
    std::string again;
    append_number(again, value, min_digits);
    return again == text ? std::optional(value) : std::nullopt;
}

TEST(DocumentNumbers, ReadsExactlyWhatWritingGivesBack) {
    std::mt19937 random(5);
    std::vector<int32_t> values = {
        0,    1,    -1,    9,         10,        -10,           83,           999, 1000,
        -999, 9999, 10000, INT32_MAX, INT32_MIN, INT32_MAX - 1, INT32_MIN + 1};
    for (int i = 0; i < 2000; ++i) {
        values.push_back(static_cast<int32_t>(random()) >> (random() % 31));
    }
    for (const int min_digits : {1, 2, 4}) {
        for (const int32_t value : values) {
            std::string text;
            append_number(text, value, min_digits);
            ASSERT_EQ(parse_document_number(text, min_digits), value) << text;
            // Near misses: each must be refused or read exactly as the slow way reads it.
            for (const std::string& near :
                 {"0" + text, "+" + text, "-" + text, text + "0", " " + text, text + " ",
                  text.substr(1), text.substr(0, text.size() - 1), "-0" + text.substr(1),
                  std::string("-0"), std::string("-"), std::string(""), std::string("00"),
                  std::to_string(int64_t{value} * 10), std::to_string(int64_t{value} + 1)}) {
                ASSERT_EQ(parse_document_number(near, min_digits), written_back(near, min_digits))
                    << '"' << near << "\" with " << min_digits << " digits";
            }
        }
    }
}

// The word-at-a-time reader of a whole ".K <number>" line, given where its line feed is,
// against the slow reading of the same text: both read the same lines to the same value, also
// when the value need not be kept. Each line lies in an allocation of exactly its bytes and
// the eight after its line feed that the reader may load, so that a read past them shows
// under ASan.
void expect_number_line_as_slow(std::string_view text, std::string_view after, int min_digits) {
    std::string bytes = ".Q " + std::string(text) + std::string(after);
    const std::size_t line_end = bytes.find('\n');
    if (line_end == std::string::npos) {
        return; // a line without its line feed is read the slow way
    }
    bytes.resize(line_end + 1 + 8, '.');
    const std::unique_ptr<char[]> exact(new char[bytes.size()]);
    std::copy(bytes.begin(), bytes.end(), exact.get());
    const char* line_feed = exact.get() + line_end;
    // The slow way: the number after ".Q ".
    int32_t slow = 0;
    const bool slow_reads =
        read_document_number(std::string_view(bytes).substr(3, line_end - 3), min_digits, slow);
    const std::string context = '"' + bytes + "\" with " + std::to_string(min_digits) + " digits";
    int32_t fast = -7;
    EXPECT_EQ(read_number_line(exact.get(), line_feed, 'Q', min_digits, fast), slow_reads)
        << context;
    if (slow_reads) {
        EXPECT_EQ(fast, slow) << context;
    }
    int32_t not_kept = 0;
    EXPECT_EQ(read_number_line<false>(exact.get(), line_feed, 'Q', min_digits, not_kept),
              slow_reads)
        << context;
    EXPECT_FALSE(read_number_line(exact.get(), line_feed, 'R', min_digits, fast)) << context;
}

TEST(DocumentNumbers, ReadsAWholeNumberLineAsTheSlowWayDoes) {
    std::mt19937 random(7);
    std::vector<std::string> texts = {"0",  "00",   "-0",      "-",        "",          "7",
                                      "83", "0083", "-083",    "-83",      "1234567",   "12345678",
                                      "01", "-001", "9999999", "99999999", "2147483647"};
    for (int i = 0; i < 3000; ++i) {
        std::string text;
        append_number(text, static_cast<int32_t>(random()) >> (random() % 31),
                      static_cast<int>(random() % 5));
        texts.push_back(text);
    }
    // Every byte at every place of a run of digits: the word's test for a digit byte.
    for (std::size_t at = 0; at < 8; ++at) {
        for (int byte = 0; byte < 256; ++byte) {
            std::string text = "12345678";
            text[at] = static_cast<char>(byte);
            texts.push_back(text.substr(0, at + 1));
            texts.push_back(text);
        }
    }
    const std::string_view afters[] = {"\n",
                                       "\n.Y 1\nBOX\n",
                                       "\n\n\n\n\n\n\n\n\n\n\n\n",
                                       "\r\n........",
                                       " \n........",
                                       "x\n........",
                                       "",
                                       "/\n.......",
                                       ":\n........."};
    for (const int min_digits : {1, 2, 4}) {
        for (const std::string& text : texts) {
            for (const std::string_view after : afters) {
                expect_number_line_as_slow(text, after, min_digits);
            }
        }
    }
}

TEST(DocumentReader, ReadsPlainAndEnvelopeIntoTheSameValues) {
    Document expected;
    expected.form_title = "Golden <1>";
    expected.language = "DE";
    expected.page_count = 2;
    expected.pages = {Page{std::nullopt, GOLDEN_ELEMENTS}};

    const ReadResult plain = read_document(fixture("golden_plain.txt"));
    ASSERT_FALSE(plain.error) << plain.error->message;
    EXPECT_EQ(plain.document, expected);

    expected.envelope = Envelope{"{8f1c-u}", "{93ab-p}"};
    const ReadResult envelope = read_document(fixture("golden_envelope.txt"));
    ASSERT_FALSE(envelope.error) << envelope.error->message;
    EXPECT_EQ(envelope.document, expected);
}

// Elements before the first PAGE block make a page of their own; every PAGE block starts one.
TEST(DocumentReader, SplitsPagesAtPageBlocks) {
    kwo_test::Capture capture;
    FILE* out = capture.out();
    KWO_WriteHeader(0, out, 3, "", "", "", "");
    KWO_Render_InitFieldNum(0);
    KWO_Render_Rect(out, 100, 200, 500, 600, 0, 0, 10, 0, 0, 0);
    KWO_VOXL_Render(0, out, 7, "no such file.vxo", "none");
    KWO_VOXL_Render(0, out, 12, "no such file.vxo", "none");
    KWO_Render_Triangle(out, 100, 200, 0, 401, 3, 0, 0, 0, 0);
    KWO_WriteEnd(0, out);

    const ReadResult result = read_document(capture.text());
    ASSERT_FALSE(result.error) << result.error->message;
    const std::vector<Page> expected = {
        Page{std::nullopt, {Box{83, 202, 100, 100, 0, 1, 1}}},
        Page{7, {}},
        Page{12, {Arrow{83, 222, 1, 'U', 2}}},
    };
    EXPECT_EQ(result.document.pages, expected);
    EXPECT_EQ(result.document.page_count, 3);
}

std::vector<std::string> split_lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

std::string join_lines(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) {
        text += line + '\n';
    }
    return text;
}

struct Broken {
    const char* what;
    const char* base;                  // fixture file
    std::size_t line;                  // to change, from 1
    std::optional<std::string> change; // its new content; none deletes it
    std::size_t error_line;            // where the reader stops
    std::string message;
};

constexpr const char* PLAIN = "typical_page_plain.txt";
constexpr const char* ENVELOPE = "typical_page_envelope.txt";

TEST(DocumentReader, StopsAtTheFirstLineThatDoesNotBelong) {
    const Broken cases[] = {
        {"not a document", PLAIN, 1, "FORMINFO", 1,
         "expected \"FORMINFORMATION\" or \"<KWOFILE>\", found \"FORMINFO\""},
        {"a fixed value", PLAIN, 4, ".F FD1041", 4, "expected \".F FD1040\", found \".F FD1041\""},
        {"a page count that is no number", PLAIN, 24, ".P two", 24,
         "expected \".P <number>\", found \".P two\""},
        {"a page number not zero-filled", PLAIN, 26, ".P 1", 26,
         "expected \".P <number>\" zero-filled to 2 digits, found \".P 1\""},
        {"a number with a leading zero", PLAIN, 32, ".X 083", 32,
         "expected \".X <number>\", found \".X 083\""},
        {"a number beyond 32 bits", PLAIN, 33, ".Y 2147483648", 33,
         "expected \".Y <number>\", found \".Y 2147483648\""},
        {"a field number not zero-filled", PLAIN, 38, ".N 1", 38,
         "expected \".N <number>\" zero-filled to 4 digits, found \".N 1\""},
        {"a missing line", PLAIN, 35, std::nullopt, 35, "expected \".H <number>\", found \".S 0\""},
        {"the alignment", PLAIN, 44, ".A 1", 44, "expected \".A 0\", found \".A 1\""},
        {"a raw comma in plain content", PLAIN, 46, ".E Hello, world", 46,
         "expected TEXT content in plain form, found at column 9 a byte that is written "
         "otherwise (\",\" is written as 0x0F)"},
        {"no content line", PLAIN, 46, "E Hello", 46,
         "expected \".S <style name>\" or \".E <content>\", found \"E Hello\""},
        {"no content line after a style", PLAIN, 46, ".S 10CN\nE Hello", 47,
         "expected \".E <content>\", found \"E Hello\""},
        {"an empty style", PLAIN, 46, ".S ", 46, "expected \".S <style name>\", found \".S \""},
        {"an arrow direction", PLAIN, 51, ".O X", 51,
         "expected \".O\" with one of R, L, D, U, found \".O X\""},
        {"an unknown element", PLAIN, 47, "CIRCLE", 47,
         "expected \"PAGE\", \"BOX\", \"LINE\", \"ARROW\", \"TEXT\" or \"ASCIIDATAAPPR\", "
         "found \"CIRCLE\""},
        {"the end cut off", PLAIN, 54, std::nullopt, 54,
         "expected \"END\", found the end of the document"},
        {"lines after the end", PLAIN, 54, "END\nEND", 55,
         "expected the end of the document, found \"END\""},
        {"a carriage return", PLAIN, 10, ".D 7\r", 10,
         "expected a line feed alone at the end of the line, found a carriage return"},
        {"a NUL byte", PLAIN, 2, std::string(".S A\0B", 6), 2, "expected text, found a NUL byte"},
        // A GUID may be a password: the line is quoted without it.
        {"a GUID line without its closing tag", ENVELOPE, 2, "\t<userGUID>{S3CRET-1}", 2,
         "expected \"\\t<userGUID><string></userGUID>\", found \"\\t<userGUID>{...}\""},
        {"a password GUID line cut short", ENVELOPE, 3, "\t<passwordGUID>{S3CRET-2", 3,
         "expected \"\\t<passwordGUID><string></passwordGUID>\", found "
         "\"\\t<passwordGUID>{...}\""},
        {"a password GUID line where the user GUID belongs", ENVELOPE, 2,
         "\t<PASSWORDGUID>{S3CRET-3}</PASSWORDGUID>", 2,
         "expected \"\\t<userGUID><string></userGUID>\", found "
         "\"\\t<PASSWORDGUID>{...}</PASSWORDGUID>\""},
        // XML allows no control byte but tab, so the library never writes one in the envelope.
        {"a control byte in a GUID", ENVELOPE, 3, "\t<passwordGUID>{S3\x01}</passwordGUID>", 3,
         "expected \"\\t<passwordGUID><string></passwordGUID>\", found at column 19 a byte that "
         "is written otherwise (0x01 is written as \" \")"},
        {"a control byte in envelope content", ENVELOPE, 50, ".E Hello\x1B[31m", 50,
         "expected TEXT content in envelope form, found at column 9 a byte that is written "
         "otherwise (0x1B is written as \" \")"},
        {"a control byte in an envelope string", ENVELOPE, 6, ".S A\x07", 6,
         "expected \".S <string>\", found at column 5 a byte that is written otherwise "
         "(0x07 is written as \" \")"},
        {"a raw < in an envelope string", ENVELOPE, 6, ".S A<B", 6,
         "expected \".S <string>\", found at column 5 a byte that is written otherwise "
         "(\"<\" is written as \"&lt;\")"},
        {"a raw & in envelope content", ENVELOPE, 50, ".E Hello & more", 50,
         "expected TEXT content in envelope form, found at column 10 a byte that is written "
         "otherwise (\"&\" is written as \"&amp;\")"},
        {"the data opening missing", ENVELOPE, 4, std::nullopt, 4,
         "expected \"\\t<DATA>\", found \"FORMINFORMATION\""},
        {"the envelope not closed", ENVELOPE, 60, std::nullopt, 60,
         "expected \"</KWOFILE>\", found the end of the document"},
    };
    for (const Broken& broken : cases) {
        SCOPED_TRACE(broken.what);
        std::vector<std::string> lines = split_lines(fixture(broken.base));
        ASSERT_LE(broken.line, lines.size());
        if (broken.change) {
            lines[broken.line - 1] = *broken.change;
        } else {
            lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(broken.line - 1));
        }
        const ReadResult result = read_document(join_lines(lines));
        ASSERT_TRUE(result.error);
        EXPECT_EQ(result.error->line, broken.error_line);
        EXPECT_EQ(result.error->message, broken.message);
        DocumentTally tally;
        const ReadResult counted = tally_document(lines_of(join_lines(lines)), tally);
        ASSERT_TRUE(counted.error);
        EXPECT_EQ(counted.error->line, broken.error_line);
        EXPECT_EQ(counted.error->message, broken.message);
    }
}

// A stream opened "w" on Windows: every line end CR LF. Reading on after errors, as check
// does, still gives the one problem, and not a false one for each line or for the end.
TEST(DocumentReader, ReportsACrLfDocumentAsOneProblemWithItsCure) {
    for (const char* name : {PLAIN, ENVELOPE}) {
        SCOPED_TRACE(name);
        std::string text;
        for (const char c : fixture(name)) {
            text += c == '\n' ? "\r\n" : std::string(1, c);
        }
        const ReadResult result = read_document(text, 20);
        ASSERT_TRUE(result.error);
        EXPECT_EQ(result.error->line, 1u);
        EXPECT_EQ(result.error->message,
                  "the lines end in CR LF, not a line feed alone, as a stream opened in text "
                  "mode writes them: open it with \"wb\"");
        EXPECT_TRUE(result.later_errors.empty());
        EXPECT_EQ(result.errors_beyond_limit, 0u);
    }
}

TEST(DocumentReader, NeedsTheLastLineFeed) {
    std::string text = fixture(PLAIN);
    text.pop_back();
    const ReadResult result = read_document(text);
    ASSERT_TRUE(result.error);
    EXPECT_EQ(result.error->line, 54u);
    EXPECT_EQ(result.error->message, "expected a line feed at the end of the last line");

    const ReadResult empty = read_document("");
    ASSERT_TRUE(empty.error);
    EXPECT_EQ(empty.error->line, 1u);
    EXPECT_EQ(empty.error->message,
              "expected \"FORMINFORMATION\" or \"<KWOFILE>\", found the end of the document");
}

// Gives each line as the only bytes at hand, in an allocation of exactly its size: most lines
// are then too short for the reader's reads straight from the bytes at hand (a number line
// needs twelve bytes), so they are read the slow way, and a read past a line shows under ASan.
class OneLineAtHand final : public LineSource {
  public:
    explicit OneLineAtHand(std::string_view text) : text_(text) {}

  private:
    std::optional<std::string_view> more_lines() override {
        if (next_ != end_) { // the last line, without its line feed
            const std::string_view last(next_, static_cast<std::size_t>(end_ - next_));
            next_ = end_;
            return last;
        }
        if (offset_ == text_.size()) {
            return std::nullopt;
        }
        const std::size_t line_feed = text_.find('\n', offset_);
        const std::size_t stop = line_feed == std::string_view::npos ? text_.size() : line_feed + 1;
        line_.reset(new char[stop - offset_]);
        std::copy(text_.begin() + static_cast<std::ptrdiff_t>(offset_),
                  text_.begin() + static_cast<std::ptrdiff_t>(stop), line_.get());
        next_ = line_.get();
        end_ = line_.get() + (stop - offset_);
        offset_ = stop;
        check_bytes_at_hand();
        return next_line();
    }

    std::string_view text_;
    std::size_t offset_ = 0;
    std::unique_ptr<char[]> line_;
};

std::vector<std::string> error_list(const ReadResult& result) {
    std::vector<std::string> errors;
    if (result.error) {
        errors.push_back(std::to_string(result.error->line) + ": " + result.error->message);
    }
    for (const ReadError& error : result.later_errors) {
        errors.push_back(std::to_string(error.line) + ": " + error.message);
    }
    errors.push_back(std::to_string(result.errors_beyond_limit) + " more");
    return errors;
}

// Each line of a few documents changed in the ways a line goes wrong, or made a number the
// reader must refuse: read from the whole text at hand (lines read straight from it) and one
// line at a time (read the slow way), the reader gives the same document and the same errors,
// and the tally that check makes (no strings built) counts what a visitor is handed.
TEST(DocumentReader, ReadsStraightFromTheBytesAtHandAsLineByLine) {
    kwo_test::Capture capture;
    FILE* out = capture.out();
    KWO_WriteHeader(0, out, 2, "Pages", "", "", "");
    KWO_Render_InitFieldNum(0);
    KWO_VOXL_Render(0, out, 1, "no such file.vxo", "none");
    KWO_Render_Rect(out, 100, 200, 500, 600, 0, 0, 10, 0, 0, 0);
    KWO_Render_Triangle(out, 100, 200, 0, 401, 3, 0, 0, 0, 0);
    KWO_VOXL_Render(0, out, 2, "no such file.vxo", "none");
    KWO_Render_Rect(out, -100, 200, 0, 0, 0, 0, 10, 0, 0, 0);
    KWO_WriteEnd(0, out);
    const std::string documents[] = {fixture(PLAIN), fixture(ENVELOPE), capture.text()};
    const auto changes = [](const std::string& line) {
        std::vector<std::optional<std::string>> changed = {
            std::nullopt, line + ",", line + "\x0F", line + "&amp;", line + "\x01",      line + "x",
            line + "0",   line + " ", line + "\r",   line + '\0',    line + "\n" + line, "",
            "BOX",        "PAGE",     "TEXT\n.X 1",  "ASCIIDATAAPPR"};
        if (!line.empty()) {
            changed.push_back(line.substr(0, line.size() - 1));
        }
        if (line.size() > 3 && line[0] == '.' && line[2] == ' ') {
            const std::string key = line.substr(0, 3);
            for (const char* number : {"-0", "0", "-1", "00", "-01", "0001", "01234567", "12345678",
                                       "2147483648", "-2147483648", "+1", "1 "}) {
                changed.push_back(key + number);
            }
        }
        return changed;
    };
    for (const std::string& document : documents) {
        const std::vector<std::string> lines = split_lines(document);
        for (std::size_t at = 0; at < lines.size(); ++at) {
            for (const std::optional<std::string>& change : changes(lines[at])) {
                std::vector<std::string> changed = lines;
                if (change) {
                    changed[at] = *change;
                } else {
                    changed.erase(changed.begin() + static_cast<std::ptrdiff_t>(at));
                }
                const std::string text = join_lines(changed);
                SCOPED_TRACE("line " + std::to_string(at + 1) + " as \"" +
                             change.value_or("(gone)") + "\"");
                for (const std::size_t max_errors : {std::size_t{1}, std::size_t{20}}) {
                    const ReadResult whole = read_document(lines_of(text), max_errors);
                    const ReadResult by_line = read_document(OneLineAtHand(text), max_errors);
                    ASSERT_EQ(error_list(whole), error_list(by_line));
                    ASSERT_EQ(whole.document, by_line.document);

                    DocumentTally visited;
                    const ReadResult tally_read =
                        visit_document(OneLineAtHand(text), tally_visitor(visited), max_errors);
                    DocumentTally tallied;
                    const ReadResult counted = tally_document(lines_of(text), tallied, max_errors);
                    ASSERT_EQ(error_list(counted), error_list(whole));
                    ASSERT_EQ(error_list(tally_read), error_list(whole));
                    ASSERT_EQ(tallied, visited);
                    EXPECT_EQ(counted.document.page_count, whole.document.page_count);
                }
            }
        }
    }
}

} // namespace
