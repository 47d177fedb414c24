// Test helper: rich text strings spelled block by block, as codes and text.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>

namespace kwo_test {

// One code with its operand byte, e.g. code('a', 0x40).
inline std::string code(char letter, uint8_t operand) {
    return std::string{letter, static_cast<char>(operand)};
}

// Shorthands for the codes most strings carry: attribute, line number and size.
inline std::string a(uint8_t v) {
    return code('a', v);
}
inline std::string l(uint8_t v) {
    return code('l', v);
}
inline std::string p(uint8_t v) {
    return code('p', v);
}

// An 's' code: the count, then each stop as two big-endian bytes.
inline std::string tab_stops(std::initializer_list<int> stops) {
    std::string bytes{'s', static_cast<char>(stops.size())};
    for (int stop : stops) {
        bytes.push_back(static_cast<char>((stop >> 8) & 0xFF));
        bytes.push_back(static_cast<char>(stop & 0xFF));
    }
    return bytes;
}

struct Block {
    std::string codes;
    std::string text;
};

// 0x0C codes 0x0C text 0x00, for every block.
inline std::string rich_text(std::initializer_list<Block> blocks) {
    std::string bytes;
    for (const Block& block : blocks) {
        bytes += '\x0C';
        bytes += block.codes;
        bytes += '\x0C';
        bytes += block.text;
        bytes += '\0';
    }
    return bytes;
}

} // namespace kwo_test
