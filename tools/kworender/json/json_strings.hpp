// Strings of documents and form files as JSON strings: their Windows-1252 bytes as Unicode.
#pragma once

#include <nlohmann/json.hpp>

#include <string_view>

namespace kworender::json {

// Every byte as its character, none replaced (document/windows_1252.hpp), in a JSON string.
nlohmann::ordered_json unicode_string(std::string_view windows_1252);

} // namespace kworender::json
