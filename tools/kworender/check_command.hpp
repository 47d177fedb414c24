// kworender check DOCUMENT: the first line that does not belong to the format, or "ok" with
// the count of pages and elements.
#pragma once

#include <string>

namespace kworender {

// The summary line for the document at path ("ok: 1 page, ..."), without its line feed;
// throws ToolError naming the file and its first bad line.
std::string check_document(const std::string& path);

} // namespace kworender
