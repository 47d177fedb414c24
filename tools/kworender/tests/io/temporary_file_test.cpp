// The tool's temporary files go where TMPDIR says: the scratch file of json and of the pages
// that spill, and the private copy of a form file that cannot be read twice.
#include "io/temporary_file.hpp"

#include "form_file_builder.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// Sets an environment variable for the scope, as it was after.
class ScopedVariable {
  public:
    ScopedVariable(const char* name, const std::string& value) : name_(name) {
        if (const char* old = std::getenv(name)) {
            old_ = old;
        }
        ::setenv(name, value.c_str(), 1);
    }
    ~ScopedVariable() {
        if (old_) {
            ::setenv(name_, old_->c_str(), 1);
        } else {
            ::unsetenv(name_);
        }
    }
    ScopedVariable(const ScopedVariable&) = delete;
    ScopedVariable& operator=(const ScopedVariable&) = delete;

  private:
    const char* name_;
    std::optional<std::string> old_;
};

// Where the kernel says the file open on descriptor lies (a nameless one too).
std::string where_open(int descriptor) {
    std::error_code error;
    return fs::read_symlink("/proc/self/fd/" + std::to_string(descriptor), error).string();
}

TEST(TemporaryFile, TheScratchStreamLiesInTmpdirAndHasNoNameThere) {
    if (!fs::exists("/proc/self/fd")) {
        GTEST_SKIP() << "no /proc here to say where a file lies";
    }
    kwo_test::TempDir dir;
    const fs::path folder = fs::canonical(dir.file(""));
    const ScopedVariable tmpdir("TMPDIR", folder.string());
    EXPECT_EQ(kworender::io::temporary_folder(), folder);
    const kworender::io::Stream scratch = kworender::io::open_scratch_stream();
    ASSERT_TRUE(scratch);
    ASSERT_GE(std::fputs("pages", scratch.get()), 0);
    EXPECT_TRUE(where_open(::fileno(scratch.get())).starts_with(folder.string() + "/"))
        << where_open(::fileno(scratch.get()));
    EXPECT_TRUE(fs::is_empty(folder)); // gone, however the tool ends
}

TEST(TemporaryFile, AFolderThatIsNoneFallsBackToTheCurrentOne) {
    kwo_test::TempDir dir;
    const ScopedVariable tmpdir("TMPDIR", dir.file("no such folder"));
    EXPECT_EQ(kworender::io::temporary_folder(), fs::path("."));
}

} // namespace
