// The check and preview commands: what they print, where they write, and their status.
#include "commands/check_command.hpp"
#include "commands/commands.hpp"
#include "commands/preview_command.hpp"

#include "io/tool_error.hpp"
#include "tests/document/library_documents.hpp"

#include <CLI/CLI.hpp>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

namespace {

using namespace kworender;
using namespace kworender::io;
using namespace kworender_test;

// The messages check_document refuses the document at path with, each one line; none when
// it accepts it.
std::vector<std::string> refusal(const std::string& path) {
    try {
        check_document(path);
    } catch (const ToolError& error) {
        return error.messages();
    }
    return {};
}

TEST(CheckCommand, CountsPagesAndElementsOfAGoodDocument) {
    kwo_test::TempDir dir;
    for (int envelope : {PLAIN, ENVELOPE}) {
        SCOPED_TRACE(envelope);
        const CheckResult checked =
            check_document(dir.write("sample.txt", sample_document(envelope, true)));
        EXPECT_EQ(checked.summary, "ok: 2 pages, 62 elements (10 BOX, 10 LINE, 12 ARROW, 30 TEXT)");
        EXPECT_EQ(checked.warnings, std::vector<std::string>{});
    }
}

// Every broken element is reported, from the next block on, up to twenty, then counted.
TEST(CheckCommand, ReportsEveryProblemUpToALimit) {
    kwo_test::TempDir dir;
    std::vector<std::string> lines;
    std::istringstream document(sample_document(PLAIN, true));
    for (std::string line; std::getline(document, line);) {
        lines.push_back(line);
    }
    // The line numbers (from 1) of each element's ".X" line.
    std::vector<std::size_t> x_lines;
    for (std::size_t i = 1; i < lines.size(); ++i) {
        if (lines[i].starts_with(".X ") && (lines[i - 1] == "BOX" || lines[i - 1] == "LINE" ||
                                            lines[i - 1] == "TEXT" || lines[i - 1] == "ARROW")) {
            x_lines.push_back(i + 1);
        }
    }
    ASSERT_EQ(x_lines.size(), 62u);
    for (const std::size_t broken : {std::size_t{3}, std::size_t{20}, x_lines.size()}) {
        SCOPED_TRACE(broken);
        std::vector<std::string> changed = lines;
        std::vector<std::string> expected;
        const std::string path = dir.file("broken.txt");
        for (std::size_t i = 0; i < broken; ++i) {
            changed[x_lines[i] - 1] = ".Z 1";
            if (i < 20) {
                expected.push_back(path + ": line " + std::to_string(x_lines[i]) +
                                   ": expected \".X <number>\", found \".Z 1\"");
            }
        }
        if (broken > 20) {
            expected.push_back(path + ": " + std::to_string(broken - 20) + " more problems");
        }
        std::string text;
        for (const std::string& line : changed) {
            text += line + '\n';
        }
        dir.write("broken.txt", text);
        EXPECT_EQ(refusal(path), expected);
    }
}

// A document of many read buffers: a byte the format refuses is found on its own line however
// far into the document it lies, and a good one is counted whole.
TEST(CheckCommand, FindsARefusedByteFarIntoALargeDocument) {
    std::vector<std::string> lines;
    std::istringstream document(sample_document(PLAIN, true));
    for (std::string line; std::getline(document, line);) {
        lines.push_back(line);
    }
    // The first BOX block, its keyword and seven property lines, copied many times after it.
    const auto box = std::find(lines.begin(), lines.end(), "BOX");
    ASSERT_NE(box, lines.end());
    ASSERT_EQ(box[1].substr(0, 3), ".X ");
    const std::vector<std::string> block(box, box + 8);
    constexpr std::size_t COPIES = 20000;
    const auto first_copy = static_cast<std::size_t>(box - lines.begin()) + block.size();
    std::vector<std::string> large(lines.begin(), box + 8);
    for (std::size_t i = 0; i < COPIES; ++i) {
        large.insert(large.end(), block.begin(), block.end());
    }
    large.insert(large.end(), box + 8, lines.end());
    lines = std::move(large);
    // The ".X" line of a copy far in, counted from 1.
    const std::size_t target = first_copy + 15000 * block.size() + 1;

    struct Case {
        const char* what;
        std::string x_line; // what the target line becomes
        std::string expected_err;
    };
    const Case cases[] = {
        {"nothing refused", lines[target], ""},
        {"a carriage return", ".X 1\r",
         "expected a line feed alone at the end of the line, found a carriage return"},
        {"a NUL byte", std::string(".X \0", 4), "expected text, found a NUL byte"},
    };
    kwo_test::TempDir dir;
    const std::string path = dir.file("large.txt");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string text;
        for (std::size_t i = 0; i < lines.size(); ++i) {
            text += (i == target ? c.x_line : lines[i]) + '\n';
        }
        ASSERT_GT(text.size(), std::size_t{1} << 19); // several read buffers
        dir.write("large.txt", text);
        if (c.expected_err.empty()) {
            EXPECT_EQ(check_document(path).summary, "ok: 2 pages, 20062 elements (20010 BOX, 10 "
                                                    "LINE, 12 ARROW, 30 TEXT)");
        } else {
            EXPECT_EQ(refusal(path),
                      std::vector<std::string>{path + ": line " + std::to_string(target + 1) +
                                               ": " + c.expected_err});
        }
    }
}

// A document the format allows but a host most likely did not mean: elements before the
// first PAGE, and a header that announces more pages than it has.
TEST(CheckCommand, WarnsOfWhatAHostMostLikelyGotWrong) {
    kwo_test::TempDir dir;
    const std::string form_file = dir.write("sample.vxo", sample_form_file());
    kwo_test::Capture capture;
    KWO_WriteHeader(PLAIN, capture.out(), 3, "", "", "", "");
    KWO_Render_InitFieldNum(0);
    KWO_Render_Rect(capture.out(), 100, 200, 500, 600, 0, 0, 10, 0, 0, 0);
    KWO_Render_Rect(capture.out(), 100, 200, 500, 600, 0, 0, 10, 0, 0, 0);
    KWO_VOXL_Render(PLAIN, capture.out(), 1, form_file.c_str(), SAMPLE_FORM_NAME);
    KWO_WriteEnd(PLAIN, capture.out());
    const std::string path = dir.write("mistaken.txt", capture.text());
    const CheckResult checked = check_document(path);
    EXPECT_EQ(checked.summary, "ok: 2 pages, 33 elements (7 BOX, 5 LINE, 6 ARROW, 15 TEXT)");
    EXPECT_EQ(checked.warnings,
              (std::vector<std::string>{
                  path + ": warning: 2 elements come before the first PAGE block",
                  path + ": warning: the header's .P says 3 but the document has 1 PAGE block"}));
}

// Runs `kworender preview ARGS...` through the command line parser; the exit status the
// tool would have.
int preview(std::vector<std::string> args) {
    CLI::App app;
    add_commands(app);
    args.insert(args.begin(), "preview");
    std::reverse(args.begin(), args.end()); // CLI11 takes the arguments last first
    try {
        app.parse(args);
    } catch (const CLI::ParseError& error) {
        return error.get_exit_code();
    } catch (const ToolError&) {
        return 1;
    }
    return 0;
}

// Page 1 of a two-page document is an empty form, page 2 the sample form: each drawing is
// compared with what that page must look like, not with what the drawing code makes of it.
TEST(PreviewCommand, DrawsTheChosenPage) {
    kwo_test::TempDir dir;
    kwo_test::Capture capture;
    KWO_WriteHeader(1, capture.out(), 2, "", "", "", "");
    const std::string form_file = dir.write("forms.vxo", sample_form_file());
    KWO_VOXL_Render(1, capture.out(), 1, form_file.c_str(), "OTHER"); // an empty form
    KWO_VOXL_Render(1, capture.out(), 2, form_file.c_str(), SAMPLE_FORM_NAME);
    KWO_WriteEnd(1, capture.out());
    const std::string document = dir.write("two.txt", capture.text());
    const std::string empty_sheet =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"8.5in\" height=\"11in\" "
        "viewBox=\"0 0 3060 3960\">\n"
        "<rect width=\"100%\" height=\"100%\" fill=\"#ffffff\"/>\n"
        "</svg>\n";
    const std::string sample_page = kwo_test::read_file(KWORENDER_TEST_DATA_DIR "/sample_page.svg");
    struct Case {
        const char* what;
        std::vector<std::string> page_args;
        const std::string& svg;
    };
    const Case cases[] = {
        {"the first page by default", {}, empty_sheet},
        {"page 1", {"--page", "1"}, empty_sheet},
        {"page 2", {"--page", "2"}, sample_page},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> args = {"--document", document, "-o", dir.file("page.svg")};
        args.insert(args.end(), c.page_args.begin(), c.page_args.end());
        ASSERT_EQ(preview(args), 0);
        EXPECT_EQ(kwo_test::read_file(dir.file("page.svg")), c.svg);
    }
}

TEST(PreviewCommand, FailsWithAReason) {
    kwo_test::TempDir dir;
    std::string bad_revision = sample_form_file();
    bad_revision[1] = 2;
    const std::string bad_form = dir.write("bad.vxo", bad_revision);
    const std::string one_page = KWO_TEST_DATA_DIR "/typical_page_plain.txt";
    struct Case {
        const char* what;
        PreviewRequest request;
        std::string err;
    };
    const Case cases[] = {
        {"a form file that fails its checks",
         {bad_form, "AMENDED", "", "", 1},
         bad_form + ": header revision is 2, expected 1"},
        {"a page beyond the last",
         {"", "", one_page, "", 2},
         one_page + ": no page 2 (the document has 1 page)"},
        {"an output that cannot be written",
         {"", "", one_page, dir.file("no/such/dir.svg"), 1},
         dir.file("no/such/dir.svg") +
             ": cannot create a file beside it: No such file or directory"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        try {
            run_preview(c.request);
            ADD_FAILURE() << "no error";
        } catch (const ToolError& error) {
            EXPECT_EQ(error.what(), c.err);
        }
    }
}

TEST(PreviewCommand, NeedsExactlyOneSource) {
    kwo_test::TempDir dir;
    const std::string document = KWO_TEST_DATA_DIR "/typical_page_plain.txt";
    EXPECT_NE(preview({"-o", dir.file("none.svg")}), 0);
    EXPECT_NE(preview({"forms.vxo", "FORMA", "--document", document}), 0);
    EXPECT_NE(preview({"--document", document, "--page", "0"}), 0);
    EXPECT_FALSE(std::filesystem::exists(dir.file("none.svg")));
}

} // namespace
