// kworender check DOCUMENT: the lines that do not belong to the format, or "ok" with the
// count of pages and elements.
#pragma once

#include "document/document_reader.hpp"

#include <string>
#include <vector>

namespace kworender {

struct CheckResult {
    std::string summary;               // "ok: 1 page, ...", without its line feed
    std::vector<std::string> warnings; // what a host most likely got wrong, file named
};

// Checks the document at path; throws as read_checked_document does.
CheckResult check_document(const std::string& path);

} // namespace kworender
