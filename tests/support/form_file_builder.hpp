// Test helper: form files built from readable records, little-endian, lengths filled in.
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

namespace kwo_test {

// Keeps the low 16 bits, low byte first, so a negative int cast to uint32_t is stored in two's
// complement: -1 becomes FF FF.
inline void put_u16(std::string& bytes, uint32_t v) {
    bytes += static_cast<char>(v & 0xFF);
    bytes += static_cast<char>((v >> 8) & 0xFF);
}

// Low half first, which keeps the whole value little-endian.
inline void put_u32(std::string& bytes, uint32_t v) {
    put_u16(bytes, v & 0xFFFF);
    put_u16(bytes, v >> 16);
}

// A record: type, revision, length (header included), then the payload.
inline std::string record(uint8_t type, const std::string& payload, uint8_t revision = 1) {
    std::string bytes{static_cast<char>(type), static_cast<char>(revision)};
    // The length field has 16 bits, so a payload must not exceed 65531 bytes.
    put_u16(bytes, static_cast<uint32_t>(4 + payload.size()));
    return bytes + payload;
}

// The payload is 28 bytes, 32 with the record header. Coordinates and line width are cut to 16
// bits, while the colour keeps all 32. The repeated-digit values fill fields the caller cannot
// set.
inline std::string rect_record(int x1, int y1, int x2, int y2, int line_width, int fill_mode,
                               uint32_t colour) {
    std::string p;
    for (int v : {x1, y1, x2, y2, 0x1111, 0x2222, line_width, 0x3333}) {
        put_u16(p, static_cast<uint32_t>(v));
    }
    put_u32(p, 0x44444444);
    put_u16(p, static_cast<uint32_t>(fill_mode));
    put_u16(p, 0x5555);
    put_u32(p, colour);
    return record(2, p);
}

// The rich text follows 16 bytes of fixed fields with no terminator or length of its own, so its
// size is known only from the record length.
inline std::string text_record(int x, int y, int font, int size, int size_switch,
                               const std::string& rich_text) {
    std::string p;
    for (int v : {x, y, 0x1111, 0x2222, font, size, size_switch, 0x3333}) {
        put_u16(p, static_cast<uint32_t>(v));
    }
    return record(3, p + rich_text);
}

// The payload is 24 bytes, 28 with the record header.
inline std::string arrow_record(int x, int y1, int x2, int y2, int direction) {
    std::string p;
    for (int v : {x, y1, x2, y2, direction, 0x1111}) {
        put_u16(p, static_cast<uint32_t>(v));
    }
    put_u32(p, 0x22222222);
    put_u16(p, 0x3333);
    put_u16(p, 0x4444);
    put_u32(p, 0x55555555);
    return record(5, p);
}

// Has no payload, so its length is 4. It is not added automatically: a form that needs one must
// list it among its records.
inline std::string end_record() {
    return record(4, "");
}

struct Form {
    std::string name; // written into the 32-byte field, NUL-padded (no NUL when 32 long)
    std::vector<std::string> records;
};

// Header, directory, then each form's records one after the other.
inline std::string form_file(const std::vector<Form>& forms) {
    std::string header_payload;
    put_u16(header_payload, static_cast<uint32_t>(forms.size()));
    std::string bytes = record(0, header_payload);
    // Stream offsets count from the start of the file. A directory entry takes 40 bytes: 4 of
    // record header, 32 of name and 4 of offset. With two forms the header record is 6 bytes, so
    // the first stream starts at 6 + 80 = 86.
    std::size_t offset = bytes.size() + 40 * forms.size();
    std::string streams;
    for (const Form& form : forms) {
        std::string name = form.name;
        // Pads a short name with NULs and cuts a longer one to 32 bytes, which keeps the entry
        // size fixed.
        name.resize(32, '\0');
        std::string payload = name;
        // Must run before this form's records are appended, while the size of streams is still
        // where they will begin.
        put_u32(payload, static_cast<uint32_t>(offset + streams.size()));
        bytes += record(1, payload);
        for (const std::string& r : form.records) {
            streams += r;
        }
    }
    return bytes + streams;
}

// A fresh directory under the system's temporary directory, removed with everything in it.
class TempDir {
  public:
    TempDir() {
        std::random_device random;
        // Two random numbers make a clash between test runs unlikely; an existing directory of the
        // same name would be reused without an error.
        path_ = std::filesystem::temp_directory_path() /
                ("kwo-test-" + std::to_string(random()) + std::to_string(random()));
        std::filesystem::create_directories(path_);
    }
    ~TempDir() {
        std::error_code ignored;
        // The error_code overload reports a failed removal without throwing, as an exception
        // leaving a destructor would end the program.
        std::filesystem::remove_all(path_, ignored);
    }
    // A copy would remove the directory while the other object still uses it.
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    // Writes bytes to name inside the directory and returns the file's path.
    std::string write(const std::string& name, const std::string& bytes) const {
        const std::filesystem::path file = path_ / name;
        // Binary mode stops Windows from turning line feed bytes into two. An existing file of
        // that name is replaced.
        std::ofstream out(file, std::ios::binary);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        if (!out) {
            throw std::runtime_error("cannot write " + file.string());
        }
        return file.string();
    }

    // Only builds the path; the file need not exist.
    std::string file(const std::string& name) const { return (path_ / name).string(); }

  private:
    std::filesystem::path path_;
};

} // namespace kwo_test
