#include "atomic_output.hpp"

#include "descriptor.hpp"
#include "descriptor_target.hpp"
#include "input.hpp"
#include "output.hpp"
#include "standard_descriptors.hpp"
#include "temporary_file.hpp"
#include "tool_error.hpp"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <system_error>
#include <vector>

#include <sys/stat.h>
#ifndef _WIN32
#include <fcntl.h>
#include <unistd.h>
#else
#define WIN32_LEAN_AND_MEAN
#ifndef NOMINMAX
#define NOMINMAX
#endif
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

fs::path directory_of(const fs::path& file) {
    const fs::path parent = file.parent_path();
    return parent.empty() ? fs::path(".") : parent;
}

void (*before_replace_hook)() = nullptr;

// The temporary file a signal removes, and the file made through a link for the output
// (removed while it is still empty); null when there is none. On POSIX both are names in the
// folder open on interrupted_folder.
std::atomic<const char*> interrupted_temporary{nullptr};
std::atomic<const char*> interrupted_created{nullptr};
std::atomic<int> interrupted_folder{-1};
static_assert(std::atomic<const char*>::is_always_lock_free);
static_assert(std::atomic<int>::is_always_lock_free);

extern "C" void remove_temporary_and_die(int signal_number) {
#ifndef _WIN32
    const int folder = interrupted_folder.load();
    if (const char* temporary = interrupted_temporary.load()) {
        ::unlinkat(folder, temporary, 0);
    }
    if (const char* created = interrupted_created.load()) {
        struct stat info {};
        if (::fstatat(folder, created, &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(info.st_mode) &&
            info.st_size == 0) {
            ::unlinkat(folder, created, 0);
        }
    }
#else
    if (const char* temporary = interrupted_temporary.load()) {
        std::remove(temporary);
    }
#endif
    // The default action ends the process with the status a shell expects for the signal.
    std::signal(signal_number, SIG_DFL);
    std::raise(signal_number);
}

#ifndef _WIN32

// Every signal whose default action ends the process and that a process may catch, but
// SIGXFSZ, which the tool ignores (report_file_size_limit_as_error).
std::vector<int> ending_signals() {
    std::vector<int> signals = {SIGHUP,  SIGINT,  SIGQUIT, SIGILL,    SIGTRAP, SIGABRT,
                                SIGBUS,  SIGFPE,  SIGSEGV, SIGUSR1,   SIGUSR2, SIGPIPE,
                                SIGALRM, SIGTERM, SIGXCPU, SIGVTALRM, SIGPROF, SIGSYS};
#ifdef SIGIO
    signals.push_back(SIGIO);
#endif
#ifdef SIGPWR
    signals.push_back(SIGPWR);
#endif
#ifdef SIGSTKFLT
    signals.push_back(SIGSTKFLT);
#endif
#ifdef SIGRTMIN
    for (int signal_number = SIGRTMIN; signal_number <= SIGRTMAX; ++signal_number) {
        signals.push_back(signal_number);
    }
#endif
    return signals;
}

const std::vector<int>& handled_signals() {
    static const std::vector<int> signals = ending_signals();
    return signals;
}

sigset_t handled_signal_set() {
    sigset_t set;
    sigemptyset(&set);
    for (const int signal_number : handled_signals()) {
        sigaddset(&set, signal_number);
    }
    return set;
}

// Signals stay blocked while the temporary file is created and armed for removal, so that
// none can come between the two.
class BlockedSignals {
  public:
    BlockedSignals() {
        const sigset_t set = handled_signal_set();
        sigprocmask(SIG_BLOCK, &set, &previous_);
    }
    ~BlockedSignals() { sigprocmask(SIG_SETMASK, &previous_, nullptr); }
    BlockedSignals(const BlockedSignals&) = delete;
    BlockedSignals& operator=(const BlockedSignals&) = delete;

  private:
    sigset_t previous_;
};

// Only a signal left at its default action is taken over: one the tool was started with
// ignored (nohup, a background job) stays ignored, and a sanitizer's handler stays.
void arm_removal(int folder, const char* temporary, const char* created) {
    interrupted_folder.store(folder);
    interrupted_temporary.store(temporary);
    interrupted_created.store(created);
    for (const int signal_number : handled_signals()) {
        struct sigaction action {};
        if (sigaction(signal_number, nullptr, &action) != 0 || action.sa_handler != SIG_DFL) {
            continue;
        }
        action.sa_handler = remove_temporary_and_die;
        action.sa_mask = handled_signal_set(); // one removal at a time
        action.sa_flags = 0;
        sigaction(signal_number, &action, nullptr);
    }
}

void disarm_removal() {
    interrupted_temporary.store(nullptr);
    interrupted_created.store(nullptr);
    for (const int signal_number : handled_signals()) {
        struct sigaction action {};
        sigaction(signal_number, nullptr, &action);
        if (action.sa_handler == remove_temporary_and_die) {
            action.sa_handler = SIG_DFL;
            sigaction(signal_number, &action, nullptr);
        }
    }
}

std::string proc_path(int descriptor) {
    return "/proc/self/fd/" + std::to_string(descriptor);
}

// The path of the file open on descriptor as the kernel resolved it, every link followed
// under its rules (fs.protected_symlinks among them); empty when the system cannot say
// (no /proc) or the file has no path (a pipe, a socket).
std::string resolved_path(int descriptor) {
    std::string path(4096, '\0');
    const ssize_t length = ::readlink(proc_path(descriptor).c_str(), path.data(), path.size());
    if (length <= 0 || static_cast<std::size_t>(length) >= path.size() || path[0] != '/') {
        return {};
    }
    path.resize(static_cast<std::size_t>(length));
    return path;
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

void set_before_replace_hook(void (*hook)()) {
    before_replace_hook = hook;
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

namespace {

bool is_regular_file(std::FILE* stream) {
#ifndef _WIN32
    struct stat info {};
    return fstat(fileno(stream), &info) == 0 && S_ISREG(info.st_mode);
#else
    struct _stat64 info {};
    return _fstat64(_fileno(stream), &info) == 0 && (info.st_mode & _S_IFMT) == _S_IFREG;
#endif
}

} // namespace

void AtomicOutput::buffer_for_large_writes() {
    if (!is_regular_file(stream_)) {
        std::setvbuf(stream_, nullptr, _IONBF, 0);
        return;
    }
    static char buffer[std::size_t{1} << 20];
    static bool given = false;
    if (!given) {
        given = std::setvbuf(stream_, buffer, _IOFBF, sizeof buffer) == 0;
    }
}

void AtomicOutput::write(std::string_view bytes) {
    if (std::fwrite(bytes.data(), 1, bytes.size(), stream_) != bytes.size()) {
        fail_write(errno);
    }
}

void AtomicOutput::fail_write(int error) const {
    if (stream_ == stdout) {
        throw ToolError("standard output: " + error_text(error));
    }
    throw ToolError(target_ + ": cannot write: " + error_text(error));
}

#ifndef _WIN32

void report_file_size_limit_as_error() {
    struct sigaction action {};
    if (sigaction(SIGXFSZ, nullptr, &action) == 0 && action.sa_handler == SIG_DFL) {
        action.sa_handler = SIG_IGN;
        sigaction(SIGXFSZ, &action, nullptr);
    }
}

AtomicOutput::AtomicOutput(const std::string& target) : target_(target) {
    const auto descriptor =
        target_ == "-" ? std::optional<int>(STDOUT_FILENO) : descriptor_named_by(target_);
    if (descriptor) {
        // Written into the descriptor where it stands, as the shell set it up: appended to a
        // file opened for appending, after what was written before.
        require_open_at_start(*descriptor);
        if (*descriptor == STDOUT_FILENO) {
            refuse_output_on_input(STDOUT_FILENO, target_ == "-" ? "standard output" : target_);
            stream_ = stdout;
            return;
        }
        const int copy = ::fcntl(*descriptor, F_DUPFD_CLOEXEC, 0);
        if (copy < 0) {
            throw ToolError(target_ + ": cannot write: " + error_text());
        }
        Descriptor owned(copy);
        refuse_output_on_input(copy, target_);
        if (!(stream_ = ::fdopen(copy, "wb"))) {
            throw ToolError(target_ + ": cannot write: " + error_text());
        }
        owned.fd = -1;
        return;
    }
    // The kernel follows the links, with its own checks, and says where they lead.
    Descriptor found(::open(target_.c_str(), LOOK_UP_ONLY | O_CLOEXEC));
    struct stat info {};
    bool exists = found.fd >= 0 && ::fstat(found.fd, &info) == 0;
    if (found.fd < 0 && errno != ENOENT) {
        throw ToolError(target_ + ": cannot write: " + error_text());
    }
    std::optional<BlockedSignals> blocked; // from making the file to arming its removal
    if (!exists) {
        struct stat link {};
        if (::lstat(target_.c_str(), &link) == 0 && S_ISLNK(link.st_mode)) {
            // A link to a file that does not exist yet: the file is made through the link, so
            // the kernel's checks apply, and removed again unless the output is committed.
            blocked.emplace();
            found.fd = ::open(target_.c_str(), O_WRONLY | O_CREAT | O_NOCTTY | O_CLOEXEC, 0666);
            if (found.fd < 0 || ::fstat(found.fd, &info) != 0) {
                throw ToolError(target_ + ": cannot write: " + error_text());
            }
            exists = true;
            created_target_ = true;
            final_ = resolved_path(found.fd);
        }
    }
    try {
        open_found(found.fd, exists, info);
    } catch (...) {
        remove_created_target();
        throw;
    }
}

void AtomicOutput::open_found(int found, bool exists, const struct stat& info) {
    if (exists && S_ISDIR(info.st_mode)) {
        throw ToolError(target_ + ": cannot write: " + error_text(EISDIR));
    }
    if (exists) {
        refuse_output_on_input(found, target_);
    }
    if (exists && !S_ISREG(info.st_mode)) {
        // A device or a FIFO is written in place, as cp does; renaming over it would
        // replace it with a regular file. Opened again through the descriptor already
        // found, so it is the very file the name led to.
        int fd = ::open(proc_path(found).c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
        if (fd < 0 && errno == ENOENT) {
            fd = ::open(target_.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC); // no /proc here
        }
        if (fd < 0 || !(stream_ = ::fdopen(fd, "wb"))) {
            const int error = errno;
            if (fd >= 0) {
                ::close(fd);
            }
            throw ToolError(target_ + ": cannot open: " + error_text(error));
        }
        return;
    }
    final_ = exists ? resolved_path(found) : target_;
    if (final_.empty()) {
        struct stat link {};
        if (::lstat(target_.c_str(), &link) != 0 || S_ISLNK(link.st_mode)) {
            throw ToolError(target_ + ": cannot follow the link: the system does not say where it "
                                      "leads (/proc/self/fd)");
        }
        final_ = target_;
    }
    // The folder is opened once, and the temporary file made, renamed and removed through
    // it: should the folder be renamed or its path replaced by a link meanwhile, the file
    // still replaces the very target found, or goes again, and nothing stays behind.
    folder_ = ::open(directory_of(final_).c_str(), LOOK_UP_ONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder_ < 0) {
        throw ToolError(target_ + ": cannot create a file beside it: " + error_text());
    }
    final_name_ = fs::path(final_).filename().string();
    const BlockedSignals blocked;
    TemporaryFile file = create_temporary_file_at(folder_, TEMPORARY_STEM, "wb");
    if (!file.stream) {
        throw ToolError(target_ + ": cannot create a file beside it: " + error_text());
    }
    // Never more open than the file it replaces, not even while it is written.
    if (exists) {
        ::fchmod(::fileno(file.stream.get()), info.st_mode & 0600);
    }
    temporary_ = std::move(file.name);
    stream_ = file.stream.release();
    arm_removal(folder_, temporary_.c_str(), created_target_ ? final_name_.c_str() : nullptr);
}

AtomicOutput::~AtomicOutput() {
    if (stream_ && stream_ != stdout) {
        std::fclose(stream_);
    }
    if (!temporary_.empty()) {
        if (!committed_) {
            ::unlinkat(folder_, temporary_.c_str(), 0);
        }
        disarm_removal();
    }
    if (!committed_) {
        remove_created_target();
    }
    if (folder_ >= 0) {
        ::close(folder_);
    }
}

void AtomicOutput::remove_created_target() const {
    // Only while it is still the empty file made for this output: through the folder once it
    // is open, by its path before.
    const int folder = folder_ >= 0 ? folder_ : AT_FDCWD;
    const std::string& name = folder_ >= 0 ? final_name_ : final_;
    struct stat info {};
    if (created_target_ && !name.empty() &&
        ::fstatat(folder, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(info.st_mode) &&
        info.st_size == 0) {
        ::unlinkat(folder, name.c_str(), 0);
    }
}

void AtomicOutput::commit() {
    if (stream_ == stdout) {
        finish_stdout(errno); // the library's writes that failed left their reason there
        committed_ = true;
        return;
    }
    bool written = !std::ferror(stream_) && std::fflush(stream_) == 0;
    if (written && !temporary_.empty()) {
        struct stat old {};
        if (::fstatat(folder_, final_name_.c_str(), &old, 0) == 0 && S_ISREG(old.st_mode)) {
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
    if (before_replace_hook) {
        before_replace_hook();
    }
    if (::renameat(folder_, temporary_.c_str(), folder_, final_name_.c_str()) != 0) {
        throw ToolError(target_ + ": cannot replace: " + error_text());
    }
    committed_ = true;
}

#else

// Windows stops a process by SIGINT and SIGTERM alone of these, and has no SIGXFSZ.
void report_file_size_limit_as_error() {}

// Windows: the same temporary file and rename, with the old file's attributes kept; no links
// are followed.
AtomicOutput::AtomicOutput(const std::string& target) : target_(target), final_(target) {
    if (target_ == "-") {
        stream_ = stdout;
        return;
    }
    TemporaryFile file =
        create_temporary_file((directory_of(final_) / TEMPORARY_STEM).string(), "wb");
    if (!file.stream) {
        throw ToolError(target_ + ": cannot create a file beside it: " + error_text());
    }
    temporary_ = std::move(file.name);
    stream_ = file.stream.release();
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
        finish_stdout(errno); // the library's writes that failed left their reason there
        committed_ = true;
        return;
    }
    const bool written = !std::ferror(stream_) && std::fflush(stream_) == 0;
    const int closed = std::fclose(stream_);
    stream_ = nullptr;
    if (!written || closed != 0) {
        throw ToolError(target_ + ": cannot write: " + error_text());
    }
    if (before_replace_hook) {
        before_replace_hook();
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

} // namespace kworender::io
