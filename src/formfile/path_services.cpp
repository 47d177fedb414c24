#include "path_services.hpp"

#include <algorithm>

#ifdef _WIN32
#include <io.h>
#else
#include <filesystem>
#include <new>
#include <system_error>
#endif

namespace kwo {
namespace {

bool is_separator(char c, PathStyle style) {
    return c == '/' || (style == PathStyle::windows && c == '\\');
}

bool has_drive(std::string_view path, PathStyle style) {
    if (style != PathStyle::windows || path.size() < 2 || path[1] != ':') {
        return false;
    }
    const char letter = path[0];
    return (letter >= 'A' && letter <= 'Z') || (letter >= 'a' && letter <= 'z');
}

char to_ascii_lower(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

} // namespace

bool path_exists(const std::string& path) {
#ifdef _WIN32
    // The runtime's own narrow call on the bytes as given: no code page conversion here, so
    // the DLL needs none of the runtime's wide-character conversions (std::filesystem would
    // convert to UTF-16 first).
    return _access(path.c_str(), 0) == 0;
#else
    try {
        std::error_code error;
        return std::filesystem::exists(std::filesystem::path(path), error);
    } catch (const std::bad_alloc&) {
        // Not knowing is no answer: "does not exist" would send the render to another file.
        throw;
    } catch (...) {
        return false; // a path that cannot be converted for the platform
    }
#endif
}

PathParts split_path(std::string_view path, PathStyle style) {
    PathParts parts;
    if (has_drive(path, style)) {
        parts.drive = path.substr(0, 2);
        path.remove_prefix(2);
    }
    const auto last_separator = std::find_if(path.rbegin(), path.rend(),
                                             [style](char c) { return is_separator(c, style); });
    const auto name_start = static_cast<std::size_t>(path.rend() - last_separator);
    parts.directory = path.substr(0, name_start);
    const std::string_view name = path.substr(name_start);
    const std::size_t dot = name.rfind('.');
    if (dot == std::string_view::npos) {
        parts.base_name = name;
    } else {
        parts.base_name = name.substr(0, dot);
        parts.extension = name.substr(dot);
    }
    return parts;
}

std::string join_path(const PathParts& parts, PathStyle style) {
    std::string path = parts.drive;
    path += parts.directory;
    if (!parts.directory.empty() && !is_separator(parts.directory.back(), style)) {
        path += style == PathStyle::windows ? '\\' : '/';
    }
    path += parts.base_name;
    if (!parts.extension.empty() && parts.extension.front() != '.') {
        path += '.';
    }
    path += parts.extension;
    return path;
}

bool equal_ignoring_ascii_case(std::string_view a, std::string_view b) noexcept {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return to_ascii_lower(x) == to_ascii_lower(y);
           });
}

} // namespace kwo
