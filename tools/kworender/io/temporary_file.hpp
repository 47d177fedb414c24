// A new file for the tool's own use: a temporary copy of an input, or the file an output is
// written to before it replaces its target.
#pragma once

#include "stream.hpp"

#include <filesystem>
#include <string>

namespace kworender::io {

struct TemporaryFile {
    Stream stream; // null when the file could not be made, with errno set
    std::string name;
};

// A file named stem and a few random characters, made by this call alone (no file of that
// name existed), readable and writable only by this user, opened with mode ("wb", "w+b") and
// closed on exec.
TemporaryFile create_temporary_file(const std::string& stem, const char* mode);

#ifndef _WIN32
// The same, made in the folder open on descriptor folder (openat), so that it lands in that
// folder whatever happens to the folder's path; name is the file's name in the folder.
TemporaryFile create_temporary_file_at(int folder, const std::string& stem, const char* mode);
#endif

// The folder of the tool's temporary files: $TMPDIR (or TMP, TEMP), else /tmp, as the system
// names it (on Windows, the user's temporary folder); the current folder when that is none.
std::filesystem::path temporary_folder();

// A nameless scratch file for reading back what was written to it ("w+b") in
// temporary_folder(), gone when closed; null with errno set when none could be made. Not
// tmpfile(): it takes no TMPDIR on POSIX, and on Windows it makes its file in the root of the
// drive, which a user without administrator rights cannot write.
Stream open_scratch_stream();

} // namespace kworender::io
