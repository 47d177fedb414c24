// What the commands that read documents say about an envelope document: a GUID never shows,
// whichever command quotes the line, and check finds the control bytes XML does not allow.
#include "tests/tool_process.hpp"

#include "form_file_builder.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace {

namespace fs = std::filesystem;
using kworender_test::run_tool;
using kworender_test::ToolOptions;

// Runs the tool on envelope documents with one line damaged and checks its status, standard output
// and messages. Each case takes the intact document, swaps a line with with_line, writes the
// result into a fresh Workspace and starts the commands there. Files are read and written in
// binary mode, so the bytes a test plants are the bytes the tool sees. The first test looks for a
// masked quote in every command's message, the second compares the whole message of check.
std::string read_text(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The two-form envelope document with its line `number` (from 1) replaced.
std::string with_line(std::string text, std::size_t number, const std::string& line) {
    std::size_t start = 0;
    for (std::size_t n = 1; n < number; ++n) {
        start = text.find('\n', start) + 1;
    }
    // The replaced range ends before the newline, so the lines after it keep their numbers and the
    // new text needs no newline of its own.
    return text.replace(start, text.find('\n', start) - start, line);
}

// A temporary folder that the tool runs in, so arguments and expected messages can use bare names
// such as envelope.txt. dir must stay declared before root, which is initialized from it.
struct Workspace {
    kwo_test::TempDir dir;
    fs::path root{dir.file("")};
    ToolOptions options;

    Workspace() { options.directory = root.string(); }

    // The stream is a temporary that closes at the end of the statement, so the file is complete
    // before a command reads it.
    void write(const std::string& name, const std::string& text) const {
        std::ofstream(root / name, std::ios::binary) << text;
    }
};

// Read once, on the first call, and shared by the tests. with_line takes its text by value, so the
// damage never reaches this copy.
const std::string& envelope_document() {
    static const std::string text = read_text(KWORENDER_DATA_DIR "/two_forms_envelope.txt");
    return text;
}

// Every damaged line carries S3CRET inside its GUID, so one search of standard error finds a leak
// whatever the message looks like.
TEST(EnvelopeMessages, NoCommandShowsAGuid) {
    struct Damage {
        const char* what;
        std::size_t line;
        const char* text;
        const char* shown; // the quote in every message
    };
    // The quote keeps the tags it can recognize and puts {...} for the rest. With a space in the
    // opening tag, that tag is masked too, which gives two {...} in a row.
    const Damage damages[] = {
        {"a user GUID without its closing tag", 2, "\t<userGUID>{S3CRET-user}",
         "found \"\\t<userGUID>{...}\""},
        {"a password GUID cut short", 3, "\t<passwordGUID>{S3CRET-password-0123456789abcdef",
         "found \"\\t<passwordGUID>{...}\""},
        {"a password GUID where the user GUID goes", 2, "\t<passwordGUID>{S3CRET}</passwordGUID>",
         "found \"\\t<passwordGUID>{...}</passwordGUID>\""},
        {"a damaged opening tag", 3, "\t<passwordGUI>{S3CRET}</passwordGUID>",
         "found \"\\t<passwordGUI>{...}</passwordGUID>\""},
        {"a space in the opening tag", 3, "\t<passwordGUID >{S3CRET}</passwordGUID>",
         "found \"\\t{...} {...}</passwordGUID>\""},
        {"no opening tag", 2, "{S3CRET}</userGUID>", "found \"{...}</userGUID>\""},
    };
    struct Command {
        std::vector<std::string> args;
        int status;
    };
    // diff appears twice so that the damaged document is read once as the first operand and once
    // as the second; its status for trouble is 2, not 1.
    const Command commands[] = {
        {{"check", "damaged.txt"}, 1},
        {{"diff", "damaged.txt", "good.txt"}, 2},
        {{"diff", "good.txt", "damaged.txt"}, 2},
        {{"view", "--document", "damaged.txt"}, 1},
        {{"preview", "--document", "damaged.txt"}, 1},
        {{"json", "damaged.txt"}, 1},
    };
    for (const Damage& damage : damages) {
        Workspace space;
        space.write("good.txt", envelope_document());
        space.write("damaged.txt", with_line(envelope_document(), damage.line, damage.text));
        for (const Command& command : commands) {
            SCOPED_TRACE(std::string(damage.what) + ": " + command.args[0] + " " +
                         command.args.back());
            const auto run = run_tool(command.args, space.options);
            EXPECT_EQ(run.status, command.status);
            EXPECT_EQ(run.out, "");
            EXPECT_EQ(run.err.find("S3CRET"), std::string::npos) << run.err;
            EXPECT_NE(run.err.find(damage.shown), std::string::npos) << run.err;
        }
    }
}

// The library writes no control byte but tab inside the envelope, so a document that holds
// one is no document it wrote: one problem, on its line. A plain document may hold them.
TEST(EnvelopeMessages, CheckFindsControlBytesInTheEnvelope) {
    struct Case {
        const char* what;
        std::size_t line;
        std::string text;
        std::string message;
    };
    // Columns count bytes from 1, a tab being one: the tab, the ten bytes of <userGUID>, the brace
    // and "us" fill 14, so 0x01 is at column 15. The TEXT case holds a second control byte, 0x1F,
    // that must not add a message.
    const Case cases[] = {
        {"in a GUID", 2, "\t<userGUID>{us\x01r}</userGUID>",
         "kworender: envelope.txt: line 2: expected \"\\t<userGUID><string></userGUID>\", found "
         "at column 15 a byte that is written otherwise (0x01 is written as \" \")\n"},
        {"in the title", 6, ".S Two\x1B[1mforms",
         "kworender: envelope.txt: line 6: expected \".S <string>\", found at column 7 a byte "
         "that is written otherwise (0x1B is written as \" \")\n"},
        {"in TEXT content", 63, ".E Hel\x07lo\x1F",
         "kworender: envelope.txt: line 63: expected TEXT content in envelope form, found at "
         "column 7 a byte that is written otherwise (0x07 is written as \" \")\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Workspace space;
        space.write("envelope.txt", with_line(envelope_document(), c.line, c.text));
        const auto run = run_tool({"check", "envelope.txt"}, space.options);
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.out, "");
        // Compares all of standard error, so a second problem reported for the same line would
        // fail here.
        EXPECT_EQ(run.err, c.message);
    }
    Workspace space;
    const std::string plain = read_text(KWORENDER_DATA_DIR "/two_forms_document.txt");
    space.write("plain.txt", with_line(plain, 2,
                                       ".S Two\x01\x1B\x1F"
                                       "forms"));
    const auto run = run_tool({"check", "plain.txt"}, space.options);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "ok: 2 pages, 4 elements (1 BOX, 1 LINE, 1 ARROW, 1 TEXT)\n");
}

} // namespace
