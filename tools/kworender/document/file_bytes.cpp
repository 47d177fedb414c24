/*
 * Moves whole files between disk and memory in binary mode, so that no byte is translated on the
 * way.
 */
#include "file_bytes.hpp"

#include <fstream>
#include <iterator>

namespace kworender {

std::optional<std::string> load_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return std::nullopt;
    }
    std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (in.bad()) {
        return std::nullopt;
    }
    return bytes;
}

bool save_file(const std::string& path, std::string_view bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Closing flushes what is still buffered, so a failure there shows in the result.
    out.close();
    return static_cast<bool>(out);
}

} // namespace kworender
