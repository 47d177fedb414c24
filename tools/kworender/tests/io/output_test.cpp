// -o as a process sees it: what each kind of target becomes, an output that is an input,
// and a run interrupted by a signal.
#include "tests/tool_process.hpp"

#include "form_file_builder.hpp"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>

namespace {

namespace fs = std::filesystem;
using kworender_test::run_tool;
using kworender_test::ToolOptions;
using kworender_test::ToolProcess;

std::string read_text(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void write_text(const fs::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

const std::string& rendered_document() {
    static const std::string text = read_text(KWORENDER_DATA_DIR "/two_forms_document.txt");
    return text;
}

// A scratch directory holding the two-form fixture as in.vxo.
struct Workspace {
    kwo_test::TempDir dir;
    fs::path root{dir.file("")};

    Workspace() { fs::copy_file(KWORENDER_FIXTURE_DIR "/two_forms.vxo", root / "in.vxo"); }

    std::vector<std::string> names() const {
        std::vector<std::string> found;
        for (const auto& entry : fs::directory_iterator(root)) {
            found.push_back(entry.path().filename().string());
        }
        std::sort(found.begin(), found.end());
        return found;
    }
};

struct stat status_of(const fs::path& path) {
    struct stat info {};
    EXPECT_EQ(::lstat(path.c_str(), &info), 0) << path;
    return info;
}

ToolOptions in(const fs::path& directory, std::vector<std::string> environment = {}) {
    ToolOptions options;
    options.directory = directory.string();
    options.environment = std::move(environment);
    return options;
}

mode_t current_umask() {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return mask;
}

// Every kind of target: what it is before the run, what -o must leave.
TEST(Output, EachKindOfTarget) {
    struct Case {
        const char* name;
        const char* out;
        // Makes the target; returns why the case cannot run here, or nothing.
        std::function<std::string(const fs::path&)> make;
        std::function<void(const fs::path&, const kworender_test::ToolRun&)> check;
    };
    int fifo_reader = -1;
    const Case cases[] = {
        {"a 0600 file keeps its mode, owner and group", "secret.txt",
         [](const fs::path& root) {
             write_text(root / "secret.txt", "old\n");
             ::chmod((root / "secret.txt").c_str(), 0600);
             if (::geteuid() == 0) {
                 EXPECT_EQ(::chown((root / "secret.txt").c_str(), 4321, 4322), 0);
             }
             return std::string();
         },
         [](const fs::path& root, const kworender_test::ToolRun&) {
             const struct stat info = status_of(root / "secret.txt");
             EXPECT_TRUE(S_ISREG(info.st_mode));
             EXPECT_EQ(info.st_mode & 07777, 0600u);
             if (::geteuid() == 0) {
                 EXPECT_EQ(info.st_uid, 4321u);
                 EXPECT_EQ(info.st_gid, 4322u);
             }
             EXPECT_EQ(read_text(root / "secret.txt"), rendered_document());
         }},
        {"a new file gets the mode the umask leaves", "new.txt",
         [](const fs::path&) { return std::string(); },
         [](const fs::path& root, const kworender_test::ToolRun&) {
             EXPECT_EQ(status_of(root / "new.txt").st_mode & 07777, 0666 & ~current_umask());
             EXPECT_EQ(read_text(root / "new.txt"), rendered_document());
         }},
        {"a symlink stays a link, its target is replaced", "link.txt",
         [](const fs::path& root) {
             fs::create_directory(root / "sub");
             write_text(root / "sub" / "target.txt", "old\n");
             fs::create_symlink("sub/target.txt", root / "link.txt");
             return std::string();
         },
         [](const fs::path& root, const kworender_test::ToolRun&) {
             EXPECT_TRUE(fs::is_symlink(fs::symlink_status(root / "link.txt")));
             EXPECT_EQ(fs::read_symlink(root / "link.txt"), "sub/target.txt");
             EXPECT_EQ(read_text(root / "sub" / "target.txt"), rendered_document());
         }},
        // The read end is open before the run, so the tool's open does not wait, and the
        // document fits the pipe, so its write does not either.
        {"a FIFO's reader gets the document", "fifo",
         [&fifo_reader](const fs::path& root) {
             EXPECT_EQ(::mkfifo((root / "fifo").c_str(), 0600), 0);
             fifo_reader = ::open((root / "fifo").c_str(), O_RDONLY | O_NONBLOCK);
             EXPECT_GE(fifo_reader, 0);
             return std::string();
         },
         [&fifo_reader](const fs::path& root, const kworender_test::ToolRun&) {
             EXPECT_TRUE(S_ISFIFO(status_of(root / "fifo").st_mode));
             std::string got;
             char buffer[4096];
             for (ssize_t n; (n = ::read(fifo_reader, buffer, sizeof buffer)) > 0;) {
                 got.append(buffer, static_cast<std::size_t>(n));
             }
             ::close(fifo_reader);
             EXPECT_EQ(got, rendered_document());
         }},
        {"a character device stays a device", "null",
         [](const fs::path& root) {
             if (::geteuid() != 0) {
                 return std::string("making a device needs root");
             }
             if (::mknod((root / "null").c_str(), S_IFCHR | 0666, makedev(1, 3)) != 0) {
                 return "mknod: " + std::string(std::strerror(errno));
             }
             const int fd = ::open((root / "null").c_str(), O_WRONLY);
             if (fd < 0) {
                 return "the temporary folder's devices cannot be opened: " +
                        std::string(std::strerror(errno));
             }
             ::close(fd);
             return std::string();
         },
         [](const fs::path& root, const kworender_test::ToolRun&) {
             const struct stat info = status_of(root / "null");
             EXPECT_TRUE(S_ISCHR(info.st_mode));
             EXPECT_EQ(info.st_rdev, makedev(1, 3));
         }},
        // /dev/stdout is a link to /proc/self/fd/1, whose own link names no file for a pipe:
        // the kernel, not the link's text, says where it goes.
        {"/dev/stdout into a pipe is that pipe", "/dev/stdout",
         [](const fs::path&) { return std::string(); },
         [](const fs::path&, const kworender_test::ToolRun& run) {
             EXPECT_EQ(run.out, rendered_document());
         }},
        {"- is standard output", "-", [](const fs::path&) { return std::string(); },
         [](const fs::path& root, const kworender_test::ToolRun& run) {
             EXPECT_EQ(run.out, rendered_document());
             EXPECT_FALSE(fs::exists(fs::symlink_status(root / "-")));
         }},
        {"a name of 250 bytes", nullptr, [](const fs::path&) { return std::string(); },
         [](const fs::path& root, const kworender_test::ToolRun&) {
             EXPECT_EQ(read_text(root / (std::string(246, 'n') + ".txt")), rendered_document());
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Workspace space;
        const std::string out = c.out ? c.out : std::string(246, 'n') + ".txt";
        if (const std::string why_not = c.make(space.root); !why_not.empty()) {
            std::printf("skipped \"%s\": %s\n", c.name, why_not.c_str());
            continue;
        }
        const auto before = space.names();
        const auto run = run_tool({"render", "in.vxo", "-o", out}, in(space.root));
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(run.err, "");
        c.check(space.root, run);
        std::vector<std::string> expected = before;
        if (!fs::exists(fs::symlink_status(space.root / out)) || before.size() == 1) {
            expected = {"in.vxo"};
            if (out != "-" && fs::path(out).is_relative()) {
                expected.push_back(out);
            }
        }
        EXPECT_EQ(space.names(), expected)
            << "no file may be added beside the output or left behind";
    }
}

// An output that is one of the command's inputs, under its own name or another, is refused
// before anything is read or written.
TEST(Output, RefusesToWriteOverAnInput) {
    struct Case {
        std::vector<std::string> args;
        const char* input;
        int status = 1; // diff says trouble with 2
    };
    const Case cases[] = {
        {{"render", "in.vxo", "-o", "in.vxo"}, "in.vxo"},
        {{"render", "in.vxo", "-o", "./sub/../in.vxo"}, "in.vxo"},
        {{"render", "in.vxo", "-o", "link.vxo"}, "in.vxo"},
        {{"render", "in.vxo", "-o", "hard.vxo"}, "in.vxo"},
        {{"build", "s.src", "-o", "s.src"}, "s.src"},
        {{"preview", "--document", "doc.txt", "-o", "doc.txt"}, "doc.txt"},
        {{"preview", "in.vxo", "FORMA", "-o", "link.vxo"}, "in.vxo"},
        {{"view", "in.vxo", "-o", "hard.vxo"}, "in.vxo"},
        {{"view", "--document", "doc.txt", "-o", "./doc.txt"}, "doc.txt"},
        {{"diff", "doc.txt", "doc.txt", "--html", "doc.txt"}, "doc.txt", 2},
        {{"diff", "-", "doc.txt", "--html", "./sub/../doc.txt"}, "doc.txt", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args[3] + " " + c.args.back());
        Workspace space;
        fs::create_directory(space.root / "sub");
        fs::create_symlink("in.vxo", space.root / "link.vxo");
        fs::create_hard_link(space.root / "in.vxo", space.root / "hard.vxo");
        fs::copy_file(KWORENDER_DATA_DIR "/two_forms.src", space.root / "s.src");
        write_text(space.root / "doc.txt", rendered_document());
        const std::string bytes = read_text(space.root / c.input);
        const auto before = space.names();
        const auto run = run_tool(c.args, in(space.root));
        EXPECT_EQ(run.status, c.status);
        EXPECT_NE(run.err.find(std::string(": is the input ") + c.input + " itself"),
                  std::string::npos)
            << run.err;
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
        EXPECT_EQ(read_text(space.root / c.input), bytes);
        EXPECT_TRUE(fs::is_symlink(fs::symlink_status(space.root / "link.vxo")));
        EXPECT_EQ(space.names(), before);
    }
}

// A run stopped by SIGINT, SIGTERM or SIGHUP once its temporary file is written, just before
// the rename: it ends by that signal, the temporary file is gone and OUT is as it was.
TEST(Output, AnInterruptedRunLeavesTheOldOutput) {
    for (const int signal_number : {SIGINT, SIGTERM, SIGHUP}) {
        SCOPED_TRACE(strsignal(signal_number));
        Workspace space;
        write_text(space.root / "out.txt", "old\n");
        ToolProcess tool({"render", "in.vxo", "-o", "out.txt"},
                         in(space.root, {"KWORENDER_TEST_HOLD_BEFORE_RENAME=1"}));
        ASSERT_TRUE(tool.wait_for_stderr("holding"));
        EXPECT_EQ(space.names().size(), 3u) << "the temporary file is there while it is written";
        ::kill(tool.pid(), signal_number);
        const auto run = tool.wait();
        EXPECT_EQ(run.signal, signal_number);
        EXPECT_EQ(space.names(), (std::vector<std::string>{"in.vxo", "out.txt"}));
        EXPECT_EQ(read_text(space.root / "out.txt"), "old\n");
    }
}

} // namespace
