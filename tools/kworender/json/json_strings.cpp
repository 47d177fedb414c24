/*
 * Converts bytes one by one to UTF-8, the encoding nlohmann's dump() insists on.
 */
#include "json_strings.hpp"

#include "document/windows_1252.hpp"

#include <string>

namespace kworender::json {

nlohmann::ordered_json unicode_string(std::string_view windows_1252) {
    std::string utf8;
    utf8.reserve(windows_1252.size());
    for (const char c : windows_1252) {
        // Where char is signed, bytes from 0x80 up would be negative without the cast.
        document::append_utf8_exact(utf8, static_cast<unsigned char>(c));
    }
    return utf8;
}

} // namespace kworender::json
