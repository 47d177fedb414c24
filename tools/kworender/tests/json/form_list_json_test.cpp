// kworender list --json: how each form's walk ended, in one word with its offset, the type of
// a record that is not part of a form, and the problem as standard error says it.
#include "tests/tool_test_support.hpp"
#include "json/form_list_json.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <string>
#include <vector>

namespace {

using kworender_test::build;
using kworender_test::decode;

// One form, F, whose stream starts right after the directory (offset 46) unless its entry
// says otherwise.
TEST(FormListJson, SaysHowEachWalkEnded) {
    const std::string form = "entry \"F\"\nform F\n";
    const std::string rect = "rect x1=1 y1=2 x2=3 y2=4\n";
    const struct {
        std::string source;
        std::string json; // the form's line after its name
    } cases[] = {
        {form + rect + "end\n" + rect,
         R"("offset":46,"records":1,"rects":1,"texts":0,"arrows":0,"skipped":0,"ends_with":"end","end_offset":78})"},
        {form + "arrow x=1 y1=2 y2=3\nrecord type=0\n",
         R"("offset":46,"records":1,"rects":0,"texts":0,"arrows":1,"skipped":0,"ends_with":"other","end_offset":74,"end_type":0})"},
        {form + "record type=6 payload=\"x\"\nrecord type=255\nend\n",
         R"("offset":46,"records":1,"rects":0,"texts":0,"arrows":0,"skipped":1,"ends_with":"other","end_offset":51,"end_type":255})"},
        {form + rect,
         R"("offset":46,"records":1,"rects":1,"texts":0,"arrows":0,"skipped":0,"ends_with":"cut","end_offset":78,)"
         R"("message":"the stream reaches the end of the file at offset 78 without an end-of-form record"})"},
        {"entry \"F\" offset=100\n",
         R"("offset":100,"records":0,"rects":0,"texts":0,"arrows":0,"skipped":0,"ends_with":"cut","end_offset":100,)"
         R"("message":"no record at offset 100: the file ends at 46"})"},
        {form + rect + "bytes \"\\x02\\x01\"\n",
         R"("offset":46,"records":1,"rects":1,"texts":0,"arrows":0,"skipped":0,"ends_with":"cut","end_offset":78,)"
         R"("message":"record at offset 78 is cut short: 2 bytes left, less than a record header"})"},
        {form + "rect length=64\n",
         R"("offset":46,"records":0,"rects":0,"texts":0,"arrows":0,"skipped":0,"ends_with":"cut","end_offset":46,)"
         R"("message":"record at offset 46 is cut short: its length is 64, the file has 32 bytes left"})"},
        {form + rect + "record type=6 length=0\nend\n",
         R"("offset":46,"records":1,"rects":1,"texts":0,"arrows":0,"skipped":0,"ends_with":"error","end_offset":78,)"
         R"("message":"record at offset 78 has length 0"})"},
        {form + "record type=9 length=2\nend\n",
         R"("offset":46,"records":0,"rects":0,"texts":0,"arrows":0,"skipped":0,"ends_with":"error","end_offset":46,)"
         R"("message":"record at offset 46 has length 2, shorter than its 4-byte header"})"},
        {form + "record type=6\nrect length=24\nend\n",
         R"("offset":46,"records":1,"rects":0,"texts":0,"arrows":0,"skipped":1,"ends_with":"error","end_offset":50,)"
         R"("message":"rect record at offset 50 has length 24, expected at least 32"})"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.source);
        const kworender::json::JsonListing listing =
            kworender::json::list_form_file_json(decode(build(c.source)));
        EXPECT_EQ(listing.json, "{\"forms\":[\n{\"index\":0,\"name\":\"F\"," + c.json + "]}\n");
        // The message is what standard error says after the form's name.
        const nlohmann::json listed = nlohmann::json::parse(listing.json)["forms"][0];
        EXPECT_EQ(listing.problems,
                  listed.contains("message")
                      ? std::vector{"form F: " + listed["message"].get<std::string>()}
                      : std::vector<std::string>{});
    }
}

} // namespace
