// json --lines writes each line as the document is read: the first reaches a reader while the
// input is still open, and an input that ends early ends the lines with an error line.
#include "tests/tool_process.hpp"

#include <gtest/gtest.h>

#include <unistd.h>

#include <fstream>
#include <future>
#include <iterator>
#include <string>
#include <thread>

namespace {

using kworender_test::ToolOptions;
using kworender_test::ToolProcess;

std::string read_text(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void write_all(int fd, const std::string& text) {
    std::size_t written = 0;
    while (written < text.size()) {
        const ssize_t n = ::write(fd, text.data() + written, text.size() - written);
        if (n <= 0) {
            return; // the tool is gone: what it wrote tells
        }
        written += static_cast<std::size_t>(n);
    }
}

TEST(JsonLines, FirstLineComesBeforeTheInputEnds) {
    const std::string document = read_text(KWORENDER_DATA_DIR "/two_forms_document.txt");
    // The header and the first PAGE block, then far more LINE elements than the tool reads
    // at a time, and no END: the input stays open until the first line has been seen.
    const std::size_t first_element = document.find("BOX\n");
    ASSERT_NE(first_element, std::string::npos);
    std::string head = document.substr(0, first_element);
    for (int i = 0; i < 4000; ++i) {
        head += "LINE\n.X 83\n.Y 202\n.W 100\n.H 0\n.T 0\n.N 0001\n";
    }
    int input[2];
    ASSERT_EQ(::pipe(input), 0);
    ToolOptions options;
    options.timeout_ms = 20'000;
    options.in_child = [&input] {
        ::dup2(input[0], STDIN_FILENO);
        ::close(input[0]);
        ::close(input[1]);
    };
    ToolProcess tool({"json", "--lines", "-"}, options);
    ::close(input[0]);
    // Written from a thread of its own, since the tool stops reading while its output is not
    // read; the input ends only once the first line has been seen.
    std::promise<void> seen;
    std::thread writer([&input, &head, first_seen = seen.get_future()]() mutable {
        write_all(input[1], head);
        first_seen.wait();
        ::close(input[1]);
    });
    const bool first_line_seen = tool.wait_for_stdout("\n");
    seen.set_value();
    const auto run = tool.wait();
    writer.join();
    EXPECT_TRUE(first_line_seen);
    EXPECT_EQ(run.out.substr(0, run.out.find('\n') + 1),
              "{\"document\":{\"title\":\"\",\"language\":\"\",\"page_count\":2,"
              "\"unit\":{\"per_inch\":360},\"envelope\":false}}\n");
    EXPECT_EQ(run.status, 1);
    // Every element that was read, then the problem where the input stopped.
    std::size_t element_lines = 0;
    for (std::size_t at = run.out.find("{\"element\":"); at != std::string::npos;
         at = run.out.find("{\"element\":", at + 1)) {
        ++element_lines;
    }
    EXPECT_EQ(element_lines, 4000u);
    const std::string last_line = run.out.substr(run.out.rfind('\n', run.out.size() - 2) + 1);
    EXPECT_EQ(last_line.rfind("{\"error\":{\"message\":\"standard input: line ", 0), 0u)
        << last_line;
    EXPECT_EQ(run.err.rfind("kworender: standard input: line ", 0), 0u) << run.err;
}

} // namespace
