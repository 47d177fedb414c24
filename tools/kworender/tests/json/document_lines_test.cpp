// kworender json --lines: every line a JSON object of its own, and the lines together the
// JSON document, for every fixture; a document that does not read ends its lines before the
// page or element its first problem cut short.
#include "document/document_reader.hpp"
#include "document/read_errors.hpp"
#include "io/line_input.hpp"
#include "io/line_source.hpp"
#include "io/stream.hpp"
#include "json/document_json.hpp"
#include "json/document_lines.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace kworender::document;
using json = nlohmann::ordered_json; // in order, so that a member out of its place shows

struct Lines {
    ReadResult result;
    std::vector<json> objects; // each line, parsed alone
    std::string text;
};

Lines lines_of_document(kworender::io::LineSource& source, bool guids = false) {
    Lines lines;
    const kworender::json::LinesOutput out{[&](std::string_view text) { lines.text += text; },
                                           [] {}};
    lines.result = kworender::json::write_document_lines(source, out, {guids});
    std::istringstream in(lines.text);
    for (std::string line; std::getline(in, line);) {
        lines.objects.push_back(json::parse(line));
    }
    EXPECT_TRUE(lines.text.empty() || lines.text.back() == '\n');
    return lines;
}

std::string plain_json(const std::string& path, bool guids) {
    kworender::io::LineInput input(path);
    const kworender::io::Stream pages(std::tmpfile());
    const kworender::io::Stream out(std::tmpfile());
    const ReadResult result =
        kworender::json::write_pages_json(input.source(), pages.get(), MAX_REPORTED_ERRORS);
    EXPECT_FALSE(result.error) << path;
    kworender::json::write_document_json(out.get(), result.document, pages.get(), {guids});
    std::fflush(out.get());
    std::rewind(out.get());
    std::string text;
    for (int c; (c = std::fgetc(out.get())) != EOF;) {
        text += static_cast<char>(c);
    }
    return text;
}

// The JSON document the lines make up: the header, each page with the elements that name it.
json assembled(const std::vector<json>& objects) {
    EXPECT_FALSE(objects.empty());
    json document = objects.front().at("document");
    document["pages"] = json::array();
    std::size_t elements = 0;
    for (std::size_t i = 1; i + 1 < objects.size(); ++i) {
        const json& line = objects[i];
        EXPECT_EQ(line.size(), 1u) << line;
        if (line.contains("page")) {
            const json& page = line.at("page");
            EXPECT_EQ(page.at("index"), document["pages"].size() + 1);
            document["pages"].push_back({{"page", page.at("number")}, {"elements", json::array()}});
        } else {
            json element = line.at("element");
            EXPECT_EQ(element.at("page"), document["pages"].size()) << line;
            element.erase("page");
            document["pages"].back()["elements"].push_back(element);
            ++elements;
        }
    }
    EXPECT_EQ(objects.back(),
              json({{"end", {{"pages", document["pages"].size()}, {"elements", elements}}}}));
    return document;
}

std::vector<std::string> fixture_documents() {
    std::vector<std::string> paths = {KWO_TEST_DATA_DIR "/golden_envelope.txt",
                                      KWORENDER_TEST_DATA_DIR "/two_forms_envelope.txt",
                                      KWORENDER_TEST_DATA_DIR "/shapes_document.txt"};
    for (const auto& entry : fs::directory_iterator(KWORENDER_JSON_DATA_DIR)) {
        paths.push_back(entry.path().string());
    }
    return paths;
}

TEST(JsonLines, MakeUpTheJsonDocumentLineByLine) {
    for (const std::string& path : fixture_documents()) {
        for (const bool guids : {false, true}) {
            SCOPED_TRACE(path + (guids ? " --guids" : ""));
            kworender::io::LineInput input(path);
            const Lines lines = lines_of_document(input.source(), guids);
            ASSERT_FALSE(lines.result.error);
            EXPECT_EQ(assembled(lines.objects), json::parse(plain_json(path, guids)));
        }
    }
}

std::string file_text(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string replaced(std::string text, std::string_view from, std::string_view to) {
    const std::size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    return text.replace(at, from.size(), to);
}

TEST(JsonLines, StopBeforeWhatTheFirstProblemCutShort) {
    const std::string plain = file_text(KWORENDER_JSON_DATA_DIR "/plain.txt");
    struct Case {
        std::string document;
        std::vector<std::string> kinds; // "document", "page" or the element types written
    };
    const Case cases[] = {
        // The LINE element's last line: the BOX before it is whole, the LINE is not.
        {replaced(plain, ".N 0002\n", ".N 2\n"), {"document", "page", "BOX"}},
        // The page's own block: no page, so no element either.
        {replaced(plain, ".O 0\n", ".O 1\n"), {"document"}},
        // The header: nothing is known to be the document.
        {replaced(plain, ".U 360\n", ".U 36\n"), {}},
        // Every element is whole; only the end is missing.
        {replaced(plain, "END\n", ""),
         {"document", "page", "BOX", "LINE", "ARROW", "TEXT", "TEXT"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.document);
        auto source = kworender::io::lines_of(c.document);
        const Lines lines = lines_of_document(source);
        const ReadResult checked = read_document(c.document);
        ASSERT_TRUE(checked.error);
        ASSERT_TRUE(lines.result.error);
        EXPECT_EQ(lines.result.error->line, checked.error->line);
        std::vector<std::string> kinds;
        for (const json& line : lines.objects) {
            kinds.push_back(line.contains("element") ? line["element"]["type"].get<std::string>()
                                                     : line.begin().key());
        }
        EXPECT_EQ(kinds, c.kinds);
    }
}

TEST(JsonLines, AnErrorLineHoldsTheMessageWhateverItsBytes) {
    const json line = json::parse(kworender::json::error_line("f\xE9.txt: line 3: expected \"x\""));
    EXPECT_EQ(line, json({{"error", {{"message", "f\uFFFD.txt: line 3: expected \"x\""}}}}));
}

} // namespace
