// A small builder for one block of document lines, handed to the stream with one fwrite.
//
// Numbers are formatted with std::to_chars, so nothing depends on the C locale. The first
// bytes live on the stack; a block with long strings grows onto the heap (std::bad_alloc is
// left to the export that owns the call).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string_view>

namespace kwo {

class BlockWriter {
  public:
    BlockWriter() noexcept = default;
    BlockWriter(const BlockWriter&) = delete;
    BlockWriter& operator=(const BlockWriter&) = delete;

    // "KEYWORD\n"
    void keyword(std::string_view keyword);
    // ".K value\n" with the value in signed decimal.
    void property(char key, int32_t value);
    // ".K value\n" with the value zero-filled to at least min_digits characters, sign
    // included, as printf's "%0*d" does.
    void property_padded(char key, int32_t value, int min_digits);
    // ".K " followed by the bytes as they are and "\n".
    void property(char key, std::string_view value);
    // ".K " followed by the bytes with line breaks made spaces, and "\n".
    void property_text(char key, std::string_view value);

    void append(std::string_view bytes);
    void append(char byte);
    void append_int(int32_t value);
    void append_padded_int(int32_t value, int min_digits);
    // The bytes with line feeds and carriage returns written as spaces, so a value can never
    // start a line of its own.
    void append_one_line(std::string_view bytes);
    // As append_one_line, with & < > " ' written as XML entities.
    void append_one_line_xml(std::string_view bytes);

    std::size_t size() const noexcept { return size_; }
    std::string_view view() const noexcept { return {data_, size_}; }

    // Writes the whole block; false when the stream took fewer bytes.
    bool write_to(std::FILE* out) const noexcept;

  private:
    char* reserve(std::size_t extra);
    void property_key(char key);

    static constexpr std::size_t INLINE_CAPACITY = 512;
    char inline_[INLINE_CAPACITY];
    std::unique_ptr<char[]> heap_;
    char* data_ = inline_;
    std::size_t size_ = 0;
    std::size_t capacity_ = INLINE_CAPACITY;
};

} // namespace kwo
