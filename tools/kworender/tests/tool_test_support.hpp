// Test helpers for the tool: form files as strings, and the tool's own functions on them.
#pragma once

#include "formfile/form_file_reader.hpp"
#include "formsource/form_dump.hpp"
#include "formsource/form_source_builder.hpp"

#include <string>
#include <string_view>

namespace kworender_test {

inline kworender::formfile::Bytes bytes_of(std::string_view text) {
    return kworender::formfile::Bytes(text.begin(), text.end());
}

inline std::string string_of(const kworender::formfile::Bytes& bytes) {
    return std::string(bytes.begin(), bytes.end());
}

inline kworender::formfile::DecodedFormFile decode(std::string_view file) {
    return kworender::formfile::decode_form_file(kworender::formfile::FormBytes(bytes_of(file)));
}

inline std::string build(std::string_view source) {
    return string_of(kworender::formsource::build_form_file(source));
}

} // namespace kworender_test
