// AtomicOutput on POSIX: the kernel follows the target's links and says where they lead; a
// temporary file in the final folder, opened once, is renamed over the target on commit.
#ifndef _WIN32

#include "atomic_output.hpp"

#include "atomic_output_shared.hpp"
#include "descriptor.hpp"
#include "descriptor_target.hpp"
#include "input.hpp"
#include "output.hpp"
#include "removal_on_signal.hpp"
#include "standard_descriptors.hpp"
#include "temporary_file.hpp"
#include "tool_error.hpp"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <optional>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kworender::io {
namespace {

namespace fs = std::filesystem;
using namespace atomic_output_shared;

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

} // namespace

void report_file_size_limit_as_error() {
    struct sigaction action {};
    if (sigaction(SIGXFSZ, nullptr, &action) == 0 && action.sa_handler == SIG_DFL) {
        action.sa_handler = SIG_IGN;
        sigaction(SIGXFSZ, &action, nullptr);
    }
}

AtomicOutput::AtomicOutput(const std::string& target) : target_(target_named(target)) {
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
    before_replace();
    if (::renameat(folder_, temporary_.c_str(), folder_, final_name_.c_str()) != 0) {
        throw ToolError(target_ + ": cannot replace: " + error_text());
    }
    committed_ = true;
}

} // namespace kworender::io

#endif
