// kworender list --json: how each form's walk ended, in one word with its offset, the type of
// a record that is not part of a form, and the problem as standard error says it.
#include "tests/tool_test_support.hpp"
#include "json/form_list_json.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

using kworender_test::build;
using kworender_test::decode;

// The sources of walk_endings/, each one form F with a walk that ends in one of the ways a
// walk can end, and the line list --json writes for F after its name on the source's
// "# list --json: " line. The Python and .NET packages read the same forms.
TEST(FormListJson, SaysHowEachWalkEnded) {
    const std::string marker = "# list --json: ";
    std::size_t sources = 0;
    for (const auto& file :
         std::filesystem::directory_iterator(KWORENDER_TEST_DATA_DIR "/walk_endings")) {
        SCOPED_TRACE(file.path().string());
        std::ifstream in(file.path());
        const std::string source{std::istreambuf_iterator<char>(in), {}};
        const std::size_t at = source.find(marker);
        ASSERT_NE(at, std::string::npos);
        const std::string expected =
            source.substr(at + marker.size(), source.find('\n', at) - at - marker.size());
        const kworender::json::JsonListing listing =
            kworender::json::list_form_file_json(decode(build(source)));
        EXPECT_EQ(listing.json, "{\"forms\":[\n{\"index\":0,\"name\":\"F\"," + expected + "}]}\n");
        // The message is what standard error says after the form's name.
        const nlohmann::json listed = nlohmann::json::parse(listing.json)["forms"][0];
        EXPECT_EQ(listing.problems,
                  listed.contains("message")
                      ? std::vector{"form F: " + listed["message"].get<std::string>()}
                      : std::vector<std::string>{});
        ++sources;
    }
    EXPECT_GT(sources, 0u);
}

} // namespace
