#include "form_dump.hpp"

#include "formsource/source_lexer.hpp"
#include "formsource/source_numbers.hpp"
#include "io/counted.hpp"
#include "io/quoted_bytes.hpp"
#include "rich_text_blocks.hpp"

#include <algorithm>
#include <map>
#include <set>

namespace kworender::formsource {

namespace form_format = kwo::form_format;
namespace {

constexpr std::size_t RAW_BYTES_PER_LINE = 32;
// Text is handed over in pieces of at least 1 MiB.
constexpr std::size_t SPILL_SIZE = std::size_t{1} << 20;

// Hands the text so far to the sink once there is enough of it.
void spill(std::string& out, const DumpSink& sink) {
    // Called between whole records or lines, so a piece never ends inside one. What remains below
    // the threshold at the end stays in Dump::source for the caller to write.
    if (sink && out.size() >= SPILL_SIZE) {
        sink(out);
        out.clear();
    }
}

// Numbers in signed decimal, reserved values and colours in hex, which is how such values
// are usually spotted.
std::string format_field(std::span<const uint8_t> record, const form_format::Field& field) {
    switch (field.kind) {
    case form_format::FieldKind::number:
        return std::to_string(form_format::read_signed(record, field));
    case form_format::FieldKind::reserved: {
        // Zero is printed as a plain 0, so that reserved fields in use stand out by their hex.
        const uint32_t value = form_format::read_field(record, field);
        return value == 0 ? "0" : format_hex(value, 1);
    }
    case form_format::FieldKind::colour:
        return format_hex(form_format::read_field(record, field), 6);
    case form_format::FieldKind::name:
        break; // no stream record has one
    }
    return {};
}

std::string offset_comment(uint64_t offset) {
    return "  # @" + std::to_string(offset);
}

// One record as source lines; comment follows its first line.
void write_record(std::string& out, std::span<const uint8_t> record, const std::string& comment) {
    const auto type =
        static_cast<uint8_t>(form_format::read_field(record, form_format::record_header::type));
    const uint32_t revision = form_format::read_field(record, form_format::record_header::revision);
    const form_format::RecordLayout* layout = form_format::stream_layout(type);
    if (layout && record.size() < layout->smallest_length) {
        layout = nullptr; // too short for its fields: shown as it is
    }
    out += layout ? std::string(layout->name) : "record type=" + std::to_string(type);
    // Written only when it differs from the usual revision, which the builder fills in when the
    // key is absent.
    if (revision != form_format::REVISION) {
        out += " revision=" + std::to_string(revision);
    }
    // With a layout this is what lies beyond the named fields; without one it is everything after
    // the record header. A record 4 bytes longer than its layout's smallest length therefore gets
    // extra= with those 4 bytes.
    const auto after_fields =
        record.subspan(layout ? layout->smallest_length : form_format::record_header::SIZE);
    if (layout) {
        for (const form_format::Field& field : layout->fields) {
            out += ' ';
            out += field.name;
            out += '=';
            out += format_field(record, field);
        }
    }
    // In a text record the bytes after the fields are rich text, written below as block and tail
    // lines instead of extra=.
    const bool is_text = layout && layout->type == form_format::text::LAYOUT.type;
    if (!is_text && !after_fields.empty()) {
        out += (layout ? " extra=" : " payload=") + io::quote_bytes(after_fields);
    }
    out += comment + '\n';
    if (is_text) {
        const RichText rich_text = decode_rich_text(after_fields);
        for (const RichTextBlock& block : rich_text.blocks) {
            out += "  block";
            for (const RichTextCode& code : block.codes) {
                out += ' ' + format_code(code);
            }
            out += ' ' + io::quote_bytes(block.text) + '\n';
        }
        // Bytes the decoder left outside the blocks; the builder appends a tail line's bytes to
        // the record unchanged.
        if (!rich_text.tail.empty()) {
            out += "  tail " + io::quote_bytes(rich_text.tail) + '\n';
        }
    }
}

void write_raw_bytes(std::string& out, const formfile::FormBytes& bytes, uint64_t begin,
                     uint64_t end, const DumpSink& sink) {
    // A gap of 70 bytes gives lines of 32, 32 and 6 bytes.
    for (uint64_t at = begin; at < end; at += RAW_BYTES_PER_LINE) {
        const auto chunk = bytes.read(
            at, static_cast<std::size_t>(std::min<uint64_t>(RAW_BYTES_PER_LINE, end - at)));
        out += "bytes " + io::quote_bytes(chunk) + offset_comment(at) + '\n';
        spill(out, sink);
    }
}

// Records that no form's stream reaches, decoded while they look like records, then the rest
// of the gap as raw bytes.
void write_gap(std::string& out, const formfile::FormBytes& bytes, uint64_t begin, uint64_t end,
               const DumpSink& sink) {
    // The gap's end is passed as the limit, since another record or a label may start there. The
    // loop moves on by the record's own length, so it relies on the check refusing a length of 0.
    // After the first refusal nothing more is decoded, even if later bytes look like records.
    while (begin < end && !formfile::check_stream_record(bytes, begin, end)) {
        const std::size_t length =
            form_format::read_field(bytes.read(begin, form_format::record_header::SIZE),
                                    form_format::record_header::length);
        write_record(out, bytes.read(begin, length),
                     offset_comment(begin) + ", not in any form's stream");
        spill(out, sink);
        begin += length;
    }
    write_raw_bytes(out, bytes, begin, end, sink);
}

// The label each entry's stream is placed under: the form's name when it can be one and no
// other entry has the same name, otherwise a made-up one.
std::vector<std::string>
choose_labels(const std::vector<const formfile::DirectoryEntry*>& entries) {
    std::map<std::string, int> uses;
    for (const formfile::DirectoryEntry* entry : entries) {
        ++uses[entry->stored_name()];
    }
    std::vector<std::string> labels;
    std::set<std::string> taken;
    for (const formfile::DirectoryEntry* entry : entries) {
        const std::string name = entry->stored_name();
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
    out += "header" + offset_comment(0) + ", " + io::counted(forms, "form", "forms") + '\n';
}

// The entry line; a label that is not the name itself is given with form=, and an entry
// whose stream cannot be labelled keeps its offset as a number.
void write_entry(std::string& out, const formfile::DirectoryEntry& entry, const std::string& label,
                 bool labelled) {
    const std::string name = entry.stored_name();
    out += "entry " + io::quote_bytes(name);
    if (!labelled) {
        out += " offset=" + std::to_string(entry.offset);
    } else if (label != name) {
        out += " form=" + label;
    }
    out += offset_comment(entry.position()) + ", stream at " + std::to_string(entry.offset) + '\n';
}

} // namespace

Dump dump_form_file(const formfile::DecodedFormFile& file, const DumpSink& sink) {
    const formfile::FormBytes& bytes = file.bytes;
    const uint64_t streams_begin = file.streams_begin();
    const uint64_t file_end = bytes.size();
    Dump dump;

    // Every record some stream reaches; streams that meet share the records from there on,
    // and entries that share a stream share its one walk.
    std::map<uint64_t, std::size_t> reached; // offset -> length
    const formfile::StreamSummaries walks(file, [&](const formfile::RecordSpan& record) {
        if (record.offset >= streams_begin) {
            reached.emplace(record.offset, record.length);
        }
    });
    for (const formfile::DirectoryEntry& entry : file.directory) {
        if (const formfile::StreamSummary& walk = walks.of(entry); walk.problem) {
            dump.problems.push_back(formfile::walk_problem(entry, walk));
        }
    }
    // Records in file order; one that starts inside another is left to the gap bytes.
    std::map<uint64_t, std::size_t> records;
    uint64_t cursor = streams_begin;
    for (const auto& [offset, length] : reached) {
        if (offset >= cursor) {
            records.emplace(offset, length);
            cursor = offset + length;
        }
    }
    const auto inside_a_record = [&](uint64_t offset) {
        auto next = records.upper_bound(offset);
        if (next == records.begin()) {
            return false;
        }
        --next;
        return offset > next->first && offset < next->first + next->second;
    };

    std::vector<const formfile::DirectoryEntry*> entries;
    for (const formfile::DirectoryEntry& entry : file.directory) {
        entries.push_back(&entry);
    }
    const std::vector<std::string> labels = choose_labels(entries);
    std::multimap<uint64_t, std::size_t> label_at; // offset -> entry index
    write_header(dump.source, file.directory.size());
    for (const formfile::DirectoryEntry& entry : file.directory) {
        const bool labelled = entry.offset >= streams_begin && entry.offset <= file_end &&
                              !inside_a_record(entry.offset);
        if (labelled) {
            label_at.emplace(entry.offset, entry.index);
        }
        write_entry(dump.source, entry, labels[entry.index], labelled);
    }

    uint64_t at = streams_begin;
    for (;;) {
        for (auto [label, last] = label_at.equal_range(at); label != last; ++label) {
            dump.source += "\nform " + labels[label->second] + '\n';
        }
        if (at == file_end) {
            break;
        }
        if (const auto record = records.find(at); record != records.end()) {
            write_record(dump.source, bytes.read(at, record->second), offset_comment(at));
            spill(dump.source, sink);
            at += record->second;
            continue;
        }
        uint64_t gap_end = file_end;
        if (const auto next = records.upper_bound(at); next != records.end()) {
            gap_end = next->first;
        }
        if (const auto next = label_at.upper_bound(at); next != label_at.end()) {
            gap_end = std::min(gap_end, next->first);
        }
        write_gap(dump.source, bytes, at, gap_end, sink);
        at = gap_end;
    }
    return dump;
}

Dump dump_one_form(const formfile::DecodedFormFile& file, const formfile::DirectoryEntry& entry,
                   const DumpSink& sink) {
    Dump dump;
    const std::string label = choose_labels({&entry}).front();
    write_header(dump.source, 1);
    write_entry(dump.source, entry, label, true);
    dump.source += "\nform " + label + '\n';
    const formfile::StreamSummary walk =
        formfile::walk_stream(file, entry.offset, [&](const formfile::RecordSpan& record) {
            write_record(dump.source, file.bytes.read(record.offset, record.length),
                         offset_comment(record.offset));
            spill(dump.source, sink);
        });
    if (walk.problem) {
        dump.problems.push_back(formfile::walk_problem(entry, walk));
    }
    return dump;
}

} // namespace kworender::formsource
