// The document frame: header, PAGE block and end.
#pragma once

#include <cstdint>
#include <cstdio>

namespace kwo {

// Writes the PAGE block for one page; the number is zero-filled to two digits.
void write_page_block(std::FILE* out, int32_t page);

} // namespace kwo
