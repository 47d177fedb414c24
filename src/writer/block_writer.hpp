// A small builder for one block of document lines, handed to the stream with one fwrite.
//
// Numbers are formatted without printf, so nothing depends on the C locale. Bytes are
// written through a local cursor after one room check for as many as possible: that is
// what makes the element writers cheap.
#pragma once

#include "byte_buffer.hpp"
#include "digit_pairs.hpp"
#include "string_forms.hpp"
#include "word_bytes.hpp"

#include <algorithm>
#include <bit>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string_view>

namespace kwo {

// One block of lines; every writer of the library builds its output in one.
class BlockWriter {
  public:
    // Held in place (on the stack for a local): a call's elements fit in it unless one is
    // a long text.
    static constexpr std::size_t INLINE_CAPACITY = 8192;

    // ".K " followed by the bytes in a one-byte form (a caller's string plain by default),
    // and "\n".
    void property_text(char key, std::string_view value, const ByteForm& form = CALLER_PLAIN) {
        char* at = room(value.size() + 4);
        at[0] = '.';
        at[1] = key;
        at[2] = ' ';
        at = put_string(at + 3, value, form);
        *at++ = '\n';
        commit(at);
    }

    void append(std::string_view bytes) { bytes_.append(bytes); }
    void append(char byte) { bytes_.push_back(byte); }
    // The bytes in one of the written forms of string_forms.hpp.
    void append_string(std::string_view bytes, const ByteForm& form) {
        commit(put_string(room(bytes.size()), bytes, form));
    }
    void append_string(std::string_view bytes, const EscapedForm& form);

    // Room for extra more bytes at the end of the block, written through a cursor that is
    // handed back to commit (see ByteBuffer).
    char* room(std::size_t extra) { return bytes_.room(extra); }
    void commit(char* end) noexcept { bytes_.commit(end); }

    void clear() noexcept { bytes_.clear(); }

    std::size_t size() const noexcept { return bytes_.size(); }
    std::string_view view() const noexcept { return bytes_.view(); }

    // Writes the whole block; false when the stream took fewer bytes.
    bool write_to(std::FILE* out) const noexcept {
        const std::string_view bytes = view();
        return bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
    }

    // Writes bytes in form at at, which has room for them; returns the end. Eight bytes at a
    // time are copied whole, then the few among them that the form may change are looked up
    // in its table; the last eight end at the last byte and may overlap the eight before,
    // which are written again the same way. (A table lookup for every byte alone is
    // vectorised into a gather that stalls on its own stores.)
    // Writes bytes in an escaped form at at, which has room for bytes.size() *
    // MAX_ESCAPED_SIZE + 8 bytes (a word is stored whole near the end); returns the end.
    static char* put_string(char* at, std::string_view bytes, const EscapedForm& form) noexcept;

    static char* put_string(char* at, std::string_view bytes, const ByteForm& form) noexcept {
        const char* from = bytes.data();
        const std::size_t size = bytes.size();
        if (size < 8) {
            return put_short_string(at, from, size, form);
        }
        for (std::size_t k = 0; k + 8 < size; k += 8) {
            put_word(at + k, from + k, form);
        }
        put_word(at + size - 8, from + size - 8, form);
        return at + size;
    }

  private:
    // Fewer than eight bytes: from four on, two four-byte copies that may overlap, tested as
    // one word (a value string or a short run is mostly this); below four, byte by byte.
    static char* put_short_string(char* at, const char* from, std::size_t size,
                                  const ByteForm& form) noexcept {
        if (size < 4) {
            for (std::size_t k = 0; k < size; ++k) {
                at[k] = form[from[k]];
            }
            return at + size;
        }
        const std::size_t tail = size - 4;
        uint32_t head_bytes = 0;
        uint32_t tail_bytes = 0;
        std::memcpy(&head_bytes, from, 4);
        std::memcpy(&tail_bytes, from + tail, 4);
        std::memcpy(at, &head_bytes, 4);
        std::memcpy(at + tail, &tail_bytes, 4);
        // The two halves in memory order, so that a flag's byte is 0 to 3 in the head and 4
        // to 7 in the tail.
        const uint64_t word = std::endian::native == std::endian::little
                                  ? uint64_t{tail_bytes} << 32 | head_bytes
                                  : uint64_t{head_bytes} << 32 | tail_bytes;
        for (uint64_t flags = form.may_change(word); flags != 0; flags &= flags - 1) {
            const int k = byte_of_lowest_flag(flags);
            const std::size_t byte =
                k < 4 ? static_cast<std::size_t>(k) : tail + static_cast<std::size_t>(k - 4);
            at[byte] = form[from[byte]];
        }
        return at + size;
    }
    static void put_word(char* at, const char* from, const ByteForm& form) noexcept {
        uint64_t word = 0;
        std::memcpy(&word, from, 8);
        std::memcpy(at, &word, 8);
        for (uint64_t flags = form.may_change(word); flags != 0; flags &= flags - 1) {
            const int k = byte_of_lowest_flag(flags);
            at[k] = form[from[k]];
        }
    }

    ByteBuffer<INLINE_CAPACITY> bytes_;
};

struct ShortElement;

// Short lines (a keyword, or a key and a number or a few bytes) appended to a block, or to a
// short element, through one room check for all of them. Use it as a temporary: the lines
// join the block at the end of the statement.
//
//     LineWriter(block, 3).keyword("BOX").number('X', x).number('N', n, 4);
class LineWriter {
  public:
    // The longest line: ".K -2147483648\n".
    static constexpr std::size_t MAX_LINE_SIZE = 15;

    // Room for line_count lines.
    LineWriter(BlockWriter& block, std::size_t line_count)
        : block_(&block), at_(block.room(line_count * MAX_LINE_SIZE)),
          end_(at_ + line_count * MAX_LINE_SIZE) {}
    inline LineWriter(ShortElement& element, std::size_t line_count);
    inline ~LineWriter();
    LineWriter(const LineWriter&) = delete;
    LineWriter& operator=(const LineWriter&) = delete;

    // "KEYWORD\n"
    LineWriter& keyword(std::string_view keyword) {
        assert(keyword.size() <= MAX_LINE_SIZE - 1);
        return line(keyword.copy(start_line(), keyword.size()));
    }
    // ".K value\n", the value zero-filled to at least min_digits characters (sign included,
    // as printf's "%0*d" does; at most 11).
    LineWriter& number(char key, int32_t value, int min_digits = 1) {
        char* digits = start_line() + KEY_SIZE;
        char* end = nullptr;
        if (value >= 0 && value < 10 && min_digits <= 1) {
            // Sizes, shades, line widths and attributes: one digit, and (the values of one
            // line kind being alike) a jump that is well predicted.
            put_key(at_, key);
            *digits = static_cast<char>('0' + value);
            end = digits + 1;
        } else if (value >= 0 && value < 10000 && min_digits <= 4) {
            end = put_small_number(digits, static_cast<uint32_t>(value), min_digits);
            put_key(at_, key); // after the digits: it covers their leading zeros
        } else if (value >= 10000 && value < 100000000 && min_digits <= 5) {
            // The field numbers of a large page: the digits above the last four, then those.
            const auto high = static_cast<uint32_t>(value) / 10000;
            end = put_small_number(digits, high, 1);
            end = put_small_number(end, static_cast<uint32_t>(value) - high * 10000, 4);
            put_key(at_, key);
        } else {
            put_key(at_, key);
            end = put_number(digits, value, min_digits);
        }
        return line(static_cast<std::size_t>(end - at_));
    }
    // ".K value\n" with a value of a few bytes, as they are.
    LineWriter& text(char key, std::string_view value) {
        assert(value.size() <= MAX_LINE_SIZE - KEY_SIZE - 1);
        char* at = put_key(start_line(), key);
        return line(static_cast<std::size_t>(at + value.copy(at, value.size()) - at_));
    }

    // Any number, zero-filled as printf's "%0*d" fills it (at most 11 digits): the rare
    // number of a line, and of a TEXT element's head.
    static char* put_number(char* at, int32_t value, int min_digits) noexcept;

  private:
    static constexpr std::size_t KEY_SIZE = 3; // ".K "

    char* start_line() const noexcept {
        assert(end_ - at_ >= static_cast<std::ptrdiff_t>(MAX_LINE_SIZE));
        return at_;
    }
    // Ends the line of size bytes that starts at the cursor.
    LineWriter& line(std::size_t size) noexcept {
        at_ += size;
        *at_++ = '\n';
        return *this;
    }
    static char* put_key(char* at, char key) noexcept {
        at[0] = '.';
        at[1] = key;
        at[2] = ' ';
        return at + KEY_SIZE;
    }
    // Nearly every number in a document is below 10000. It is written without a jump that
    // depends on the value, since random positions would mispredict its digit count: four
    // digits always, ending where the kept digits end. Up to three leading zeros land in
    // the KEY_SIZE bytes before at, for the key to cover.
    static char* put_small_number(char* at, uint32_t value, int min_digits) noexcept {
        const int digits = 1 + (value >= 10) + (value >= 100) + (value >= 1000);
        char* end = at + std::max(digits, min_digits);
        std::memcpy(end - 4, &DIGIT_PAIRS[value / 100 * 2], 2);
        std::memcpy(end - 2, &DIGIT_PAIRS[value % 100 * 2], 2);
        return end;
    }
    BlockWriter* block_ = nullptr;
    ShortElement* element_ = nullptr;
    char* at_;
    char* end_; // checked in debug builds only
};

// A BOX, LINE or ARROW: a few short lines, built in place and written in one piece.
struct ShortElement {
    static constexpr std::size_t MAX_LINES = 8;

    char bytes[MAX_LINES * LineWriter::MAX_LINE_SIZE];
    std::size_t size = 0;

    std::string_view view() const noexcept { return {bytes, size}; }
};

LineWriter::LineWriter(ShortElement& element, std::size_t line_count)
    : element_(&element), at_(element.bytes + element.size),
      end_(at_ + line_count * MAX_LINE_SIZE) {
    assert(element.size + line_count * MAX_LINE_SIZE <= sizeof element.bytes);
}

LineWriter::~LineWriter() {
    if (block_) {
        block_->commit(at_);
    } else {
        element_->size = static_cast<std::size_t>(at_ - element_->bytes);
    }
}

} // namespace kwo
