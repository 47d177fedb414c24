// Little-endian integers in byte buffers, assembled byte by byte. Reads are bounded: a field
// that does not lie inside the buffer is a bug in the caller, not a value.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <stdexcept>
#include <vector>

namespace kworender {

using Bytes = std::vector<uint8_t>;

inline uint32_t read_le(std::span<const uint8_t> bytes, std::size_t offset, std::size_t size) {
    if (size > 4 || offset > bytes.size() || bytes.size() - offset < size) {
        throw std::logic_error("little-endian field outside its buffer");
    }
    uint32_t value = 0;
    for (std::size_t i = size; i-- > 0;) {
        value = value << 8 | bytes[offset + i];
    }
    return value;
}

inline uint16_t read_u16(std::span<const uint8_t> bytes, std::size_t offset) {
    return static_cast<uint16_t>(read_le(bytes, offset, 2));
}

inline uint32_t read_u32(std::span<const uint8_t> bytes, std::size_t offset) {
    return read_le(bytes, offset, 4);
}

inline void append_le(Bytes& bytes, uint32_t value, std::size_t size) {
    for (std::size_t i = 0; i < size; ++i) {
        bytes.push_back(static_cast<uint8_t>(value >> (8 * i)));
    }
}

inline void store_le(std::span<uint8_t> bytes, std::size_t offset, std::size_t size,
                     uint32_t value) {
    if (size > 4 || offset > bytes.size() || bytes.size() - offset < size) {
        throw std::logic_error("little-endian field outside its buffer");
    }
    for (std::size_t i = 0; i < size; ++i) {
        bytes[offset + i] = static_cast<uint8_t>(value >> (8 * i));
    }
}

} // namespace kworender
