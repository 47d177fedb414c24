#include "form_file_reader.hpp"

#include "io/input.hpp"
#include "io/quoted_bytes.hpp"
#include "io/tool_error.hpp"
#include "record_layout.hpp"

#include <algorithm>
#include <cstdio>

namespace kworender {
namespace {

std::string describe(std::string_view what, std::size_t actual, std::size_t expected) {
    return std::string(what) + " is " + std::to_string(actual) + ", expected " +
           std::to_string(expected);
}

// The checks the library makes on the header and on each directory entry: type, revision and
// length, in that order, the first one that fails named.
std::optional<std::string> check_fixed_record(std::span<const uint8_t> record,
                                              std::string_view what, uint8_t type,
                                              std::size_t length) {
    if (record[RECORD_TYPE] != type) {
        return describe(std::string(what) + " type", record[RECORD_TYPE], type);
    }
    if (record[RECORD_REVISION] != FORM_FILE_REVISION) {
        return describe(std::string(what) + " revision", record[RECORD_REVISION],
                        FORM_FILE_REVISION);
    }
    const std::size_t declared = read_u16(record, RECORD_LENGTH);
    if (declared != length) {
        return describe(std::string(what) + " length", declared, length);
    }
    return std::nullopt;
}

std::string byte_count(std::size_t n) {
    return std::to_string(n) + (n == 1 ? " byte" : " bytes");
}

} // namespace

std::size_t DirEntry::position() const {
    return HEADER_SIZE + index * ENTRY_SIZE;
}

std::string DirEntry::stored_name() const {
    std::string stored(name_field.begin(), name_field.end());
    stored.erase(stored.find_last_not_of('\0') + 1);
    return stored;
}

std::size_t FormFile::streams_begin() const {
    return HEADER_SIZE + directory.size() * ENTRY_SIZE;
}

FormFile decode_form_file(Bytes bytes) {
    if (bytes.size() < RECORD_HEADER_SIZE) {
        throw FormatError("too short for a header record (" + byte_count(bytes.size()) + ")");
    }
    if (auto problem = check_fixed_record(bytes, "header", HEADER_TYPE, HEADER_SIZE)) {
        throw FormatError(*problem);
    }
    if (bytes.size() < HEADER_SIZE) {
        throw FormatError("the file ends inside the header record (" + byte_count(bytes.size()) +
                          ")");
    }
    const std::size_t count = read_u16(bytes, HEADER_COUNT);
    if (count == 0) {
        throw FormatError("header entry count is 0: the directory is empty");
    }
    const std::size_t needed = HEADER_SIZE + count * ENTRY_SIZE;
    if (bytes.size() < needed) {
        throw FormatError("the directory of " + std::to_string(count) +
                          (count == 1 ? " entry needs " : " entries needs ") + byte_count(needed) +
                          ", the file has " + byte_count(bytes.size()));
    }
    FormFile file;
    file.directory.reserve(count);
    for (std::size_t index = 0; index < count; ++index) {
        DirEntry entry;
        entry.index = index;
        const auto record = std::span<const uint8_t>(bytes).subspan(entry.position(), ENTRY_SIZE);
        const std::string what = "directory entry " + std::to_string(index);
        if (auto problem = check_fixed_record(record, what, ENTRY_TYPE, ENTRY_SIZE)) {
            throw FormatError(*problem);
        }
        const auto name = record.subspan(ENTRY_NAME, ENTRY_NAME_SIZE);
        std::copy(name.begin(), name.end(), entry.name_field.begin());
        entry.name.assign(name.begin(), std::find(name.begin(), name.end(), uint8_t{0}));
        entry.offset = read_u32(record, ENTRY_OFFSET);
        file.directory.push_back(std::move(entry));
    }
    file.bytes = std::move(bytes);
    return file;
}

FormFile load_form_file(const std::string& path, const std::string& name) {
    Bytes bytes = read_file_bytes(path);
    try {
        return decode_form_file(std::move(bytes));
    } catch (const FormatError& error) {
        throw ToolError(name + ": " + error.what());
    }
}

const DirEntry* find_form(const FormFile& file, std::string_view name) {
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c; };
    for (const DirEntry& entry : file.directory) {
        if (std::equal(entry.name.begin(), entry.name.end(), name.begin(), name.end(),
                       [&](char a, char b) { return lower(a) == lower(b); })) {
            return &entry;
        }
    }
    return nullptr;
}

std::string missing_form_message(const FormFile& file, std::string_view name) {
    std::string message = "no form named \"" + escape_bytes(name) + "\" (the file holds ";
    for (const DirEntry& entry : file.directory) {
        message += (entry.index ? ", " : "") + display_name(entry);
    }
    return message + ")";
}

std::optional<std::string> check_stream_record(std::span<const uint8_t> bytes, std::size_t offset) {
    const std::string at = " at offset " + std::to_string(offset);
    if (offset >= bytes.size()) {
        return "no record" + at + ": the file ends at " + std::to_string(bytes.size());
    }
    const std::size_t left = bytes.size() - offset;
    if (left < RECORD_HEADER_SIZE) {
        return "record" + at + " is cut short: " + byte_count(left) +
               " left, less than a record header";
    }
    const std::size_t length = read_u16(bytes, offset + RECORD_LENGTH);
    if (length == 0) {
        return "record" + at + " has length 0";
    }
    if (length > left) {
        return "record" + at + " is cut short: its length is " + std::to_string(length) +
               ", the file has " + byte_count(left) + " left";
    }
    if (length < RECORD_HEADER_SIZE) {
        return "record" + at + " has length " + std::to_string(length) +
               ", shorter than its 4-byte header";
    }
    const uint8_t type = bytes[offset + RECORD_TYPE];
    const RecordLayout* layout = layout_for_type(type);
    if (layout && length < layout->size) {
        return std::string(layout->keyword) + " record" + at + " has length " +
               std::to_string(length) + ", expected at least " + std::to_string(layout->size);
    }
    return std::nullopt;
}

FormWalk walk_form(const FormFile& file, const DirEntry& entry) {
    FormWalk walk;
    std::size_t offset = entry.offset;
    for (;;) {
        if (auto problem = check_stream_record(file.bytes, offset)) {
            walk.problem = offset == file.bytes.size() && !walk.records.empty()
                               ? "the stream reaches the end of the file at offset " +
                                     std::to_string(offset) + " without an end-of-form record"
                               : *problem;
            walk.problem_offset = offset;
            return walk;
        }
        const RecordSpan record{offset, read_u16(file.bytes, offset + RECORD_LENGTH),
                                file.bytes[offset + RECORD_TYPE]};
        walk.records.push_back(record);
        const StreamRole role = stream_role(record.type);
        if (role == StreamRole::end_of_form || role == StreamRole::ends_walk) {
            return walk;
        }
        offset += record.length;
    }
}

std::string walk_problem(const DirEntry& entry, const FormWalk& walk) {
    return "form " + display_name(entry) + ": " + walk.problem.value_or("no problem");
}

std::string display_name(const DirEntry& entry) {
    return escape_bytes(entry.name);
}

} // namespace kworender
