// Test helpers for the tool: form files as strings, and the tool's own functions on them.
#pragma once

#include "formsource/form_dump.hpp"
#include "formfile/form_file_reader.hpp"
#include "formsource/form_source_builder.hpp"

#include <string>
#include <string_view>

namespace kworender_test {

inline kworender::Bytes bytes_of(std::string_view text) {
    return kworender::Bytes(text.begin(), text.end());
}

inline std::string string_of(const kworender::Bytes& bytes) {
    return std::string(bytes.begin(), bytes.end());
}

inline kworender::DecodedFormFile decode(std::string_view file) {
    return kworender::decode_form_file(kworender::FormBytes(bytes_of(file)));
}

inline std::string build(std::string_view source) {
    return string_of(kworender::build_form_file(source));
}

} // namespace kworender_test
