// Little-endian fields read from a byte buffer by offset, never past its end.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace kwo {

// Each reader returns 0 for a field that does not lie wholly inside bytes; callers check a
// record's length against its layout first, so that case marks a malformed record only.
constexpr uint8_t read_u8(std::span<const uint8_t> bytes, std::size_t offset) noexcept {
    return offset < bytes.size() ? bytes[offset] : uint8_t{0};
}

constexpr uint16_t read_u16(std::span<const uint8_t> bytes, std::size_t offset) noexcept {
    if (bytes.size() < 2 || offset > bytes.size() - 2) {
        return 0;
    }
    return static_cast<uint16_t>(bytes[offset] | bytes[offset + 1] << 8);
}

constexpr int16_t read_i16(std::span<const uint8_t> bytes, std::size_t offset) noexcept {
    return static_cast<int16_t>(read_u16(bytes, offset));
}

constexpr uint32_t read_u32(std::span<const uint8_t> bytes, std::size_t offset) noexcept {
    if (bytes.size() < 4 || offset > bytes.size() - 4) {
        return 0;
    }
    return static_cast<uint32_t>(bytes[offset]) | static_cast<uint32_t>(bytes[offset + 1]) << 8 |
           static_cast<uint32_t>(bytes[offset + 2]) << 16 |
           static_cast<uint32_t>(bytes[offset + 3]) << 24;
}

constexpr int32_t read_i32(std::span<const uint8_t> bytes, std::size_t offset) noexcept {
    return static_cast<int32_t>(read_u32(bytes, offset));
}

} // namespace kwo
