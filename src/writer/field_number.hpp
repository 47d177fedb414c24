// The process-wide element counter written on every element's ".N" line.
#pragma once

#include <cstdint>

namespace kwo {

// Sets the counter; the next element carries n + 1.
void set_field_num(int32_t n) noexcept;

// Adds one (wrapping from INT32_MAX to INT32_MIN) and returns the new value.
int32_t next_field_num() noexcept;

} // namespace kwo
