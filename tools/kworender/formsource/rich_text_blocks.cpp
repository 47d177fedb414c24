/*
 * Converts rich text between bytes and blocks, and single codes between their struct form and
 * source tokens. decode_rich_text cuts a string into blocks through decode_block and append_block
 * writes one block back, while format_code and parse_code do the same for one code as text. All of
 * them must agree on how many bytes a code takes, so each treats 's' on its own and asks
 * has_operand about the rest. Bytes that form no complete block are kept in the tail; a bad token
 * throws.
 */
#include "rich_text_blocks.hpp"

#include "formsource/source_numbers.hpp"
#include "io/quoted_bytes.hpp"
#include "io/tool_error.hpp"

#include <algorithm>
#include <charconv>

namespace kworender::formsource {
namespace {

constexpr uint8_t BLOCK_DELIMITER = 0x0C;
constexpr uint8_t BLOCK_TERMINATOR = 0x00;
constexpr uint8_t TAB_STOPS_CODE = 's';
// 's' is left out because a count and that many 16-bit stops follow it, not a single operand byte.
constexpr std::string_view OPERAND_CODES = "abeflpt";
constexpr std::string_view RAW_CODE = "code";

bool has_operand(uint8_t letter) {
    return OPERAND_CODES.find(static_cast<char>(letter)) != std::string_view::npos;
}

// Reads the block whose opening 0x0C is at bytes[pos]; returns the position after its
// terminator, or 0 when the block is not complete.
std::size_t decode_block(std::span<const uint8_t> bytes, std::size_t pos, RichTextBlock& block) {
    const std::size_t end = bytes.size();
    std::size_t p = pos + 1;
    // The closing 0x0C counts only where a code letter would begin, never as an operand.
    while (p < end && bytes[p] != BLOCK_DELIMITER) {
        RichTextCode code{bytes[p], 0, {}};
        if (code.letter == TAB_STOPS_CODE) {
            // The first test guards both the read of the count byte and the unsigned subtraction
            // after it. A count of 2 needs 4 more bytes behind the count.
            if (end - p < 2 || end - p - 2 < 2 * std::size_t{bytes[p + 1]}) {
                return 0;
            }
            const std::size_t count = bytes[p + 1];
            for (std::size_t k = 0; k < count; ++k) {
                // Stops are stored high byte first: 0x03 0x20 is 800.
                code.tab_stops.push_back(
                    static_cast<uint16_t>(bytes[p + 2 + 2 * k] << 8 | bytes[p + 3 + 2 * k]));
            }
            // Stepping over the whole operand keeps a 0x0C inside a stop from being taken for the
            // closing delimiter.
            p += 2 + 2 * count;
        } else if (has_operand(code.letter)) {
            if (end - p < 2) {
                return 0;
            }
            code.operand = bytes[p + 1];
            p += 2;
        } else {
            // Any other byte is a code by itself, even 0x00, which ends a block only once the text
            // has begun.
            p += 1;
        }
        block.codes.push_back(std::move(code));
    }
    // The bytes ran out before a closing 0x0C.
    if (p >= end) {
        return 0;
    }
    const auto text_begin = bytes.begin() + static_cast<std::ptrdiff_t>(p + 1);
    const auto terminator = std::find(text_begin, bytes.end(), BLOCK_TERMINATOR);
    if (terminator == bytes.end()) {
        return 0;
    }
    block.text.assign(text_begin, terminator);
    // A complete block takes at least three bytes (0x0C 0x0C 0x00), so a real result is never 0
    // and 0 can mean incomplete.
    return static_cast<std::size_t>(terminator - bytes.begin()) + 1;
}

} // namespace

RichText decode_rich_text(std::span<const uint8_t> bytes) {
    RichText rich_text;
    std::size_t pos = 0;
    // pos moves only after a complete block, so a block cut short goes into the tail from its
    // opening 0x0C on, and the codes already read from it are dropped with the local block.
    while (pos < bytes.size() && bytes[pos] == BLOCK_DELIMITER) {
        RichTextBlock block;
        const std::size_t next = decode_block(bytes, pos, block);
        if (next == 0) {
            break;
        }
        rich_text.blocks.push_back(std::move(block));
        pos = next;
    }
    rich_text.tail.assign(bytes.begin() + static_cast<std::ptrdiff_t>(pos), bytes.end());
    return rich_text;
}

// The text is copied unchecked: a 0x00 in it would end the block early when read back. Text from
// decode_rich_text cannot hold one, as it stops at the first 0x00.
void append_block(formfile::Bytes& out, const RichTextBlock& block) {
    out.push_back(BLOCK_DELIMITER);
    for (const RichTextCode& code : block.codes) {
        out.push_back(code.letter);
        if (code.letter == TAB_STOPS_CODE) {
            // The count has one byte, so more than 255 stops would wrap; decode_block and
            // parse_code both stay within that.
            out.push_back(static_cast<uint8_t>(code.tab_stops.size()));
            for (const uint16_t stop : code.tab_stops) {
                out.push_back(static_cast<uint8_t>(stop >> 8));
                out.push_back(static_cast<uint8_t>(stop & 0xFF));
            }
        } else if (has_operand(code.letter)) {
            out.push_back(code.operand);
        }
    }
    out.push_back(BLOCK_DELIMITER);
    out.insert(out.end(), block.text.begin(), block.text.end());
    out.push_back(BLOCK_TERMINATOR);
}

// The result is meant for parse_code: stops 800 and 1280 give s=[800,1280], and a byte without an
// operand, such as 0x71, gives code=0x71.
std::string format_code(const RichTextCode& code) {
    const char letter = static_cast<char>(code.letter);
    if (code.letter == TAB_STOPS_CODE) {
        std::string token = "s=[";
        for (std::size_t k = 0; k < code.tab_stops.size(); ++k) {
            token += (k ? "," : "") + std::to_string(code.tab_stops[k]);
        }
        return token + "]";
    }
    if (has_operand(code.letter)) {
        // Attributes are bit sets (0x40, 0x41); the other operands are counts and sizes.
        return std::string{letter, '='} +
               (letter == 'a' ? format_hex(code.operand, 2) : std::to_string(code.operand));
    }
    return std::string(RAW_CODE) + "=" + format_hex(code.letter, 2);
}

RichTextCode parse_code(std::string_view token) {
    const std::size_t equals = token.find('=');
    if (equals == std::string_view::npos) {
        throw io::FormatError(io::quote_bytes(token) +
                              " is not a code (a=0x40, s=[800], code=0x71)");
    }
    const std::string_view name = token.substr(0, equals);
    const std::string_view value = token.substr(equals + 1);
    if (name == "s") {
        // The size test comes first because front and back need a non-empty value, and a lone [
        // must not serve as both brackets.
        if (value.size() < 2 || value.front() != '[' || value.back() != ']') {
            throw io::FormatError("tab stops are written s=[800,1280], not " +
                                  io::quote_bytes(token));
        }
        RichTextCode code{TAB_STOPS_CODE, 0, {}};
        std::string_view stops = value.substr(1, value.size() - 2);
        // For 800,1280 the first pass takes 800 and removes four characters. The second finds no
        // comma, so min makes the rest the number and then keeps remove_prefix from going past the
        // end. An empty list, s=[], gives a count of 0.
        while (!stops.empty()) {
            const std::size_t comma = std::min(stops.find(','), stops.size());
            code.tab_stops.push_back(static_cast<uint16_t>(
                parse_source_number(stops.substr(0, comma), 0, 0xFFFF, "a tab stop")));
            stops.remove_prefix(std::min(comma + 1, stops.size()));
        }
        if (code.tab_stops.size() > 0xFF) {
            throw io::FormatError("an s code holds at most 255 tab stops");
        }
        return code;
    }
    if (name == RAW_CODE) {
        const auto letter =
            static_cast<uint8_t>(parse_source_number(value, 0, 0xFF, "a code byte"));
        // decode_block would take this byte for the closing delimiter and read the codes after it
        // as text.
        if (letter == BLOCK_DELIMITER) {
            throw io::FormatError("code=0x0C would end the code section; the block's codes end "
                                  "by themselves");
        }
        // Written without its operand, such a letter would swallow the next byte of the block when
        // read back.
        if (letter == TAB_STOPS_CODE || has_operand(letter)) {
            throw io::FormatError("code " + std::string(token) + " takes an operand: write it as " +
                                  static_cast<char>(letter) + "=...");
        }
        return RichTextCode{letter, 0, {}};
    }
    if (name.size() == 1 && has_operand(static_cast<uint8_t>(name[0]))) {
        return RichTextCode{static_cast<uint8_t>(name[0]),
                            static_cast<uint8_t>(parse_source_number(value, 0, 0xFF, "an operand")),
                            {}};
    }
    throw io::FormatError("unknown code " + io::quote_bytes(name) +
                          " (codes: a b e f l p s t, or code=0xHH for any other byte)");
}

} // namespace kworender::formsource
