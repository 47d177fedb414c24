#include "block_writer.hpp"

#include <algorithm>
#include <charconv>
#include <cstring>

namespace kwo {

char* BlockWriter::reserve(std::size_t extra) {
    if (capacity_ - size_ < extra) {
        std::size_t capacity = std::max(capacity_ * 2, size_ + extra);
        auto grown = std::make_unique_for_overwrite<char[]>(capacity);
        std::memcpy(grown.get(), data_, size_);
        heap_ = std::move(grown);
        data_ = heap_.get();
        capacity_ = capacity;
    }
    return data_ + size_;
}

void BlockWriter::append(std::string_view bytes) {
    if (bytes.empty()) {
        return;
    }
    std::memcpy(reserve(bytes.size()), bytes.data(), bytes.size());
    size_ += bytes.size();
}

void BlockWriter::append(char byte) {
    *reserve(1) = byte;
    ++size_;
}

void BlockWriter::append_int(int32_t value) {
    constexpr std::size_t MAX_DIGITS = 11; // "-2147483648"
    char* at = reserve(MAX_DIGITS);
    size_ = static_cast<std::size_t>(std::to_chars(at, at + MAX_DIGITS, value).ptr - data_);
}

void BlockWriter::append_padded_int(int32_t value, int min_digits) {
    char digits[16];
    char* end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    auto length = static_cast<std::size_t>(end - digits);
    auto width = static_cast<std::size_t>(std::max(min_digits, 0));
    if (length >= width) {
        append(std::string_view(digits, length));
        return;
    }
    // Zeros go between the sign and the digits, as with "%04d" (-5 gives -005).
    const std::size_t sign = value < 0 ? 1u : 0u;
    char* at = reserve(width);
    std::memcpy(at, digits, sign);
    std::memset(at + sign, '0', width - length);
    std::memcpy(at + sign + width - length, digits + sign, length - sign);
    size_ += width;
}

void BlockWriter::append_one_line(std::string_view bytes) {
    char* at = reserve(bytes.size());
    for (char c : bytes) {
        *at++ = (c == '\n' || c == '\r') ? ' ' : c;
    }
    size_ += bytes.size();
}

void BlockWriter::append_one_line_xml(std::string_view bytes) {
    for (char c : bytes) {
        switch (c) {
        case '&':
            append("&amp;");
            break;
        case '<':
            append("&lt;");
            break;
        case '>':
            append("&gt;");
            break;
        case '"':
            append("&quot;");
            break;
        case '\'':
            append("&apos;");
            break;
        case '\n':
        case '\r':
            append(' ');
            break;
        default:
            append(c);
            break;
        }
    }
}

void BlockWriter::property_key(char key) {
    char* at = reserve(3);
    at[0] = '.';
    at[1] = key;
    at[2] = ' ';
    size_ += 3;
}

void BlockWriter::keyword(std::string_view keyword) {
    append(keyword);
    append('\n');
}

void BlockWriter::property(char key, int32_t value) {
    property_key(key);
    append_int(value);
    append('\n');
}

void BlockWriter::property_padded(char key, int32_t value, int min_digits) {
    property_key(key);
    append_padded_int(value, min_digits);
    append('\n');
}

void BlockWriter::property(char key, std::string_view value) {
    property_key(key);
    append(value);
    append('\n');
}

void BlockWriter::property_text(char key, std::string_view value) {
    property_key(key);
    append_one_line(value);
    append('\n');
}

bool BlockWriter::write_to(std::FILE* out) const noexcept {
    return size_ == 0 || std::fwrite(data_, 1, size_, out) == size_;
}

} // namespace kwo
