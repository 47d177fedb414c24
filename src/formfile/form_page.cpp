// One form of a form file rendered as a page: the PAGE block, then every element record of
// the form's stream handed to the element export a host would call.
#include "form_file.hpp"
#include "little_endian.hpp"
#include "path_services.hpp"

#include "richtext/layout.hpp"
#include "writer/document.hpp"
#include "writer/export_guard.hpp"

#include "KWORenderMgmt.h"

namespace kwo {
namespace {

constexpr std::string_view FORM_FILE_EXTENSION = "vxo";

// Record layouts: the smallest length that holds every field of each element record.
constexpr std::size_t RECT_RECORD_SIZE = 32;
constexpr std::size_t TEXT_RECORD_SIZE = 20; // followed by the rich text string
constexpr std::size_t ARROW_RECORD_SIZE = 28;

enum class RecordOutcome {
    next,        // go on with the next record
    end_of_form, // type 4
    end_of_walk, // a type that is no part of a form stream
    malformed,   // shorter than its type's fields
};

// RectRecord: x1 4, y1 6, x2 8, y2 10, reserved 12 and 14, line width 16, reserved 20 (u32),
// fill mode 24, colour 28 (u32).
void render_rect_record(FILE* out, std::span<const uint8_t> r) {
    KWO_Render_Rect(out, read_i16(r, 4), read_i16(r, 6), read_i16(r, 8), read_i16(r, 10),
                    read_i16(r, 12), read_i16(r, 14), read_i16(r, 16), read_i32(r, 20),
                    read_i16(r, 24), read_u32(r, 28));
}

// TextRecord: x 4, y 6, reserved 8 and 10, font 12, size 14, size switch 16, reserved 18,
// then the rich text string to the end of the record. The layout is the one behind
// KWO_Render_RTF_String, which reads none of the reserved fields; called without the
// export's guard, running out of memory there ends the page instead of dropping the text.
void render_text_record(int xml_envelope, FILE* out, std::span<const uint8_t> r) {
    const auto text = r.subspan(TEXT_RECORD_SIZE);
    render_rich_text(xml_envelope, out, static_cast<int>(text.size()), read_i16(r, 4),
                     read_i16(r, 6), read_i16(r, 12), read_i16(r, 14), read_i16(r, 16),
                     reinterpret_cast<const char*>(text.data()));
}

// ArrowRecord: x 4, y1 6, x2 8, y2 10, direction 12, reserved 14, 16 (u32), 20 and 24 (u32).
void render_arrow_record(FILE* out, std::span<const uint8_t> r) {
    KWO_Render_Triangle(out, read_i16(r, 4), read_i16(r, 6), read_i16(r, 8), read_i16(r, 10),
                        read_i16(r, 12), read_i16(r, 14), read_i32(r, 16), read_i16(r, 20),
                        read_i32(r, 24));
}

RecordOutcome render_form_record(int xml_envelope, FILE* out, std::span<const uint8_t> r) {
    if (r.size() < RECORD_HEADER_SIZE) {
        return RecordOutcome::malformed;
    }
    switch (static_cast<FormRecordType>(r[0])) {
    case FormRecordType::rect:
        if (r.size() < RECT_RECORD_SIZE) {
            return RecordOutcome::malformed;
        }
        render_rect_record(out, r);
        return RecordOutcome::next;
    case FormRecordType::text:
        if (r.size() < TEXT_RECORD_SIZE) {
            return RecordOutcome::malformed;
        }
        render_text_record(xml_envelope, out, r);
        return RecordOutcome::next;
    case FormRecordType::arrow:
        if (r.size() < ARROW_RECORD_SIZE) {
            return RecordOutcome::malformed;
        }
        render_arrow_record(out, r);
        return RecordOutcome::next;
    case FormRecordType::end_of_form:
        return RecordOutcome::end_of_form;
    case FormRecordType::skipped_6:
    case FormRecordType::skipped_7:
    case FormRecordType::skipped_8:
        return RecordOutcome::next;
    default:
        return RecordOutcome::end_of_walk; // header, directory entry, 9 to 255
    }
}

// The path itself when it exists, otherwise FORM_NAME.vxo in the path's directory.
std::string choose_form_file(const std::string& path, std::string_view form_name) {
    if (path_exists(path)) {
        return path;
    }
    PathParts parts = split_path(path);
    parts.base_name = form_name;
    parts.extension = FORM_FILE_EXTENSION;
    return join_path(parts);
}

// The first entry whose name equals form_name without regard to case, else entry 0.
const FormDirEntry& find_form(const std::vector<FormDirEntry>& directory,
                              std::string_view form_name) {
    for (const FormDirEntry& entry : directory) {
        if (equal_ignoring_ascii_case(entry.name, form_name)) {
            return entry;
        }
    }
    return directory.front();
}

// Walks the records from the reader's position; 0 when the walk ended as the format says,
// 1 when it met a record it could not read or use.
int walk_form_records(int xml_envelope, FILE* out, FormRecordReader& records) {
    for (;;) {
        const std::span<const uint8_t> record = records.next();
        if (record.empty()) {
            return 1;
        }
        switch (render_form_record(xml_envelope, out, record)) {
        case RecordOutcome::next:
            break;
        case RecordOutcome::end_of_form:
        case RecordOutcome::end_of_walk:
            return 0;
        case RecordOutcome::malformed:
            return 1;
        }
    }
}

int render_form_page(int xml_envelope, FILE* out, int page, const char* path,
                     const char* form_name) {
    write_page_block(out, page);
    if (!path || !form_name) {
        return 1;
    }
    std::optional<FormFile> form_file = open_form_file(choose_form_file(path, form_name));
    if (!form_file) {
        return 1;
    }
    const FormDirEntry& entry = find_form(form_file->directory, form_name);
    if (!form_file->records.seek(entry.offset)) {
        return 1;
    }
    return walk_form_records(xml_envelope, out, form_file->records);
}

} // namespace
} // namespace kwo

extern "C" KWO_API int KWO_VOXL_Render(int xml_envelope, FILE* out, int page, const char* path,
                                       const char* form_name) KWO_NOEXCEPT {
    if (!out) {
        return 1;
    }
    return kwo::call_guarded(
        1, [&] { return kwo::render_form_page(xml_envelope, out, page, path, form_name); });
}
