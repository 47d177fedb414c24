// Where a page's text goes as it is written: straight into an output stream, or kept for
// later (in memory up to a limit, beyond it in an unnamed temporary file), so that a page of
// any size is written without being held whole.
#pragma once

#include "io/stream.hpp"

#include <cstddef>
#include <cstdio>
#include <string>
#include <string_view>

namespace kworender::pages {

class TextSink {
  public:
    // Writes through to out (not closed here); a failed write throws ToolError: what, then
    // the system's reason ("OUT: cannot write: No space left on device").
    static TextSink into(std::FILE* out, std::string what);
    // Keeps the text: in memory up to memory_limit bytes, then in a temporary file.
    static TextSink kept(std::size_t memory_limit = DEFAULT_MEMORY_LIMIT);

    TextSink(TextSink&&) = default;
    TextSink& operator=(TextSink&&) = default;

    void append(std::string_view text);
    void append(char c) { append(std::string_view(&c, 1)); }
    bool empty() const { return size_ == 0; }

    // Appends what this sink kept to out and empties this one.
    void move_into(TextSink& out);
    // Writes what waits in memory through to the output of a sink made by into().
    void flush();
    // What a sink made by kept() holds, as one string.
    std::string take();

    static constexpr std::size_t DEFAULT_MEMORY_LIMIT = std::size_t{1} << 20;

  private:
    TextSink() = default;
    void write_out(std::string_view bytes);
    void spill();

    std::string buffer_;
    std::FILE* target_ = nullptr; // the output, or the spill file once there is one
    io::Stream spill_;
    std::string what_; // starts the message of a failed write
    std::size_t memory_limit_ = 0;
    std::size_t size_ = 0; // bytes appended since the last move_into
};

} // namespace kworender::pages
