#include "atomic_output.hpp"

#include "new_file.hpp"
#include "tool_error.hpp"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>

#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#else
#define WIN32_LEAN_AND_MEAN
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <random>
#include <windows.h>
#endif

namespace kworender::io {
namespace {

namespace fs = std::filesystem;

std::string error_text(int error = errno) {
    return std::strerror(error);
}

// A short name, so that it fits beside any target whose own name fits.
constexpr const char* TEMPORARY_STEM = ".kworender-";

void flush_stdout() {
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
        throw ToolError("standard output: " + error_text());
    }
}

fs::path directory_of(const fs::path& file) {
    const fs::path parent = file.parent_path();
    return parent.empty() ? fs::path(".") : parent;
}

// The temporary file an interrupting signal removes; null when there is none.
std::atomic<const char*> interrupted_temporary{nullptr};
static_assert(std::atomic<const char*>::is_always_lock_free);

extern "C" void remove_temporary_and_die(int signal_number) {
    if (const char* temporary = interrupted_temporary.load()) {
#ifndef _WIN32
        ::unlink(temporary);
#else
        std::remove(temporary);
#endif
    }
    // The default action ends the process with the status a shell expects for the signal.
    std::signal(signal_number, SIG_DFL);
    std::raise(signal_number);
}

#ifndef _WIN32

constexpr int INTERRUPTING_SIGNALS[] = {SIGINT, SIGTERM, SIGHUP};

// Signals stay blocked while the temporary file is created and armed for removal, so that
// none can come between the two.
class BlockedSignals {
  public:
    BlockedSignals() {
        sigset_t set;
        sigemptyset(&set);
        for (const int signal_number : INTERRUPTING_SIGNALS) {
            sigaddset(&set, signal_number);
        }
        sigprocmask(SIG_BLOCK, &set, &previous_);
    }
    ~BlockedSignals() { sigprocmask(SIG_SETMASK, &previous_, nullptr); }
    BlockedSignals(const BlockedSignals&) = delete;
    BlockedSignals& operator=(const BlockedSignals&) = delete;

  private:
    sigset_t previous_;
};

void arm_removal(const char* temporary) {
    interrupted_temporary.store(temporary);
    for (const int signal_number : INTERRUPTING_SIGNALS) {
        struct sigaction action {};
        sigaction(signal_number, nullptr, &action);
        if (action.sa_handler == SIG_IGN) {
            continue; // run under nohup or in the background: the signal stays ignored
        }
        action.sa_handler = remove_temporary_and_die;
        sigemptyset(&action.sa_mask);
        action.sa_flags = 0;
        sigaction(signal_number, &action, nullptr);
    }
}

void disarm_removal() {
    interrupted_temporary.store(nullptr);
    for (const int signal_number : INTERRUPTING_SIGNALS) {
        struct sigaction action {};
        sigaction(signal_number, nullptr, &action);
        if (action.sa_handler == remove_temporary_and_die) {
            action.sa_handler = SIG_DFL;
            sigaction(signal_number, &action, nullptr);
        }
    }
}

// The file a chain of symlinks ends at (it may not exist yet).
std::string follow_symlinks(const std::string& target) {
    constexpr int MAX_LINKS = 40; // as the kernel allows
    fs::path path = target;
    for (int link = 0; link < MAX_LINKS; ++link) {
        struct stat info {};
        if (::lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) {
            return path.string();
        }
        std::error_code error;
        const fs::path next = fs::read_symlink(path, error);
        if (error) {
            throw ToolError(target + ": cannot follow the link: " + error.message());
        }
        path = path.parent_path() / next; // an absolute next replaces the whole path
    }
    throw ToolError(target + ": cannot follow the link: " + error_text(ELOOP));
}

mode_t process_umask() {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return mask;
}

// Gives the temporary file the old file's owner, group and permission bits where the process
// may set them. Bits that would now apply to someone else are dropped: the group's when the
// group could not be kept, set-user-ID and set-group-ID when their owner could not.
void take_over_attributes(int fd, const struct stat& old) {
    mode_t mode = old.st_mode & 07777;
    if (::fchown(fd, old.st_uid, old.st_gid) != 0) {
        if (::fchown(fd, static_cast<uid_t>(-1), old.st_gid) != 0) {
            mode &= ~static_cast<mode_t>(02070);
        }
        struct stat now {};
        if (::fstat(fd, &now) != 0 || now.st_uid != old.st_uid) {
            mode &= ~static_cast<mode_t>(04000);
        }
    }
    ::fchmod(fd, mode);
}

#else

// The attributes that belong to the file replaced and so go over to the new one, as its
// mode does on POSIX.
constexpr DWORD KEPT_ATTRIBUTES = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN |
                                  FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE;

DWORD settable(DWORD attributes) {
    return attributes == 0 ? FILE_ATTRIBUTE_NORMAL : attributes;
}

#endif

} // namespace

#ifndef _WIN32

AtomicOutput::AtomicOutput(const std::string& target) : target_(target) {
    if (target_ == "-") {
        stream_ = stdout;
        return;
    }
    // What the name leads to is asked of the kernel first: a link under /proc/self/fd (as
    // /dev/stdout is) reads as "pipe:[N]" for a pipe, which names no file to follow.
    struct stat info {};
    bool exists = ::stat(target_.c_str(), &info) == 0;
    if (!exists || S_ISREG(info.st_mode)) {
        final_ = follow_symlinks(target_);
        exists = ::stat(final_.c_str(), &info) == 0;
    } else {
        final_ = target_;
    }
    if (!exists && errno != ENOENT) {
        throw ToolError(target_ + ": cannot write: " + error_text());
    }
    if (exists && S_ISDIR(info.st_mode)) {
        throw ToolError(target_ + ": cannot write: " + error_text(EISDIR));
    }
    if (exists && !S_ISREG(info.st_mode)) {
        // A device or a FIFO is written in place, as cp does; renaming over it would
        // replace it with a regular file.
        const int fd = ::open(final_.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
        if (fd < 0 || !(stream_ = ::fdopen(fd, "wb"))) {
            const int error = errno;
            if (fd >= 0) {
                ::close(fd);
            }
            throw ToolError(target_ + ": cannot open: " + error_text(error));
        }
        return;
    }
    const BlockedSignals blocked;
    temporary_ = (directory_of(final_) / TEMPORARY_STEM).string() + "XXXXXX";
    const int fd = ::mkostemp(temporary_.data(), O_CLOEXEC); // created 0600
    if (fd < 0) {
        const int error = errno;
        temporary_.clear();
        throw ToolError(target_ + ": cannot create a file beside it: " + error_text(error));
    }
    // Never more open than the file it replaces, not even while it is written.
    if (exists) {
        ::fchmod(fd, info.st_mode & 0600);
    }
    stream_ = ::fdopen(fd, "wb");
    if (!stream_) {
        const int error = errno;
        ::close(fd);
        ::unlink(temporary_.c_str());
        temporary_.clear();
        throw ToolError(target_ + ": cannot write: " + error_text(error));
    }
    arm_removal(temporary_.c_str());
}

AtomicOutput::~AtomicOutput() {
    if (stream_ && stream_ != stdout) {
        std::fclose(stream_);
    }
    if (!temporary_.empty()) {
        if (!committed_) {
            ::unlink(temporary_.c_str());
        }
        disarm_removal();
    }
}

void AtomicOutput::commit() {
    if (stream_ == stdout) {
        flush_stdout();
        committed_ = true;
        return;
    }
    bool written = !std::ferror(stream_) && std::fflush(stream_) == 0;
    if (written && !temporary_.empty()) {
        struct stat old {};
        if (::stat(final_.c_str(), &old) == 0 && S_ISREG(old.st_mode)) {
            take_over_attributes(::fileno(stream_), old);
        } else {
            ::fchmod(::fileno(stream_), 0666 & ~process_umask());
        }
        written = ::fsync(::fileno(stream_)) == 0 || errno == EINVAL;
    }
    const int write_error = errno;
    const int closed = std::fclose(stream_);
    stream_ = nullptr;
    if (!written || closed != 0) {
        throw ToolError(target_ + ": cannot write: " + error_text(written ? errno : write_error));
    }
    if (temporary_.empty()) {
        committed_ = true;
        return;
    }
    // Lets a test interrupt the run at its last moment: the file is written, OUT not yet
    // replaced.
    if (std::getenv("KWORENDER_TEST_HOLD_BEFORE_RENAME")) {
        std::fputs("kworender: holding before the rename\n", stderr);
        ::pause();
    }
    if (::rename(temporary_.c_str(), final_.c_str()) != 0) {
        throw ToolError(target_ + ": cannot replace: " + error_text());
    }
    committed_ = true;
}

#else

// Windows: the same temporary file and rename, with the old file's attributes kept; no links
// are followed.
AtomicOutput::AtomicOutput(const std::string& target) : target_(target), final_(target) {
    if (target_ == "-") {
        stream_ = stdout;
        return;
    }
    std::random_device random;
    for (int attempt = 0; attempt < 100 && !stream_; ++attempt) {
        temporary_ = (directory_of(final_) / TEMPORARY_STEM).string() + std::to_string(random());
        stream_ = create_new_file(temporary_);
        if (!stream_ && errno != EEXIST) {
            break;
        }
    }
    if (!stream_) {
        const int error = errno;
        temporary_.clear();
        throw ToolError(target_ + ": cannot create a file beside it: " + error_text(error));
    }
    interrupted_temporary.store(temporary_.c_str());
    std::signal(SIGINT, remove_temporary_and_die);
    std::signal(SIGTERM, remove_temporary_and_die);
}

AtomicOutput::~AtomicOutput() {
    if (stream_ && stream_ != stdout) {
        std::fclose(stream_);
    }
    if (!temporary_.empty()) {
        if (!committed_) {
            std::remove(temporary_.c_str());
        }
        interrupted_temporary.store(nullptr);
        std::signal(SIGINT, SIG_DFL);
        std::signal(SIGTERM, SIG_DFL);
    }
}

void AtomicOutput::commit() {
    if (stream_ == stdout) {
        flush_stdout();
        committed_ = true;
        return;
    }
    const bool written = !std::ferror(stream_) && std::fflush(stream_) == 0;
    const int closed = std::fclose(stream_);
    stream_ = nullptr;
    if (!written || closed != 0) {
        throw ToolError(target_ + ": cannot write: " + error_text());
    }
    // The new file takes the old one's attributes before it takes its name. A read-only file
    // cannot be replaced, so it loses that attribute first, and gets it back if the rename
    // fails.
    const DWORD old = ::GetFileAttributesA(final_.c_str());
    const bool replacing = old != INVALID_FILE_ATTRIBUTES && !(old & FILE_ATTRIBUTE_DIRECTORY);
    if (replacing) {
        ::SetFileAttributesA(temporary_.c_str(), settable(old & KEPT_ATTRIBUTES));
        if (old & FILE_ATTRIBUTE_READONLY) {
            ::SetFileAttributesA(final_.c_str(), settable(old & ~DWORD{FILE_ATTRIBUTE_READONLY}));
        }
    }
    std::error_code error;
    fs::rename(temporary_, final_, error);
    if (error) {
        if (replacing) {
            ::SetFileAttributesA(final_.c_str(), old);
            // So that the destructor can remove it.
            ::SetFileAttributesA(temporary_.c_str(), FILE_ATTRIBUTE_NORMAL);
        }
        throw ToolError(target_ + ": cannot replace: " + error.message());
    }
    committed_ = true;
}

#endif

void write_file_atomically(const std::string& path, std::span<const uint8_t> bytes) {
    AtomicOutput output(path);
    if (std::fwrite(bytes.data(), 1, bytes.size(), output.stream()) != bytes.size()) {
        throw ToolError((path == "-" ? std::string("standard output") : path + ": cannot write") +
                        ": " + error_text());
    }
    output.commit();
}

void refuse_output_over_inputs(const std::string& output,
                               std::initializer_list<std::string> inputs) {
    std::error_code error;
    if (output == "-" || !fs::is_regular_file(fs::status(output, error))) {
        return;
    }
    for (const std::string& input : inputs) {
        if (input != "-" && fs::equivalent(output, input, error) && !error) {
            throw ToolError(output + ": is the input " + input + " itself; not writing over it");
        }
    }
}

} // namespace kworender::io
