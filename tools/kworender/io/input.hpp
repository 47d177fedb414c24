// The tool's inputs as named on the command line: a path, or "-" for standard input. A
// regular file is read where it lies, by path, as often as needed; anything else (standard
// input, a pipe, a device) can be read only once, so it is read once, up to a stated bound.
#pragma once

#include "stream.hpp"

#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kworender::io {

// At most this much is read of a document or a source that is not a regular file.
constexpr std::uint64_t MAX_READ_ONCE_TEXT = std::uint64_t{64} << 20;

// What messages call the input: "standard input" for "-", the name itself otherwise.
std::string input_name(const std::string& name);

// "-", or an existing file that is not a regular one (a FIFO, a character device, a
// socket, a directory): what cannot be read again from its start.
bool is_read_once(const std::string& name);

// The input opened for reading bytes as they are: standard input for "-". Throws ToolError
// "NAME: cannot open: REASON" when it cannot be opened, and "standard input: Bad file
// descriptor" when standard input (or a name of it) was closed when the tool started.
Stream open_input(const std::string& name);

// Opens path for reading without waiting, as the library opens a form file: a regular file
// keeps O_NONBLOCK, which changes nothing for a real file but makes one that would wait (as
// /proc/kmsg does) fail its read instead; a FIFO waits for its writer, as a plain open
// would, and anything else reads as it always does. Messages call it name. Every input is
// remembered (remember_input).
Stream open_input_file(const std::string& path, const std::string& name);

// Remembers the regular file open on descriptor as one of the command's inputs, so that no
// output is written over it.
void remember_input(int descriptor, const std::string& name);

// The name of the command's input that the file open on descriptor is (the same device and
// inode), if it is one.
std::optional<std::string> input_open_on(int descriptor);

// Refuses an output open on descriptor that is one of the inputs, whatever name led to it:
// ToolError "TARGET: is the input NAME itself; not writing over it".
void refuse_output_on_input(int descriptor, const std::string& target);

// Throws ToolError "NAME: cannot read: REASON" when the last read of stream failed.
void check_read(std::FILE* stream, const std::string& name);

// Reads a stream from where it stands to its end; throws ToolError naming it when it cannot.
std::vector<std::uint8_t> read_stream_bytes(std::FILE* stream, const std::string& name);

} // namespace kworender::io
