// Whole files in and out as bytes, for the commands that read and write documents.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace kworender {

std::optional<std::string> load_file(const std::string& path);
bool save_file(const std::string& path, std::string_view bytes);

} // namespace kworender
