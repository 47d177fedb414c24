/*
 * Maps a Windows-1252 byte to its code point, by table for 0x80 to 0x9F and by plain rules
 * elsewhere, then writes that as one to three UTF-8 bytes.
 */
#include "windows_1252.hpp"

#include <array>
#include <cstdint>

namespace kworender::document {
namespace {

constexpr char32_t REPLACEMENT = 0xFFFD;

// 0x80 to 0x9F, where Windows-1252 differs from Latin-1.
constexpr std::array<char32_t, 32> HIGH_CONTROLS = {
    0x20AC,      REPLACEMENT, 0x201A, 0x0192, 0x201E, 0x2026,      0x2020, 0x2021,
    0x02C6,      0x2030,      0x0160, 0x2039, 0x0152, REPLACEMENT, 0x017D, REPLACEMENT,
    REPLACEMENT, 0x2018,      0x2019, 0x201C, 0x201D, 0x2022,      0x2013, 0x2014,
    0x02DC,      0x2122,      0x0161, 0x203A, 0x0153, REPLACEMENT, 0x017E, 0x0178,
};

char32_t code_point(unsigned char byte) {
    if (byte == '\t' || (byte >= 0x20 && byte < 0x7F) || byte >= 0xA0) {
        return byte;
    }
    if (byte >= 0x80) {
        // Bytes from 0xA0 up have already returned, so the index is at most 31.
        return HIGH_CONTROLS[byte - 0x80u];
    }
    return REPLACEMENT;
}

} // namespace

void append_utf8(std::string& out, unsigned char byte) {
    const char32_t c = code_point(byte);
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        // Three bytes reach 0xFFFF, enough for every table entry: 0x80 maps to 0x20AC and is
        // written as E2 82 AC.
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

} // namespace kworender::document
