// The tool's own form file reader: the header and directory checked as the library checks
// them, and each form's record stream walked as the library walks it, with a message for the
// first thing that goes wrong. Like the library, it reads a file a record at a time from the
// offsets it needs, so its memory follows what it reports, not the file's size.
#pragma once

#include "formfile/form_bytes.hpp"

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace kworender::formfile {

// Where a form file's bytes come from: an open file, read on demand through a buffer, or
// bytes already in memory.
class FormBytes {
  public:
    explicit FormBytes(Bytes bytes);
    // Reads file (opened for binary reading) from here on; name is for messages.
    FormBytes(std::FILE* file, std::string name);
    ~FormBytes();
    FormBytes(FormBytes&&) noexcept;
    FormBytes& operator=(FormBytes&&) noexcept;

    // Up to length bytes from offset (length at most MAX_READ), fewer only where the file
    // ends; valid until the next call. Throws ToolError when the file cannot be read.
    std::span<const uint8_t> read(uint64_t offset, std::size_t length) const {
        // A walk reads each record's header and then the record from the same window: taken
        // from it here, without a call.
        if (offset >= window_offset_ && offset - window_offset_ <= window_.size() &&
            window_.size() - static_cast<std::size_t>(offset - window_offset_) >= length) {
            return window_.subspan(static_cast<std::size_t>(offset - window_offset_), length);
        }
        return read_outside_window(offset, length);
    }

    // The size of the file, found when first needed.
    uint64_t size() const;

    static constexpr std::size_t MAX_READ = 128 * 1024; // a record is at most 65535 bytes

  private:
    std::span<const uint8_t> read_outside_window(uint64_t offset, std::size_t length) const;

    struct File;
    std::unique_ptr<File> file_; // none for bytes in memory
    Bytes memory_;
    // Bytes at hand from window_offset_ on: all of memory_, or the file's buffer.
    mutable std::span<const uint8_t> window_;
    mutable uint64_t window_offset_ = 0;
};

struct DirectoryEntry {
    std::size_t index = 0;
    std::array<uint8_t, form_format::directory_entry::name.width> name_field{}; // all 32 bytes
    std::string name; // up to the first NUL, as the library compares it
    uint32_t offset = 0;

    uint64_t position() const; // where the entry itself lies in the file

    // The name field without its trailing NULs: what a source gives as the entry's name.
    std::string stored_name() const;
};

// A form file whose header and directory passed their checks; its streams are read when
// they are walked.
struct DecodedFormFile {
    FormBytes bytes;
    std::vector<DirectoryEntry> directory;

    // The first byte after the directory, where the record streams may begin.
    uint64_t streams_begin() const;
};

// Checks the header and the directory; throws FormatError saying which check failed.
DecodedFormFile decode_form_file(FormBytes bytes);

// Opens path and decodes it, with any message prefixed by name: what the input is called on
// the command line, when path is a copy of it.
DecodedFormFile load_form_file(const std::string& path, const std::string& name);
inline DecodedFormFile load_form_file(const std::string& path) {
    return load_form_file(path, path);
}

// The first entry whose name equals name without regard to ASCII case, or none: where the
// library would fall back to the first form, the tool reports the name as unknown.
const DirectoryEntry* find_named_form(const DecodedFormFile& file, std::string_view name);

// "no form named "X" (the file holds A, B)": what to say when find_named_form finds nothing.
std::string missing_form_message(const DecodedFormFile& file, std::string_view name);

struct RecordSpan {
    uint64_t offset = 0;
    std::size_t length = 0;
    uint8_t type = 0;
};

// How one stream's walk went: how many records of each role it read before it stopped, and
// where it stopped: at the record that ended it, or at the problem where it could not go on.
struct StreamSummary {
    std::size_t rects = 0;
    std::size_t texts = 0;
    std::size_t arrows = 0;
    std::size_t skipped = 0;
    std::optional<uint8_t> ending_type; // the type of the record that ended the walk
    std::optional<std::string> problem;
    // The check the problem's record failed: it tells a file that ends too soon from a record
    // that cannot be used.
    form_format::StreamRecordCheck problem_check = form_format::StreamRecordCheck::ok;
    uint64_t end_offset = 0; // of the record that ended the walk, or of the problem

    std::size_t elements() const { return rects + texts + arrows; }
    // The records read before the one that ended the walk, or before the problem.
    std::size_t records() const { return elements() + skipped; }
};

// Walks the stream at offset as the library walks it, handing each record read to
// on_record (when given) in order.
StreamSummary walk_stream(const DecodedFormFile& file, uint64_t offset,
                          const std::function<void(const RecordSpan&)>& on_record = {});

// Whether the stream at offset walks to its end with every record read soundly, told
// without counting or describing anything: true means walk_stream finds no problem there;
// false, that walk_stream has to say whether there is one.
bool stream_reads_soundly(const DecodedFormFile& file, uint64_t offset);

// Every entry's stream walked once per distinct offset, however many entries share it, each
// record read handed to on_record (when given) in the order of the walks.
class StreamSummaries {
  public:
    explicit StreamSummaries(const DecodedFormFile& file,
                             const std::function<void(const RecordSpan&)>& on_record = {});
    const StreamSummary& of(const DirectoryEntry& entry) const {
        return by_offset_.at(entry.offset);
    }

  private:
    std::map<uint32_t, StreamSummary> by_offset_;
};

// "form FORMA: " and the walk's problem.
std::string walk_problem(const DirectoryEntry& entry, const StreamSummary& walk);

// What is wrong with the record at offset, read as the library reads a stream record from a
// file that ends at end (or where the bytes end), or nothing when the library can use it.
std::optional<std::string> check_stream_record(const FormBytes& bytes, uint64_t offset,
                                               uint64_t end = UINT64_MAX);

// "FORMA", or the name with its unprintable bytes escaped.
std::string display_name(const DirectoryEntry& entry);

} // namespace kworender::formfile
