// The library's form file reader: the file opened, its header and directory checked, and its
// records read in order. The format itself is stated in form_file_format.hpp.
#pragma once

#include "form_file_format.hpp"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace kwo {

struct FormDirEntry {
    std::string name; // up to the NUL, or all 32 bytes when there is none
    uint32_t offset = 0;
};

struct FileCloser {
    void operator()(std::FILE* file) const noexcept { std::fclose(file); }
};
using FileHandle = std::unique_ptr<std::FILE, FileCloser>;

// Reads a form file's records in order through a buffer of its own: a whole form costs a
// few large freads rather than two per record, in memory that does not grow with the form.
class FormRecordReader {
  public:
    explicit FormRecordReader(std::FILE* file);

    // Goes to offset from the start of the file; false when the stream cannot get there.
    bool seek(uint32_t offset);

    // The next whole record, its header included, valid until the next call. Empty at the
    // end of the file, on a read error, and for a record shorter than its own header or cut
    // off by the end of the file.
    std::span<const uint8_t> next() {
        // A record that lies whole in the buffer, nearly every one, is taken in place here;
        // the call out of line reads more of the file.
        using form_format::record_header::SIZE;
        if (end_ - begin_ >= SIZE) {
            const uint8_t* at = buffer_.get() + begin_;
            const std::size_t length = form_format::read_field(
                std::span<const uint8_t, SIZE>(at, SIZE), form_format::record_header::length);
            if (length >= SIZE && length <= end_ - begin_) {
                begin_ += length;
                return {at, length};
            }
        }
        return next_after_refill();
    }

  private:
    std::span<const uint8_t> next_after_refill();

    // Makes at least count unread bytes available; false when the file ends first.
    bool buffer_at_least(std::size_t count);

    static constexpr std::size_t CAPACITY = 64 * 1024;
    static_assert(CAPACITY >= form_format::MAX_RECORD_LENGTH, "the longest record fits");
    std::FILE* file_;
    std::unique_ptr<uint8_t[]> buffer_;
    std::size_t begin_ = 0; // the first unread byte
    std::size_t end_ = 0;   // the end of the bytes read so far
};

// An open form file whose header and directory passed their checks; destroying it releases
// the directory and closes the stream.
struct CheckedFormFile {
    FileHandle stream;
    FormRecordReader records;
    uint16_t entry_count = 0;
    std::vector<FormDirEntry> directory;
};

// Reads the header record and checks it. Returns the entry count.
std::optional<uint16_t> read_form_header(FormRecordReader& records);

// Reads count directory entries and checks each. A count of 0 fails.
std::optional<std::vector<FormDirEntry>> read_form_directory(FormRecordReader& records,
                                                             uint16_t count);

// Opens path for binary reading and checks its header and directory; the records are read
// on from the end of the directory.
std::optional<CheckedFormFile> open_form_file(const std::string& path);

} // namespace kwo
