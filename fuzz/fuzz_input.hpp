// Reads a fuzz input's leading parameters, little-endian; a parameter cut off by the end of
// the input reads as 0 from the missing bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace kwo_fuzz {

class FuzzInput {
  public:
    explicit FuzzInput(std::span<const uint8_t> data) : data_(data) {}

    uint8_t u8() {
        if (data_.empty()) {
            return 0;
        }
        const uint8_t byte = data_.front();
        data_ = data_.subspan(1);
        return byte;
    }

    int16_t i16() {
        const uint32_t low = u8();
        return static_cast<int16_t>(low | static_cast<uint32_t>(u8()) << 8);
    }

    int32_t i32() {
        const uint32_t low = static_cast<uint16_t>(i16());
        return static_cast<int32_t>(low | static_cast<uint32_t>(static_cast<uint16_t>(i16()))
                                              << 16);
    }

    // The bytes up to the next NUL (which is consumed) or at most max_size bytes.
    std::span<const uint8_t> until_nul(std::size_t max_size) {
        std::size_t size = 0;
        while (size < data_.size() && size < max_size && data_[size] != 0) {
            ++size;
        }
        const std::span<const uint8_t> field = data_.first(size);
        data_ = data_.subspan(size < data_.size() && data_[size] == 0 ? size + 1 : size);
        return field;
    }

    std::span<const uint8_t> rest() const { return data_; }

  private:
    std::span<const uint8_t> data_;
};

} // namespace kwo_fuzz
