// The check and preview commands: what they print, where they write, and their status.
#include "check_command.hpp"
#include "commands.hpp"
#include "preview_command.hpp"

#include "document_reader.hpp"
#include "io/tool_error.hpp"
#include "library_documents.hpp"
#include "svg_page.hpp"

#include <CLI/CLI.hpp>
#include <gtest/gtest.h>

#include <algorithm>

namespace {

using namespace kworender;
using namespace kworender_test;

// The summary check prints, or the message it fails with.
std::string check(const std::string& path) {
    try {
        // Summary and failure message come back through the same string, so a check that fails
        // unexpectedly shows its reason in the comparison.
        return check_document(path);
    } catch (const ToolError& error) {
        return error.what();
    }
}

TEST(CheckCommand, CountsPagesAndElementsOfAGoodDocument) {
    kwo_test::TempDir dir;
    // Both forms of the sample must give the same summary; the total of 62 is 10 + 10 + 12 + 30.
    for (int envelope : {PLAIN, ENVELOPE}) {
        SCOPED_TRACE(envelope);
        EXPECT_EQ(check(dir.write("sample.txt", sample_document(envelope, true))),
                  "ok: 2 pages, 62 elements (10 BOX, 10 LINE, 12 ARROW, 30 TEXT)");
    }
}

TEST(CheckCommand, ReportsTheBadLineOrTheUnreadableFile) {
    const std::string broken = KWORENDER_TEST_DATA_DIR "/broken_page.txt";
    EXPECT_EQ(check(broken), broken + ": line 27: expected \".O 0\", found \".O 1\"");

    kwo_test::TempDir dir;
    // The end of the message is the system's own text for a missing file, so the test relies on
    // that wording.
    EXPECT_EQ(check(dir.file("missing.txt")),
              dir.file("missing.txt") + ": cannot open: No such file or directory");
}

// Runs `kworender preview ARGS...` through the command line parser; the exit status the
// tool would have.
int preview(std::vector<std::string> args) {
    // A new App for each call keeps one call's parsed options from reaching the next.
    CLI::App app;
    add_preview_command(app);
    // The command name goes in first so that the reversal leaves it last, where CLI11 starts:
    // {"a.vxo", "F"} ends as {"F", "a.vxo", "preview"}.
    args.insert(args.begin(), "preview");
    std::reverse(args.begin(), args.end()); // CLI11 takes the arguments last first
    try {
        app.parse(args);
    } catch (const CLI::ParseError& error) {
        // CLI11 also throws a ParseError for a help request, with exit code 0, so a 0 from here
        // does not mean that a page was drawn.
        return error.get_exit_code();
    } catch (const ToolError&) {
        return 1;
    }
    return 0;
}

std::string sample_page_svg() {
    // The tests compare this picture byte for byte, so a change in how the page is drawn needs the
    // stored file renewed too.
    return kwo_test::read_file(KWORENDER_TEST_DATA_DIR "/sample_page.svg");
}

TEST(PreviewCommand, DrawsAFormFromItsFile) {
    kwo_test::TempDir dir;
    const std::string form_file = dir.write("forms.vxo", sample_form_file());
    // The form is asked for in lower case here and as SAMPLE_FORM_NAME below; both must give the
    // same picture. ASSERT ends the test on failure, when there may be no file to read.
    ASSERT_EQ(preview({form_file, "amended", "-o", dir.file("page.svg")}), 0);
    EXPECT_EQ(kwo_test::read_file(dir.file("page.svg")), sample_page_svg());

    // A path that does not exist finds FORM.vxo beside it, as the library does.
    dir.write(std::string(SAMPLE_FORM_NAME) + ".vxo", sample_form_file());
    ASSERT_EQ(preview({dir.file("gone.vxo"), SAMPLE_FORM_NAME, "-o", dir.file("by_name.svg")}), 0);
    EXPECT_EQ(kwo_test::read_file(dir.file("by_name.svg")), sample_page_svg());
}

TEST(PreviewCommand, DrawsTheChosenPageOfADocument) {
    kwo_test::TempDir dir;
    kwo_test::Capture capture;
    // Page 1 gets an empty form and page 2 the sample, so a preview that picks the wrong page
    // cannot match.
    KWO_WriteHeader(1, capture.out(), 2, "", "", "", "");
    const std::string form_file = dir.write("forms.vxo", sample_form_file());
    KWO_VOXL_Render(1, capture.out(), 1, form_file.c_str(), "OTHER"); // an empty form
    KWO_VOXL_Render(1, capture.out(), 2, form_file.c_str(), SAMPLE_FORM_NAME);
    KWO_WriteEnd(1, capture.out());
    const std::string document = dir.write("two.txt", capture.text());

    ASSERT_EQ(preview({"--document", document, "--page", "2", "-o", dir.file("2.svg")}), 0);
    EXPECT_EQ(kwo_test::read_file(dir.file("2.svg")), sample_page_svg());
    ASSERT_EQ(preview({"--document", document, "-o", dir.file("1.svg")}), 0);
    EXPECT_EQ(kwo_test::read_file(dir.file("1.svg")), svg_page(Page{1, {}}));
}

TEST(PreviewCommand, DrawsTheFirstPageByDefault) {
    PreviewRequest request;
    request.document = KWO_TEST_DATA_DIR "/typical_page_plain.txt";
    const ReadResult read =
        read_document(kwo_test::read_file(KWO_TEST_DATA_DIR "/typical_page_plain.txt"));
    // at(0) throws when the reader gave no pages, so a failed read fails the test instead of
    // reading past the end.
    EXPECT_EQ(preview_svg(request), svg_page(read.document.pages.at(0)));
}

TEST(PreviewCommand, FailsWithAReason) {
    kwo_test::TempDir dir;
    std::string bad_revision = sample_form_file();
    bad_revision[1] = 2;
    const std::string bad_form = dir.write("bad.vxo", bad_revision);
    const std::string broken = KWORENDER_TEST_DATA_DIR "/broken_page.txt";
    const std::string one_page = KWO_TEST_DATA_DIR "/typical_page_plain.txt";
    struct Case {
        const char* what;
        // The braces below fill this by position: form file, form name, document, output path,
        // page. Four of the five are strings, so a change of field order could shift them without
        // a compile error.
        PreviewRequest request;
        std::string err;
    };
    const Case cases[] = {
        {"a form file that fails its checks",
         {bad_form, "AMENDED", "", "", 1},
         bad_form + ": cannot render form AMENDED (the file cannot be opened, fails its checks "
                    "or holds a record that cannot be used)"},
        {"a broken document",
         {"", "", broken, "", 1},
         broken + ": line 27: expected \".O 0\", found \".O 1\""},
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
            // Called directly because preview() would reduce the message to status 1.
            run_preview(c.request);
            // Without this line a run that throws nothing would pass.
            ADD_FAILURE() << "no error";
        } catch (const ToolError& error) {
            EXPECT_EQ(error.what(), c.err);
        }
    }
}

TEST(PreviewCommand, NeedsExactlyOneSource) {
    kwo_test::TempDir dir;
    const std::string document = KWO_TEST_DATA_DIR "/typical_page_plain.txt";
    // No source, then both sources, then a page number below the first. Any status but 0 will do,
    // whether the parser or the tool refuses.
    EXPECT_NE(preview({"-o", dir.file("none.svg")}), 0);
    EXPECT_NE(preview({"forms.vxo", "FORMA", "--document", document}), 0);
    EXPECT_NE(preview({"--document", document, "--page", "0"}), 0);
    EXPECT_FALSE(std::filesystem::exists(dir.file("none.svg")));
}

} // namespace
