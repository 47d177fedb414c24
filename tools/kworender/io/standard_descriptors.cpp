/*
 * Keeps a record, shared by the whole process, of which standard descriptors were closed at
 * startup. open_closed_standard_descriptors fills it, so it has to run before
 * require_open_at_start, which until then takes every descriptor as open. named_descriptor does
 * not use the record: it only parses the path's text, and its result can be passed to that check.
 */
#include "standard_descriptors.hpp"

#include "tool_error.hpp"

#include <cerrno>
#include <charconv>
#include <cstring>
#include <string>

#ifndef _WIN32
#include <fcntl.h>
#include <unistd.h>
#endif

namespace kworender::io {
namespace {

bool closed_at_start[3] = {false, false, false};

#ifndef _WIN32
// N of "PREFIXN" when the rest of the path is a descriptor number alone.
std::optional<int> number_after(std::string_view path, std::string_view prefix) {
    if (!path.starts_with(prefix) || path.size() == prefix.size()) {
        return std::nullopt;
    }
    const std::string_view digits = path.substr(prefix.size());
    int number = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
    // The whole rest must be the number: "3x" stops before the end, a value too big for int sets
    // error, and "-1", which from_chars accepts, fails the last test.
    if (error != std::errc() || end != digits.data() + digits.size() || number < 0) {
        return std::nullopt;
    }
    return number;
}
#endif

} // namespace

void open_closed_standard_descriptors() {
#ifndef _WIN32
    for (int descriptor = 0; descriptor <= 2; ++descriptor) {
        if (::fcntl(descriptor, F_GETFD) != -1 || errno != EBADF) {
            continue;
        }
        // Recorded before the open below, because afterwards the descriptor looks like any other
        // open one.
        closed_at_start[descriptor] = true;
        // The lowest free descriptor is this one, since those below it are open by now.
        const int null = ::open("/dev/null", descriptor == 0 ? O_WRONLY : O_RDONLY);
        if (null != descriptor && null >= 0) {
            ::dup2(null, descriptor);
            ::close(null);
        }
    }
#endif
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
    // The range test comes first and keeps the index inside the array for numbers such as 7, which
    // named_descriptor can give.
    if (descriptor >= 0 && descriptor <= 2 && closed_at_start[descriptor]) {
        throw ToolError(standard_descriptor_name(descriptor) + ": " + std::strerror(EBADF));
    }
}

std::optional<int> named_descriptor(std::string_view path) {
#ifndef _WIN32
    constexpr std::string_view STANDARD[] = {"/dev/stdin", "/dev/stdout", "/dev/stderr"};
    for (int descriptor = 0; descriptor <= 2; ++descriptor) {
        if (path == STANDARD[descriptor]) {
            return descriptor;
        }
    }
    const std::string own = "/proc/" + std::to_string(::getpid()) + "/fd/";
    for (const std::string_view prefix :
         {std::string_view("/dev/fd/"), std::string_view("/proc/self/fd/"),
          std::string_view("/proc/thread-self/fd/"), std::string_view(own)}) {
        // Whether the number is open is not looked at: "/proc/self/fd/9" fails the first prefix
        // and gives 9 at the second.
        if (const auto number = number_after(path, prefix)) {
            return number;
        }
    }
#else
    (void)path;
#endif
    return std::nullopt;
}

} // namespace kworender::io
