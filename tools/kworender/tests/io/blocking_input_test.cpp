// Inputs are opened without waiting. A regular file can still make an open wait: one that
// another process holds a write lease on, until the lease is broken (45 s by default), as
// /proc/kmsg makes a read wait. Each command refuses it at once instead.
#include "tests/tool_process.hpp"

#include "form_file_builder.hpp"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <filesystem>

namespace {

namespace fs = std::filesystem;
using kworender_test::run_tool;
using kworender_test::ToolOptions;

// A write lease held by this process on path while this lives: anyone else's open waits.
class WriteLease {
  public:
    explicit WriteLease(const std::string& path) : fd_(::open(path.c_str(), O_RDONLY)) {
        // Breaking the lease signals the holder, whose default action for SIGIO is to end.
        previous_ = ::signal(SIGIO, SIG_IGN);
        held_ = fd_ >= 0 && ::fcntl(fd_, F_SETLEASE, F_WRLCK) == 0;
    }
    ~WriteLease() {
        if (held_) {
            ::fcntl(fd_, F_SETLEASE, F_UNLCK);
        }
        if (fd_ >= 0) {
            ::close(fd_);
        }
        ::signal(SIGIO, previous_);
    }
    WriteLease(const WriteLease&) = delete;
    WriteLease& operator=(const WriteLease&) = delete;

    bool held() const { return held_; }

  private:
    int fd_;
    bool held_ = false;
    sighandler_t previous_;
};

TEST(BlockingInput, IsRefusedAtOnce) {
    kwo_test::TempDir dir;
    const fs::path root = dir.file("");
    fs::copy_file(KWORENDER_FIXTURE_DIR "/two_forms.vxo", root / "leased.vxo");
    fs::copy_file(KWORENDER_DATA_DIR "/two_forms_document.txt", root / "leased.txt");
    fs::copy_file(KWORENDER_DATA_DIR "/two_forms.src", root / "leased.src");
    struct Case {
        std::vector<std::string> args;
        const char* input;
        int status;
    };
    const Case cases[] = {
        {{"render", "leased.vxo"}, "leased.vxo", 1},
        {{"list", "leased.vxo"}, "leased.vxo", 1},
        {{"dump", "leased.vxo"}, "leased.vxo", 1},
        {{"check", "leased.txt"}, "leased.txt", 1},
        {{"preview", "--document", "leased.txt"}, "leased.txt", 1},
        {{"diff", "leased.txt", "leased.txt"}, "leased.txt", 2},
        {{"build", "leased.src", "-o", "out.vxo"}, "leased.src", 1},
    };
    ToolOptions options;
    options.directory = root.string();
    options.timeout_ms = 10'000;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args[0] + " " + c.args.back());
        const WriteLease lease((root / c.input).string());
        if (!lease.held()) {
            GTEST_SKIP() << "this file system takes no leases";
        }
        const auto run = run_tool(c.args, options);
        EXPECT_FALSE(run.timed_out) << "the open waited for the lease";
        EXPECT_EQ(run.status, c.status);
        EXPECT_EQ(run.err, "kworender: " + std::string(c.input) +
                               ": cannot open: Resource temporarily unavailable\n");
        EXPECT_FALSE(fs::exists(root / "out.vxo"));
    }
}

} // namespace
