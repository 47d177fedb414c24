// Eight bytes read as one word, for the tests that look at eight bytes at once.
#pragma once

#include <bit>
#include <cstdint>

namespace kwo {

// The position in memory, 0 to 7, of the byte that holds the lowest set bit of flags (a word
// read from memory with memcpy, one flag bit per byte).
constexpr int byte_of_lowest_flag(uint64_t flags) noexcept {
    const int from_low_end = std::countr_zero(flags) / 8;
    return std::endian::native == std::endian::little ? from_low_end : 7 - from_low_end;
}

// The position in memory of the first byte that holds any set bit of flags.
constexpr int first_flagged_byte(uint64_t flags) noexcept {
    return std::endian::native == std::endian::little ? std::countr_zero(flags) / 8
                                                      : std::countl_zero(flags) / 8;
}

// flags without the flag of its first flagged byte (one flag bit per byte, as above).
constexpr uint64_t without_first_flag(uint64_t flags) noexcept {
    if (std::endian::native == std::endian::little) {
        return flags & (flags - 1);
    }
    return flags & ~(uint64_t{1} << (63 - std::countl_zero(flags)));
}

// The flags of the bytes of a word from memory position first on (0 to 7).
constexpr uint64_t flags_from(uint64_t flags, int first) noexcept {
    const int bits = 8 * first;
    return std::endian::native == std::endian::little ? flags & (~uint64_t{0} << bits)
                                                      : flags & (~uint64_t{0} >> bits);
}

// The bytes of a word from memory position first on (0 to 7), moved to the front.
constexpr uint64_t bytes_from(uint64_t word, int first) noexcept {
    const int bits = 8 * first;
    return std::endian::native == std::endian::little ? word >> bits : word << bits;
}

} // namespace kwo
