// A POSIX descriptor that closes itself, for the few the tool opens only to look at a file or
// a folder.
#pragma once

#ifndef _WIN32
#include <unistd.h>

namespace kworender::io {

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
