// The process-wide element counter written on every element's ".N" line.
#pragma once

#include <cstdint>

namespace kwo {

// The counter itself, 0 when the library is loaded; read and written through the two
// functions below only. Every element call takes a number, so taking one is inline.
extern int32_t field_num;

// Sets the counter; the next element carries n + 1.
inline void set_field_num(int32_t n) noexcept {
    field_num = n;
}

// Adds one (wrapping from INT32_MAX to INT32_MIN) and returns the new value.
inline int32_t next_field_num() noexcept {
    // Unsigned addition wraps without undefined behaviour; the conversion back is modular.
    field_num = static_cast<int32_t>(static_cast<uint32_t>(field_num) + 1u);
    return field_num;
}

} // namespace kwo
