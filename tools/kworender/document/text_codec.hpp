// The byte forms of strings inside a document: caller strings, XML-escaped in the envelope,
// and TEXT content in its plain form (commas as 0x0F) or its envelope form (entities and
// moved bytes). Encoding writes what the library writes; decoding takes back exactly
// those bytes and refuses any the library never writes, so a decoded document encodes to the
// same bytes again.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace kworender::document {

enum class ContentForm { plain, envelope };

struct DecodeFailure {
    std::size_t offset = 0; // of the first refused byte
    std::string reason;     // what the library writes there instead
};

struct Decoded {
    std::string text;
    std::optional<DecodeFailure> failure;
};

// A header string, a GUID or a style name: as given on one line; in the envelope with
// & < > " ' as entities and every control byte but tab as a space.
void append_caller_string(std::string& out, std::string_view value, ContentForm form);
Decoded decode_caller_string(std::string_view encoded, ContentForm form);
// What decode_caller_string would fail for, found without building the text.
std::optional<DecodeFailure> caller_string_refusal(std::string_view encoded, ContentForm form);

// The one byte that TEXT content in plain form never holds as it is (the comma separates
// values, so it is written as 0x0F): plain content without it is never refused.
inline constexpr char PLAIN_CONTENT_REFUSED = ',';

// TEXT content after ".E ".
void append_text_content(std::string& out, std::string_view content, ContentForm form);
Decoded decode_text_content(std::string_view encoded, ContentForm form);
// What decode_text_content would fail for, found without building the text.
std::optional<DecodeFailure> text_content_refusal(std::string_view encoded, ContentForm form);

} // namespace kworender::document
