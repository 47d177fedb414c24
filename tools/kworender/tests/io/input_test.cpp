// The tool's inputs: what cannot be read twice (here a FIFO) is read once, within its bound,
// into a private copy for form files; documents and sources come a line at a time.
#include "io/form_file_input.hpp"
#include "io/line_input.hpp"
#include "io/standard_descriptors.hpp"
#include "io/tool_error.hpp"

#include "form_file_builder.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using namespace kworender::io;

// Writes bytes into a new FIFO from a thread of its own until they are all taken or the
// reader goes away.
class FifoWriter {
  public:
    FifoWriter(const std::string& path, std::string bytes) : path_(path) {
        if (mkfifo(path.c_str(), 0600) != 0) {
            throw std::runtime_error("cannot make a FIFO at " + path);
        }
        std::signal(SIGPIPE, SIG_IGN); // a reader that stops early is a write error here
        thread_ = std::thread([this, bytes = std::move(bytes)] {
            const int fd = open(path_.c_str(), O_WRONLY);
            for (std::size_t done = 0; fd >= 0 && done < bytes.size();) {
                const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
                if (n <= 0) {
                    break;
                }
                done += static_cast<std::size_t>(n);
            }
            close(fd);
        });
    }
    ~FifoWriter() { thread_.join(); }
    FifoWriter(const FifoWriter&) = delete;
    FifoWriter& operator=(const FifoWriter&) = delete;

  private:
    std::string path_;
    std::thread thread_;
};

// TMPDIR pointed at a directory of the test's own while this lives.
class TemporaryDirectoryAt {
  public:
    explicit TemporaryDirectoryAt(const std::string& path) {
        if (const char* old = std::getenv("TMPDIR")) {
            old_ = old;
        }
        setenv("TMPDIR", path.c_str(), 1);
    }
    ~TemporaryDirectoryAt() {
        if (old_) {
            setenv("TMPDIR", old_->c_str(), 1);
        } else {
            unsetenv("TMPDIR");
        }
    }
    TemporaryDirectoryAt(const TemporaryDirectoryAt&) = delete;
    TemporaryDirectoryAt& operator=(const TemporaryDirectoryAt&) = delete;

  private:
    std::optional<std::string> old_;
};

std::string contents(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

bool is_empty_directory(const std::string& path) {
    return std::filesystem::is_empty(path);
}

TEST(FormFileInput, ARegularFileIsReadWhereItLies) {
    kwo_test::TempDir dir;
    const std::string file = dir.write("forms.vxo", "bytes");
    const FormFileInput input(file);
    EXPECT_EQ(input.path(), file);
    EXPECT_EQ(input.name(), file);
}

TEST(FormFileInput, AFifoIsCopiedWholeToAPrivateFileThatGoesWithTheInput) {
    kwo_test::TempDir dir;
    const std::string copies = dir.file("tmp");
    std::filesystem::create_directory(copies);
    const TemporaryDirectoryAt tmpdir(copies);

    // Runs of zeros are left as holes in the copy, also at the very end.
    const std::string bytes = "head" + std::string(3 << 20, '\0') + "middle" +
                              std::string((1 << 20) + 7, '\0') + "x" + std::string(5 << 20, '\0');
    const std::string fifo = dir.file("forms.fifo");
    {
        const FifoWriter writer(fifo, bytes);
        const FormFileInput input(fifo);
        EXPECT_EQ(input.name(), fifo);
        EXPECT_NE(input.path(), fifo);
        EXPECT_TRUE(contents(input.path()) == bytes);

        struct stat copy {};
        ASSERT_EQ(stat(input.path().c_str(), &copy), 0);
        EXPECT_TRUE(S_ISREG(copy.st_mode));
        EXPECT_EQ(copy.st_mode & 0777, 0600u);
        // Under Linux the copy has no name at all while it is read.
        EXPECT_TRUE(is_empty_directory(copies));
    }
    EXPECT_TRUE(is_empty_directory(copies));
}

TEST(FormFileInput, AnInputThatCannotBeReadLeavesNothingBehind) {
    kwo_test::TempDir dir;
    const std::string copies = dir.file("tmp");
    std::filesystem::create_directory(copies);
    const TemporaryDirectoryAt tmpdir(copies);
    // A directory is not a regular file either; reading it fails once the copy was made.
    try {
        const FormFileInput input(copies);
        ADD_FAILURE() << "a directory was read as a form file";
    } catch (const ToolError& error) {
        EXPECT_EQ(std::string(error.what()), copies + ": cannot read: Is a directory");
    }
    EXPECT_TRUE(is_empty_directory(copies));
}

// Each line the input gives, and the message it failed with, if any.
struct LinesRead {
    std::size_t count = 0;
    std::size_t bytes = 0;
    std::string last;
    std::string failure;
};

LinesRead read_lines(const std::string& name) {
    LinesRead read;
    try {
        LineInput input(name);
        while (const auto line = input.next_line()) {
            ++read.count;
            read.bytes += line->size();
            read.last = *line;
        }
    } catch (const ToolError& error) {
        read.failure = error.what();
    }
    return read;
}

TEST(LineInput, GivesEachLineWithItsLineFeedUpToTheLongestLine) {
    kwo_test::TempDir dir;
    const std::string longest(MAX_LINE_LENGTH, 'a');
    const LinesRead fits = read_lines(dir.write("fits.txt", "one\n" + longest + "\nlast"));
    EXPECT_EQ(fits.failure, "");
    EXPECT_EQ(fits.count, 3u);
    EXPECT_EQ(fits.bytes, 4 + MAX_LINE_LENGTH + 1 + 4);
    EXPECT_EQ(fits.last, "last");

    const std::string too_long = dir.write("long.txt", "one\n" + longest + "b\n");
    EXPECT_EQ(read_lines(too_long).failure,
              too_long + ": line 2: longer than 16 MiB, the longest line read");
}

// Lines of every length up to a thousand bytes, so that many cross an end of the read
// buffer: each comes whole, and a line too long after them is counted as the line it is.
TEST(LineInput, GivesLinesAcrossTheEndsOfItsBufferAndCountsThemAll) {
    kwo_test::TempDir dir;
    std::string text;
    std::size_t count = 0;
    for (std::size_t length = 0; text.size() < (std::size_t{1} << 20); ++count) {
        text += std::string(length, static_cast<char>('a' + count % 26)) + '\n';
        length = (length * 7 + 3) % 1000;
    }
    const std::string path = dir.write("lines.txt", text);
    std::string read;
    std::size_t lines = 0;
    {
        LineInput input(path);
        while (const auto line = input.next_line()) {
            ASSERT_TRUE(line->ends_with('\n')) << "line " << lines + 1;
            read += *line;
            ++lines;
        }
    }
    EXPECT_EQ(lines, count);
    EXPECT_EQ(read, text);

    const std::string too_long =
        dir.write("late.txt", text + std::string(MAX_LINE_LENGTH + 1, 'z') + "\n");
    EXPECT_EQ(read_lines(too_long).failure, too_long + ": line " + std::to_string(count + 1) +
                                                ": longer than 16 MiB, the longest line read");
}

TEST(LineInput, ReadsAFifoUpToItsBound) {
    kwo_test::TempDir dir;
    const std::string line = std::string(1023, 'x') + '\n';
    std::string bound;
    bound.reserve(MAX_READ_ONCE_TEXT + 1);
    while (bound.size() < MAX_READ_ONCE_TEXT) {
        bound += line;
    }
    ASSERT_EQ(bound.size(), MAX_READ_ONCE_TEXT);

    const std::string at_bound = dir.file("at_bound.fifo");
    LinesRead read;
    {
        const FifoWriter writer(at_bound, bound);
        read = read_lines(at_bound);
    }
    EXPECT_EQ(read.failure, "");
    EXPECT_EQ(read.bytes, MAX_READ_ONCE_TEXT);

    // One byte more, from a writer that would go on for ever, fails at once.
    const std::string past_bound = dir.file("past_bound.fifo");
    {
        const FifoWriter writer(past_bound, bound + "\n" + bound);
        read = read_lines(past_bound);
    }
    EXPECT_EQ(read.failure, past_bound + ": more than 64 MiB, the most read from a pipe or a "
                                         "device (save it to a file first)");
}

} // namespace

namespace {

// The system's own names of a descriptor, and paths that only look like one.
TEST(NamedDescriptor, KnowsTheSystemsNamesForADescriptor) {
    const std::string own = "/proc/" + std::to_string(getpid()) + "/fd/";
    const std::pair<std::string, std::optional<int>> paths[] = {
        {"/dev/stdin", 0},
        {"/dev/stdout", 1},
        {"/dev/stderr", 2},
        {"/dev/fd/0", 0},
        {"/dev/fd/17", 17},
        {"/proc/self/fd/3", 3},
        {"/proc/thread-self/fd/4", 4},
        {own + "5", 5},
        {"/proc/1/fd/5", std::nullopt}, // another process's descriptor is a file to it
        {"/dev/fd/", std::nullopt},
        {"/dev/fd/3x", std::nullopt},
        {"/dev/fd/-1", std::nullopt},
        {"/dev/fd/99999999999", std::nullopt},
        {"dev/stdout", std::nullopt},
        {"/dev/stdout/", std::nullopt},
        {"out.txt", std::nullopt},
        {"-", std::nullopt},
    };
    for (const auto& [path, descriptor] : paths) {
        EXPECT_EQ(kworender::io::named_descriptor(path), descriptor) << path;
    }
}

} // namespace

namespace {

// Opened without waiting, a FIFO still waits for its writer, as a plain open would: one that
// comes late is read whole, not taken for an empty input.
TEST(LineInput, WaitsForAFifosLateWriter) {
    kwo_test::TempDir dir;
    const std::string fifo = dir.file("late.fifo");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    std::thread writer([&fifo] {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        const int fd = open(fifo.c_str(), O_WRONLY);
        EXPECT_EQ(write(fd, "one\ntwo\n", 8), 8);
        close(fd);
    });
    LineInput input(fifo);
    std::string read;
    while (const auto line = input.next_line()) {
        read += *line;
    }
    writer.join();
    EXPECT_EQ(read, "one\ntwo\n");
}

} // namespace
