/*
 * Reads a form file from memory or from disk, checks its header and directory, and walks the
 * record streams that the directory points to. FormBytes hands out spans of the bytes; for a file
 * on disk they come from one buffer that is refilled as reads move on. decode_form_file builds the
 * directory, and each entry's offset is then where a stream walk starts. The walks first try
 * checks that build no text, and the slower reader that words a problem runs when those fail.
 * Damage in the header or directory is thrown as an error, while damage in a stream is returned in
 * its summary.
 */
#include "form_file_reader.hpp"

#include "io/counted.hpp"
#include "io/file_kinds.hpp"
#include "io/input.hpp"
#include "io/quoted_bytes.hpp"
#include "io/stream.hpp"
#include "io/tool_error.hpp"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

namespace kworender::formfile {
namespace {

std::string field_mismatch(std::string_view what, std::size_t actual, std::size_t expected) {
    return std::string(what) + " is " + std::to_string(actual) + ", expected " +
           std::to_string(expected);
}

// The checks the library makes on the header and on each directory entry, the first one
// that fails named with what the record holds instead.
std::optional<std::string> check_fixed_record(std::span<const uint8_t> record,
                                              std::string_view what,
                                              const form_format::RecordLayout& layout) {
    const std::string field = std::string(what) + " ";
    switch (form_format::check_fixed_record(record, layout)) {
    case form_format::FixedRecordCheck::ok:
        return std::nullopt;
    case form_format::FixedRecordCheck::type:
        return field_mismatch(field + "type",
                              form_format::read_field(record, form_format::record_header::type),
                              layout.type);
    case form_format::FixedRecordCheck::revision:
        return field_mismatch(field + "revision",
                              form_format::read_field(record, form_format::record_header::revision),
                              form_format::REVISION);
    case form_format::FixedRecordCheck::length:
        return field_mismatch(field + "length",
                              form_format::read_field(record, form_format::record_header::length),
                              layout.smallest_length);
    }
    return std::nullopt;
}

std::string byte_count(uint64_t n) {
    return io::counted(n, "byte", "bytes");
}

// Takes a 64-bit offset on each platform; plain fseek takes a long, which has 32 bits on Windows.
int seek_to(std::FILE* file, uint64_t offset) {
#ifdef _WIN32
    return _fseeki64(file, static_cast<__int64>(offset), SEEK_SET);
#else
    return fseeko(file, static_cast<off_t>(offset), SEEK_SET);
#endif
}

// Returns nonzero on failure and then leaves size as it was. The file position stays at the end
// afterwards, which does no harm because read_outside_window seeks before it fills its buffer.
int seek_to_end(std::FILE* file, uint64_t& size) {
#ifdef _WIN32
    const int failed = _fseeki64(file, 0, SEEK_END);
    const __int64 at = failed ? -1 : _ftelli64(file);
#else
    const int failed = fseeko(file, 0, SEEK_END);
    const off_t at = failed ? -1 : ftello(file);
#endif
    if (at < 0) {
        return -1;
    }
    size = static_cast<uint64_t>(at);
    return 0;
}

// A stream record read as the library reads it: the record, or what is wrong with it and
// the check that found it.
struct StreamRecord {
    std::optional<std::string> problem;
    RecordSpan span;
    form_format::StreamRecordCheck check = form_format::StreamRecordCheck::ok;
};

// Reads the record at offset as if the file stopped at end, or at its real end if that comes
// first. For offset 100 and end 110, a 16-byte read is cut to 10 bytes. An offset at or past end
// gives an empty span, and testing that first keeps end - offset from wrapping around.
StreamRecord read_stream_record(const FormBytes& bytes, uint64_t offset, uint64_t end) {
    const auto within_end = [&](std::span<const uint8_t> read) {
        // The minimum is at most read.size(), so it fits a size_t on 32-bit systems too.
        return offset >= end ? read.first(0)
                             : read.first(static_cast<std::size_t>(
                                   std::min<uint64_t>(read.size(), end - offset)));
    };
    const std::span<const uint8_t> head =
        within_end(bytes.read(offset, form_format::record_header::SIZE));
    const auto type = static_cast<uint8_t>(
        head.empty() ? 0 : form_format::read_field(head, form_format::record_header::type));
    // A header that is cut short gives length 0, so the length field is not read from bytes that
    // are not there. The read below then asks for a header's size instead.
    const std::size_t length =
        head.size() < form_format::record_header::SIZE
            ? 0
            : form_format::read_field(head, form_format::record_header::length);
    // The bytes of the record the file holds: read only as far as its length.
    const std::size_t available =
        within_end(bytes.read(offset, std::max(length, form_format::record_header::SIZE))).size();
    // Only a problem is said in words: a record that reads well costs no string.
    const auto at = [offset] { return " at offset " + std::to_string(offset); };
    const form_format::StreamRecordCheck check = form_format::check_stream_record(head, available);
    switch (check) {
    case form_format::StreamRecordCheck::ok:
        return {std::nullopt, RecordSpan{offset, length, type}, check};
    // walk_stream passes UINT64_MAX as end, so the smaller of the two is the real file size in its
    // messages.
    case form_format::StreamRecordCheck::no_record:
        return {"no record" + at() + ": the file ends at " +
                    std::to_string(std::min(end, bytes.size())),
                {},
                check};
    case form_format::StreamRecordCheck::cut_header:
        return {"record" + at() + " is cut short: " + byte_count(head.size()) +
                    " left, less than a record header",
                {},
                check};
    case form_format::StreamRecordCheck::zero_length:
        return {"record" + at() + " has length 0", {}, check};
    case form_format::StreamRecordCheck::cut_record:
        return {"record" + at() + " is cut short: its length is " + std::to_string(length) +
                    ", the file has " + byte_count(available) + " left",
                {},
                check};
    case form_format::StreamRecordCheck::shorter_than_header:
        return {"record" + at() + " has length " + std::to_string(length) +
                    ", shorter than its 4-byte header",
                {},
                check};
    // The one failing check whose message needs the type's layout; its return stands after the
    // switch, so that the function ends in a return.
    case form_format::StreamRecordCheck::shorter_than_fields:
        break;
    }
    // Follows stream_layout's result without a test, so each type that can fail this check must
    // have a layout.
    return {std::string(form_format::stream_layout(type)->name) + " record" + at() +
                " has length " + std::to_string(length) + ", expected at least " +
                std::to_string(form_format::STREAM_TYPE_RULES[type].smallest_length),
            {},
            check};
}

// The record at offset when read_stream_record would find nothing wrong with it (to the end
// of the file), told without any words made for a problem: what a walk meets almost always.
bool read_sound_record(const FormBytes& bytes, uint64_t offset, RecordSpan& record) {
    const std::span<const uint8_t> head = bytes.read(offset, form_format::record_header::SIZE);
    if (head.size() < form_format::record_header::SIZE) {
        return false;
    }
    const std::size_t length = form_format::read_field(head, form_format::record_header::length);
    const std::size_t available =
        bytes.read(offset, std::max(length, form_format::record_header::SIZE)).size();
    if (form_format::check_stream_record(head, available) != form_format::StreamRecordCheck::ok) {
        return false;
    }
    record = RecordSpan{
        offset, length,
        static_cast<uint8_t>(form_format::read_field(head, form_format::record_header::type))};
    return true;
}

} // namespace

struct FormBytes::File {
    io::Stream stream;
    std::string name;
    // Left uninitialized: the first buffered bytes are the ones that hold file data, and they
    // stand for the file's bytes from buffer_offset on.
    std::unique_ptr<uint8_t[]> buffer = std::make_unique_for_overwrite<uint8_t[]>(MAX_READ);
    uint64_t buffer_offset = 0;
    std::size_t buffered = 0;
    bool buffer_reaches_end = false; // the last read came up short at the end of the file
    // Found the first time it is asked for and then kept, so a file that grows or shrinks later
    // still reports its first size.
    std::optional<uint64_t> size;

    // Takes its reason from errno, so it must be called right after the call that failed.
    [[noreturn]] void fail() const {
        throw io::ToolError(name + ": cannot read: " + std::strerror(errno));
    }
};

// window_ views memory_, not the parameter, which has been moved from by then. This needs memory_
// to be declared before window_ in the class.
FormBytes::FormBytes(Bytes bytes) : memory_(std::move(bytes)), window_(memory_) {}

FormBytes::FormBytes(std::FILE* file, std::string name) : file_(std::make_unique<File>()) {
    file_->stream.reset(file);
    file_->name = std::move(name);
}

// Defined here, where File is complete: a unique_ptr cannot destroy a type that is only declared.
FormBytes::~FormBytes() = default;
// A move hands over the heap blocks behind memory_ and file_, so a window_ taken along still
// points at the right bytes.
FormBytes::FormBytes(FormBytes&&) noexcept = default;
FormBytes& FormBytes::operator=(FormBytes&&) noexcept = default;

// Returns up to length bytes from offset on, fewer at the end of the data and none past it: with
// 10 bytes in memory, a read of 4 at offset 8 gives 2. For a file, the span points into the shared
// buffer, so it holds those bytes only until a later read refills it.
std::span<const uint8_t> FormBytes::read_outside_window(uint64_t offset, std::size_t length) const {
    if (!file_) {
        if (offset >= memory_.size()) {
            return {};
        }
        const auto begin = static_cast<std::size_t>(offset);
        return std::span(memory_).subspan(begin, std::min(length, memory_.size() - begin));
    }
    File& f = *file_;
    // The upper bound is inclusive on purpose. If the buffer holds a whole 100-byte file, a read
    // at offset 100 finds 0 bytes available and, since the end was reached, returns an empty span
    // without touching the file again.
    if (offset >= f.buffer_offset && offset - f.buffer_offset <= f.buffered) {
        const auto begin = static_cast<std::size_t>(offset - f.buffer_offset);
        const std::size_t available = f.buffered - begin;
        if (available >= length || f.buffer_reaches_end) {
            return {f.buffer.get() + begin, std::min(length, available)};
        }
    }
    // The buffer is filled from offset on, so a walk reads the file in large steps.
    f.buffer_offset = offset;
    // Emptied together with the change of offset, so that if the seek throws, the test above does
    // not take the old bytes for those at the new offset.
    f.buffered = 0;
    f.buffer_reaches_end = false;
    if (seek_to(f.stream.get(), offset) != 0) {
        f.fail();
    }
    // fread may return less than asked, so this goes on until the buffer is full or nothing more
    // comes. When exactly MAX_READ bytes were left, the end is not noticed yet; a later read at
    // that offset gets 0 bytes and sets the flag.
    while (f.buffered < MAX_READ) {
        const std::size_t got =
            std::fread(f.buffer.get() + f.buffered, 1, MAX_READ - f.buffered, f.stream.get());
        if (got == 0) {
            if (std::ferror(f.stream.get())) {
                f.fail();
            }
            f.buffer_reaches_end = true;
            break;
        }
        f.buffered += got;
    }
    window_ = {f.buffer.get(), f.buffered};
    window_offset_ = offset;
    // A length above MAX_READ is cut to what the buffer holds.
    return {f.buffer.get(), std::min(length, f.buffered)};
}

uint64_t FormBytes::size() const {
    if (!file_) {
        return memory_.size();
    }
    if (!file_->size) {
        uint64_t size = 0;
        if (seek_to_end(file_->stream.get(), size) != 0) {
            file_->fail();
        }
        file_->size = size;
    }
    return *file_->size;
}

uint64_t DirectoryEntry::position() const {
    return form_format::entry_position(index);
}

// Drops the zero bytes at the end but keeps any inside: a field of A, B, 0, C, 0, 0 gives four
// bytes here, while name stops at "AB". For a field of zeros alone, find_last_not_of returns npos,
// npos + 1 wraps to 0, and the result is empty.
std::string DirectoryEntry::stored_name() const {
    std::string stored(name_field.begin(), name_field.end());
    stored.erase(stored.find_last_not_of('\0') + 1);
    return stored;
}

uint64_t DecodedFormFile::streams_begin() const {
    return form_format::streams_begin(directory.size());
}

DecodedFormFile decode_form_file(FormBytes bytes) {
    const std::size_t header_size = form_format::header::LAYOUT.smallest_length;
    const std::span<const uint8_t> header = bytes.read(0, header_size);
    if (header.size() < form_format::record_header::SIZE) {
        throw io::FormatError("too short for a header record (" + byte_count(header.size()) + ")");
    }
    // Checked before the test for a cut header, so a short file of another kind is told that its
    // type is wrong rather than that it ends too early.
    if (auto problem = check_fixed_record(header, "header", form_format::header::LAYOUT)) {
        throw io::FormatError(*problem);
    }
    if (header.size() < header_size) {
        throw io::FormatError("the file ends inside the header record (" +
                              byte_count(header.size()) + ")");
    }
    const std::size_t count = form_format::read_field(header, form_format::header::entry_count);
    if (count == 0) {
        throw io::FormatError("header entry count is 0: the directory is empty");
    }
    const uint64_t needed = form_format::streams_begin(count);
    // Reading the last byte of the directory shows that the whole of it is there: for a directory
    // that ends at 100, byte 99 must exist. It also means that the reserve below is for a count
    // the file really has room for.
    if (bytes.read(needed - 1, 1).empty()) {
        throw io::FormatError("the directory of " + io::counted(count, "entry", "entries") +
                              " needs " + byte_count(needed) + ", the file has " +
                              byte_count(bytes.size()));
    }
    std::vector<DirectoryEntry> directory;
    directory.reserve(count);
    const form_format::RecordLayout& layout = form_format::directory_entry::LAYOUT;
    for (std::size_t index = 0; index < count; ++index) {
        DirectoryEntry entry;
        // Must be set before position() is called, which works from the index.
        entry.index = index;
        const std::span<const uint8_t> record =
            bytes.read(entry.position(), layout.smallest_length);
        const std::string what = "directory entry " + std::to_string(index);
        if (auto problem = check_fixed_record(record, what, layout)) {
            throw io::FormatError(*problem);
        }
        const auto name = record.subspan(form_format::directory_entry::name.offset,
                                         form_format::directory_entry::name.width);
        // The name is copied out because record may point into the buffer that the next entry's
        // read can refill. name_field keeps the raw bytes, while name ends at the first zero byte,
        // or fills the whole field when there is none.
        std::copy(name.begin(), name.end(), entry.name_field.begin());
        entry.name.assign(name.begin(), std::find(name.begin(), name.end(), uint8_t{0}));
        // Taken as it stands: an offset past the end of the file still decodes, and shows up as a
        // problem when its stream is walked.
        entry.offset = form_format::read_field(record, form_format::directory_entry::offset);
        directory.push_back(std::move(entry));
    }
    return DecodedFormFile{std::move(bytes), std::move(directory)};
}

DecodedFormFile load_form_file(const std::string& path, const std::string& name) {
    FormBytes bytes(io::open_input_file(path, name).release(), name);
    // Enough of the start to tell a document given by mistake from a damaged form file.
    const std::span<const uint8_t> start = bytes.read(0, 32);
    // Copied, since the span points into the buffer of bytes, which is moved away and read further
    // below.
    const std::string first(start.begin(), start.end());
    try {
        return decode_form_file(std::move(bytes));
    } catch (const io::FormatError& error) {
        // Asked only after decoding has failed, so a file that decodes is not turned away for how
        // it starts.
        if (io::starts_as_document(first)) {
            throw io::ToolError(name + " " + std::string(io::DOCUMENT_NOT_FORM_FILE));
        }
        throw io::ToolError(name + ": " + error.what());
    }
}

// Returns the first match in directory order, or null. It folds A to Z alone, as the name map in
// form_choice.cpp does, so both find the same entry. The result points into file.directory.
const DirectoryEntry* find_named_form(const DecodedFormFile& file, std::string_view name) {
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c; };
    for (const DirectoryEntry& entry : file.directory) {
        if (std::equal(entry.name.begin(), entry.name.end(), name.begin(), name.end(),
                       [&](char a, char b) { return lower(a) == lower(b); })) {
            return &entry;
        }
    }
    return nullptr;
}

std::string missing_form_message(const DecodedFormFile& file, std::string_view name) {
    std::string message = "no form named \"" + io::escape_bytes(name) + "\" (the file holds ";
    for (const DirectoryEntry& entry : file.directory) {
        message += (entry.index ? ", " : "") + display_name(entry);
    }
    return message + ")";
}

std::optional<std::string> check_stream_record(const FormBytes& bytes, uint64_t offset,
                                               uint64_t end) {
    return read_stream_record(bytes, offset, end).problem;
}

// Walks from offset to the record that ends the walk or to the first broken one, counting records
// by kind on the way. end_offset is where that last record starts, not where it ends.
StreamSummary walk_stream(const DecodedFormFile& file, uint64_t offset,
                          const std::function<void(const RecordSpan&)>& on_record) {
    StreamSummary walk;
    for (;;) {
        RecordSpan record;
        if (!read_sound_record(file.bytes, offset, record)) {
            const StreamRecord next = read_stream_record(file.bytes, offset, UINT64_MAX);
            if (next.problem) {
                // Tells a stream that ran out from one that was never there. If a record at 40
                // with length 20 ends a 60-byte file, the walk stands at 60 with records behind it
                // and reports the missing end. An entry whose offset is already 60 gets the plain
                // "no record" message.
                walk.problem = walk.records() > 0 && offset == file.bytes.size()
                                   ? "the stream reaches the end of the file at offset " +
                                         std::to_string(offset) + " without an end-of-form record"
                                   : *next.problem;
                walk.problem_check = next.check;
                walk.end_offset = offset;
                return walk;
            }
            record = next.span;
        }
        // Called for the ending record too, before its role is looked at, but not for a broken
        // one.
        if (on_record) {
            on_record(record);
        }
        switch (form_format::stream_role(record.type)) {
        case form_format::StreamRole::element:
            // The increment applies to whichever counter the conditional picks; an element that is
            // neither a rect nor a text counts as an arrow.
            ++(record.type == form_format::rect::LAYOUT.type   ? walk.rects
               : record.type == form_format::text::LAYOUT.type ? walk.texts
                                                               : walk.arrows);
            break;
        case form_format::StreamRole::skipped:
            ++walk.skipped;
            break;
        case form_format::StreamRole::end_of_form:
        case form_format::StreamRole::ends_walk:
            walk.ending_type = record.type;
            walk.end_offset = offset;
            return walk;
        }
        // A record of length 0 has been refused by now, so each round moves forward and the walk
        // ends at the latest at the end of the file.
        offset += record.length;
    }
}

// Gives a yes or no without counts or text. In a 100-byte read with records of 40 bytes each, two
// are walked, the third has 20 bytes left and breaks the inner loop, and the next read starts at
// offset + 80 with that record whole.
bool stream_reads_soundly(const DecodedFormFile& file, uint64_t offset) {
    using form_format::record_header::SIZE;
    for (;;) {
        // The records that lie whole in one read are walked in place; the read is longer than
        // any record, so one that does not fit in a read from its own offset is cut short.
        const std::span<const uint8_t> bytes = file.bytes.read(offset, FormBytes::MAX_READ);
        std::size_t at = 0;
        while (bytes.size() - at >= SIZE) {
            const std::span<const uint8_t> head = bytes.subspan(at, SIZE);
            const form_format::StreamTypeRule& rule =
                form_format::STREAM_TYPE_RULES[form_format::read_field(
                    head, form_format::record_header::type)];
            const std::size_t length =
                form_format::read_field(head, form_format::record_header::length);
            // Moving forward depends on this test: at grows on every round as long as each rule's
            // smallest_length is above 0.
            if (length < rule.smallest_length) {
                return false;
            }
            // Tested before ends_walk, so an ending record must also be there in full.
            if (bytes.size() - at < length) {
                break;
            }
            if (form_format::ends_walk(rule)) {
                return true;
            }
            at += length;
        }
        // Not one record fitted in a read that started at its own offset, so reading again would
        // change nothing.
        if (at == 0) {
            return false;
        }
        offset += at;
    }
}

StreamSummaries::StreamSummaries(const DecodedFormFile& file,
                                 const std::function<void(const RecordSpan&)>& on_record) {
    for (const DirectoryEntry& entry : file.directory) {
        // Looked up first because emplace would walk the stream before finding the key taken, and
        // on_record would see a shared stream's records twice.
        if (!by_offset_.contains(entry.offset)) {
            by_offset_.emplace(entry.offset, walk_stream(file, entry.offset, on_record));
        }
    }
}

std::string walk_problem(const DirectoryEntry& entry, const StreamSummary& walk) {
    return "form " + display_name(entry) + ": " + walk.problem.value_or("no problem");
}

std::string display_name(const DirectoryEntry& entry) {
    return io::escape_bytes(entry.name);
}

} // namespace kworender::formfile
