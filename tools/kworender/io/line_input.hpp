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

class LineInput {
  public:
    // Opens name ("-" for standard input); throws ToolError when it cannot.
    explicit LineInput(const std::string& name);

    // The next line, as a LineSource gives it. Throws ToolError naming the input when it
    // cannot be read, when a line is longer than MAX_LINE_LENGTH and, for an input that is
    // read once, when it holds more than MAX_READ_ONCE_TEXT.
    std::optional<std::string_view> next_line();

    // next_line as a LineSource; the source reads from this object.
    LineSource source();

    // What messages call the input.
    const std::string& name() const { return name_; }

  private:
    bool fill();

    std::string name_;
    Stream stream_;
    bool bounded_;
    std::uint64_t total_ = 0;
    std::size_t line_number_ = 0;
    std::vector<char> buffer_;
    std::size_t begin_ = 0;
    std::size_t end_ = 0;
    std::string line_;
};

} // namespace kworender::io
