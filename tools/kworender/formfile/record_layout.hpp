// The form file's record layouts as tables, shared by the reader, dump and build, so that
// every field is named, printed and parsed in one place.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace kworender {

// Every record starts with type (1 byte), revision (1 byte) and its whole length (2 bytes).
inline constexpr std::size_t RECORD_HEADER_SIZE = 4;
inline constexpr std::size_t RECORD_TYPE = 0;
inline constexpr std::size_t RECORD_REVISION = 1;
inline constexpr std::size_t RECORD_LENGTH = 2;
inline constexpr std::size_t MAX_RECORD_LENGTH = 0xFFFF;
inline constexpr uint8_t FORM_FILE_REVISION = 1;

// Header record: the record header and the entry count.
inline constexpr uint8_t HEADER_TYPE = 0;
inline constexpr std::size_t HEADER_SIZE = 6;
inline constexpr std::size_t HEADER_COUNT = 4;

// Directory entry: the record header, a 32-byte NUL-terminated name, the stream offset.
inline constexpr uint8_t ENTRY_TYPE = 1;
inline constexpr std::size_t ENTRY_SIZE = 40;
inline constexpr std::size_t ENTRY_NAME = 4;
inline constexpr std::size_t ENTRY_NAME_SIZE = 32;
inline constexpr std::size_t ENTRY_OFFSET = 36;

inline constexpr uint8_t RECT_TYPE = 2;
inline constexpr uint8_t TEXT_TYPE = 3;
inline constexpr uint8_t END_TYPE = 4;
inline constexpr uint8_t ARROW_TYPE = 5;

// How a field's value is printed: named fields in signed decimal, reserved ones and colours
// in hex, which is how such values are usually spotted.
enum class FieldStyle { signed_decimal, hex, colour };

struct Field {
    std::string_view name;
    std::size_t offset;
    std::size_t size; // 2 or 4 bytes
    FieldStyle style;
};

struct RecordLayout {
    std::string_view keyword; // the word of a source line
    uint8_t type;
    std::size_t size; // the smallest length that holds every field; more bytes may follow
    std::span<const Field> fields;
};

inline constexpr FieldStyle DEC = FieldStyle::signed_decimal;
inline constexpr FieldStyle HEX = FieldStyle::hex;

inline constexpr std::array<Field, 12> RECT_FIELDS{{
    {"x1", 4, 2, DEC},
    {"y1", 6, 2, DEC},
    {"x2", 8, 2, DEC},
    {"y2", 10, 2, DEC},
    {"reserved12", 12, 2, HEX},
    {"reserved14", 14, 2, HEX},
    {"line_width", 16, 2, DEC},
    {"reserved18", 18, 2, HEX},
    {"reserved20", 20, 4, HEX},
    {"fill_mode", 24, 2, DEC},
    {"reserved26", 26, 2, HEX},
    {"colour", 28, 4, FieldStyle::colour},
}};

// The rich text string follows the fields, up to the record's length.
inline constexpr std::array<Field, 8> TEXT_FIELDS{{
    {"x", 4, 2, DEC},
    {"y", 6, 2, DEC},
    {"reserved8", 8, 2, HEX},
    {"reserved10", 10, 2, HEX},
    {"font", 12, 2, DEC},
    {"size", 14, 2, DEC},
    {"size_switch", 16, 2, DEC},
    {"reserved18", 18, 2, HEX},
}};

inline constexpr std::array<Field, 10> ARROW_FIELDS{{
    {"x", 4, 2, DEC},
    {"y1", 6, 2, DEC},
    {"x2", 8, 2, DEC},
    {"y2", 10, 2, DEC},
    {"direction", 12, 2, DEC},
    {"reserved14", 14, 2, HEX},
    {"reserved16", 16, 4, HEX},
    {"reserved20", 20, 2, HEX},
    {"reserved22", 22, 2, HEX},
    {"reserved24", 24, 4, HEX},
}};

// The records that draw something, plus the end of a form, which has no fields.
inline constexpr std::array<RecordLayout, 4> ELEMENT_LAYOUTS{{
    {"rect", RECT_TYPE, 32, RECT_FIELDS},
    {"text", TEXT_TYPE, 20, TEXT_FIELDS},
    {"end", END_TYPE, RECORD_HEADER_SIZE, {}},
    {"arrow", ARROW_TYPE, 28, ARROW_FIELDS},
}};

inline const RecordLayout* layout_for_type(uint8_t type) {
    for (const RecordLayout& layout : ELEMENT_LAYOUTS) {
        if (layout.type == type) {
            return &layout;
        }
    }
    return nullptr;
}

inline const RecordLayout* layout_for_keyword(std::string_view keyword) {
    for (const RecordLayout& layout : ELEMENT_LAYOUTS) {
        if (layout.keyword == keyword) {
            return &layout;
        }
    }
    return nullptr;
}

// How a form stream treats a record of this type.
enum class StreamRole { element, end_of_form, skipped, ends_walk };

constexpr StreamRole stream_role(uint8_t type) {
    switch (type) {
    case RECT_TYPE:
    case TEXT_TYPE:
    case ARROW_TYPE:
        return StreamRole::element;
    case END_TYPE:
        return StreamRole::end_of_form;
    case 6:
    case 7:
    case 8:
        return StreamRole::skipped;
    default:
        return StreamRole::ends_walk; // header, directory entry, 9 to 255
    }
}

} // namespace kworender
