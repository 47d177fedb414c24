// Lines handed over one at a time, so that a reader of lines never holds more than one.
#pragma once

#include <functional>
#include <optional>
#include <string_view>

namespace kworender::io {

// Gives the lines of a text in order, each with its line feed when it has one, and none
// after the last. A view it gives lasts until the next call.
using LineSource = std::function<std::optional<std::string_view>()>;

// The lines of text in memory, as a LineSource; text must outlive the source.
inline LineSource lines_of(std::string_view text) {
    return [text]() mutable -> std::optional<std::string_view> {
        if (text.empty()) {
            return std::nullopt;
        }
        const std::size_t end = text.find('\n');
        const std::size_t length = end == std::string_view::npos ? text.size() : end + 1;
        const std::string_view line = text.substr(0, length);
        text.remove_prefix(length);
        return line;
    };
}

} // namespace kworender::io
