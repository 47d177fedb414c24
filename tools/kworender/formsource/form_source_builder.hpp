// Form files assembled from build sources: a header, directory entries, then records and
// raw bytes in file order, with form labels that directory entries point at. Lengths, the
// entry count and stream offsets are worked out unless the source gives them.
#pragma once

#include "formfile/form_bytes.hpp"
#include "formsource/rich_text_blocks.hpp"
#include "io/line_source.hpp"
#include "io/tool_error.hpp"
#include "source_lexer.hpp"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace kworender::formsource {

// A source line that cannot be built, with its 1-based line number (0 for the whole source).
struct SourceError : io::FormatError {
    SourceError(std::size_t line_number, const std::string& message)
        : io::FormatError(message), line(line_number) {}
    std::size_t line;
};

// Something a source line asks for that builds but is unlikely to be meant.
struct SourceWarning {
    std::size_t line = 0;
    std::string message;
};

// Builds from the lines as they come; whatever the source throws goes through. Warnings,
// when given, receive the lines to warn about.
formfile::Bytes build_form_file(io::LineSource& lines,
                                std::vector<SourceWarning>* warnings = nullptr);
inline formfile::Bytes build_form_file(io::LineSource&& lines,
                                       std::vector<SourceWarning>* warnings = nullptr) {
    return build_form_file(lines, warnings);
}
formfile::Bytes build_form_file(std::string_view source,
                                std::vector<SourceWarning>* warnings = nullptr);

// The block of a `block` line's tokens (those after the word block).
RichTextBlock parse_block_line(const std::vector<Token>& tokens);

// Tab stops in a block after a string's first: their count is never used, only the first
// block's is, so a warning names them.
bool sets_tab_stops(const RichTextBlock& block);
inline constexpr std::string_view LATER_TAB_STOPS_WARNING =
    "tab stops in a later block: only the first block's count of stops is used";

} // namespace kworender::formsource
