// Searches of short byte runs, eight bytes at a time: a document's lines are mostly a few
// bytes long (".X 158"), where a call into the C library costs more than the bytes.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace kworender::io {

namespace byte_scan {

inline constexpr std::uint64_t ONES = 0x0101010101010101u;
inline constexpr std::uint64_t HIGHS = 0x8080808080808080u;

// The high bit of each byte of word that is zero; exact up to the lowest such byte (above
// it a borrow may mark others), which is all the searches below use.
constexpr std::uint64_t zero_bytes(std::uint64_t word) {
    return (word - ONES) & ~word & HIGHS;
}

// The high bit of each byte of word equal to byte, exact up to the lowest.
constexpr std::uint64_t bytes_equal(std::uint64_t word, unsigned char byte) {
    return zero_bytes(word ^ (ONES * byte));
}

// The high bit of each byte of word below limit (at most 0x80), exact up to the lowest.
constexpr std::uint64_t bytes_below(std::uint64_t word, unsigned char limit) {
    return (word - ONES * limit) & ~word & HIGHS;
}

inline std::uint64_t load(const char* at) {
    std::uint64_t word;
    std::memcpy(&word, at, sizeof word);
    return word;
}

// Eight bytes at a time only where the first byte in memory is the lowest of the word.
inline constexpr bool BY_WORDS = std::endian::native == std::endian::little;

} // namespace byte_scan

// Past this many bytes the C library's search, made for long runs, takes over.
inline constexpr std::ptrdiff_t SHORT_RUN = 32;

// The first line feed in [begin, end), or nullptr.
inline const char* find_line_feed(const char* begin, const char* end) {
    if constexpr (byte_scan::BY_WORDS) {
        const char* words_end = end - begin > SHORT_RUN ? begin + SHORT_RUN : end;
        for (; words_end - begin >= 8; begin += 8) {
            if (const std::uint64_t found = byte_scan::bytes_equal(byte_scan::load(begin), '\n')) {
                return begin + std::countr_zero(found) / 8;
            }
        }
        if (end - begin >= 8) {
            return static_cast<const char*>(
                std::memchr(begin, '\n', static_cast<std::size_t>(end - begin)));
        }
    }
    for (; begin != end; ++begin) {
        if (*begin == '\n') {
            return begin;
        }
    }
    return nullptr;
}

// The first control byte (below 0x20: line feeds, carriage returns and NULs among them) or
// stop in [begin, end), or nullptr: where a line of text ends, or may go wrong.
inline const char* find_control_or(const char* begin, const char* end, char stop) {
    if constexpr (byte_scan::BY_WORDS) {
        const auto stop_byte = static_cast<unsigned char>(stop);
        for (; end - begin >= 8; begin += 8) {
            // Both masks are exact up to their lowest byte, so the lowest of the two is exact.
            const std::uint64_t word = byte_scan::load(begin);
            if (const std::uint64_t found =
                    byte_scan::bytes_below(word, 0x20) | byte_scan::bytes_equal(word, stop_byte)) {
                return begin + std::countr_zero(found) / 8;
            }
        }
    }
    for (; begin != end; ++begin) {
        if (static_cast<unsigned char>(*begin) < 0x20 || *begin == stop) {
            return begin;
        }
    }
    return nullptr;
}

// Whether [begin, end) holds a carriage return or a NUL.
inline bool holds_cr_or_nul(const char* begin, const char* end) {
    if (end - begin > SHORT_RUN) {
        const auto size = static_cast<std::size_t>(end - begin);
        return std::memchr(begin, '\r', size) != nullptr || std::memchr(begin, 0, size) != nullptr;
    }
    if constexpr (byte_scan::BY_WORDS) {
        for (; end - begin >= 8; begin += 8) {
            const std::uint64_t word = byte_scan::load(begin);
            if (byte_scan::bytes_equal(word, '\r') | byte_scan::zero_bytes(word)) {
                return true;
            }
        }
    }
    for (; begin != end; ++begin) {
        if (*begin == '\r' || *begin == '\0') {
            return true;
        }
    }
    return false;
}

} // namespace kworender::io
