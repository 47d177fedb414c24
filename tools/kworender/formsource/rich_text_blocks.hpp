// Rich text strings split into their blocks (codes and text) and put back together, byte
// for byte. Each code is written as one source token: a=0x40, l=1, s=[800,1280], code=0x71.
#pragma once

#include "formfile/form_bytes.hpp"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kworender::formsource {

struct RichTextCode {
    uint8_t letter = 0;
    uint8_t operand = 0;             // for the one-operand codes
    std::vector<uint16_t> tab_stops; // for 's': the count is the number of stops
};

struct RichTextBlock {
    std::vector<RichTextCode> codes;
    formfile::Bytes text;
};

// The complete blocks from the start of the string, and whatever follows them: bytes after
// the last block, or a block cut short by the end of the record, kept as they are.
struct RichText {
    std::vector<RichTextBlock> blocks;
    formfile::Bytes tail;
};

RichText decode_rich_text(std::span<const uint8_t> bytes);

// 0x0C, the codes, 0x0C, the text, 0x00.
void append_block(formfile::Bytes& out, const RichTextBlock& block);

std::string format_code(const RichTextCode& code);

// Reads one code token as format_code writes it; throws FormatError when it is not one, or
// when its bytes would not read back as the same code.
RichTextCode parse_code(std::string_view token);

} // namespace kworender::formsource
