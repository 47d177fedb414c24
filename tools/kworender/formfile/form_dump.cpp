/*
 * Turns a form file into build source text, appended piece by piece to one string. dump_form_file
 * first walks every directory entry's stream to learn where records lie, then settles which of
 * them to write and which labels can be placed. After the header and entry lines it moves one
 * offset from the end of the directory to the end of the file, writing labels, records and gaps as
 * it meets them. dump_one_form writes just the records of a single walk, in walk order. A
 * malformed stream does not stop either dump: its message goes to problems beside the source.
 */
#include "form_dump.hpp"

#include "io/quoted_bytes.hpp"
#include "record_layout.hpp"
#include "rich_text_blocks.hpp"
#include "source/form_source_builder.hpp"
#include "source/source_numbers.hpp"

#include <algorithm>
#include <map>
#include <set>

namespace kworender {
namespace {

constexpr std::size_t RAW_BYTES_PER_LINE = 32;

std::string format_field(std::span<const uint8_t> record, const Field& field) {
    const uint32_t value = read_le(record, field.offset, field.size);
    switch (field.style) {
    case FieldStyle::signed_decimal:
        // A two-byte value is narrowed to int16_t first so that its sign survives: 0xFFFF gives
        // -1, where a direct cast to int32_t would give 65535.
        return std::to_string(field.size == 2 ? int32_t{static_cast<int16_t>(value)}
                                              : static_cast<int32_t>(value));
    case FieldStyle::hex:
        return value == 0 ? "0" : format_hex(value, 1);
    case FieldStyle::colour:
        return format_hex(value, 6);
    }
    return {};
}

std::string offset_comment(std::size_t offset) {
    return "  # @" + std::to_string(offset);
}

// One record as source lines; comment follows its first line.
void write_record(std::string& out, std::span<const uint8_t> record, const std::string& comment) {
    // The record must hold at least a whole record header: type and revision are read, and the
    // header cut off, with no size check here.
    const uint8_t type = record[RECORD_TYPE];
    const uint8_t revision = record[RECORD_REVISION];
    const RecordLayout* layout = layout_for_type(type);
    // Without this the field reads and the subspan at layout->size would run past the end of the
    // record.
    if (layout && record.size() < layout->size) {
        layout = nullptr; // too short for its fields: shown as it is
    }
    out += layout ? std::string(layout->keyword) : "record type=" + std::to_string(type);
    if (revision != FORM_FILE_REVISION) {
        out += " revision=" + std::to_string(revision);
    }
    // What the fields do not cover: with a layout of 12 bytes, a record of 15 leaves 3 bytes here.
    // Without a layout it is everything after the header.
    const auto after_fields = record.subspan(layout ? layout->size : RECORD_HEADER_SIZE);
    if (layout) {
        for (const Field& field : layout->fields) {
            out += ' ';
            out += field.name;
            out += '=';
            out += format_field(record, field);
        }
    }
    // The bytes after a text record's fields are its rich text, written as block and tail lines
    // below, so they must not appear as extra= too. A text record too short for its layout counts
    // as unknown here and gets payload= instead.
    const bool is_text = layout && layout->type == TEXT_TYPE;
    if (!is_text && !after_fields.empty()) {
        out += (layout ? " extra=" : " payload=") + quote_bytes(after_fields);
    }
    out += comment + '\n';
    if (is_text) {
        const RichText rich_text = decode_rich_text(after_fields);
        for (const RichTextBlock& block : rich_text.blocks) {
            out += "  block";
            for (const RichTextCode& code : block.codes) {
                out += ' ' + format_code(code);
            }
            out += ' ' + quote_bytes(block.text) + '\n';
        }
        if (!rich_text.tail.empty()) {
            out += "  tail " + quote_bytes(rich_text.tail) + '\n';
        }
    }
}

void write_raw_bytes(std::string& out, std::span<const uint8_t> bytes, std::size_t offset) {
    // The last line may be shorter: 70 bytes at offset 100 give lines of 32, 32 and 6 bytes,
    // marked @100, @132 and @164.
    for (std::size_t at = 0; at < bytes.size(); at += RAW_BYTES_PER_LINE) {
        const auto chunk = bytes.subspan(at, std::min(RAW_BYTES_PER_LINE, bytes.size() - at));
        out += "bytes " + quote_bytes(chunk) + offset_comment(offset + at) + '\n';
    }
}

// Records that no form's stream reaches, decoded while they look like records, then the rest
// of the gap as raw bytes.
void write_gap(std::string& out, std::span<const uint8_t> file, std::size_t begin,
               std::size_t end) {
    // Cut at end but still starting at byte 0, so offsets stay file offsets while a record that
    // would run over end into the next label or record is refused and left to the raw bytes.
    const auto gap = file.first(end);
    while (begin < end && !check_stream_record(gap, begin)) {
        const std::size_t length = read_u16(gap, begin + RECORD_LENGTH);
        write_record(out, gap.subspan(begin, length),
                     offset_comment(begin) + ", not in any form's stream");
        begin += length;
    }
    write_raw_bytes(out, gap.subspan(begin), begin);
}

// The label each entry's stream is placed under: the form's name when it can be one and no
// other entry has the same name, otherwise a made-up one.
std::vector<std::string> choose_labels(const std::vector<const DirEntry*>& entries) {
    std::map<std::string, int> uses;
    for (const DirEntry* entry : entries) {
        ++uses[entry->stored_name()];
    }
    std::vector<std::string> labels;
    std::set<std::string> taken;
    for (const DirEntry* entry : entries) {
        const std::string name = entry->stored_name();
        // An empty string marks an entry that needs a made-up label. Those wait for the second
        // loop, when every real name in use is in taken. With entries A, A and form0, where form0
        // passes is_label, the first A becomes form0_ and the second form1.
        labels.push_back(is_label(name) && uses[name] == 1 ? name : std::string{});
        taken.insert(labels.back());
    }
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (labels[i].empty()) {
            std::string label = "form" + std::to_string(entries[i]->index);
            while (taken.contains(label)) {
                label += '_';
            }
            taken.insert(label);
            labels[i] = label;
        }
    }
    return labels;
}

void write_header(std::string& out, std::size_t forms) {
    out += "header" + offset_comment(0) + ", " + std::to_string(forms) +
           (forms == 1 ? " form\n" : " forms\n");
}

// The entry line; a label that is not the name itself is given with form=, and an entry
// whose stream cannot be labelled keeps its offset as a number.
void write_entry(std::string& out, const DirEntry& entry, const std::string& label, bool labelled) {
    const std::string name = entry.stored_name();
    out += "entry " + quote_bytes(name);
    if (!labelled) {
        out += " offset=" + std::to_string(entry.offset);
    } else if (label != name) {
        out += " form=" + label;
    }
    out += offset_comment(entry.position()) + ", stream at " + std::to_string(entry.offset) + '\n';
}

} // namespace

Dump dump_form_file(const FormFile& file) {
    const std::span<const uint8_t> bytes = file.bytes;
    const std::size_t streams_begin = file.streams_begin();
    Dump dump;

    // Every record some stream reaches; streams that meet share the records from there on.
    std::map<std::size_t, std::size_t> reached; // offset -> length
    for (const DirEntry& entry : file.directory) {
        const FormWalk walk = walk_form(file, entry);
        for (const RecordSpan& record : walk.records) {
            // An entry may point into the header or directory. Those bytes are already given by
            // the header and entry lines, so records there are not written again.
            if (record.offset >= streams_begin) {
                reached.emplace(record.offset, record.length);
            }
        }
        if (walk.problem) {
            dump.problems.push_back(walk_problem(entry, walk));
        }
    }
    // Records in file order; one that starts inside another is left to the gap bytes.
    std::map<std::size_t, std::size_t> records;
    std::size_t cursor = streams_begin;
    for (const auto& [offset, length] : reached) {
        // With records at 100 (length 20) and 110, the second starts before the cursor at 120 and
        // is dropped, while one at 120 is kept. The kept records therefore never overlap.
        if (offset >= cursor) {
            records.emplace(offset, length);
            cursor = offset + length;
        }
    }
    const auto inside_a_record = [&](std::size_t offset) {
        // The record before the first one that starts after offset is the only one that can
        // contain it, since kept records do not overlap. For a record at 100 of length 20, offset
        // 110 is inside, but 100 and 120 are not.
        auto next = records.upper_bound(offset);
        if (next == records.begin()) {
            return false;
        }
        --next;
        return offset > next->first && offset < next->first + next->second;
    };

    std::vector<const DirEntry*> entries;
    for (const DirEntry& entry : file.directory) {
        entries.push_back(&entry);
    }
    const std::vector<std::string> labels = choose_labels(entries);
    std::multimap<std::size_t, std::size_t> label_at; // offset -> entry index
    write_header(dump.source, file.directory.size());
    for (const DirEntry& entry : file.directory) {
        // A label can only stand where the loop below stops, which is never before streams_begin,
        // past the end or in the middle of a record. The end of the file itself is allowed.
        const bool labelled = entry.offset >= streams_begin && entry.offset <= bytes.size() &&
                              !inside_a_record(entry.offset);
        if (labelled) {
            label_at.emplace(entry.offset, entry.index);
        }
        write_entry(dump.source, entry, labels[entry.index], labelled);
    }

    // Everything before at has been written once. Kept records end within the file, so at meets
    // bytes.size() exactly.
    std::size_t at = streams_begin;
    for (;;) {
        // Labels come before the end test, so a stream that starts right at the end of the file
        // still gets its form line. Entries that share an offset each get one.
        for (auto [label, last] = label_at.equal_range(at); label != last; ++label) {
            dump.source += "\nform " + labels[label->second] + '\n';
        }
        if (at == bytes.size()) {
            break;
        }
        if (const auto record = records.find(at); record != records.end()) {
            write_record(dump.source, bytes.subspan(at, record->second), offset_comment(at));
            at += record->second;
            continue;
        }
        // The gap stops at the nearest of the next record, the next label and the end of the file,
        // so no label is stepped over. All three lie after at, so the loop moves on.
        std::size_t gap_end = bytes.size();
        if (const auto next = records.upper_bound(at); next != records.end()) {
            gap_end = next->first;
        }
        if (const auto next = label_at.upper_bound(at); next != label_at.end()) {
            gap_end = std::min(gap_end, next->first);
        }
        write_gap(dump.source, bytes, at, gap_end);
        at = gap_end;
    }
    return dump;
}

Dump dump_one_form(const FormFile& file, const DirEntry& entry) {
    Dump dump;
    // With one entry no other name can clash, so a made-up label is used only when is_label
    // refuses the name.
    const std::string label = choose_labels({&entry}).front();
    write_header(dump.source, 1);
    // The label can be placed whatever the entry's offset is, because the form line follows
    // directly. The offsets in the comments remain those of the file read.
    write_entry(dump.source, entry, label, true);
    dump.source += "\nform " + label + '\n';
    const FormWalk walk = walk_form(file, entry);
    for (const RecordSpan& record : walk.records) {
        write_record(dump.source, std::span(file.bytes).subspan(record.offset, record.length),
                     offset_comment(record.offset));
    }
    if (walk.problem) {
        dump.problems.push_back(walk_problem(entry, walk));
    }
    return dump;
}

} // namespace kworender
