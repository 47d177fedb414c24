// A document or a build source named on the command line, as a LineSource.
#pragma once

#include "input.hpp"
#include "line_source.hpp"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kworender::io {

// The longest line read, without its line feed.
constexpr std::size_t MAX_LINE_LENGTH = std::size_t{16} << 20;

class LineInput final : public LineSource {
  public:
    // Opens name ("-" for standard input); throws ToolError when it cannot.
    explicit LineInput(const std::string& name);

    // next_line gives the lines as a LineSource does, each a view into the read buffer. It
    // throws ToolError naming the input when it cannot be read, when a line is longer than
    // MAX_LINE_LENGTH and, for an input that is read once, when it holds more than
    // MAX_READ_ONCE_TEXT.

    // This input as the LineSource it is.
    LineSource& source() { return *this; }

    // What messages call the input.
    const std::string& name() const { return name_; }

  private:
    std::optional<std::string_view> more_lines() override;
    // Reads more after the bytes at hand, keeping those; false at the end of the input.
    bool fill();

    std::string name_;
    Stream stream_;
    bool bounded_;
    std::uint64_t total_ = 0;
    std::vector<char> buffer_;
};

} // namespace kworender::io
