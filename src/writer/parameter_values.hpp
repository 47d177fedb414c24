// How the library reads the 16-bit values that hosts pass in full `int` parameters.
#pragma once

#include <cstdint>

namespace kwo {

// The low 16 bits of an `int` parameter, sign-extended: the only part of a 16-bit value read.
constexpr int32_t low16(int value) noexcept {
    return static_cast<int16_t>(static_cast<uint16_t>(static_cast<uint32_t>(value) & 0xFFFFu));
}

// `xml_envelope` selects envelope mode by its low 16 bits alone (0x10000 counts as off).
constexpr bool envelope_on(int xml_envelope) noexcept {
    return low16(xml_envelope) != 0;
}

} // namespace kwo
