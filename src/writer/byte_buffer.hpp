// A byte buffer for one call's work: the first bytes live in an inline array (on the stack
// when the buffer is a local), longer contents move to the heap. Growing throws
// std::bad_alloc, which the export that owns the call turns into its usual result.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <string_view>

namespace kwo {

template <std::size_t InlineCapacity>
class ByteBuffer {
  public:
    // Provided, so that even `ByteBuffer{}` leaves the inline bytes unwritten: only bytes
    // below size() are ever read.
    ByteBuffer() noexcept {}
    ByteBuffer(const ByteBuffer&) = delete;
    ByteBuffer& operator=(const ByteBuffer&) = delete;

    // Room for extra more bytes at the end: write at most that many from the returned
    // cursor, then hand the cursor's end to commit. A cursor kept in a local stays in a
    // register, where one kept here would be reloaded after every byte written (a char
    // store may alias any member).
    char* room(std::size_t extra) {
        return capacity_ - size_ >= extra ? data_ + size_ : grow(extra);
    }
    void commit(char* end) noexcept { size_ = static_cast<std::size_t>(end - data_); }

    void append(std::string_view bytes) {
        char* at = room(bytes.size());
        bytes.copy(at, bytes.size());
        commit(at + bytes.size());
    }
    void push_back(char byte) {
        char* at = room(1);
        *at = byte;
        commit(at + 1);
    }
    void pop_back() noexcept { --size_; }
    void clear() noexcept { size_ = 0; }

    bool empty() const noexcept { return size_ == 0; }
    std::size_t size() const noexcept { return size_; }
    char back() const noexcept { return data_[size_ - 1]; }
    std::string_view view() const noexcept { return {data_, size_}; }

  private:
    char* grow(std::size_t extra) {
        if (extra > SIZE_MAX / 2 - size_) {
            throw std::bad_alloc();
        }
        const std::size_t capacity = std::max(capacity_ * 2, size_ + extra);
        auto grown = std::make_unique_for_overwrite<char[]>(capacity);
        std::memcpy(grown.get(), data_, size_);
        heap_ = std::move(grown);
        data_ = heap_.get();
        capacity_ = capacity;
        return data_ + size_;
    }

    char inline_[InlineCapacity];
    std::unique_ptr<char[]> heap_;
    char* data_ = inline_;
    std::size_t size_ = 0;
    std::size_t capacity_ = InlineCapacity;
};

} // namespace kwo
