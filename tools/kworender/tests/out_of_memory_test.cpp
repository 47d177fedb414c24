// The tool itself, run with a limited address space: running out of memory ends in one line
// and status 1, not in an abort.
#include "form_file_builder.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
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
    std::string err;
};

// Runs the tool with argv, its address space limited, its standard error into err_file.
Finished run_limited(const std::vector<std::string>& args, const std::string& err_file) {
    const pid_t child = fork();
    if (child == 0) {
        const rlimit limit{ADDRESS_SPACE, ADDRESS_SPACE};
        const int err = open(err_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (setrlimit(RLIMIT_AS, &limit) != 0 || err < 0 || dup2(err, 2) < 0) {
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
    std::ifstream in(err_file, std::ios::binary);
    run.err.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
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

    const Finished run = run_limited({KWORENDER_TOOL, "build", path, "-o", dir.file("large.vxo")},
                                     dir.file("stderr.txt"));
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "kworender: out of memory\n");
    EXPECT_FALSE(std::filesystem::exists(dir.file("large.vxo")));
}

} // namespace
