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

char32_t exact_code_point(unsigned char byte) {
    if (byte >= 0x80 && byte < 0xA0 && HIGH_CONTROLS[byte - 0x80u] != REPLACEMENT) {
        return HIGH_CONTROLS[byte - 0x80u];
    }
    return byte;
}

char32_t code_point(unsigned char byte) {
    if (byte == '\t' || (byte >= 0x20 && byte < 0x7F) || byte >= 0x80) {
        const char32_t c = exact_code_point(byte);
        return c >= 0x80 && c < 0xA0 ? REPLACEMENT : c;
    }
    return REPLACEMENT;
}

void append_code_point(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

} // namespace

void append_utf8(std::string& out, unsigned char byte) {
    append_code_point(out, code_point(byte));
}

void append_utf8_exact(std::string& out, unsigned char byte) {
    append_code_point(out, exact_code_point(byte));
}

} // namespace kworender::document
