// Reads an envelope document as an XML consumer does: its bytes decoded from Windows-1252 as
// the WHATWG encoding standard decodes them (the five bytes that code page leaves undefined
// become U+0081, U+008D, U+008F, U+0090 and U+009D), then parsed by expat, which refuses
// every character that XML 1.0 does not allow.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace kwo_test {

// The bytes as UTF-8, each byte one character.
std::string windows_1252_to_utf8(std::string_view bytes);

struct XmlReading {
    std::string error;                 // empty when the document is well-formed
    std::vector<std::string> elements; // every start tag's name, in document order
};

XmlReading read_envelope_xml(std::string_view document);

} // namespace kwo_test
