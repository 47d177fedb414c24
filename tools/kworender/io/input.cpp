#include "input.hpp"

#include "tool_error.hpp"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

namespace kworender::io {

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
#ifdef _WIN32
        _setmode(_fileno(stdin), _O_BINARY);
#endif
        return Stream(stdin);
    }
    Stream stream(std::fopen(name.c_str(), "rb"));
    if (!stream) {
        throw ToolError(name + ": cannot open: " + std::strerror(errno));
    }
    return stream;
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

std::vector<std::uint8_t> read_file_bytes(const std::string& path) {
    const Stream file(std::fopen(path.c_str(), "rb"));
    if (!file) {
        throw ToolError(path + ": cannot open: " + std::strerror(errno));
    }
    return read_stream_bytes(file.get(), path);
}

} // namespace kworender::io
