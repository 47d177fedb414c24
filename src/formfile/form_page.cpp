// One form of a form file rendered as a page: the PAGE block, then every element record of
// the form's stream handed to the element export a host would call.
#include "form_file.hpp"
#include "form_file_format.hpp"
#include "path_services.hpp"

#include "richtext/layout.hpp"
#include "writer/call_output.hpp"
#include "writer/document_frame.hpp"
#include "writer/export_guard.hpp"
#include "writer/field_number.hpp"
#include "writer/shapes.hpp"

#include "KWORenderMgmt.h"

#include <algorithm>
#include <array>
#include <span>

namespace kwo {
namespace {

constexpr std::string_view FORM_FILE_EXTENSION = "vxo";

// A page's elements go to the stream in pieces of about this size: few calls, so the stream's
// lock and per-call work vanish, and under the 64 KiB the block doubles to, so it grows no more.
constexpr std::size_t PAGE_FLUSH_SIZE = 60 * 1024;

namespace format = form_format;

enum class RecordOutcome {
    next,        // go on with the next record
    end_of_form, // type 4
    end_of_walk, // a type that is no part of a form stream
    malformed,   // shorter than its type's fields
};

// The fixed fields of a record whose length was checked against its layout: a span of that
// many bytes, so that every field's bound is known where it is read.
template <const format::RecordLayout& Layout>
using FixedFields = std::span<const uint8_t, Layout.smallest_length>;

template <const format::RecordLayout& Layout>
FixedFields<Layout> fixed_fields(std::span<const uint8_t> r) noexcept {
    return FixedFields<Layout>(r.data(), Layout.smallest_length);
}

// Each element record goes where KWO_Render_Rect, KWO_Render_RTF_String and
// KWO_Render_Triangle would send it, into the page's output; none of them reads the reserved
// fields. Called without the exports' guard, running out of memory ends the page.
void render_rect_record(CallOutput& out, std::span<const uint8_t> record) {
    using namespace format::rect;
    const auto r = fixed_fields<LAYOUT>(record);
    BlockWriter& block = out.block();
    block.commit(render_rect(
        block.room(SHORT_ELEMENT_ROOM), format::read_signed(r, x1), format::read_signed(r, y1),
        format::read_signed(r, x2), format::read_signed(r, y2), format::read_signed(r, line_width),
        format::read_signed(r, fill_mode), format::read_field(r, colour), next_field_num()));
    out.end_element();
}

void render_text_record(int xml_envelope, CallOutput& out, std::span<const uint8_t> record) {
    using namespace format::text;
    const auto r = fixed_fields<LAYOUT>(record);
    const auto rich_text = record.subspan(RICH_TEXT);
    render_rich_text(
        xml_envelope, out, static_cast<int>(rich_text.size()), format::read_signed(r, x),
        format::read_signed(r, y), format::read_signed(r, font), format::read_signed(r, size),
        format::read_signed(r, size_switch), reinterpret_cast<const char*>(rich_text.data()),
        RichTextShape::mostly_one_block);
}

void render_arrow_record(CallOutput& out, std::span<const uint8_t> record) {
    using namespace format::arrow;
    const auto r = fixed_fields<LAYOUT>(record);
    BlockWriter& block = out.block();
    block.commit(render_arrow(block.room(SHORT_ELEMENT_ROOM), format::read_signed(r, x),
                              format::read_signed(r, y1), format::read_signed(r, y2),
                              format::read_signed(r, direction), next_field_num()));
    out.end_element();
}

// The element types are the three drawn below, so any element that is neither rect nor text
// is an arrow.
static_assert([] {
    int elements = 0;
    for (const format::StreamTypeRule& rule : format::STREAM_TYPE_RULES) {
        elements += rule.role == format::StreamRole::element;
    }
    return elements == 3 &&
           format::stream_role(format::arrow::LAYOUT.type) == format::StreamRole::element;
}());

RecordOutcome render_form_record(int xml_envelope, CallOutput& out, std::span<const uint8_t> r) {
    // The reader hands over whole records only, each at least its own header long.
    const auto type = static_cast<uint8_t>(format::read_field(r, format::record_header::type));
    const format::StreamTypeRule& rule = format::STREAM_TYPE_RULES[type];
    if (r.size() < rule.smallest_length) {
        return RecordOutcome::malformed;
    }
    switch (rule.role) {
    case format::StreamRole::element:
        if (type == format::rect::LAYOUT.type) {
            render_rect_record(out, r);
        } else if (type == format::text::LAYOUT.type) {
            render_text_record(xml_envelope, out, r);
        } else {
            render_arrow_record(out, r);
        }
        return RecordOutcome::next;
    case format::StreamRole::skipped:
        return RecordOutcome::next;
    case format::StreamRole::end_of_form:
        return RecordOutcome::end_of_form;
    case format::StreamRole::ends_walk:
        break;
    }
    return RecordOutcome::end_of_walk;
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
const FormDirEntry& find_form_or_first(const std::vector<FormDirEntry>& directory,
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
int walk_form_records(int xml_envelope, CallOutput& out, FormRecordReader& records) {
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
    CallOutput output(out, PAGE_FLUSH_SIZE);
    write_page_block(output, page);
    if (!path || !form_name) {
        return 1;
    }
    std::optional<CheckedFormFile> form_file = open_form_file(choose_form_file(path, form_name));
    if (!form_file) {
        return 1;
    }
    const FormDirEntry& entry = find_form_or_first(form_file->directory, form_name);
    if (!form_file->records.seek(entry.offset)) {
        return 1;
    }
    return walk_form_records(xml_envelope, output, form_file->records);
}

} // namespace
} // namespace kwo

extern "C" KWO_API int KWO_CALL KWO_VOXL_Render(int xml_envelope, FILE* out, int page,
                                                const char* path,
                                                const char* form_name) KWO_NOEXCEPT {
    if (!out) {
        return 1;
    }
    return kwo::call_guarded(
        1, [&] { return kwo::render_form_page(xml_envelope, out, page, path, form_name); });
}
