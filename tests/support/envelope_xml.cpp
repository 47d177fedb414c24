/*
 * Converts an envelope document to UTF-8 and runs it through expat in one pass. The start-tag
 * handler reaches the caller's XmlReading through expat's user data pointer and appends names as
 * they are parsed, so a document that fails halfway keeps the names found before the error.
 */
#include "envelope_xml.hpp"

#include <expat.h>

#include <cstdint>
#include <memory>

namespace kwo_test {
namespace {

// 0x80 to 0x9F; every other byte is the character of the same number.
constexpr char16_t WINDOWS_1252_HIGH[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

// Stops at three bytes, which covers the characters produced here, none above 0xFFFF. For example
// 0x20AC becomes E2 82 AC.
void append_utf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

struct ParserFree {
    void operator()(XML_Parser parser) const noexcept { XML_ParserFree(parser); }
};

void XMLCALL on_start(void* data, const XML_Char* name, const XML_Char**) {
    static_cast<XmlReading*>(data)->elements.emplace_back(name);
}

} // namespace

std::string windows_1252_to_utf8(std::string_view bytes) {
    std::string text;
    text.reserve(bytes.size() * 2);
    for (const char byte : bytes) {
        // Plain char may be signed, which would make bytes from 0x80 up negative and break the
        // range test and the index.
        const auto b = static_cast<unsigned char>(byte);
        append_utf8(text, b >= 0x80 && b < 0xA0 ? WINDOWS_1252_HIGH[b - 0x80] : char32_t{b});
    }
    return text;
}

XmlReading read_envelope_xml(std::string_view document) {
    XmlReading reading;
    // The encoding given here overrides the one the document declares, as the text has already
    // been converted.
    const std::unique_ptr<XML_ParserStruct, ParserFree> parser(XML_ParserCreate("UTF-8"));
    if (!parser) {
        reading.error = "expat could not make a parser";
        return reading;
    }
    XML_SetUserData(parser.get(), &reading);
    XML_SetStartElementHandler(parser.get(), on_start);
    const std::string text = windows_1252_to_utf8(document);
    // The final 1 marks the end of input, so an unclosed element is an error.
    if (XML_Parse(parser.get(), text.data(), static_cast<int>(text.size()), 1) != XML_STATUS_OK) {
        reading.error = std::string(XML_ErrorString(XML_GetErrorCode(parser.get()))) + " at line " +
                        std::to_string(XML_GetCurrentLineNumber(parser.get())) + ", column " +
                        std::to_string(XML_GetCurrentColumnNumber(parser.get()));
    }
    return reading;
}

} // namespace kwo_test
