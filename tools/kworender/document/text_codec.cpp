#include "text_codec.hpp"

#include "document.hpp"
#include "io/quoted_bytes.hpp"

#include <array>
#include <span>

namespace kworender::document {
namespace {

// One byte that a form writes differently. read_back is false where the written form stands
// for itself as well (the hyphen) or is nothing, so reading cannot tell the byte back.
struct Escape {
    char byte;
    std::string_view written;
    bool read_back = true;
};

constexpr auto XML_ENTITIES = std::to_array<Escape>({
    {'"', "&quot;"},
    {'&', "&amp;"},
    {'\'', "&apos;"},
    {'<', "&lt;"},
    {'>', "&gt;"},
});

// The comma separates values for a document's reader, so content never holds a raw one.
constexpr auto PLAIN_CONTENT = std::to_array<Escape>({{PLAIN_CONTENT_REFUSED, "\x0F"}});

constexpr auto ENVELOPE_CONTENT = std::to_array<Escape>({
    {TOGGLE_MARK, "\x9A"},
    {'"', "&quot;"},
    {'&', "&amp;"},
    {'\'', "&apos;"},
    {',', "\x9B"},
    {'<', "&lt;"},
    {'>', "&gt;"},
    {'\x95', "", false},
    {'\x96', "-", false},
    {'\x97', "-", false},
    {'\xD7', "\x9C"},
});

// XML allows no control byte but tab, so the envelope writes each of the others as a space
// (the line breaks too, as every form does); the envelope content's own bytes come first.
template <std::size_t N>
constexpr auto with_controls_as_spaces(const std::array<Escape, N>& escapes) {
    std::array<Escape, N + 0x1F - 1> all{};
    std::size_t at = 0;
    for (const Escape& escape : escapes) {
        all[at++] = escape;
    }
    for (int c = 0x01; c <= 0x1F; ++c) {
        if (c != '\t') {
            all[at++] = {static_cast<char>(c), " ", false};
        }
    }
    return all;
}

constexpr auto ENVELOPE_CALLER_STRING = with_controls_as_spaces(XML_ENTITIES);
constexpr auto ENVELOPE_TEXT_CONTENT = with_controls_as_spaces(ENVELOPE_CONTENT);

// A form's escapes, and which bytes decoding must look at: those an escape stands for and
// those that start a written form. Every other byte is copied as it is, a run at a time.
struct EscapeSet {
    std::span<const Escape> escapes;
    std::array<bool, 256> looked_at{};
};

constexpr EscapeSet escape_set(std::span<const Escape> escapes) {
    EscapeSet set{escapes};
    for (const Escape& escape : escapes) {
        set.looked_at[static_cast<unsigned char>(escape.byte)] = true;
        if (escape.read_back && !escape.written.empty()) {
            set.looked_at[static_cast<unsigned char>(escape.written.front())] = true;
        }
    }
    return set;
}

constexpr EscapeSet NO_ESCAPES = escape_set({});
constexpr EscapeSet ENVELOPE_CALLER_STRING_SET = escape_set(ENVELOPE_CALLER_STRING);
constexpr EscapeSet PLAIN_CONTENT_SET = escape_set(PLAIN_CONTENT);
constexpr EscapeSet ENVELOPE_TEXT_CONTENT_SET = escape_set(ENVELOPE_TEXT_CONTENT);

const EscapeSet& caller_string_escapes(ContentForm form) {
    return form == ContentForm::envelope ? ENVELOPE_CALLER_STRING_SET : NO_ESCAPES;
}

const EscapeSet& text_content_escapes(ContentForm form) {
    return form == ContentForm::envelope ? ENVELOPE_TEXT_CONTENT_SET : PLAIN_CONTENT_SET;
}

const Escape* escape_of(std::span<const Escape> escapes, char c) {
    for (const Escape& escape : escapes) {
        if (escape.byte == c) {
            return &escape;
        }
    }
    return nullptr;
}

const Escape* escape_starting(std::span<const Escape> escapes, std::string_view text) {
    for (const Escape& escape : escapes) {
        if (escape.read_back && !escape.written.empty() && text.starts_with(escape.written)) {
            return &escape;
        }
    }
    return nullptr;
}

// A lone byte outside printable ASCII as 0x9B, anything else quoted as every message quotes.
std::string quoted_form(std::string_view bytes) {
    static constexpr std::string_view HEX = "0123456789ABCDEF";
    if (bytes.size() == 1 && (bytes[0] < 0x20 || bytes[0] > 0x7E)) {
        const auto byte = static_cast<unsigned char>(bytes[0]);
        return std::string("0x") + HEX[byte >> 4] + HEX[byte & 15];
    }
    return io::quote_bytes(bytes);
}

std::string refusal(const Escape& escape) {
    const std::string byte = quoted_form(std::string_view(&escape.byte, 1));
    if (escape.written.empty()) {
        return byte + " is dropped";
    }
    return byte + " is written as " + quoted_form(escape.written);
}

// Line breaks become spaces, so a value never starts a line of its own.
void encode(std::string& out, std::string_view value, std::span<const Escape> escapes) {
    for (char c : value) {
        if (c == '\n' || c == '\r') {
            out += ' ';
        } else if (const Escape* escape = escape_of(escapes, c)) {
            out += escape->written;
        } else {
            out += c;
        }
    }
}

// Decodes into decoded.text, or with keep_text false only looks for the first refused byte.
template <bool keep_text>
Decoded decode(std::string_view encoded, const EscapeSet& set) {
    const std::span<const Escape> escapes = set.escapes;
    Decoded decoded;
    if constexpr (keep_text) {
        decoded.text.reserve(encoded.size());
    }
    for (std::size_t i = 0; i < encoded.size();) {
        std::size_t run = i;
        while (run < encoded.size() && !set.looked_at[static_cast<unsigned char>(encoded[run])]) {
            ++run;
        }
        if constexpr (keep_text) {
            decoded.text.append(encoded, i, run - i);
        }
        i = run;
        if (i == encoded.size()) {
            break;
        }
        if (const Escape* escape = escape_starting(escapes, encoded.substr(i))) {
            if constexpr (keep_text) {
                decoded.text += escape->byte;
            }
            i += escape->written.size();
        } else if (const Escape* refused = escape_of(escapes, encoded[i])) {
            decoded.failure = DecodeFailure{i, refusal(*refused)};
            return decoded;
        } else {
            if constexpr (keep_text) {
                decoded.text += encoded[i];
            }
            ++i;
        }
    }
    return decoded;
}

} // namespace

void append_caller_string(std::string& out, std::string_view value, ContentForm form) {
    encode(out, value, caller_string_escapes(form).escapes);
}

Decoded decode_caller_string(std::string_view encoded, ContentForm form) {
    return decode<true>(encoded, caller_string_escapes(form));
}

std::optional<DecodeFailure> caller_string_refusal(std::string_view encoded, ContentForm form) {
    return decode<false>(encoded, caller_string_escapes(form)).failure;
}

void append_text_content(std::string& out, std::string_view content, ContentForm form) {
    encode(out, content, text_content_escapes(form).escapes);
}

Decoded decode_text_content(std::string_view encoded, ContentForm form) {
    return decode<true>(encoded, text_content_escapes(form));
}

std::optional<DecodeFailure> text_content_refusal(std::string_view encoded, ContentForm form) {
    return decode<false>(encoded, text_content_escapes(form)).failure;
}

} // namespace kworender::document
