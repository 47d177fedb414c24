// Test helpers: capture what a call writes to a stream, and spell expected blocks.
#pragma once

#include "scratch_file.h"

#include <cstdio>
#include <stdexcept>
#include <string>
#include <string_view>

namespace kwo_test {

// A temporary stream; text() returns everything written to it so far.
class Capture {
  public:
    Capture() : file_(kwo_open_scratch_file()) {
        if (!file_) {
            throw std::runtime_error("cannot open a scratch file");
        }
    }
    ~Capture() { std::fclose(file_); }
    Capture(const Capture&) = delete;
    Capture& operator=(const Capture&) = delete;

    std::FILE* out() const { return file_; }

    std::string text() const {
        std::fflush(file_);
        long end = std::ftell(file_);
        std::string bytes(static_cast<std::size_t>(end), '\0');
        std::rewind(file_);
        std::size_t got = std::fread(bytes.data(), 1, bytes.size(), file_);
        bytes.resize(got);
        std::fseek(file_, 0, SEEK_END);
        return bytes;
    }

  private:
    std::FILE* file_;
};

// Reads a whole file as bytes.
inline std::string read_file(const std::string& path) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) {
        throw std::runtime_error("cannot open " + path);
    }
    std::string bytes;
    char chunk[4096];
    std::size_t got = 0;
    while ((got = std::fread(chunk, 1, sizeof chunk, f)) > 0) {
        bytes.append(chunk, got);
    }
    std::fclose(f);
    return bytes;
}

// The lines of a block joined with line feeds, each line ended by one.
inline std::string lines(std::initializer_list<std::string_view> parts) {
    std::string text;
    for (std::string_view part : parts) {
        text.append(part);
        text.push_back('\n');
    }
    return text;
}

} // namespace kwo_test
