// Byte strings as they appear in dump output and build sources: printable ASCII as it is,
// everything else escaped, so any byte survives the round trip through text.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace kworender::io {

// The bytes with \\, \" and \t escaped and every other byte outside 0x20 to 0x7E as \xHH.
std::string escape_bytes(std::span<const uint8_t> bytes);
std::string escape_bytes(std::string_view bytes);

// The bytes escape_bytes writes as \t or \xHH escaped the same way, \\ and \" left as they
// are: text that may hold parts escape_bytes already wrote keeps them as they were.
std::string escape_unprintable(std::string_view text);

// escape_bytes in double quotes.
std::string quote_bytes(std::span<const uint8_t> bytes);
std::string quote_bytes(std::string_view bytes);

} // namespace kworender::io
