// kworender check DOCUMENT: the lines that do not belong to the format, or "ok" with the
// count of pages and elements.
#pragma once

#include "document/document_reader.hpp"

#include <string>
#include <vector>

namespace kworender {

// The document as read, or a ToolError naming the input and each bad line (up to a limit,
// then how many more), as check reports them; for the commands that read documents.
document::Document read_checked_document(const io::LineSource& lines, const std::string& name);

struct CheckResult {
    std::string summary;               // "ok: 1 page, ...", without its line feed
    std::vector<std::string> warnings; // what a host most likely got wrong, file named
};

// Checks the document at path; throws as read_checked_document does.
CheckResult check_document(const std::string& path);

} // namespace kworender
