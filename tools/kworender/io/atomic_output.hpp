// Where a command's -o goes, so that no output destroys or exposes anything: "-" is standard
// output, and a name of a descriptor (/dev/stdout, /dev/fd/N) is that descriptor, written in
// place; a file that exists and is not a regular file (a device, a FIFO) is written in
// place; a regular file, or one that does not exist yet, is written to a temporary file in
// the same directory and renamed over it only when everything was written, keeping the old
// file's permission bits, owner and group. A symlink is followed by the kernel to its final
// target, so the link stays a link. No output is ever the same file as one of the
// command's inputs. A signal that ends the tool removes the temporary file.
#pragma once

#include <cstdint>
#include <cstdio>
#include <initializer_list>
#include <string>
#include <string_view>

#ifndef _WIN32
#include <sys/stat.h>
#endif

namespace kworender::io {

class AtomicOutput {
  public:
    // Opens the output; throws ToolError when it cannot, or when it is one of the inputs
    // opened so far (io/input.hpp), whatever path names it.
    // An empty target, as an -o not given, is standard output too.
    explicit AtomicOutput(const std::string& target);
    // Removes the temporary file unless commit() succeeded.
    ~AtomicOutput();
    AtomicOutput(const AtomicOutput&) = delete;
    AtomicOutput& operator=(const AtomicOutput&) = delete;

    std::FILE* stream() const { return stream_; }
    // The target as the messages name it: "-" for standard output.
    const std::string& target() const { return target_; }

    // Whether the output goes to a temporary file that only commit() puts in the target's
    // place: until then the target stays as it was, whatever was written.
    bool replaces_target() const { return !temporary_.empty(); }

    // Sets the stream's buffer before anything is written to it, for a command whose writer
    // hands it large pieces (the library writes a form page about 60 KiB at a time). A
    // regular file gets a buffer of a mebibyte, as a file system takes a few large writes
    // much faster than many; anything else (a pipe, a terminal, a device) none, so that each
    // piece goes to the system at once rather than through one more copy. The mebibyte stays
    // for the process's life, as standard output is flushed at its exit, so only the first
    // output a process asks it for gets it.
    void buffer_for_large_writes();

    // Writes bytes; throws ToolError naming the output when they cannot be written.
    void write(std::string_view bytes);

    // Flushes and closes the output and, for a temporary file, renames it to the target;
    // throws ToolError on failure.
    void commit();

  private:
    [[noreturn]] void fail_write(int error) const;
#ifndef _WIN32
    // The rest of opening a path, once the kernel found what it leads to (found, a
    // descriptor of it, when it exists).
    void open_found(int found, bool exists, const struct stat& info);
    void remove_created_target() const;
#endif

    std::string target_;    // as given, for messages
    std::string final_;     // the target with every symlink followed
    std::string temporary_; // empty when writing in place or to standard output; on POSIX
                            // its name in folder_
#ifndef _WIN32
    int folder_ = -1;        // final_'s folder, opened once for the temporary file
    std::string final_name_; // final_'s name in it
#endif
    std::FILE* stream_ = nullptr;
    bool created_target_ = false; // made through a dangling link, removed unless committed
    bool committed_ = false;
};

// Throws ToolError when output names the same regular file as one of the inputs (through
// any path or link), before anything is read or written. "-" and names that do not exist
// never match; AtomicOutput checks again once the inputs are open.
void refuse_output_over_inputs(const std::string& output,
                               std::initializer_list<std::string> inputs);

// A file size limit (ulimit -f) is an output error rather than the end of the process: the
// write that passes it fails with EFBIG. Called once at start; an ignored SIGXFSZ stays so.
void report_file_size_limit_as_error();

// For the tests: called once the temporary file is written, just before it replaces the
// target. The tool itself sets none.
void set_before_replace_hook(void (*hook)());

} // namespace kworender::io
