// An output file that appears whole or not at all: written to a temporary file beside the
// target and renamed over it only when everything was written.
#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <span>

namespace kworender {

class AtomicOutput {
  public:
    // Creates the temporary file; throws ToolError when it cannot.
    explicit AtomicOutput(std::filesystem::path target);
    // Removes the temporary file unless commit() succeeded.
    ~AtomicOutput();
    AtomicOutput(const AtomicOutput&) = delete;
    AtomicOutput& operator=(const AtomicOutput&) = delete;

    std::FILE* stream() const { return stream_; }

    // Closes the temporary file and renames it to the target; throws ToolError on failure.
    void commit();

  private:
    std::filesystem::path target_;
    std::filesystem::path temporary_;
    std::FILE* stream_ = nullptr;
    bool committed_ = false;
};

// Writes bytes to path through an AtomicOutput.
void write_file_atomically(const std::filesystem::path& path, std::span<const uint8_t> bytes);

} // namespace kworender
