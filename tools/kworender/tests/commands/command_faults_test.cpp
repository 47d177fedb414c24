// What every subcommand says when standard output fails, when preview is given what render
// refuses, and when the command line itself is wrong.
#include "tests/tool_process.hpp"

#include "form_file_builder.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

namespace {

namespace fs = std::filesystem;
using kworender_test::run_tool;
using kworender_test::ToolOptions;

ToolOptions in_fixtures() {
    ToolOptions options;
    options.directory = KWORENDER_FIXTURE_DIR;
    return options;
}

// Every subcommand flushes what it wrote and says so when it could not, with its status for
// trouble (2 for diff, whose 1 means "different").
TEST(Commands, ReportAStandardOutputThatFails) {
    if (!fs::exists("/dev/full")) {
        GTEST_SKIP() << "no /dev/full here";
    }
    const std::string document = KWORENDER_DATA_DIR "/two_forms_document.txt";
    const std::string moved = KWORENDER_DATA_DIR "/diff/moved.txt";
    struct Case {
        std::vector<std::string> args;
        int status;
    };
    const Case cases[] = {
        {{"render", "two_forms.vxo"}, 1},
        {{"render", "two_forms.vxo", "-o", "-"}, 1},
        {{"list", "two_forms.vxo"}, 1},
        {{"dump", "two_forms.vxo"}, 1},
        {{"check", document}, 1},
        {{"json", document}, 1},
        {{"list", "--json", "two_forms.vxo"}, 1},
        {{"preview", "--document", document}, 1},
        {{"preview", "two_forms.vxo", "FORMA"}, 1},
        {{"view", "two_forms.vxo"}, 1},
        {{"view", "--document", document}, 1},
        {{"richtext", KWORENDER_DATA_DIR "/markup.blocks"}, 1},
        {{"diff", document, document}, 2},
        {{"diff", document, moved}, 2},
        {{"diff", document, moved, "--html", "-"}, 2},
        {{"--version"}, 1},
    };
    ToolOptions options = in_fixtures();
    options.stdout_file = "/dev/full";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.front() + " " + c.args.back());
        const auto run = run_tool(c.args, options);
        EXPECT_EQ(run.status, c.status);
        EXPECT_EQ(run.err, "kworender: standard output: No space left on device\n");
    }
}

// preview checks the form file as render does, and says what render says.
TEST(Commands, PreviewRefusesWhatRenderRefuses) {
    kwo_test::TempDir dir;
    fs::copy_file(KWORENDER_FIXTURE_DIR "/two_forms.vxo", dir.file("two_forms.vxo"));
    // Beside a missing path the library would find FORMA.vxo by the form's name.
    fs::copy_file(KWORENDER_FIXTURE_DIR "/two_forms.vxo", dir.file("FORMA.vxo"));
    fs::copy_file(KWORENDER_FIXTURE_DIR "/cut_short.vxo", dir.file("cut_short.vxo"));
    ToolOptions options;
    options.directory = dir.file("");
    const std::vector<std::vector<std::string>> forms = {
        {"missing.vxo", "FORMA"},
        {"two_forms.vxo", "NO_SUCH_FORM"},
        {"cut_short.vxo", "FormB"},
    };
    for (const auto& form : forms) {
        SCOPED_TRACE(form[0] + " " + form[1]);
        const auto render = run_tool({"render", form[0], form[1]}, options);
        const auto preview = run_tool({"preview", form[0], form[1]}, options);
        ASSERT_EQ(render.status, 1);
        EXPECT_EQ(preview.status, 1);
        EXPECT_EQ(preview.out, "");
        const std::string message = render.err.substr(render.err.find(form[0]));
        EXPECT_NE(preview.err.find(message), std::string::npos)
            << "render: " << render.err << "preview: " << preview.err;
    }
}

// build writes what the source says, but warns when the library cannot render the result.
TEST(Commands, BuildWarnsOfAFileTheLibraryCannotRender) {
    kwo_test::TempDir dir;
    struct Case {
        std::string source;
        std::string warning; // empty: none
    };
    const Case cases[] = {
        {dir.write("no_entry.src", "header\n"),
         "kworender: warning: out.vxo: the library cannot render it: header entry count is 0: "
         "the directory is empty\n"},
        {KWORENDER_DATA_DIR "/cut_short.src",
         "kworender: warning: out.vxo: the library cannot render it: form FormB: record at "
         "offset 150 is cut short: its length is 64, the file has 32 bytes left\n"},
        {KWORENDER_DATA_DIR "/two_forms.src", ""},
    };
    ToolOptions options;
    options.directory = dir.file("");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source);
        fs::remove(dir.file("out.vxo"));
        const auto run = run_tool({"build", c.source, "-o", "out.vxo"}, options);
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(run.err, c.warning);
        EXPECT_TRUE(fs::is_regular_file(dir.file("out.vxo")));
    }
}

// --quiet drops the warnings, for sources broken on purpose, but never an error.
TEST(Commands, QuietBuildWarnsOfNothing) {
    kwo_test::TempDir dir;
    ToolOptions options;
    options.directory = dir.file("");
    for (const std::string source : {"cut_short.src", "later_tab_stops.src"}) {
        SCOPED_TRACE(source);
        fs::remove(dir.file("out.vxo"));
        const std::string path = KWORENDER_DATA_DIR "/" + source;
        ASSERT_NE(run_tool({"build", path, "-o", "out.vxo"}, options).err, "");
        const auto run = run_tool({"build", "--quiet", path, "-o", "out.vxo"}, options);
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(run.err, "");
        EXPECT_TRUE(fs::is_regular_file(dir.file("out.vxo")));
    }
    const auto broken =
        run_tool({"build", "-q", KWORENDER_DATA_DIR "/bad_syntax.src", "-o", "bad.vxo"}, options);
    EXPECT_EQ(broken.status, 1);
    EXPECT_NE(broken.err.find("bad_syntax.src:4: y1 must be a number"), std::string::npos)
        << broken.err;
    EXPECT_FALSE(fs::exists(dir.file("bad.vxo")));
}

// A file name is user data like any other: its control and non-ASCII bytes reach the terminal
// escaped, and a newline in it cannot start a second message. What a message quotes already
// escaped (a form name) is not escaped twice.
TEST(Commands, FileNamesInMessagesAreEscaped) {
    const std::string name = "bad\x1B]0;pwn\x07\nname\xFF";
    const std::string escaped = "bad\\x1B]0;pwn\\x07\\x0Aname\\xFF";
    const std::string document = KWORENDER_DATA_DIR "/two_forms_document.txt";
    kwo_test::TempDir dir;
    const std::string in_missing_folder = dir.file(name + "/out.txt");
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string has; // what the message holds
    };
    const Case cases[] = {
        {{"list", name}, 1, escaped},
        {{"dump", name}, 1, escaped},
        {{"render", name}, 1, escaped},
        {{"render", "two_forms.vxo", "-o", in_missing_folder}, 1, escaped},
        {{"render", "two_forms.vxo", "FORM\x1BX"}, 1, "no form named \"FORM\\x1BX\""},
        {{"preview", name, "FORMA"}, 1, escaped},
        {{"preview", "--document", name}, 1, escaped},
        {{"view", name}, 1, escaped},
        {{"view", "--document", name}, 1, escaped},
        {{"check", name}, 1, escaped},
        {{"richtext", name}, 1, escaped},
        {{"build", name, "-o", dir.file("out.vxo")}, 1, escaped},
        {{"diff", name, document}, 2, escaped},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.front() + " " + c.args[1]);
        const auto run = run_tool(c.args, in_fixtures());
        EXPECT_EQ(run.status, c.status);
        EXPECT_TRUE(run.err.starts_with("kworender: ")) << run.err;
        EXPECT_NE(run.err.find(c.has), std::string::npos) << run.err;
        EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << "one line: " << run.err;
        const std::string line = run.err.substr(0, run.err.size() - 1);
        EXPECT_TRUE(std::all_of(line.begin(), line.end(),
                                [](char byte) { return byte >= 0x20 && byte < 0x7F; }))
            << "a raw byte: " << line;
    }
}

// A mistake is one line that names it, whichever of several CLI11 met first (beside the
// command line table's mistakes).
TEST(Commands, CommandLineMistakesReadWell) {
    struct Case {
        std::vector<std::string> args;
        std::string message; // what the first line of standard error starts with
    };
    const Case cases[] = {
        {{"chek"}, "kworender: unknown command 'chek' (did you mean 'check'?)"},
        {{"--version", "lst"}, "kworender: unknown command 'lst' (did you mean 'list'?)"},
        // Two edits (here two letters swapped) are still a typo; three are not.
        {{"rendre"}, "kworender: unknown command 'rendre' (did you mean 'render'?)"},
        {{"rxxxer"}, "kworender: unknown command 'rxxxer' (the commands are render, list, "},
        {{"frobnicate"},
         "kworender: unknown command 'frobnicate' (the commands are render, list, "},
        {{"list", "two_forms.vxo", "x\x1B]0;\x07y"},
         "kworender: list: unexpected argument x\\x1B]0;\\x07y (kworender list --help"},
        {{"render", "--bogus", "two_forms.vxo"}, "kworender: render: unknown option --bogus ("},
        {{"-z", "list", "two_forms.vxo"},
         "kworender: unknown option -z (kworender --help shows the usage)"},
        {{"render", "two_forms.vxo", "-o"}, "kworender: render: --output needs a value OUT ("},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.front());
        const auto run = run_tool(c.args, in_fixtures());
        EXPECT_EQ(run.status, 1);
        EXPECT_TRUE(run.err.starts_with(c.message)) << run.err;
        EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << "one line: " << run.err;
    }
}

} // namespace
