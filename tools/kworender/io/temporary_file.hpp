// A new file for the tool's own use: a temporary copy of an input, or the file an output is
// written to before it replaces its target.
#pragma once

#include "stream.hpp"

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

} // namespace kworender::io
