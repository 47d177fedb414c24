// The tool's byte buffers, and little-endian integers appended to them with the form file
// format's own writer.
#pragma once

#include "form_file_format.hpp"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace kworender::formfile {

using Bytes = std::vector<uint8_t>;

// The form file format's rules, by their short name.
namespace form_format = kwo::form_format;

inline void append_le(Bytes& bytes, uint32_t value, std::size_t width) {
    bytes.resize(bytes.size() + width);
    form_format::store_le(bytes, bytes.size() - width, width, value);
}

} // namespace kworender::formfile
