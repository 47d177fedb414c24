// A form file named on the command line, ready to be read by path (the library reads form
// files only by path, and the tool's reader reads only the records it needs): a regular file
// where it lies, or else a private copy of what standard input, a pipe or a device gave.
#pragma once

#include "input.hpp"

#include <cstdint>
#include <string>

namespace kworender::io {

// The most read from an input that is read once: a directory entry can point at most at
// offset 0xFFFFFFFF, and a record there is at most 0xFFFF bytes long. A longer input cannot
// be a form file, so reading stops as soon as it passes this.
constexpr std::uint64_t MAX_READ_ONCE_FORM_FILE = std::uint64_t{0xFFFFFFFF} + 0xFFFF;

class FormFileInput {
  public:
    // Takes name ("-" for standard input) as it is when it is a regular file or none at all
    // (opening it says why); reads anything else into a temporary file only this user can
    // read. Throws ToolError when the input cannot be read or is longer than
    // MAX_READ_ONCE_FORM_FILE.
    explicit FormFileInput(const std::string& name);
    FormFileInput(const FormFileInput&) = delete;
    FormFileInput& operator=(const FormFileInput&) = delete;

    // Where to read the form file.
    const std::string& path() const { return path_; }
    // What messages call it.
    const std::string& name() const { return name_; }

  private:
    // The copy's name while it has one, removed with it (also when the constructor throws).
    struct RemovedName {
        std::string name;
        RemovedName() = default;
        RemovedName(const RemovedName&) = delete;
        RemovedName& operator=(const RemovedName&) = delete;
        ~RemovedName();
    };

    std::string name_;
    std::string path_;
    RemovedName temporary_;
    Stream copy_; // open while this lives, closed before its name is removed
};

} // namespace kworender::io
