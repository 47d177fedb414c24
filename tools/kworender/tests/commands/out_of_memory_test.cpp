// The tool itself, run with a limited address space: running out of memory ends in one line
// and status 1, not in an abort, and a document far larger than the limit is checked and
// previewed within it.
#include "capture.hpp"
#include "form_file_builder.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool ADDRESS_SANITIZER = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool ADDRESS_SANITIZER = true;
#else
constexpr bool ADDRESS_SANITIZER = false;
#endif
#else
constexpr bool ADDRESS_SANITIZER = false;
#endif

// The tool starts in well under this; building the source below needs about 100 MiB.
constexpr rlim_t ADDRESS_SPACE = rlim_t{64} << 20;

struct Finished {
    int status = -1; // the exit status, or -1 when it did not exit
    std::string out;
    std::string err;
};

// Runs the tool with argv, its address space limited, its standard output and error into
// out.txt and err.txt in dir.
Finished run_limited(const std::vector<std::string>& args, const kwo_test::TempDir& dir) {
    const std::string out_file = dir.file("out.txt");
    const std::string err_file = dir.file("err.txt");
    const pid_t child = fork();
    if (child == 0) {
        const rlimit limit{ADDRESS_SPACE, ADDRESS_SPACE};
        const int out = open(out_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int err = open(err_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (setrlimit(RLIMIT_AS, &limit) != 0 || out < 0 || err < 0 || dup2(out, 1) < 0 ||
            dup2(err, 2) < 0) {
            _exit(127);
        }
        std::vector<char*> argv;
        for (const std::string& arg : args) {
            argv.push_back(const_cast<char*>(arg.c_str()));
        }
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        _exit(127);
    }
    int wait_status = 0;
    Finished run;
    if (child > 0 && waitpid(child, &wait_status, 0) == child && WIFEXITED(wait_status)) {
        run.status = WEXITSTATUS(wait_status);
    }
    run.out = kwo_test::read_file(out_file);
    run.err = kwo_test::read_file(err_file);
    return run;
}

TEST(OutOfMemory, IsOneLineAndStatusOne) {
    if (ADDRESS_SANITIZER) {
        GTEST_SKIP() << "AddressSanitizer reserves far more address space than the limit";
    }
    kwo_test::TempDir dir;
    // 48 lines of a megabyte each: a 48 MB form file, held whole before it is written.
    std::string source = "entry \"A\"\nform A\n";
    const std::string line = "bytes \"" + std::string(1 << 20, 'a') + "\"\n";
    for (int i = 0; i < 48; ++i) {
        source += line;
    }
    const std::string path = dir.write("large.src", source);
    source.clear();
    source.shrink_to_fit();

    const Finished run =
        run_limited({KWORENDER_TOOL, "build", path, "-o", dir.file("large.vxo")}, dir);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "kworender: out of memory\n");
    EXPECT_FALSE(std::filesystem::exists(dir.file("large.vxo")));
}

// The start of a document: the lines up to the header's ".P", which announces page_count
// pages.
std::string document_start(int page_count) {
    return "FORMINFORMATION\n.S \n.L \n.F FD1040\n.V 1.25\n.R 1\n.N 1\n.C 1\n.T 2001\n.D 7\n"
           "FORMSDESIGNERINFORMATION\n.V 2.20\n"
           "HEADER\n.H 1\n.M 1\n.V 8\n.A 1\n.L 66\n.T 0\n.X 66\n.F 0\n.E 0\n.U 360\n.P " +
           std::to_string(page_count) + "\n";
}
constexpr const char* DOCUMENT_END = "ASCIIDATAAPPR\nEND\n";
constexpr const char* PAGE_BLOCK = "PAGE\n.P 01\n.O 0\n.M 0\n.F L\n.2 0\n";
constexpr const char* BOX_AND_TEXT = "BOX\n.X 83\n.Y 202\n.W 100\n.H 100\n.S 0\n.T 1\n.N 0001\n"
                                     "TEXT\n.X 308\n.Y 676\n.H 8\n.B 0\n.A 0\n.N 0002\n.E Hello\n";
constexpr const char* LAST_PAGE = "PAGE\n.P 02\n.O 0\n.M 0\n.F L\n.2 0\n"
                                  "ARROW\n.X 83\n.Y 229\n.T 0\n.O R\n.N 0001\n"
                                  "TEXT\n.X 308\n.Y 676\n.H 8\n.B 1\n.A 0\n.N 0002\n.E The end\n";

// check and preview --document hold a page at a time, not the document: a 100 MB document,
// whose pages and elements take about three times that when all are held, is read in the 64 MiB
// the limit allows, with the results it gives without the limit.
TEST(BoundedMemory, CheckPreviewAndViewReadALargeDocumentAPageAtATime) {
    if (ADDRESS_SANITIZER) {
        GTEST_SKIP() << "AddressSanitizer reserves far more address space than the limit";
    }
    kwo_test::TempDir dir;
    std::string page = PAGE_BLOCK;
    for (int i = 0; i < 25; ++i) {
        page += BOX_AND_TEXT;
    }
    const int pages = static_cast<int>((std::size_t{100} << 20) / page.size());
    const std::string large = dir.file("large.txt");
    {
        std::ofstream out(large, std::ios::binary);
        out << document_start(pages + 1);
        for (int i = 0; i < pages; ++i) {
            out.write(page.data(), static_cast<std::streamsize>(page.size()));
        }
        out << LAST_PAGE << DOCUMENT_END;
        ASSERT_TRUE(out.good());
    }
    ASSERT_GT(std::filesystem::file_size(large), ADDRESS_SPACE);

    const Finished checked = run_limited({KWORENDER_TOOL, "check", large}, dir);
    EXPECT_EQ(checked.status, 0);
    EXPECT_EQ(checked.err, "");
    const std::size_t boxes = std::size_t{25} * static_cast<std::size_t>(pages);
    EXPECT_EQ(checked.out, "ok: " + std::to_string(pages + 1) + " pages, " +
                               std::to_string(2 * boxes + 2) + " elements (" +
                               std::to_string(boxes) + " BOX, 0 LINE, 1 ARROW, " +
                               std::to_string(boxes + 1) + " TEXT)\n");

    // The last page, drawn as it is drawn from a document that holds only that page.
    const std::string alone = dir.write("alone.txt", document_start(1) + LAST_PAGE + DOCUMENT_END);
    const Finished expected = run_limited({KWORENDER_TOOL, "preview", "--document", alone}, dir);
    ASSERT_EQ(expected.status, 0) << expected.err;
    ASSERT_NE(expected.out.find("The end"), std::string::npos);
    const Finished previewed = run_limited(
        {KWORENDER_TOOL, "preview", "--document", large, "--page", std::to_string(pages + 1)}, dir);
    EXPECT_EQ(previewed.status, 0);
    EXPECT_EQ(previewed.err, "");
    EXPECT_EQ(previewed.out, expected.out);

    // view draws each page as it is read and keeps what it drew in temporary files, not in
    // memory, until the list of pages that comes first is complete.
    const Finished viewed =
        run_limited({KWORENDER_TOOL, "view", "--document", large, "-o", "/dev/null"}, dir);
    EXPECT_EQ(viewed.status, 0);
    EXPECT_EQ(viewed.err, "");

    // diff holds both documents whole, which the limit does not allow: that is trouble, and
    // trouble is status 2 for diff, as for any diff.
    const Finished diffed = run_limited({KWORENDER_TOOL, "diff", large, alone}, dir);
    EXPECT_EQ(diffed.status, 2);
    EXPECT_EQ(diffed.err, "kworender: out of memory\n");
}

} // namespace
