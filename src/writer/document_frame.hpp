// The document frame: header, PAGE block and end.
#pragma once

#include "call_output.hpp"

#include <cstdint>

namespace kwo {

// Writes the PAGE block for one page; the number is zero-filled to two digits.
void write_page_block(CallOutput& out, int32_t page);

} // namespace kwo
