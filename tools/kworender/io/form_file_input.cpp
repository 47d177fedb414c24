#include "form_file_input.hpp"

#include "input.hpp"
#include "temporary_file.hpp"
#include "tool_error.hpp"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <vector>

#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace kworender::io {
namespace {

constexpr std::size_t CHUNK_SIZE = std::size_t{1} << 20;

bool all_zero(const char* bytes, std::size_t size) {
    return size == 0 || (bytes[0] == 0 && std::memcmp(bytes, bytes + 1, size - 1) == 0);
}

// Moves the write position forward, leaving a hole the file system need not store.
bool skip_forward(std::FILE* file, std::size_t size) {
#ifdef _WIN32
    return _fseeki64(file, static_cast<long long>(size), SEEK_CUR) == 0;
#else
    return fseeko(file, static_cast<off_t>(size), SEEK_CUR) == 0;
#endif
}

std::string temporary_stem() {
    return (temporary_folder() / "kworender-input-").string();
}

// A new file in the temporary directory, mode 0600. On a system that can reopen an open
// file through /proc/self/fd, its name is removed at once: nothing is left behind however
// the tool ends, and the copy is read through that path.
Stream create_temporary(std::string& name, std::string& path) {
    TemporaryFile file = create_temporary_file(temporary_stem(), "w+b");
    if (!file.stream) {
        return nullptr;
    }
    name = file.name;
    path = file.name;
#ifndef _WIN32
    const int descriptor = fileno(file.stream.get());
    const std::string reopened = "/proc/self/fd/" + std::to_string(descriptor);
    struct stat created {};
    struct stat through_proc {};
    if (fstat(descriptor, &created) == 0 && stat(reopened.c_str(), &through_proc) == 0 &&
        created.st_dev == through_proc.st_dev && created.st_ino == through_proc.st_ino &&
        unlink(name.c_str()) == 0) {
        name.clear();
        path = reopened;
    }
#endif
    return std::move(file.stream);
}

} // namespace

FormFileInput::FormFileInput(const std::string& name) : name_(input_name(name)), path_(name) {
    if (!is_read_once(name)) {
        return;
    }
    const Stream input = open_input(name);
    copy_ = create_temporary(temporary_.name, path_);
    if (!copy_) {
        throw ToolError(name_ + ": cannot make a temporary copy: " + std::strerror(errno));
    }
#ifndef _WIN32
    // The copy stands for the input: /proc/self/fd/N may name it as an output.
    remember_input(fileno(copy_.get()), name_);
#endif
    std::vector<char> chunk(CHUNK_SIZE);
    std::uint64_t total = 0;
    bool ends_in_hole = false;
    for (;;) {
        // One byte past the bound at most, so that an endless input stops right there.
        const std::size_t wanted = static_cast<std::size_t>(
            std::min<std::uint64_t>(chunk.size(), MAX_READ_ONCE_FORM_FILE + 1 - total));
        const std::size_t got = std::fread(chunk.data(), 1, wanted, input.get());
        check_read(input.get(), name);
        if (got == 0) {
            break;
        }
        total += got;
        if (total > MAX_READ_ONCE_FORM_FILE) {
            throw ToolError(name_ + ": longer than any form file (" +
                            std::to_string(MAX_READ_ONCE_FORM_FILE) +
                            " bytes: a record at the last offset a directory can give)");
        }
        // Runs of zeros are skipped rather than written, so a large empty stretch of a form
        // file (or /dev/zero) takes no room on disk.
        ends_in_hole = all_zero(chunk.data(), got);
        const bool stored = ends_in_hole ? skip_forward(copy_.get(), got)
                                         : std::fwrite(chunk.data(), 1, got, copy_.get()) == got;
        if (!stored) {
            throw ToolError(name_ + ": cannot write its temporary copy: " + std::strerror(errno));
        }
    }
    // A hole at the end is no part of the file until a byte is written after it.
    if (ends_in_hole &&
        (std::fseek(copy_.get(), -1, SEEK_CUR) != 0 || std::fputc(0, copy_.get()) == EOF)) {
        throw ToolError(name_ + ": cannot write its temporary copy: " + std::strerror(errno));
    }
    if (std::fflush(copy_.get()) != 0) {
        throw ToolError(name_ + ": cannot write its temporary copy: " + std::strerror(errno));
    }
}

FormFileInput::RemovedName::~RemovedName() {
    if (!name.empty()) {
        std::remove(name.c_str());
    }
}

} // namespace kworender::io
