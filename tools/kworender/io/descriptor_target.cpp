#include "descriptor_target.hpp"

#include "descriptor.hpp"
#include "standard_descriptors.hpp"
#include "tool_error.hpp"

#include <cerrno>
#include <cstring>

#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#ifdef __linux__
#include <linux/openat2.h>
#include <sys/syscall.h>
#endif
#endif

namespace kworender::io {

#ifndef _WIN32
namespace {

bool same_file(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino &&
           (a.st_mode & S_IFMT) == (b.st_mode & S_IFMT);
}

bool open_on(int descriptor, const struct stat& file) {
    struct stat info {};
    return ::fstat(descriptor, &info) == 0 && same_file(info, file);
}

[[noreturn]] void throw_bad_descriptor(const std::string& target, std::optional<int> number) {
    const std::string name =
        number && *number >= 0 && *number <= 2 ? standard_descriptor_name(*number) : target;
    throw ToolError(name + ": " + std::strerror(EBADF));
}

// Whether the folder open on parent is the process's own list of descriptors (/proc/self/fd,
// or its thread's), however the path to it was spelled.
bool is_own_descriptor_folder(int parent) {
    struct stat folder {};
    if (::fstat(parent, &folder) != 0) {
        return false;
    }
    for (const char* own : {"/proc/self/fd", "/proc/thread-self/fd"}) {
        const Descriptor list(::open(own, LOOK_UP_ONLY | O_DIRECTORY | O_CLOEXEC));
        if (list.fd >= 0 && open_on(list.fd, folder)) {
            return true;
        }
    }
    return false;
}

// Whether the last part of the path, as the kernel resolves it from parent, goes through one
// of /proc's links to an open file; spelled (the path read as a name of a descriptor) decides
// where the kernel cannot say.
bool ends_in_a_magic_link(int parent, const std::string& last, bool spelled) {
#if defined(__linux__) && defined(SYS_openat2)
    open_how how{};
    how.flags = O_PATH | O_CLOEXEC;
    how.resolve = RESOLVE_NO_MAGICLINKS;
    const long found = ::syscall(SYS_openat2, parent, last.c_str(), &how, sizeof how);
    if (found >= 0) {
        ::close(static_cast<int>(found));
        return false;
    }
    if (errno == ELOOP) {
        return true;
    }
#else
    (void)parent;
    (void)last;
#endif
    return spelled;
}

} // namespace

std::optional<int> descriptor_named_by(const std::string& target) {
    // The folder and the last part, so that the last part is resolved on its own: a link to
    // an open file there makes the whole path a descriptor's name (/proc/self/cwd/out.txt goes
    // through such a link too, but only on its way to a folder).
    const std::size_t slash = target.find_last_of('/');
    const std::string folder = slash == std::string::npos ? "."
                               : slash == 0               ? "/"
                                                          : target.substr(0, slash);
    const std::string last = slash == std::string::npos ? target : target.substr(slash + 1);
    const std::optional<int> spelled = named_descriptor(target);
    const Descriptor parent(::open(folder.c_str(), LOOK_UP_ONLY | O_DIRECTORY | O_CLOEXEC));
    if (last.empty() || parent.fd < 0) {
        return std::nullopt; // not a file's name: opening it says what is wrong
    }
    const Descriptor found(::openat(parent.fd, last.c_str(), LOOK_UP_ONLY | O_CLOEXEC));
    if (found.fd < 0) {
        // A number in the descriptor folder that is not open now was not open at start.
        if (errno == ENOENT &&
            (is_own_descriptor_folder(parent.fd) || (spelled && !open_at_start(*spelled)))) {
            throw_bad_descriptor(target, spelled);
        }
        return std::nullopt;
    }
    struct stat file {};
    if (::fstat(found.fd, &file) != 0 ||
        !ends_in_a_magic_link(parent.fd, last, spelled.has_value())) {
        return std::nullopt;
    }
    // The spelled number first, so that of two descriptors on one file the one named is used.
    if (spelled && open_on(*spelled, file)) {
        if (!open_at_start(*spelled)) {
            throw_bad_descriptor(target, spelled);
        }
        return spelled;
    }
    // Of the others, one that can be written: a device such as /dev/null may be open on
    // standard input too.
    for (const int descriptor : descriptors_open_at_start()) {
        if (open_on(descriptor, file) && (::fcntl(descriptor, F_GETFL) & O_ACCMODE) != O_RDONLY) {
            return descriptor;
        }
    }
    // A file the tool opened itself since (a temporary file, an input) on a descriptor that
    // was closed at start.
    for (int descriptor = 0; descriptor < 1024; ++descriptor) {
        if (descriptor != found.fd && descriptor != parent.fd && open_on(descriptor, file)) {
            throw_bad_descriptor(target, spelled);
        }
    }
    return std::nullopt; // another process's descriptor: a file like any other
}

#else

std::optional<int> descriptor_named_by(const std::string&) {
    return std::nullopt;
}

#endif

} // namespace kworender::io
