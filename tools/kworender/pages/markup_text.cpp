/*
 * Escapes text byte by byte for markup: drawn text is converted to UTF-8, while HTML text keeps
 * its bytes apart from quotes, control bytes and the markup's own characters.
 */
#include "markup_text.hpp"

#include "document/windows_1252.hpp"

namespace kworender::pages {

void append_markup_text(std::string& out, std::string_view text, MarkupText kind) {
    for (const char c : text) {
        switch (c) {
        case '&':
            out += "&amp;";
            continue;
        case '<':
            out += "&lt;";
            continue;
        case '>':
            out += "&gt;";
            continue;
        default:
            break;
        }
        // Where char is signed, 0xE9 would be negative and count as below 0x20; as an unsigned
        // byte it passes through in HTML.
        const auto byte = static_cast<unsigned char>(c);
        if (kind == MarkupText::html) {
            out += c == '"'      ? std::string_view("&quot;")
                   : byte < 0x20 ? std::string_view("?")
                                 : std::string_view(&c, 1);
        } else if (c == '\t') {
            out += ' ';
        } else {
            document::append_utf8(out, byte);
        }
    }
}

} // namespace kworender::pages
