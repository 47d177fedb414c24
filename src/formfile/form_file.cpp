#include "form_file.hpp"

#include "little_endian.hpp"

#include <algorithm>
#include <iterator>

namespace kwo {
namespace {

bool is_checked_record(std::span<const uint8_t> bytes, FormRecordType type, std::size_t length) {
    return bytes.size() >= RECORD_HEADER_SIZE && bytes[0] == static_cast<uint8_t>(type) &&
           bytes[1] == FORM_FILE_REVISION && read_u16(bytes, 2) == length;
}

FormDirEntry decode_dir_entry(std::span<const uint8_t> entry) {
    const auto name = entry.subspan(DIR_ENTRY_NAME, DIR_ENTRY_NAME_SIZE);
    const auto name_end = std::find(name.begin(), name.end(), uint8_t{0});
    return FormDirEntry{std::string(name.begin(), name_end), read_u32(entry, DIR_ENTRY_OFFSET)};
}

} // namespace

bool read_form_record(std::FILE* file, FormRecord& record) {
    if (std::feof(file)) {
        return false;
    }
    // The header tells the length; the rest of the record follows it. No seek back to the
    // record's start: on most C libraries that costs a system call per record.
    uint8_t header[RECORD_HEADER_SIZE];
    if (std::fread(header, sizeof header, 1, file) != 1) {
        return false;
    }
    const uint16_t length = read_u16(header, 2);
    if (length < RECORD_HEADER_SIZE) {
        return false;
    }
    record.bytes.resize(length);
    std::copy(std::begin(header), std::end(header), record.bytes.begin());
    const std::size_t rest = length - RECORD_HEADER_SIZE;
    return rest == 0 || std::fread(record.bytes.data() + RECORD_HEADER_SIZE, rest, 1, file) == 1;
}

std::optional<uint16_t> read_form_header(std::FILE* file) {
    FormRecord record;
    if (!read_form_record(file, record) ||
        !is_checked_record(record.bytes, FormRecordType::header, HEADER_RECORD_SIZE)) {
        return std::nullopt;
    }
    return read_u16(record.bytes, HEADER_ENTRY_COUNT);
}

std::optional<std::vector<FormDirEntry>> read_form_directory(std::FILE* file, uint16_t count) {
    if (count == 0) {
        return std::nullopt;
    }
    std::vector<uint8_t> bytes(count * DIR_ENTRY_SIZE);
    if (std::fread(bytes.data(), bytes.size(), 1, file) != 1) {
        return std::nullopt;
    }
    std::vector<FormDirEntry> directory;
    directory.reserve(count);
    for (std::size_t at = 0; at < bytes.size(); at += DIR_ENTRY_SIZE) {
        const auto entry = std::span<const uint8_t>(bytes).subspan(at, DIR_ENTRY_SIZE);
        if (!is_checked_record(entry, FormRecordType::directory_entry, DIR_ENTRY_SIZE)) {
            return std::nullopt;
        }
        directory.push_back(decode_dir_entry(entry));
    }
    return directory;
}

std::optional<FormFile> open_form_file(const std::string& path) {
    FormFile form_file;
    form_file.stream.reset(std::fopen(path.c_str(), "rb"));
    if (!form_file.stream) {
        return std::nullopt;
    }
    const std::optional<uint16_t> count = read_form_header(form_file.stream.get());
    if (!count) {
        return std::nullopt;
    }
    std::optional<std::vector<FormDirEntry>> directory =
        read_form_directory(form_file.stream.get(), *count);
    if (!directory) {
        return std::nullopt;
    }
    form_file.entry_count = *count;
    form_file.directory = std::move(*directory);
    return form_file;
}

} // namespace kwo
