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
        commit(put_string(room(piece.size() * MAX_ESCAPED_SIZE + 8), piece, form));
    }
}

char* BlockWriter::put_string(char* at, std::string_view bytes, const EscapedForm& form) noexcept {
    // Every replacement is copied whole; the cursor moves by its real size.
    const auto put = [&at, &form](char c) {
        const Escaped& escaped = form[c];
        std::memcpy(at, escaped.bytes, MAX_ESCAPED_SIZE);
        at += escaped.size;
    };
    // The eight bytes at from, from memory position first on. They are stored whole; each
    // that the form may change (few do) then goes through the table, and the bytes after it
    // are stored whole again behind its replacement.
    const auto put_word = [&at, &put](const char* from, int first) {
        uint64_t word = 0;
        std::memcpy(&word, from, 8);
        uint64_t rest = bytes_from(word, first);
        std::memcpy(at, &rest, 8);
        int next = first; // the first byte not yet passed
        for (uint64_t flags = flags_from(EscapedForm::may_change(word), first); flags != 0;
             flags = without_first_flag(flags)) {
            const int k = first_flagged_byte(flags);
            at += k - next; // the bytes before it are in place
            put(from[k]);
            next = k + 1;
            if (next < 8) {
                rest = bytes_from(word, next);
                std::memcpy(at, &rest, 8);
            }
        }
        at += 8 - next;
    };
    const char* from = bytes.data();
    const std::size_t size = bytes.size();
    if (size < 8) {
        for (std::size_t k = 0; k < size; ++k) {
            put(from[k]);
        }
        return at;
    }
    // The last eight end at the last byte; the bytes they share with the word before are
    // passed over.
    std::size_t k = 0;
    for (; k + 8 <= size; k += 8) {
        put_word(from + k, 0);
    }
    if (k < size) {
        put_word(from + size - 8, static_cast<int>(8 - (size - k)));
    }
    return at;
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
