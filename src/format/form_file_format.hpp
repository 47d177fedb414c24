// The form file format, stated once: its records, every field of each by name, offset and
// width, the checks a file must pass and what each record does to the walk of a form.
// Header-only and free of library code, so the library's reader and the host tool's
// decoder, dump and builder read the same rules.
//
// A form file is a header record, a directory of named entries right after it, and record
// streams anywhere after the directory; each entry gives the offset of its form's stream.
// Every record starts with type (1 byte), revision (1 byte) and its whole length (2 bytes,
// the record header included). All integers are little-endian, read byte by byte.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace kwo::form_format {

// -- Little-endian integers, every read and write bounded by the bytes' length ------------

// The unsigned integer of width bytes (1 to 4) at offset, or 0 when it does not lie wholly
// inside bytes: callers check a record's length against its layout first, so 0 from here
// only ever stands for a field of a record already known to be malformed.
constexpr uint32_t read_le(std::span<const uint8_t> bytes, std::size_t offset,
                           std::size_t width) noexcept {
    if (width > 4 || offset > bytes.size() || bytes.size() - offset < width) {
        return 0;
    }
    uint32_t value = 0;
    for (std::size_t i = width; i-- > 0;) {
        value = value << 8 | bytes[offset + i];
    }
    return value;
}

constexpr uint16_t read_u16(std::span<const uint8_t> bytes, std::size_t offset) noexcept {
    return static_cast<uint16_t>(read_le(bytes, offset, 2));
}

constexpr uint32_t read_u32(std::span<const uint8_t> bytes, std::size_t offset) noexcept {
    return read_le(bytes, offset, 4);
}

// Writes value's low width bytes at offset; false (and nothing written) when they do not fit.
constexpr bool store_le(std::span<uint8_t> bytes, std::size_t offset, std::size_t width,
                        uint32_t value) noexcept {
    if (width > 4 || offset > bytes.size() || bytes.size() - offset < width) {
        return false;
    }
    for (std::size_t i = 0; i < width; ++i) {
        bytes[offset + i] = static_cast<uint8_t>(value >> (8 * i));
    }
    return true;
}

// -- Fields -------------------------------------------------------------------------------

// What a field holds: a signed number the renderer reads, a reserved value it passes over,
// a colour (0xRRGGBB), or a name of NUL-padded bytes.
enum class FieldKind { number, reserved, colour, name };

struct Field {
    std::string_view name;
    std::size_t offset; // from the start of the record
    std::size_t width;  // in bytes
    FieldKind kind;
};

constexpr uint32_t read_field(std::span<const uint8_t> record, const Field& field) noexcept {
    return read_le(record, field.offset, field.width);
}

// A 2-byte field sign-extended, a 4-byte one as two's complement.
constexpr int32_t read_signed(std::span<const uint8_t> record, const Field& field) noexcept {
    const uint32_t value = read_field(record, field);
    return field.width == 2 ? int32_t{static_cast<int16_t>(value)} : static_cast<int32_t>(value);
}

// The record header, first in every record.
namespace record_header {
inline constexpr Field type{"type", 0, 1, FieldKind::number};
inline constexpr Field revision{"revision", 1, 1, FieldKind::number};
inline constexpr Field length{"length", 2, 2, FieldKind::number};
inline constexpr std::array<Field, 3> FIELDS{type, revision, length};
inline constexpr std::size_t SIZE = 4;
} // namespace record_header

inline constexpr uint8_t REVISION = 1; // the only revision a header or entry may have
inline constexpr std::size_t MAX_RECORD_LENGTH = 0xFFFF; // what the length field holds

// -- Record types and what they do to a walk ----------------------------------------------

enum class RecordType : uint8_t {
    header = 0,
    directory_entry = 1,
    rect = 2,
    text = 3,
    end_of_form = 4,
    arrow = 5,
};

// A form's walk reads records from the entry's offset on, one after the other, until one
// ends it: element records are drawn, 6 to 8 are passed over, type 4 ends the form, and any
// other type (the header, a directory entry, 9 to 255) ends the walk as well. The walk fails
// when the file ends before a record that ends it, or when a record is shorter than its own
// header, cut off by the end of the file, or shorter than its type's fields.
enum class StreamRole { element, end_of_form, skipped, ends_walk };

constexpr StreamRole stream_role(uint8_t type) noexcept {
    switch (type) {
    case static_cast<uint8_t>(RecordType::rect):
    case static_cast<uint8_t>(RecordType::text):
    case static_cast<uint8_t>(RecordType::arrow):
        return StreamRole::element;
    case static_cast<uint8_t>(RecordType::end_of_form):
        return StreamRole::end_of_form;
    case 6:
    case 7:
    case 8:
        return StreamRole::skipped;
    default:
        return StreamRole::ends_walk;
    }
}

// -- Record layouts -----------------------------------------------------------------------

struct RecordLayout {
    uint8_t type;
    std::string_view name;         // the word for it in messages and build sources
    std::size_t smallest_length;   // holds every field; more bytes may follow
    std::span<const Field> fields; // after the record header, in offset order
};

namespace header {
inline constexpr Field entry_count{"count", 4, 2, FieldKind::number};
inline constexpr std::array<Field, 1> FIELDS{entry_count};
inline constexpr RecordLayout LAYOUT{0, "header", 6, FIELDS};
} // namespace header

namespace directory_entry {
// The form's name: up to the first NUL, or all 32 bytes when there is none.
inline constexpr Field name{"name", 4, 32, FieldKind::name};
inline constexpr Field offset{"offset", 36, 4, FieldKind::number}; // of the form's stream
inline constexpr std::array<Field, 2> FIELDS{name, offset};
inline constexpr RecordLayout LAYOUT{1, "entry", 40, FIELDS};
} // namespace directory_entry

// Drawn through KWO_Render_Rect, each field in the parameter of the same place.
namespace rect {
inline constexpr Field x1{"x1", 4, 2, FieldKind::number};
inline constexpr Field y1{"y1", 6, 2, FieldKind::number};
inline constexpr Field x2{"x2", 8, 2, FieldKind::number};
inline constexpr Field y2{"y2", 10, 2, FieldKind::number};
inline constexpr Field reserved12{"reserved12", 12, 2, FieldKind::reserved};
inline constexpr Field reserved14{"reserved14", 14, 2, FieldKind::reserved};
inline constexpr Field line_width{"line_width", 16, 2, FieldKind::number};
inline constexpr Field reserved18{"reserved18", 18, 2, FieldKind::reserved};
inline constexpr Field reserved20{"reserved20", 20, 4, FieldKind::reserved};
inline constexpr Field fill_mode{"fill_mode", 24, 2, FieldKind::number};
inline constexpr Field reserved26{"reserved26", 26, 2, FieldKind::reserved};
inline constexpr Field colour{"colour", 28, 4, FieldKind::colour};
inline constexpr std::array<Field, 12> FIELDS{x1,         y1,         x2,         y2,
                                              reserved12, reserved14, line_width, reserved18,
                                              reserved20, fill_mode,  reserved26, colour};
inline constexpr RecordLayout LAYOUT{2, "rect", 32, FIELDS};
} // namespace rect

// Drawn through the layout behind KWO_Render_RTF_String; the rich text string runs from the
// end of the fields to the end of the record.
namespace text {
inline constexpr Field x{"x", 4, 2, FieldKind::number};
inline constexpr Field y{"y", 6, 2, FieldKind::number};
inline constexpr Field reserved8{"reserved8", 8, 2, FieldKind::reserved};
inline constexpr Field reserved10{"reserved10", 10, 2, FieldKind::reserved};
inline constexpr Field font{"font", 12, 2, FieldKind::number};
inline constexpr Field size{"size", 14, 2, FieldKind::number};
inline constexpr Field size_switch{"size_switch", 16, 2, FieldKind::number};
inline constexpr Field reserved18{"reserved18", 18, 2, FieldKind::reserved};
inline constexpr std::array<Field, 8> FIELDS{x,    y,    reserved8,   reserved10,
                                             font, size, size_switch, reserved18};
inline constexpr RecordLayout LAYOUT{3, "text", 20, FIELDS};
inline constexpr std::size_t RICH_TEXT = LAYOUT.smallest_length;
} // namespace text

// Drawn through KWO_Render_Triangle, each field in the parameter of the same place.
namespace arrow {
inline constexpr Field x{"x", 4, 2, FieldKind::number};
inline constexpr Field y1{"y1", 6, 2, FieldKind::number};
inline constexpr Field x2{"x2", 8, 2, FieldKind::number};
inline constexpr Field y2{"y2", 10, 2, FieldKind::number};
inline constexpr Field direction{"direction", 12, 2, FieldKind::number};
inline constexpr Field reserved14{"reserved14", 14, 2, FieldKind::reserved};
inline constexpr Field reserved16{"reserved16", 16, 4, FieldKind::reserved};
inline constexpr Field reserved20{"reserved20", 20, 2, FieldKind::reserved};
inline constexpr Field reserved22{"reserved22", 22, 2, FieldKind::reserved};
inline constexpr Field reserved24{"reserved24", 24, 4, FieldKind::reserved};
inline constexpr std::array<Field, 10> FIELDS{
    x, y1, x2, y2, direction, reserved14, reserved16, reserved20, reserved22, reserved24};
inline constexpr RecordLayout LAYOUT{5, "arrow", 28, FIELDS};
} // namespace arrow

namespace end_of_form {
inline constexpr RecordLayout LAYOUT{4, "end", record_header::SIZE, {}};
} // namespace end_of_form

// The records a walk reads fields of, plus the end of a form; in type order.
inline constexpr std::array<RecordLayout, 4> STREAM_LAYOUTS{rect::LAYOUT, text::LAYOUT,
                                                            end_of_form::LAYOUT, arrow::LAYOUT};

constexpr const RecordLayout* stream_layout(uint8_t type) noexcept {
    for (const RecordLayout& layout : STREAM_LAYOUTS) {
        if (layout.type == type) {
            return &layout;
        }
    }
    return nullptr;
}

// The smallest length a stream record of this type may have: its layout's, or the record
// header's for a type that has no fields.
constexpr std::size_t smallest_stream_length(uint8_t type) noexcept {
    const RecordLayout* layout = stream_layout(type);
    return layout ? layout->smallest_length : record_header::SIZE;
}

// What a record of each type does to a walk and the length it needs, by type: the one
// lookup per record of the library's page and of the tool's reader. Taken from the layouts
// themselves, since the undefined behaviour sanitizer refuses the pointer test of
// stream_layout in a constant expression.
struct StreamTypeRule {
    StreamRole role = StreamRole::ends_walk;
    uint16_t smallest_length = record_header::SIZE;
};

inline constexpr std::array<StreamTypeRule, 256> STREAM_TYPE_RULES = [] {
    std::array<StreamTypeRule, 256> rules{};
    for (std::size_t type = 0; type < rules.size(); ++type) {
        rules[type].role = stream_role(static_cast<uint8_t>(type));
    }
    for (const RecordLayout& layout : STREAM_LAYOUTS) {
        rules[layout.type].smallest_length = static_cast<uint16_t>(
            layout.smallest_length > record_header::SIZE ? layout.smallest_length
                                                         : record_header::SIZE);
    }
    return rules;
}();

// A record ends a walk: the end of its form, or a type that is not part of a form.
constexpr bool ends_walk(const StreamTypeRule& rule) noexcept {
    return rule.role == StreamRole::end_of_form || rule.role == StreamRole::ends_walk;
}

// Whether the stream record that starts with head (its first bytes, up to a record header)
// can be read and used, told from its header and from how many bytes the file holds from its
// first byte on (available, looked at up to its length). The checks come in this order.
enum class StreamRecordCheck {
    ok,
    no_record,           // the file ends where the record would start
    cut_header,          // fewer bytes than a record header
    zero_length,         // a length of 0
    cut_record,          // the file ends inside the record
    shorter_than_header, // a length of 1 to 3
    shorter_than_fields, // shorter than its type's fields
};

constexpr StreamRecordCheck check_stream_record(std::span<const uint8_t> head,
                                                std::size_t available) noexcept {
    if (available == 0) {
        return StreamRecordCheck::no_record;
    }
    if (head.size() < record_header::SIZE) {
        return StreamRecordCheck::cut_header;
    }
    const std::size_t length = read_field(head, record_header::length);
    if (length == 0) {
        return StreamRecordCheck::zero_length;
    }
    if (length > available) {
        return StreamRecordCheck::cut_record;
    }
    if (length < record_header::SIZE) {
        return StreamRecordCheck::shorter_than_header;
    }
    if (length < STREAM_TYPE_RULES[read_field(head, record_header::type)].smallest_length) {
        return StreamRecordCheck::shorter_than_fields;
    }
    return StreamRecordCheck::ok;
}

// Each layout's fields lie after the record header, in offset order, inside its smallest
// length: a field that overlapped the next or ran past the end would read another's bytes.
constexpr bool fields_in_order(const RecordLayout& layout) noexcept {
    std::size_t end = record_header::SIZE;
    for (const Field& field : layout.fields) {
        if (field.offset < end || field.width == 0) {
            return false;
        }
        end = field.offset + field.width;
    }
    return end <= layout.smallest_length;
}

static_assert(fields_in_order(header::LAYOUT) && fields_in_order(directory_entry::LAYOUT) &&
              fields_in_order(rect::LAYOUT) && fields_in_order(text::LAYOUT) &&
              fields_in_order(arrow::LAYOUT) && fields_in_order(end_of_form::LAYOUT));
static_assert(STREAM_TYPE_RULES[rect::LAYOUT.type].smallest_length == rect::LAYOUT.smallest_length);
static_assert(STREAM_TYPE_RULES[end_of_form::LAYOUT.type].role == StreamRole::end_of_form);

// -- The header and the directory ---------------------------------------------------------

// The header and each directory entry must have exactly their layout's type and length, and
// revision 1; they are checked in that order. The header's entry count must not be 0, and
// the entries follow the header one after the other.
enum class FixedRecordCheck { ok, type, revision, length };

// record holds at least the record header.
constexpr FixedRecordCheck check_fixed_record(std::span<const uint8_t> record,
                                              const RecordLayout& layout) noexcept {
    if (read_field(record, record_header::type) != layout.type) {
        return FixedRecordCheck::type;
    }
    if (read_field(record, record_header::revision) != REVISION) {
        return FixedRecordCheck::revision;
    }
    if (read_field(record, record_header::length) != layout.smallest_length) {
        return FixedRecordCheck::length;
    }
    return FixedRecordCheck::ok;
}

constexpr uint64_t entry_position(uint64_t index) noexcept {
    return header::LAYOUT.smallest_length + index * directory_entry::LAYOUT.smallest_length;
}

// The first byte after a directory of count entries: where the streams may begin.
constexpr uint64_t streams_begin(uint64_t count) noexcept {
    return entry_position(count);
}

} // namespace kwo::form_format
