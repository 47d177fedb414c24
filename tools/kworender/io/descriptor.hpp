// A POSIX descriptor that closes itself, for the few the tool opens only to look at a file or
// a folder, and the flags of such an open.
#pragma once

#ifndef _WIN32
#include <fcntl.h>
#include <unistd.h>

namespace kworender::io {

// Opens for looking up only: the kernel follows the links and says what it found, and nothing
// is read or written through it.
#ifdef O_PATH
inline constexpr int LOOK_UP_ONLY = O_PATH;
#else
inline constexpr int LOOK_UP_ONLY = O_RDONLY | O_NONBLOCK | O_NOCTTY;
#endif

struct Descriptor {
    int fd = -1;
    explicit Descriptor(int descriptor) : fd(descriptor) {}
    ~Descriptor() {
        if (fd >= 0) {
            ::close(fd);
        }
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
};

} // namespace kworender::io
#endif
