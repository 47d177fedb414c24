#include "block_writer.hpp"

#include "word_bytes.hpp"

#include <algorithm>
#include <charconv>
#include <cstring>

namespace kwo {

void BlockWriter::append_string(std::string_view bytes, const EscapedForm& form) {
    // In pieces, so a long string does not reserve MAX_ESCAPED_SIZE times its size at once.
    constexpr std::size_t PIECE = 256;
    for (std::size_t start = 0; start < bytes.size(); start += PIECE) {
        const std::string_view piece = bytes.substr(start, PIECE);
        char* at = room(piece.size() * MAX_ESCAPED_SIZE);
        // Every replacement is copied whole; the cursor moves by its real size.
        const auto put = [&at, &form](char c) {
            const Escaped& escaped = form[c];
            std::memcpy(at, escaped.bytes, MAX_ESCAPED_SIZE);
            at += escaped.size;
        };
        // Eight bytes are copied whole; from the first that a form may change on, as few
        // are, they go through the table.
        const char* from = piece.data();
        std::size_t left = piece.size();
        for (; left >= 8; left -= 8, from += 8) {
            uint64_t word = 0;
            std::memcpy(&word, from, 8);
            std::memcpy(at, &word, 8);
            const uint64_t flags = EscapedForm::may_change(word);
            if (flags == 0) {
                at += 8;
                continue;
            }
            const int clean = first_flagged_byte(flags);
            at += clean;
            for (int k = clean; k < 8; ++k) {
                put(from[k]);
            }
        }
        for (; left > 0; --left) {
            put(*from++);
        }
        commit(at);
    }
}

char* LineWriter::put_number(char* at, int32_t value, int min_digits) noexcept {
    constexpr std::size_t MAX_INT_DIGITS = 11; // "-2147483648"
    char* end = std::to_chars(at, at + MAX_INT_DIGITS, value).ptr;
    const auto length = end - at;
    if (length >= min_digits) {
        return end;
    }
    // Zeros go between the sign and the digits (-5 gives -005): the digits move right.
    const auto width = std::min<std::ptrdiff_t>(min_digits, MAX_INT_DIGITS);
    const std::ptrdiff_t sign = value < 0 ? 1 : 0;
    const std::ptrdiff_t zeros = width - length;
    std::memmove(at + sign + zeros, at + sign, static_cast<std::size_t>(length - sign));
    std::memset(at + sign, '0', static_cast<std::size_t>(zeros));
    return at + width;
}

} // namespace kwo
