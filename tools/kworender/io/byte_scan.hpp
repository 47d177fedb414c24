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

// One bit for each line feed among the bytes from begin to end, at most 64 of them: bit i
// for begin[i]. Exact for every byte, not only up to the first as the searches above are.
inline std::uint64_t line_feed_bits(const char* begin, const char* end) {
    std::uint64_t bits = 0;
    if constexpr (byte_scan::BY_WORDS) {
        if (end - begin >= 64) {
            constexpr std::uint64_t LOWS = ~byte_scan::HIGHS;
            // The eight high bits of a word gathered into its top byte by one multiplication.
            constexpr std::uint64_t GATHER = 0x0002040810204081u;
            std::uint64_t others = 0; // the bytes that are no line feed
#pragma GCC unroll 8
            for (int word = 0; word < 8; ++word) {
                const std::uint64_t x =
                    byte_scan::load(begin + 8 * word) ^ (byte_scan::ONES * '\n');
                // The high bit of each byte that is not zero, with no carry between the bytes.
                const std::uint64_t nonzero = (((x & LOWS) + LOWS) | x) & byte_scan::HIGHS;
                others |= ((nonzero * GATHER) >> 56) << (8 * word);
            }
            return ~others;
        }
    }
    const std::ptrdiff_t size = end - begin < 64 ? end - begin : 64;
    for (std::ptrdiff_t i = 0; i < size; ++i) {
        bits |= std::uint64_t{begin[i] == '\n'} << i;
    }
    return bits;
}

// The line feeds from a point on, one after the other, found 64 bytes at a time: where each
// line starts is known before the line is read, so that reading one line need not wait for
// the reading of the line before it. Only those with eight bytes after them before the end
// are given, so that a reader of a line may load a word from anywhere in it.
class LineFeeds {
  public:
    static constexpr std::ptrdiff_t BYTES_AFTER = 8;

    LineFeeds(const char* begin, const char* end)
        : base_(begin), end_(end - begin > BYTES_AFTER ? end - BYTES_AFTER : begin),
          bits_(line_feed_bits(begin, end_)) {}

    // The next line feed, or nullptr past the last one given.
    [[gnu::always_inline]] const char* next() {
        while (bits_ == 0) {
            if (end_ - base_ <= 64) {
                return nullptr;
            }
            base_ += 64;
            bits_ = line_feed_bits(base_, end_);
        }
        const char* found = base_ + std::countr_zero(bits_);
        bits_ &= bits_ - 1;
        return found;
    }

  private:
    const char* base_; // bit i of bits_ is base_[i]
    const char* end_;  // of the bytes searched
    std::uint64_t bits_;
};

} // namespace kworender::io
