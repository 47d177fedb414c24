// The few path services the form renderer needs: whether a path exists, splitting a path
// into drive, directory, base name and extension and joining such parts, and comparing names
// without regard to ASCII case.
#pragma once

#include <string>
#include <string_view>

namespace kwo {

// POSIX paths have no drive and only '/' separates directories; Windows paths may start
// with a drive ("C:") and take both '\' and '/'.
enum class PathStyle { posix, windows };

#ifdef _WIN32
inline constexpr PathStyle NATIVE_PATH_STYLE = PathStyle::windows;
#else
inline constexpr PathStyle NATIVE_PATH_STYLE = PathStyle::posix;
#endif

struct PathParts {
    std::string drive;     // "C:" or empty
    std::string directory; // with its trailing separator, or empty
    std::string base_name;
    std::string extension; // with its leading dot, or empty
};

// True when something (a file or a directory) exists at path. Throws std::bad_alloc when
// memory runs out before it can tell.
bool path_exists(const std::string& path);

PathParts split_path(std::string_view path, PathStyle style = NATIVE_PATH_STYLE);

// Joins the parts, adding a separator after a directory that lacks one and a dot before an
// extension that lacks one.
std::string join_path(const PathParts& parts, PathStyle style = NATIVE_PATH_STYLE);

bool equal_ignoring_ascii_case(std::string_view a, std::string_view b) noexcept;

} // namespace kwo
