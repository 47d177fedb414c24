// The tool's own form file reader: the whole file in memory, its header and directory
// checked as the library checks them, and each form's record stream walked as the library
// walks it, with a message for the first thing that goes wrong.
#pragma once

#include "little_endian.hpp"

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

namespace kworender {

struct DirEntry {
    std::size_t index = 0;
    std::array<uint8_t, 32> name_field{}; // all 32 bytes, whatever follows the NUL
    std::string name;                     // up to the first NUL, as the library compares it
    uint32_t offset = 0;

    std::size_t position() const; // where the entry itself lies in the file

    // The name field without its trailing NULs: what a source gives as the entry's name.
    std::string stored_name() const;
};

struct FormFile {
    Bytes bytes;
    std::vector<DirEntry> directory;

    // The first byte after the directory, where the record streams may begin.
    std::size_t streams_begin() const;
};

// Checks the header and the directory; throws FormatError saying which check failed.
FormFile decode_form_file(Bytes bytes);

// read_file_bytes and decode_form_file, with any message prefixed by name: what the input is
// called on the command line, when path is a copy of it.
FormFile load_form_file(const std::string& path, const std::string& name);
inline FormFile load_form_file(const std::string& path) {
    return load_form_file(path, path);
}

// The first entry whose name equals name without regard to ASCII case, as the library picks.
const DirEntry* find_form(const FormFile& file, std::string_view name);

// "no form named "X" (the file holds A, B)": what to say when find_form finds nothing.
std::string missing_form_message(const FormFile& file, std::string_view name);

struct RecordSpan {
    std::size_t offset = 0;
    std::size_t length = 0;
    uint8_t type = 0;
};

// One form's stream as the library walks it: the records read, the last of them the one that
// ended the walk, or a problem at problem_offset where the walk could not go on.
struct FormWalk {
    std::vector<RecordSpan> records;
    std::optional<std::string> problem;
    std::size_t problem_offset = 0;
};

FormWalk walk_form(const FormFile& file, const DirEntry& entry);

// "form FORMA: " and the walk's problem.
std::string walk_problem(const DirEntry& entry, const FormWalk& walk);

// What is wrong with the record at offset, read as the library reads a stream record, or
// nothing when it is a record the library can use.
std::optional<std::string> check_stream_record(std::span<const uint8_t> bytes, std::size_t offset);

// "FORMA", or the name with its unprintable bytes escaped.
std::string display_name(const DirEntry& entry);

} // namespace kworender
