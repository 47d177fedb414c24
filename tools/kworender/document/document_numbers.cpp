#include "document/document_numbers.hpp"

#include <charconv>

namespace kworender::document {

void append_number(std::string& out, int32_t value, int min_digits) {
    char digits[16];
    const char* end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    const std::string_view written(digits, static_cast<std::size_t>(end - digits));
    const std::size_t width = min_digits > 0 ? static_cast<std::size_t>(min_digits) : 0;
    const std::size_t sign = value < 0 ? 1u : 0u;
    out.append(written.substr(0, sign));
    if (written.size() < width) {
        // Zeros go between the sign and the digits, as printf's "%04d" puts them (-5: -005).
        out.append(width - written.size(), '0');
    }
    out.append(written.substr(sign));
}

std::optional<int32_t> parse_document_number(std::string_view text, int min_digits) {
    int32_t value = 0;
    const char* end = text.data() + text.size();
    const auto [ptr, error] = std::from_chars(text.data(), end, value);
    if (error != std::errc() || ptr != end) {
        return std::nullopt;
    }
    std::string canonical;
    append_number(canonical, value, min_digits);
    if (canonical != text) {
        return std::nullopt;
    }
    return value;
}

} // namespace kworender::document
