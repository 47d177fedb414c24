// The lines of a BOX, LINE or ARROW written a word at a time: a number of up to four digits,
// its line feed and the next line's ".K " go to memory in one eight-byte store.
//
// Each writer stores eight bytes at the cursor and moves it by the bytes that count, so the
// buffer needs WORD_SLACK bytes beyond the element's last line. The words are put together
// for a little-endian machine; elsewhere the callers take the line-by-line path.
#pragma once

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace kwo::line_words {

inline constexpr bool AVAILABLE = std::endian::native == std::endian::little;

// Bytes a store may write past the cursor it returns.
inline constexpr std::size_t WORD_SLACK = 8;

// The bytes of text, the first in the lowest byte of the word.
constexpr uint64_t word_of(const char* text, std::size_t size) noexcept {
    uint64_t word = 0;
    for (std::size_t k = 0; k < size; ++k) {
        word |= uint64_t{static_cast<unsigned char>(text[k])} << (8 * k);
    }
    return word;
}

// "\n.K ": the end of one line and the start of the next one, keyed key.
constexpr uint32_t next_key(char key) noexcept {
    return static_cast<uint32_t>(
        word_of("\n.", 2) | uint64_t{static_cast<unsigned char>(key)} << 16 | uint64_t{' '} << 24);
}

// The four digits of every value below 10000, with its leading zeros, the first in the lowest
// byte: one load in place of two divisions and two lookups (40 KiB, of which a page's positions
// use a few).
inline constexpr std::array<uint32_t, 10000> FOUR_DIGITS = [] {
    std::array<uint32_t, 10000> words{};
    for (uint32_t k = 0; k < words.size(); ++k) {
        words[k] = (k / 1000 + '0') | (k / 100 % 10 + '0') << 8 | (k / 10 % 10 + '0') << 16 |
                   (k % 10 + '0') << 24;
    }
    return words;
}();

// The four digits of value (below 10000) with its leading zeros.
inline uint32_t four_digits(uint32_t value) noexcept {
    return FOUR_DIGITS[value];
}

// Eight times the leading zeros of four digits, at most three of them: the shift that drops
// them. Counted without a jump, since positions and sizes on a page would mispredict one.
inline uint32_t leading_zero_bits(uint32_t digits) noexcept {
    constexpr uint32_t ZEROS = 0x30303030;
    constexpr uint32_t LAST_DIGIT = 0x80000000; // always kept
    return static_cast<uint32_t>(std::countr_zero((digits ^ ZEROS) | LAST_DIGIT)) & ~7u;
}

// Stores all eight bytes of word and moves past the first size of them.
inline char* store(char* at, uint64_t word, uint32_t size) noexcept {
    std::memcpy(at, &word, 8);
    return at + size;
}

// value in [0, 9999], then the line feed and the next line's key: the digits and the key in
// one word, shifted once past the leading zeros.
inline char* put_number(char* at, uint32_t value, uint32_t next) noexcept {
    const uint32_t digits = four_digits(value);
    const uint32_t zeros = leading_zero_bits(digits);
    return store(at, (uint64_t{next} << 32 | digits) >> zeros, 8 - zeros / 8);
}

// value in [-999, 9999], then the line feed and the next line's key.
inline char* put_signed_number(char* at, int32_t value, uint32_t next) noexcept {
    const uint32_t sign_bits = value < 0 ? 8u : 0u;
    const uint32_t magnitude =
        value < 0 ? 0u - static_cast<uint32_t>(value) : static_cast<uint32_t>(value);
    const uint32_t digits = four_digits(magnitude);
    const uint32_t zeros = leading_zero_bits(digits);
    // A negative value has at most three digits: its sign takes the place of the fourth.
    const uint64_t number = (uint64_t{next} << 32 | digits) >> zeros << sign_bits;
    return store(at, number | (sign_bits != 0 ? uint64_t{'-'} : 0u), 8 - zeros / 8 + sign_bits / 8);
}

// The last line's number, n in [0, 99999999], with at least four digits and the line feed.
inline char* put_field_number(char* at, uint32_t n) noexcept {
    if (n >= 10000) {
        const uint32_t high = four_digits(n / 10000);
        at = store(at, high >> leading_zero_bits(high), 4 - leading_zero_bits(high) / 8);
        n %= 10000;
    }
    return store(at, four_digits(n) | uint64_t{'\n'} << 32, 5);
}

// Range tests for the values the writers above take. Many values are tested by their largest
// as unsigned, where a negative value is above any other: one comparison for all of them.
template <class... Values>
constexpr bool all_below_10000(Values... values) noexcept {
    return std::max({static_cast<uint32_t>(values)...}) < 10000;
}
constexpr bool from_minus_999_to_9999(int32_t value) noexcept {
    return static_cast<uint32_t>(value) + 999u < 10999u;
}
constexpr bool below_10_pow_8(int32_t value) noexcept {
    return static_cast<uint32_t>(value) < 100000000;
}

} // namespace kwo::line_words
