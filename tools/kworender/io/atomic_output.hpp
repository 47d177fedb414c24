// Where a command's -o goes, so that no output destroys or exposes anything: "-" is standard
// output; a file that exists and is not a regular file (a device, a FIFO) is written in
// place; a regular file, or one that does not exist yet, is written to a temporary file in
// the same directory and renamed over it only when everything was written, keeping the old
// file's permission bits, owner and group. A symlink is followed to its final target, so the
// link stays a link. An interrupting signal removes the temporary file.
#pragma once

#include <cstdint>
#include <cstdio>
#include <initializer_list>
#include <span>
#include <string>

namespace kworender::io {

class AtomicOutput {
  public:
    // Opens the output; throws ToolError when it cannot.
    explicit AtomicOutput(const std::string& target);
    // Removes the temporary file unless commit() succeeded.
    ~AtomicOutput();
    AtomicOutput(const AtomicOutput&) = delete;
    AtomicOutput& operator=(const AtomicOutput&) = delete;

    std::FILE* stream() const { return stream_; }

    // Flushes and closes the output and, for a temporary file, renames it to the target;
    // throws ToolError on failure.
    void commit();

  private:
    std::string target_;    // as given, for messages
    std::string final_;     // the target with every symlink followed
    std::string temporary_; // empty when writing in place or to standard output
    std::FILE* stream_ = nullptr;
    bool committed_ = false;
};

// Writes bytes to path through an AtomicOutput.
void write_file_atomically(const std::string& path, std::span<const uint8_t> bytes);

// Throws ToolError when output names the same regular file as one of the inputs (through
// any path or link), before anything is read or written. "-" and names that do not exist
// never match.
void refuse_output_over_inputs(const std::string& output,
                               std::initializer_list<std::string> inputs);

} // namespace kworender::io
