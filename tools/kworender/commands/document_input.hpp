// A description document read for diff and view: from a file, or from standard input for
// "-", checked as `check` checks it.
#pragma once

#include "document/document.hpp"

#include <string>

namespace kworender {

struct NamedDocument {
    std::string name; // the path, or "standard input"
    document::Document document;
};

// Throws ToolError with the messages check gives: "NAME: line 12: expected ...".
NamedDocument load_document(const std::string& path);

} // namespace kworender
