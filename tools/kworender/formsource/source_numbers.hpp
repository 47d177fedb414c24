// Numbers in dump output and build sources: decimal with an optional minus sign, or hex
// after 0x. Formatting goes through std::to_chars, so no locale can change it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace kworender::formsource {

// The number in text, which must lie in [min, max]; throws FormatError naming what it is.
int64_t parse_source_number(std::string_view text, int64_t min, int64_t max, std::string_view what);

// 0x followed by at least min_digits upper-case hex digits.
std::string format_hex(uint32_t value, int min_digits);

} // namespace kworender::formsource
