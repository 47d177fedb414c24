// The written forms of a string, one table each from a byte to what is written for it: a
// caller's string (the header's strings, the GUIDs, a style name) plain and XML-escaped, and
// TEXT content plain and in the envelope. Every form writes line breaks as spaces, so no
// string can start a line of its own; the envelope forms write every other control byte but
// tab as a space too, since XML allows none of them.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <span>
#include <string_view>

namespace kwo {

struct Replacement {
    char byte;
    std::string_view with;
};

inline constexpr Replacement LINE_BREAKS_AS_SPACES[] = {{'\n', " "}, {'\r', " "}};

// 0x01 to 0x1F but tab: the line breaks and every control byte XML 1.0 refuses.
inline constexpr auto CONTROLS_AS_SPACES = [] {
    std::array<Replacement, 0x1F - 1> controls{};
    std::size_t at = 0;
    for (int c = 0x01; c <= 0x1F; ++c) {
        if (c != '\t') {
            controls[at++] = {static_cast<char>(c), " "};
        }
    }
    return controls;
}();

inline constexpr Replacement XML_ENTITIES[] = {
    {'"', "&quot;"}, {'&', "&amp;"}, {'\'', "&apos;"}, {'<', "&lt;"}, {'>', "&gt;"}};

// In plain TEXT content the comma, which separates values for the reader, becomes 0x0F.
inline constexpr Replacement TEXT_PLAIN_BYTES[] = {{',', "\x0F"}};

// In the envelope TEXT content has bytes of its own for the attribute mark, the comma and
// the multiplication sign; the bullet is dropped and the dashes become hyphens. The mark
// comes after CONTROLS_AS_SPACES and so takes the place of its space there.
inline constexpr Replacement TEXT_ENVELOPE_BYTES[] = {
    {'\x0E', "\x9A"}, {',', "\x9B"}, {'\x95', ""}, {'\x96', "-"}, {'\x97', "-"}, {'\xD7', "\x9C"}};

// The groups of a form, applied in order: a later replacement for the same byte wins.
using Replacements = std::initializer_list<std::span<const Replacement>>;

// A form that writes every byte as one byte.
struct ByteForm {
    std::array<char, 256> bytes;
    // Every byte the form changes is a control byte (below 0x20) or this one, so eight bytes
    // that hold neither are written as they are (see may_change).
    char changed_printable = 0;

    char operator[](char c) const noexcept { return bytes[static_cast<unsigned char>(c)]; }

    // The high bit of every byte of word that the form may change: each byte it changes is
    // flagged, and a few others may be (a borrow can flag the byte above a flagged one).
    uint64_t may_change(uint64_t word) const noexcept {
        constexpr uint64_t ONES = 0x0101010101010101u;
        constexpr uint64_t HIGHS = 0x8080808080808080u;
        const uint64_t printable = word ^ (ONES * static_cast<unsigned char>(changed_printable));
        // A byte below 0x20 in word, or a zero byte in printable, sets its high bit here; a
        // byte of 0x80 or more never does, since ~word clears the bit.
        return (((word - ONES * 0x20) & ~word) | ((printable - ONES) & ~printable)) & HIGHS;
    }
};

constexpr ByteForm byte_form(Replacements replacements) {
    ByteForm form{};
    for (std::size_t c = 0; c < form.bytes.size(); ++c) {
        form.bytes[c] = static_cast<char>(c);
    }
    for (std::span<const Replacement> group : replacements) {
        for (const Replacement& r : group) {
            if (r.with.size() != 1) {
                throw "a byte form writes each byte as one byte"; // stops the compilation
            }
            form.bytes[static_cast<unsigned char>(r.byte)] = r.with[0];
        }
    }
    for (std::size_t c = 0x20; c < form.bytes.size(); ++c) {
        if (form.bytes[c] != static_cast<char>(c)) {
            if (form.changed_printable != 0) {
                throw "a byte form changes one byte of 0x20 or more at most"; // see may_change
            }
            form.changed_printable = static_cast<char>(c);
        }
    }
    return form;
}

// A form that writes a byte as up to MAX_ESCAPED_SIZE bytes, or none.
inline constexpr std::size_t MAX_ESCAPED_SIZE = 6; // "&quot;"

struct Escaped {
    char bytes[MAX_ESCAPED_SIZE];
    uint8_t size;
};

struct EscapedForm {
    std::array<Escaped, 256> bytes;

    const Escaped& operator[](char c) const noexcept {
        return bytes[static_cast<unsigned char>(c)];
    }

    // The bytes an escaped form may change: control bytes, " # $ % & ' , < = > and every byte
    // of 0x80 or more (a few more than any form changes, for a cheaper test of eight at once).
    static constexpr bool may_change(unsigned char c) noexcept {
        return c < 0x20 || (c >= 0x22 && c <= 0x27) || c == 0x2C || (c >= 0x3C && c <= 0x3E) ||
               c >= 0x80;
    }

    // The high bit of every byte of word that may_change names, and perhaps of a few more (a
    // borrow can flag the byte above a flagged one): zero when none of the eight is one.
    static uint64_t may_change(uint64_t word) noexcept {
        constexpr uint64_t ONES = 0x0101010101010101u;
        constexpr uint64_t HIGHS = 0x8080808080808080u;
        constexpr uint64_t LOWS = 0x7F7F7F7F7F7F7F7Fu;
        const uint64_t low = word & LOWS;
        // Some byte of word, its high bit clear, lies strictly between m and n.
        const auto between = [&](uint64_t m, uint64_t n) {
            return (ONES * (127 + n) - low) & ~word & (low + ONES * (127 - m)) & HIGHS;
        };
        const uint64_t comma = word ^ (ONES * 0x2C);
        return (word & HIGHS) | ((word - ONES * 0x20) & ~word & HIGHS) | between(0x21, 0x28) |
               ((comma - ONES) & ~comma & HIGHS) | between(0x3B, 0x3F);
    }
};

constexpr EscapedForm escaped_form(Replacements replacements) {
    EscapedForm form{};
    for (std::size_t c = 0; c < form.bytes.size(); ++c) {
        form.bytes[c] = {{static_cast<char>(c)}, 1};
    }
    for (std::span<const Replacement> group : replacements) {
        for (const Replacement& r : group) {
            if (r.with.size() > MAX_ESCAPED_SIZE) {
                throw "a replacement longer than MAX_ESCAPED_SIZE"; // stops the compilation
            }
            const auto c = static_cast<unsigned char>(r.byte);
            if (!EscapedForm::may_change(c)) {
                throw "an escaped form changes only bytes that may_change names"; // see there
            }
            Escaped& escaped = form.bytes[c];
            escaped = {};
            r.with.copy(escaped.bytes, r.with.size());
            escaped.size = static_cast<uint8_t>(r.with.size());
        }
    }
    return form;
}

inline constexpr ByteForm CALLER_PLAIN = byte_form({LINE_BREAKS_AS_SPACES});
inline constexpr EscapedForm CALLER_XML = escaped_form({CONTROLS_AS_SPACES, XML_ENTITIES});
inline constexpr ByteForm TEXT_PLAIN = byte_form({LINE_BREAKS_AS_SPACES, TEXT_PLAIN_BYTES});
inline constexpr EscapedForm TEXT_ENVELOPE =
    escaped_form({CONTROLS_AS_SPACES, XML_ENTITIES, TEXT_ENVELOPE_BYTES});

} // namespace kwo
