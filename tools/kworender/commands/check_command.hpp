// kworender check DOCUMENT: the first line that does not belong to the format, or "ok" with
// the count of pages and elements.
#pragma once

#include "document/document_reader.hpp"

#include <cstddef>
#include <string>
#include <vector>

namespace kworender {

// The document as read, or a ToolError naming the input and each bad line (up to a limit,
// then how many more), as check reports them; for the commands that read documents.
document::Document read_checked_document(const io::LineSource& lines, const std::string& name);

// How many bad lines check reports before it only counts them: enough to see a pattern, few
// enough to read.
inline constexpr std::size_t MAX_REPORTED_ERRORS = 20;

// Throws the ToolError check throws for a result with an error.
[[noreturn]] void throw_read_errors(const document::ReadResult& result, const std::string& name);

struct CheckResult {
    std::string summary;               // "ok: 1 page, ...", without its line feed
    std::vector<std::string> warnings; // what a host most likely got wrong, file named
};

// Checks the document at path; throws ToolError naming the file and each bad line (up to a
// limit, then how many more).
CheckResult check_document(const std::string& path);

} // namespace kworender
