// A description document read for diff and view: from a file, or from standard input for
// "-", checked as `check` checks it.
#pragma once

#include "document/document.hpp"
#include "pages/text_sink.hpp"

#include <functional>
#include <string>

namespace kworender {

struct NamedDocument {
    std::string name; // the path, or "standard input"
    document::Document document;
};

// Throws ToolError with the messages check gives: "NAME: line 12: expected ...".
NamedDocument load_document(const std::string& path);

// Writes what write makes as it goes to path as -o outputs are written
// (io/atomic_output.hpp), to standard output when path is empty or "-": never held whole.
void write_page_output(const std::string& path, const std::function<void(pages::TextSink&)>& write);

} // namespace kworender
