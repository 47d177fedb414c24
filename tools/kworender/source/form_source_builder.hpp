// Form files assembled from build sources: a header, directory entries, then records and
// raw bytes in file order, with form labels that directory entries point at. Lengths, the
// entry count and stream offsets are worked out unless the source gives them.
#pragma once

#include "formfile/bytes.hpp"
#include "io/line_source.hpp"
#include "io/tool_error.hpp"

#include <cstddef>
#include <string>
#include <string_view>

namespace kworender {

// A source line that cannot be built, with its 1-based line number (0 for the whole source).
struct SourceError : FormatError {
    SourceError(std::size_t line_number, const std::string& message)
        : FormatError(message), line(line_number) {}
    std::size_t line;
};

// Builds from the lines as they come; whatever the source throws goes through.
Bytes build_form_file(const LineSource& lines);
Bytes build_form_file(std::string_view source);

} // namespace kworender
