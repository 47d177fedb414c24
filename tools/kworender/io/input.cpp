#include "input.hpp"

#include "standard_descriptors.hpp"
#include "tool_error.hpp"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#else
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace kworender::io {
namespace {

#ifndef _WIN32
struct InputIdentity {
    dev_t device;
    ino_t inode;
    std::string name;
};

// Every regular file the command has opened to read; a command opens a few.
std::vector<InputIdentity>& inputs() {
    static std::vector<InputIdentity> opened;
    return opened;
}

[[noreturn]] void throw_cannot_open(const std::string& name, int error) {
    throw ToolError(name + ": cannot open: " + std::strerror(error));
}

// A FIFO opened without waiting has no writer yet, and a read would see its end at once:
// wait for the first bytes (or a writer that comes and goes), as a plain open would have
// waited for the writer.
void wait_for_writer(int descriptor) {
    pollfd wanted{descriptor, POLLIN, 0};
    while (::poll(&wanted, 1, -1) < 0 && errno == EINTR) {
    }
}
#endif

} // namespace

std::string input_name(const std::string& name) {
    return name == "-" ? "standard input" : name;
}

bool is_read_once(const std::string& name) {
    if (name == "-") {
        return true;
    }
    std::error_code error;
    const auto type = std::filesystem::status(name, error).type();
    // A missing or unreachable file goes on to be opened by path, which says what is wrong.
    return !error && type != std::filesystem::file_type::regular &&
           type != std::filesystem::file_type::not_found;
}

Stream open_input(const std::string& name) {
    if (name == "-") {
        require_open_at_start(0);
#ifdef _WIN32
        _setmode(_fileno(stdin), _O_BINARY);
#else
        remember_input(STDIN_FILENO, input_name(name));
#endif
        return Stream(stdin);
    }
    return open_input_file(name, name);
}

#ifndef _WIN32

Stream open_input_file(const std::string& path, const std::string& name) {
    if (const auto descriptor = named_descriptor(path)) {
        require_open_at_start(*descriptor);
    }
    const int descriptor = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (descriptor < 0) {
        throw_cannot_open(name, errno);
    }
    struct stat info {};
    if (::fstat(descriptor, &info) != 0) {
        const int error = errno;
        ::close(descriptor);
        throw_cannot_open(name, error);
    }
    if (!S_ISREG(info.st_mode)) {
        if (S_ISFIFO(info.st_mode)) {
            wait_for_writer(descriptor);
        }
        ::fcntl(descriptor, F_SETFL, ::fcntl(descriptor, F_GETFL) & ~O_NONBLOCK);
    }
    Stream stream(::fdopen(descriptor, "rb"));
    if (!stream) {
        const int error = errno;
        ::close(descriptor);
        throw_cannot_open(name, error);
    }
    remember_input(descriptor, name);
    return stream;
}

void remember_input(int descriptor, const std::string& name) {
    struct stat info {};
    if (::fstat(descriptor, &info) == 0 && S_ISREG(info.st_mode)) {
        inputs().push_back({info.st_dev, info.st_ino, name});
    }
}

std::optional<std::string> input_open_on(int descriptor) {
    struct stat info {};
    if (::fstat(descriptor, &info) != 0 || !S_ISREG(info.st_mode)) {
        return std::nullopt;
    }
    for (const InputIdentity& input : inputs()) {
        if (input.device == info.st_dev && input.inode == info.st_ino) {
            return input.name;
        }
    }
    return std::nullopt;
}

#else

Stream open_input_file(const std::string& path, const std::string& name) {
    Stream stream(std::fopen(path.c_str(), "rb"));
    if (!stream) {
        throw ToolError(name + ": cannot open: " + std::strerror(errno));
    }
    return stream;
}

// Windows has no inode to compare; the check by path before anything is opened stands.
void remember_input(int, const std::string&) {}

std::optional<std::string> input_open_on(int) {
    return std::nullopt;
}

#endif

void refuse_output_on_input(int descriptor, const std::string& target) {
    if (const auto input = input_open_on(descriptor)) {
        throw ToolError(target + ": is the input " + *input + " itself; not writing over it");
    }
}

void check_read(std::FILE* stream, const std::string& name) {
    if (std::ferror(stream)) {
        throw ToolError(input_name(name) + ": cannot read: " + std::strerror(errno));
    }
}

std::vector<std::uint8_t> read_stream_bytes(std::FILE* stream, const std::string& name) {
    std::vector<std::uint8_t> bytes;
    std::uint8_t chunk[65536];
    std::size_t got = 0;
    while ((got = std::fread(chunk, 1, sizeof chunk, stream)) > 0) {
        bytes.insert(bytes.end(), chunk, chunk + got);
    }
    check_read(stream, name);
    return bytes;
}

} // namespace kworender::io
