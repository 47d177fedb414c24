/*
 * Opens a form file, checks its header and directory, and hands back a reader placed just after
 * the directory. Bytes flow from an unbuffered stream into one 64 KiB buffer, and records are lent
 * out of it as spans. The next read may move or overwrite them, so directory entries are copied
 * out as they are decoded. The header has to be read first, since it supplies the entry count.
 */
#include "form_file.hpp"

#include <algorithm>
#include <climits>
#include <cstring>

#include <sys/stat.h>
#ifndef _WIN32
#include <fcntl.h>
#include <unistd.h>
#endif

namespace kwo {
namespace format = form_format;
namespace {

bool is_checked_record(std::span<const uint8_t> bytes, const format::RecordLayout& layout) {
    // The size test also turns away the empty span that a failed read returns.
    return bytes.size() >= format::record_header::SIZE &&
           format::check_fixed_record(bytes, layout) == format::FixedRecordCheck::ok;
}

FormDirEntry decode_dir_entry(std::span<const uint8_t> entry) {
    const auto name =
        entry.subspan(format::directory_entry::name.offset, format::directory_entry::name.width);
    const auto name_end = std::find(name.begin(), name.end(), uint8_t{0});
    return FormDirEntry{std::string(name.begin(), name_end),
                        format::read_field(entry, format::directory_entry::offset)};
}

} // namespace

FormRecordReader::FormRecordReader(std::FILE* file)
    : file_(file), buffer_(std::make_unique_for_overwrite<uint8_t[]>(CAPACITY)) {
    // The reader's buffer is the only one: the stream's own would copy the bytes once more
    // and split every fread into two reads.
    std::setvbuf(file_, nullptr, _IONBF, 0);
}

bool FormRecordReader::seek(uint32_t offset) {
    begin_ = end_ = 0;
    // Where long has 32 bits, offsets above 2147483647 are refused, as fseek could not take them;
    // where it has 64, LONG_MAX narrows to 4294967295 and every offset passes.
    return offset <= static_cast<uint32_t>(LONG_MAX) &&
           std::fseek(file_, static_cast<long>(offset), SEEK_SET) == 0;
}

bool FormRecordReader::buffer_at_least(std::size_t count) {
    if (end_ - begin_ >= count) {
        return true;
    }
    // The unread bytes move to the front, and the rest of the buffer is filled after them.
    std::memmove(buffer_.get(), buffer_.get() + begin_, end_ - begin_);
    end_ -= begin_;
    begin_ = 0;
    // If 10 unread bytes stood at 65526, they now sit at 0 and the first fread asks for 65526
    // more. A count above CAPACITY would end in a request for 0 bytes and return false.
    while (end_ < count) {
        const std::size_t got = std::fread(buffer_.get() + end_, 1, CAPACITY - end_, file_);
        if (got == 0) {
            return false;
        }
        end_ += got;
    }
    return true;
}

std::span<const uint8_t> FormRecordReader::next() {
    if (!buffer_at_least(format::record_header::SIZE)) {
        return {};
    }
    const std::span<const uint8_t> unread(buffer_.get() + begin_, end_ - begin_);
    const std::size_t length = format::read_field(unread, format::record_header::length);
    // A length of 0 would leave begin_ in place, so the walk could never advance.
    if (length < format::record_header::SIZE || !buffer_at_least(length)) {
        return {};
    }
    // Built afresh from begin_, because the second refill may have moved the bytes that unread
    // points at.
    const std::span<const uint8_t> record(buffer_.get() + begin_, length);
    begin_ += length;
    return record;
}

std::optional<uint16_t> read_form_header(FormRecordReader& records) {
    const std::span<const uint8_t> record = records.next();
    if (!is_checked_record(record, format::header::LAYOUT)) {
        return std::nullopt;
    }
    return static_cast<uint16_t>(format::read_field(record, format::header::entry_count));
}

std::optional<std::vector<FormDirEntry>> read_form_directory(FormRecordReader& records,
                                                             uint16_t count) {
    // An accepted directory thus has a front entry for find_form_or_first to fall back on.
    if (count == 0) {
        return std::nullopt;
    }
    std::vector<FormDirEntry> directory;
    directory.reserve(count);
    for (uint16_t i = 0; i < count; ++i) {
        const std::span<const uint8_t> entry = records.next();
        if (!is_checked_record(entry, format::directory_entry::LAYOUT)) {
            return std::nullopt;
        }
        directory.push_back(decode_dir_entry(entry));
    }
    return directory;
}

namespace {

// Opens path for binary reading when it is a regular file. Anything else is refused without
// waiting for it: a FIFO would block the host until a writer came, and then read the writer.
std::FILE* open_regular_file(const std::string& path) {
#ifndef _WIN32
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        return nullptr;
    }
    struct stat info {};
    std::FILE* file = nullptr;
    // The open descriptor is tested, not the path, so the file checked is the one read even if the
    // path is replaced meanwhile.
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode)) {
        file = ::fdopen(fd, "rb"); // O_NONBLOCK does not change how a regular file reads
    }
    // A successful fdopen takes over the descriptor; otherwise it is still held here and must be
    // closed.
    if (!file) {
        ::close(fd);
    }
    return file;
#else
    std::FILE* file = std::fopen(path.c_str(), "rb");
    struct _stat64 info {};
    if (file && (_fstat64(_fileno(file), &info) != 0 || (info.st_mode & _S_IFMT) != _S_IFREG)) {
        std::fclose(file);
        return nullptr;
    }
    return file;
#endif
}

} // namespace

std::optional<CheckedFormFile> open_form_file(const std::string& path) {
    std::FILE* file = open_regular_file(path);
    if (!file) {
        return std::nullopt;
    }
    // The handle owns the stream from here, so each early return below closes it; the reader only
    // borrows it.
    CheckedFormFile form_file{FileHandle(file), FormRecordReader(file), 0, {}};
    const std::optional<uint16_t> count = read_form_header(form_file.records);
    if (!count) {
        return std::nullopt;
    }
    std::optional<std::vector<FormDirEntry>> directory =
        read_form_directory(form_file.records, *count);
    if (!directory) {
        return std::nullopt;
    }
    form_file.entry_count = *count;
    form_file.directory = std::move(*directory);
    return form_file;
}

} // namespace kwo
