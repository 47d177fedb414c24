// -o as a process sees it: what each kind of target becomes, an output that is an input,
// and a run interrupted by a signal.
#include "tests/tool_process.hpp"

#include "form_file_builder.hpp"

#include <gtest/gtest.h>

#include <sys/resource.h>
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
        {"a link to a file not there yet: the file is made where it points", "dangling.txt",
         [](const fs::path& root) {
             fs::create_directory(root / "sub");
             fs::create_symlink("sub/new.txt", root / "dangling.txt");
             return std::string();
         },
         [](const fs::path& root, const kworender_test::ToolRun&) {
             EXPECT_EQ(fs::read_symlink(root / "dangling.txt"), "sub/new.txt");
             EXPECT_EQ(read_text(root / "sub" / "new.txt"), rendered_document());
             EXPECT_EQ(status_of(root / "sub" / "new.txt").st_mode & 07777,
                       0666 & ~current_umask());
         }},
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

// Every signal that ends the tool, sent once its temporary file is written, just before the
// rename: it ends by that signal, the temporary file is gone and OUT is as it was; an OUT
// that is a link to no file yet still leads to none.
TEST(Output, ASignalThatEndsTheRunLeavesTheOldOutput) {
    const int signals[] = {SIGINT,  SIGTERM,   SIGHUP,   SIGQUIT, SIGUSR1, SIGUSR2,
                           SIGALRM, SIGVTALRM, SIGPROF,  SIGPIPE, SIGXCPU, SIGIO,
                           SIGPWR,  SIGSYS,    SIGRTMIN, SIGRTMAX};
    for (const int signal_number : signals) {
        for (const bool through_link : {false, true}) {
            SCOPED_TRACE(std::string(strsignal(signal_number)) +
                         (through_link ? ", OUT a link to no file" : ""));
            Workspace space;
            const char* out = through_link ? "link.txt" : "out.txt";
            if (through_link) {
                fs::create_symlink("new.txt", space.root / "link.txt");
            } else {
                write_text(space.root / "out.txt", "old\n");
            }
            const auto before = space.names();
            ToolOptions options = in(space.root);
            options.tool = KWORENDER_HELD_PATH;
            options.in_child = [] {
                const rlimit no_core{0, 0}; // SIGQUIT and SIGXCPU would leave one beside OUT
                ::setrlimit(RLIMIT_CORE, &no_core);
                for (int each = 1; each < NSIG; ++each) {
                    ::signal(each, SIG_DFL);
                }
            };
            ToolProcess tool({"render", "in.vxo", "-o", out}, options);
            ASSERT_TRUE(tool.wait_for_stderr("holding"));
            EXPECT_GT(space.names().size(), before.size())
                << "the temporary file is there while it is written";
            if (::kill(tool.pid(), signal_number) != 0) {
                // Valgrind keeps the highest real-time signals for itself.
                std::printf("skipped %s: %s\n", strsignal(signal_number), std::strerror(errno));
                continue;
            }
            const auto run = tool.wait();
            EXPECT_EQ(run.signal, signal_number);
            EXPECT_EQ(space.names(), before);
            if (through_link) {
                EXPECT_FALSE(fs::exists(space.root / "link.txt"));
                EXPECT_TRUE(fs::is_symlink(fs::symlink_status(space.root / "link.txt")));
            } else {
                EXPECT_EQ(read_text(space.root / "out.txt"), "old\n");
            }
        }
    }
}

// The folder OUT lies in is renamed, or its path made a link to another folder, while the
// tool writes: the temporary file was made through the folder, so it replaces the very file
// found, in the folder where it now lies, or, when it cannot, goes again; nothing stays.
TEST(Output, AFolderMovedDuringTheRunKeepsNothingBehind) {
    struct Case {
        const char* name;
        std::function<void(const fs::path&)> meanwhile;
        int status;
        const char* in_moved; // what moved/out.txt holds after the run: the document or "old\n"
    };
    const Case cases[] = {
        {"the folder renamed",
         [](const fs::path& root) { fs::rename(root / "sub", root / "moved"); }, 0, nullptr},
        {"its path a link to another folder",
         [](const fs::path& root) {
             fs::rename(root / "sub", root / "moved");
             fs::create_directory(root / "other");
             fs::create_directory_symlink("other", root / "sub");
         },
         0, nullptr},
        {"the folder renamed and OUT a folder now",
         [](const fs::path& root) {
             fs::rename(root / "sub", root / "moved");
             fs::rename(root / "moved" / "out.txt", root / "moved" / "was.txt");
             fs::create_directory(root / "moved" / "out.txt");
         },
         1, "old\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Workspace space;
        fs::create_directory(space.root / "sub");
        write_text(space.root / "sub" / "out.txt", "old\n");
        ToolOptions options = in(space.root);
        options.tool = KWORENDER_HELD_PATH;
        ToolProcess tool({"render", "in.vxo", "-o", "sub/out.txt"}, options);
        ASSERT_TRUE(tool.wait_for_stderr("holding"));
        c.meanwhile(space.root);
        ASSERT_EQ(::kill(tool.pid(), SIGCONT), 0);
        const auto run = tool.wait();
        EXPECT_EQ(run.status, c.status) << run.err;
        std::vector<std::string> moved;
        for (const auto& entry : fs::directory_iterator(space.root / "moved")) {
            moved.push_back(entry.path().filename().string());
        }
        std::sort(moved.begin(), moved.end());
        if (c.in_moved) {
            EXPECT_NE(run.err.find("kworender: sub/out.txt: cannot replace: Is a directory\n"),
                      std::string::npos);
            EXPECT_EQ(moved, (std::vector<std::string>{"out.txt", "was.txt"}));
            EXPECT_EQ(read_text(space.root / "moved" / "was.txt"), c.in_moved);
        } else {
            EXPECT_EQ(moved, std::vector<std::string>{"out.txt"});
            EXPECT_EQ(read_text(space.root / "moved" / "out.txt"), rendered_document());
        }
        if (fs::is_directory(space.root / "other")) {
            EXPECT_TRUE(fs::is_empty(space.root / "other"));
        }
    }
}

// A file size limit makes the write fail, as a full disk would: a message and status 1, no
// death by SIGXFSZ, and nothing left beside OUT.
TEST(Output, AFileSizeLimitIsAnOutputError) {
    struct Case {
        std::vector<std::string> args;
        bool to_stdout;
        rlim_t limit; // below the output's size, above the library's document for view
        const char* message;
    };
    const Case cases[] = {
        {{"render", "in.vxo", "-o", "out.txt"},
         false,
         100,
         "kworender: out.txt: cannot write: File too large\n"},
        {{"view", "in.vxo", "-o", "out.txt"},
         false,
         1000,
         "kworender: out.txt: cannot write: File too large\n"},
        {{"build", "in.src", "-o", "out.txt"},
         false,
         100,
         "kworender: out.txt: cannot write: File too large\n"},
        {{"render", "in.vxo"}, true, 100, "kworender: standard output: File too large\n"},
        {{"dump", "in.vxo"}, true, 100, "kworender: standard output: File too large\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args[0] + " " + c.args.back());
        Workspace space;
        fs::copy_file(KWORENDER_DATA_DIR "/two_forms.src", space.root / "in.src");
        write_text(space.root / "out.txt", "old\n");
        ToolOptions options = in(space.root);
        if (c.to_stdout) {
            options.stdout_file = (space.root / "out.txt").string();
        }
        options.in_child = [&c] {
            const rlimit small{c.limit, c.limit};
            ::setrlimit(RLIMIT_FSIZE, &small);
            ::signal(SIGXFSZ, SIG_DFL);
        };
        const auto run = run_tool(c.args, options);
        EXPECT_EQ(run.signal, 0);
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.err, c.message);
        EXPECT_EQ(space.names(), (std::vector<std::string>{"in.src", "in.vxo", "out.txt"}));
        if (!c.to_stdout) {
            EXPECT_EQ(read_text(space.root / "out.txt"), "old\n");
        }
    }
    // Through a link to a file not there yet, the file made for the output goes again.
    Workspace space;
    fs::create_symlink("new.txt", space.root / "dangling.txt");
    ToolOptions options = in(space.root);
    options.in_child = [] {
        const rlimit small{100, 100};
        ::setrlimit(RLIMIT_FSIZE, &small);
    };
    const auto run = run_tool({"render", "in.vxo", "-o", "dangling.txt"}, options);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "kworender: dangling.txt: cannot write: File too large\n");
    EXPECT_EQ(space.names(), (std::vector<std::string>{"dangling.txt", "in.vxo"}));
}

// An OUT that names a descriptor is written into it where it stands, as the shell set it up:
// after what was there, never by replacing the file.
TEST(Output, WritesANamedDescriptorInPlace) {
    struct Case {
        const char* out;
        int descriptor; // what the tool's descriptor 1 or 3 is: OUT's file, opened to append
    };
    const Case cases[] = {
        {"/dev/stdout", 1},
        {"/dev/fd/1", 1},
        {"/dev/fd/3", 3},
        {"/proc/self/fd/3", 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.out);
        Workspace space;
        // As `{ echo H; kworender ... -o OUT; echo F; } > log`: one open file for all three.
        const fs::path log = space.root / "log";
        const int shared = ::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ASSERT_GE(shared, 0);
        ASSERT_EQ(::write(shared, "H\n", 2), 2);
        ToolOptions options = in(space.root);
        options.in_child = [shared, &c] { ::dup2(shared, c.descriptor); };
        const auto run = run_tool({"render", "in.vxo", "-o", c.out}, options);
        ASSERT_EQ(::write(shared, "F\n", 2), 2);
        ::close(shared);
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.err, "");
        EXPECT_EQ(read_text(log), "H\n" + rendered_document() + "F\n");
        EXPECT_EQ(space.names(), (std::vector<std::string>{"in.vxo", "log"}));
    }
    // Opened for appending, a descriptor is appended to.
    Workspace space;
    write_text(space.root / "log", "before\n");
    ToolOptions options = in(space.root);
    const std::string log = (space.root / "log").string();
    options.in_child = [log] {
        const int appending = ::open(log.c_str(), O_WRONLY | O_APPEND);
        ::dup2(appending, 1);
    };
    const auto run = run_tool({"render", "in.vxo", "-o", "/dev/stdout"}, options);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(read_text(space.root / "log"), "before\n" + rendered_document());
}

// A descriptor left closed is not taken by an input, so no name of a descriptor leads to an
// input: the run fails before it writes anything, and every input stays as it was.
TEST(Output, NeverWritesAnInputThroughADescriptor) {
    struct Case {
        std::vector<std::string> args;
        int closed;          // the descriptor the caller left closed, -1 for none
        int onto_input = -1; // or the descriptor opened on in.vxo for appending
        const char* message;
    };
    const Case cases[] = {
        {{"render", "in.vxo", "-o", "/dev/stdout"},
         1,
         -1,
         "kworender: standard output: Bad file descriptor\n"},
        {{"render", "in.vxo"}, 1, -1, "kworender: standard output: Bad file descriptor\n"},
        {{"list", "in.vxo"}, 1, -1, "kworender: standard output: Bad file descriptor\n"},
        // The input took descriptor 3, which was not open at start.
        {{"render", "in.vxo", "-o", "/dev/fd/3"},
         3,
         -1,
         "kworender: /dev/fd/3: Bad file descriptor\n"},
        {{"render", "in.vxo", "-o", "/proc/self/fd/3"},
         3,
         -1,
         "kworender: /proc/self/fd/3: Bad file descriptor\n"},
        {{"build", "in.src", "-o", "/dev/fd/3"},
         3,
         -1,
         "kworender: /dev/fd/3: Bad file descriptor\n"},
        {{"render", "in.vxo", "-o", "/dev/fd/3"},
         -1,
         3,
         "kworender: /dev/fd/3: is the input in.vxo itself; not writing over it\n"},
        {{"render", "in.vxo"},
         -1,
         1,
         "kworender: standard output: is the input in.vxo itself; not writing over it\n"},
        {{"dump", "in.vxo"},
         -1,
         1,
         "kworender: standard output: is the input in.vxo itself; not writing over it\n"},
        {{"list", "in.vxo"},
         -1,
         1,
         "kworender: standard output: is the input in.vxo itself; not writing over it\n"},
        {{"check", "-"}, 0, -1, "kworender: standard input: Bad file descriptor\n"},
        {{"check", "/dev/stdin"}, 0, -1, "kworender: standard input: Bad file descriptor\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args[0] + " " + c.args[1] + " " + c.args.back() + ", closed " +
                     std::to_string(c.closed));
        Workspace space;
        fs::copy_file(KWORENDER_DATA_DIR "/two_forms.src", space.root / "in.src");
        const std::string vxo = read_text(space.root / "in.vxo");
        const std::string src = read_text(space.root / "in.src");
        ToolOptions options = in(space.root);
        const std::string input = (space.root / "in.vxo").string();
        options.in_child = [&c, input] {
            if (c.closed >= 0) {
                ::close(c.closed);
            }
            if (c.onto_input >= 0) {
                ::dup2(::open(input.c_str(), O_WRONLY | O_APPEND), c.onto_input);
            }
        };
        const auto run = run_tool(c.args, options);
        EXPECT_EQ(run.status, 1);
        if (c.closed != 2) {
            EXPECT_EQ(run.err, c.message);
        }
        EXPECT_EQ(read_text(space.root / "in.vxo"), vxo);
        EXPECT_EQ(read_text(space.root / "in.src"), src);
        EXPECT_EQ(space.names(), (std::vector<std::string>{"in.src", "in.vxo"}));
    }
}

// The kernel, not the tool, follows a link in OUT, so its rules hold: with
// fs.protected_symlinks, a link planted by someone else in a sticky folder open to all is not
// followed, and what it points at stays as it was.
TEST(Output, FollowsLinksAsTheKernelAllows) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "planting another user's link needs root";
    }
    if (read_text("/proc/sys/fs/protected_symlinks") != "1\n") {
        GTEST_SKIP() << "fs.protected_symlinks is off here";
    }
    Workspace space;
    write_text(space.root / "target.txt", "old\n");
    fs::create_directory(space.root / "shared");
    ASSERT_EQ(::chmod((space.root / "shared").c_str(), 01777), 0);
    const fs::path link = space.root / "shared" / "link.txt";
    fs::create_symlink(space.root / "target.txt", link);
    ASSERT_EQ(::lchown(link.c_str(), 4321, 4321), 0);
    const auto run = run_tool({"render", "in.vxo", "-o", "shared/link.txt"}, in(space.root));
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "kworender: shared/link.txt: cannot write: Permission denied\n");
    EXPECT_EQ(read_text(space.root / "target.txt"), "old\n");
    EXPECT_EQ(fs::read_symlink(link), space.root / "target.txt");
}

} // namespace
