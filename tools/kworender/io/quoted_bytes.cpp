/*
 * Turns bytes into printable ASCII in a single pass: all the public functions end in escape, whose
 * flag alone decides whether backslash and double quote are escaped too.
 */
#include "quoted_bytes.hpp"

namespace kworender::io {

namespace {

std::string escape(std::span<const uint8_t> bytes, bool quotes_too) {
    static constexpr char HEX_DIGITS[] = "0123456789ABCDEF";
    std::string text;
    text.reserve(bytes.size());
    for (const uint8_t byte : bytes) {
        // Tested before the printable range, which contains both characters and would let them
        // through bare.
        if (quotes_too && (byte == '\\' || byte == '"')) {
            text += '\\';
            text += static_cast<char>(byte);
        } else if (byte == '\t') {
            text += "\\t";
        } else if (byte >= 0x20 && byte <= 0x7E) {
            text += static_cast<char>(byte);
        } else {
            // Two digits each time, high nibble first, so a hex digit that follows as plain text
            // stays distinct: 0x0A and then 'B' give \x0AB.
            text += "\\x";
            text += HEX_DIGITS[byte >> 4];
            text += HEX_DIGITS[byte & 0x0F];
        }
    }
    return text;
}

} // namespace

std::string escape_bytes(std::span<const uint8_t> bytes) {
    return escape(bytes, true);
}

std::string escape_unprintable(std::string_view text) {
    return escape(std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()), false);
}

std::string escape_bytes(std::string_view bytes) {
    return escape_bytes(std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
}

std::string quote_bytes(std::span<const uint8_t> bytes) {
    return '"' + escape_bytes(bytes) + '"';
}

std::string quote_bytes(std::string_view bytes) {
    return '"' + escape_bytes(bytes) + '"';
}

} // namespace kworender::io
