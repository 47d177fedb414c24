// A file that this call alone creates, open for binary writing, on Windows. The "x" mode of
// fopen is not known to the old msvcrt.dll that kworender.exe may run on, so the runtime's
// own _open flags say "create, and fail if it exists".
#pragma once

#ifdef _WIN32
#include <cstdio>
#include <fcntl.h>
#include <io.h>
#include <string>
#include <sys/stat.h>

namespace kworender::io {

// Null with errno set (EEXIST when the name is taken) when the file cannot be created.
inline std::FILE* create_new_file(const std::string& path) {
    const int descriptor =
        _open(path.c_str(), _O_CREAT | _O_EXCL | _O_WRONLY | _O_BINARY, _S_IREAD | _S_IWRITE);
    if (descriptor < 0) {
        return nullptr;
    }
    std::FILE* file = _fdopen(descriptor, "wb");
    if (!file) {
        _close(descriptor);
    }
    return file;
}

} // namespace kworender::io
#endif
