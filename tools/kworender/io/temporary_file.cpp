/*
 * Makes new files under random names and hands each back as a stream that owns it. Named files
 * come with their name and stay on disk until someone removes them; scratch streams need no such
 * care, as their file goes by itself. A null stream is how failure is told. On POSIX, mkostemp
 * picks the name when a path is given, and a loop over openat does so when a folder descriptor is
 * given; on Windows one loop over _open serves both named and scratch files.
 */
#include "temporary_file.hpp"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <random>
#include <sys/stat.h>
#define WIN32_LEAN_AND_MEAN
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#else
#include <fcntl.h>
#include <random>
#include <unistd.h>
#endif

namespace kworender::io {

std::filesystem::path temporary_folder() {
    std::error_code ignored;
    std::filesystem::path folder = std::filesystem::temp_directory_path(ignored);
    // The overload taking an error code returns an empty path on failure instead of throwing.
    return folder.empty() ? std::filesystem::path(".") : folder;
}

#ifndef _WIN32

TemporaryFile create_temporary_file(const std::string& stem, const char* mode) {
    TemporaryFile file;
    // mkostemp overwrites the six X in place, so afterwards this string holds the real name.
    std::string pattern = stem + "XXXXXX";
    const int descriptor = ::mkostemp(pattern.data(), O_CLOEXEC); // created 0600
    if (descriptor < 0) {
        return file;
    }
    file.stream.reset(::fdopen(descriptor, mode));
    if (!file.stream) {
        // close and unlink may change errno, and the caller is to see why fdopen failed.
        const int error = errno;
        ::close(descriptor);
        ::unlink(pattern.c_str());
        errno = error;
        return file;
    }
    // Set only on success, so a failed call leaves the name empty.
    file.name = std::move(pattern);
    return file;
}

// The descriptor is opened for writing only, so mode must ask for no reading, as "wb" does.
TemporaryFile create_temporary_file_at(int folder, const std::string& stem, const char* mode) {
    static constexpr char LETTERS[] =
        "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    std::random_device random;
    TemporaryFile file;
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string name = stem;
        for (int i = 0; i < 6; ++i) {
            // sizeof counts the closing NUL, so one is taken off: 62 letters and digits, which
            // gives 62^6, about 57 billion, names for a stem.
            name += LETTERS[random() % (sizeof LETTERS - 1)];
        }
        const int descriptor = ::openat(folder, name.c_str(),
                                        O_WRONLY | O_CREAT | O_EXCL | O_NOCTTY | O_CLOEXEC, 0600);
        if (descriptor < 0) {
            // Only a taken name is worth another try; any other error, such as a missing folder,
            // would come back each time, so it is returned with openat's errno.
            if (errno == EEXIST) {
                continue;
            }
            return file;
        }
        file.stream.reset(::fdopen(descriptor, mode));
        if (!file.stream) {
            const int error = errno;
            ::close(descriptor);
            ::unlinkat(folder, name.c_str(), 0);
            errno = error;
            return file;
        }
        file.name = std::move(name);
        return file;
    }
    // Reached only when all 100 names were taken.
    errno = EEXIST;
    return file;
}

Stream open_scratch_stream() {
    const std::string folder = temporary_folder().string();
#ifdef O_TMPFILE
    // A file with no name at all, where the file system can make one.
    if (const int descriptor = ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
        descriptor >= 0) {
        // Once the nameless file is open the result is final, null or not; the named way below is
        // tried only when that open fails.
        std::FILE* stream = ::fdopen(descriptor, "w+b");
        if (!stream) {
            ::close(descriptor);
        }
        return Stream(stream);
    }
#endif
    // Elsewhere a new file whose name goes as soon as it is open.
    std::string name = folder + "/kworender-scratch-XXXXXX";
    const int descriptor = ::mkstemp(name.data());
    if (descriptor < 0) {
        return nullptr;
    }
    ::unlink(name.c_str());
    // The open descriptor keeps the file's data reachable after its name is gone, and a failure
    // here leaves nothing in the folder.
    std::FILE* stream = ::fdopen(descriptor, "w+b");
    if (!stream) {
        const int error = errno;
        ::close(descriptor);
        errno = error;
    }
    return Stream(stream);
}

#else

namespace {

// The runtime has no mkstemp, and the old msvcrt.dll that kworender.exe may run on knows no
// "x" mode of fopen: random names until _open's own flags say one was free and is now ours.
TemporaryFile create_file(const std::string& stem, const char* mode, int extra_flags) {
    // Each way out but the successful one returns this with a null stream and an empty name.
    TemporaryFile file;
    std::random_device random;
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string name = stem + std::to_string(random());
        const int descriptor =
            _open(name.c_str(), _O_CREAT | _O_EXCL | _O_RDWR | _O_BINARY | extra_flags,
                  _S_IREAD | _S_IWRITE);
        if (descriptor < 0) {
            if (errno != EEXIST) {
                break;
            }
            continue;
        }
        file.stream.reset(_fdopen(descriptor, mode));
        if (!file.stream) {
            // Closed before it is removed, since Windows does not delete a file that this
            // descriptor still holds open.
            _close(descriptor);
            std::remove(name.c_str());
            break;
        }
        file.name = name;
        return file;
    }
    return file;
}

} // namespace

TemporaryFile create_temporary_file(const std::string& stem, const char* mode) {
    return create_file(stem, mode, 0);
}

// Only the stream is kept; the name is dropped because nobody has to remove the file by it.
Stream open_scratch_stream() {
    // _O_TEMPORARY: the system removes the file when its last handle closes, as tmpfile does.
    return std::move(
        create_file((temporary_folder() / "kworender-").string(), "w+b", _O_TEMPORARY).stream);
}

#endif

} // namespace kworender::io
