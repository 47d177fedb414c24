/*
 * Takes a snapshot of the open descriptors at startup, puts /dev/null on the gaps among 0, 1 and
 * 2, and answers later questions from what it recorded. open_closed_standard_descriptors writes
 * the shared state, a sorted list and three closed flags; the other functions only read it, so the
 * snapshot has to come before the tool opens anything. Recognising a path as a descriptor's name
 * uses the spelling alone and none of that state. On Windows nothing is recorded and no path names
 * a descriptor.
 */
#include "standard_descriptors.hpp"

#include "tool_error.hpp"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <filesystem>
#include <string>

#ifndef _WIN32
#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>
#endif

namespace kworender::io {
namespace {

// Stays true after /dev/null has filled the slot, when fcntl alone would report the descriptor as
// open.
bool closed_at_start[3] = {false, false, false};

struct StartDescriptors {
    // Tells a snapshot that found nothing open from one that was never taken.
    bool recorded = false;
    std::vector<int> open;
};

StartDescriptors& start_descriptors() {
    static StartDescriptors descriptors;
    return descriptors;
}

#ifndef _WIN32
// The descriptors open now: those /proc/self/fd lists, or where there is none, those below
// 1024 that fcntl knows.
std::vector<int> open_descriptors() {
    std::vector<int> open;
    if (DIR* listing = ::opendir("/proc/self/fd")) {
        // The listing shows the descriptor opendir itself uses, which is closed again before this
        // returns, so it is left out.
        const int own = ::dirfd(listing);
        while (const dirent* entry = ::readdir(listing)) {
            int number = -1;
            const std::string_view name(entry->d_name);
            const auto [end, error] =
                std::from_chars(name.data(), name.data() + name.size(), number);
            // The entries "." and ".." are no numbers and drop out here.
            if (error == std::errc() && end == name.data() + name.size() && number != own) {
                open.push_back(number);
            }
        }
        ::closedir(listing);
        // readdir promises no order, and open_at_start searches the list by halves.
        std::sort(open.begin(), open.end());
        return open;
    }
    for (int descriptor = 0; descriptor < 1024; ++descriptor) {
        if (::fcntl(descriptor, F_GETFD) != -1) {
            open.push_back(descriptor);
        }
    }
    return open;
}

// N of "PREFIXN" when the rest of the path is a descriptor number alone.
std::optional<int> number_after(std::string_view path, std::string_view prefix) {
    if (!path.starts_with(prefix) || path.size() == prefix.size()) {
        return std::nullopt;
    }
    const std::string_view digits = path.substr(prefix.size());
    int number = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
    // With the prefix /dev/fd/, "/dev/fd/3" gives 3, while "/dev/fd/3/x" stops at the slash and
    // gives none. A number too large for int and a negative one are refused as well.
    if (error != std::errc() || end != digits.data() + digits.size() || number < 0) {
        return std::nullopt;
    }
    return number;
}
#endif

} // namespace

void open_closed_standard_descriptors() {
#ifndef _WIN32
    // Recorded before the loop, or the /dev/null descriptors opened there would count as the
    // caller's own.
    start_descriptors().open = open_descriptors();
    start_descriptors().recorded = true;
    for (int descriptor = 0; descriptor <= 2; ++descriptor) {
        if (::fcntl(descriptor, F_GETFD) != -1 || errno != EBADF) {
            continue;
        }
        closed_at_start[descriptor] = true;
        // The lowest free descriptor is this one, since those below it are open by now.
        const int null = ::open("/dev/null", descriptor == 0 ? O_WRONLY : O_RDONLY);
        // With 0 and 2 closed, the opens return 0 and then 2, and both stay open for the rest of
        // the run. Only a number that landed elsewhere is moved into place and its spare closed.
        if (null != descriptor && null >= 0) {
            ::dup2(null, descriptor);
            ::close(null);
        }
    }
#endif
}

bool open_at_start(int descriptor) {
#ifndef _WIN32
    const StartDescriptors& start = start_descriptors();
    if (!start.recorded) {
        return ::fcntl(descriptor, F_GETFD) != -1;
    }
    return std::binary_search(start.open.begin(), start.open.end(), descriptor);
#else
    return descriptor >= 0 && descriptor <= 2 && !closed_at_start[descriptor];
#endif
}

const std::vector<int>& descriptors_open_at_start() {
    return start_descriptors().open;
}

std::string standard_descriptor_name(int descriptor) {
    switch (descriptor) {
    case 0:
        return "standard input";
    case 1:
        return "standard output";
    default:
        return "standard error";
    }
}

void require_open_at_start(int descriptor) {
    // The range is tested first because the flags have just three entries.
    if (descriptor >= 0 && descriptor <= 2 && closed_at_start[descriptor]) {
        throw ToolError(standard_descriptor_name(descriptor) + ": " + std::strerror(EBADF));
    }
}

std::optional<int> named_descriptor(std::string_view spelled) {
#ifndef _WIN32
    // Folding is textual, so "/dev//fd/./3" becomes "/dev/fd/3" without any link being followed.
    const std::string normal = std::filesystem::path(spelled).lexically_normal().string();
    const std::string_view path = normal;
    constexpr std::string_view STANDARD[] = {"/dev/stdin", "/dev/stdout", "/dev/stderr"};
    for (int descriptor = 0; descriptor <= 2; ++descriptor) {
        if (path == STANDARD[descriptor]) {
            return descriptor;
        }
    }
    // Kept in a named string because the prefix list below only views it.
    const std::string own = "/proc/" + std::to_string(::getpid()) + "/fd/";
    for (const std::string_view prefix :
         {std::string_view("/dev/fd/"), std::string_view("/proc/self/fd/"),
          std::string_view("/proc/thread-self/fd/"), std::string_view(own)}) {
        if (const auto number = number_after(path, prefix)) {
            return number;
        }
    }
#else
    (void)spelled;
#endif
    return std::nullopt;
}

} // namespace kworender::io
