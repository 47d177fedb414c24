// The tool's reader agrees with the library on every fixture: the verdict on each form, and
// the element records behind the library's page (library_agreement.hpp).
#include "form_file_builder.hpp"
#include "form_fixtures.hpp"
#include "library_agreement.hpp"
#include "rich_text_builder.hpp"
#include "tests/tool_test_support.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <random>

namespace {

using namespace kwo_test;
using namespace kworender_test;

// Decodes file as the tool does and renders each name through the library from a file;
// reports every name on which the two disagree.
void expect_agreement(const TempDir& dir, const std::string& file,
                      const std::vector<std::string>& names) {
    // The library takes a path where the decoder takes bytes, so the same string goes to disk
    // first and both sides read identical content.
    const std::string path = dir.write("agreement.vxo", file);
    std::optional<kworender::formfile::DecodedFormFile> decoded;
    // A FormatError is a result here, not a failure: decoded stays empty, and disagreement() then
    // gets a null file and demands that the library returned 1.
    try {
        decoded = decode(file);
    } catch (const kworender::io::FormatError&) {
    }
    // The caller's names are needed because a rejected file yields no directory to take names
    // from; without them it would never reach the library.
    std::vector<std::string> all = names;
    if (decoded) {
        for (const kworender::formfile::DirectoryEntry& entry : decoded->directory) {
            all.push_back(entry.name);
        }
    }
    for (const std::string& name : all) {
        const kworender_agreement::LibraryPage page = kworender_agreement::render_page(path, name);
        EXPECT_EQ(kworender_agreement::disagreement(decoded ? &*decoded : nullptr, name, page),
                  std::nullopt)
            << "form " << name;
    }
}

TEST(LibraryAgreement, OnFormsThatRenderAndFormsThatBreak) {
    // Only y2 sets these two apart: 205 leaves the rect 5 high, which comes out as a LINE, and 600
    // leaves it 400 high, which comes out as a BOX.
    const std::string line = rect_record(100, 200, 500, 205, 10, 0, 0);
    const std::string box = rect_record(100, 200, 500, 600, 10, 0, 0);
    // A rect that draws nothing is still an element record, so the page shows no element for it
    // but must take a field number all the same.
    const std::string nothing = rect_record(20000, 200, 500, 600, 10, 0, 0); // beyond 10800
    const std::string lines_of_text =
        rich_text({{code('a', 0x40) + code('l', 1), "First"}, {code('l', 2), "Second\tTab"}});
    // With one entry the stream starts at 6 + 40 = 46, and a 32-byte box and a 4-byte end make the
    // file 82 bytes long. The entry's offset field lies 36 bytes into it, so a low byte of 100
    // points beyond the end.
    std::string past_the_end = form_file({{"F", {box, end_record()}}});
    past_the_end[6 + 36] = 100;
    std::string header_revision = TWO_FORMS;
    header_revision[1] = 2;
    // The short payloads of 27, 15 and 23 bytes are each one byte less than the fixed fields of a
    // rect (28), a text (16) and an arrow (24). Lengths 0 and 2 are smaller than the 4-byte record
    // header that a length includes. Cutting the directory at 60 keeps the first entry, which ends
    // at 46, and 14 bytes of the second.
    const struct {
        const char* what;
        std::string file;
    } cases[] = {
        {"two forms with skipped records and a type 9 end", TWO_FORMS},
        {"a rect as a BOX, a LINE and nothing; arrows of every direction and one outside",
         form_file({{"F",
                     {box, line, nothing, arrow_record(100, 200, 0, 401, 0),
                      arrow_record(100, 200, 0, 401, 3), arrow_record(100, 200, 0, 401, 7),
                      end_record()}}})},
        {"rich text of several TEXT elements, an empty one, a cut block",
         form_file({{"F",
                     {text_record(1000, 2000, 0, 8, 0, lines_of_text),
                      text_record(1000, 2000, 0, 8, 0, ""),
                      text_record(1000, 2000, 0, 8, 0,
                                  "\x0C"
                                  "a"),
                      end_record()}}})},
        {"a record cut short by the end of the file",
         form_file({{"cut", {box, box.substr(0, 20)}}})},
        {"a short rect", form_file({{"F", {line, record(2, std::string(27, '\0'))}}})},
        {"a short text", form_file({{"F", {line, record(3, std::string(15, '\0'))}}})},
        {"a short arrow", form_file({{"F", {line, record(5, std::string(23, '\0'))}}})},
        {"length 0", form_file({{"F", {line, std::string("\4\1\0\0", 4)}}})},
        {"length 2", form_file({{"F", {line, std::string("\6\1\2\0", 4)}}})},
        {"the end of the file before an end", form_file({{"F", {box, line}}})},
        {"a stream past the end of the file", past_the_end},
        {"a header of revision 2", header_revision},
        {"a directory cut short", TWO_FORMS.substr(0, 60)},
        {"a header alone", TWO_FORMS.substr(0, 6)},
    };
    const TempDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        expect_agreement(dir, c.file, {"NOTHERE", ""});
    }
}

// Random streams of record-like pieces behind a valid directory, entries anywhere.
TEST(LibraryAgreement, OnRandomFiles) {
    // The fixed seed and the plain modulo give the same 300 files on every platform, which a
    // standard distribution would not promise. The generator runs on across rounds, so one more or
    // one fewer pick changes every file after it.
    std::mt19937 random(5151);
    const auto pick = [&](uint32_t n) { return static_cast<uint32_t>(random() % n); };
    const TempDir dir;
    for (int round = 0; round < 300; ++round) {
        std::string body;
        for (uint32_t p = pick(10); p > 0; --p) {
            const uint8_t type = static_cast<uint8_t>(pick(11));
            std::string payload;
            // Random bytes seldom form rich text, so about half of the text records get 16 zero
            // bytes of fixed fields and one well-formed block.
            if (type == 3 && pick(2)) {
                payload = std::string(16, '\0') + rich_text({{code('l', 1), "Hi"}});
            } else {
                for (uint32_t n = pick(40); n > 0; --n) {
                    payload += static_cast<char>(pick(256));
                }
            }
            std::string r = record(type, payload, static_cast<uint8_t>(pick(2)));
            // About one record in eight gets a wrong low length byte, which may fall below the
            // 4-byte header, land inside a later record or run past the end of the file.
            if (pick(8) == 0) {
                r[2] = static_cast<char>(pick(256));
            }
            body += r;
        }
        const uint32_t count = 1 + pick(3);
        std::vector<Form> forms;
        for (uint32_t e = 0; e < count; ++e) {
            forms.push_back({"F" + std::to_string(e), {}});
        }
        // The forms hold no records, so form_file writes just the header and directory, and body
        // starts at 6 + 40 * count.
        std::string file = form_file(forms) + body;
        for (uint32_t e = 0; e < count; ++e) {
            // The offset runs from the first byte of body to one past the end of the file, and may
            // fall inside a record. With 2 forms and a body of 50 bytes the file is 136 long and
            // offsets go from 86 to 137.
            const uint32_t offset = 6 + 40 * count + pick(static_cast<uint32_t>(body.size()) + 2);
            for (int k = 0; k < 4; ++k) {
                // The offset is stored low byte first, 36 bytes into the entry.
                file[6 + 40 * e + 36 + static_cast<std::size_t>(k)] =
                    static_cast<char>(offset >> (8 * k));
            }
        }
        SCOPED_TRACE("round " + std::to_string(round));
        expect_agreement(dir, file, {"unknown"});
    }
}

} // namespace
