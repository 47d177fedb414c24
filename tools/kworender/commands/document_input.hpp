// A description document read for diff, view and preview: from a file, or from standard input
// for "-", checked as `check` checks it, or as the library renders it from a form file.
#pragma once

#include "document/document.hpp"
#include "document/document_reader.hpp"
#include "pages/text_sink.hpp"

#include <functional>
#include <string>
#include <vector>

namespace kworender {

struct NamedDocument {
    std::string name; // the path, or "standard input"
    document::Document document;
};

// Throws ToolError with the messages check gives: "NAME: line 12: expected ...".
NamedDocument load_document(const std::string& path);

// Hands visitor the pages and elements of the document render writes for the forms named of
// the form file at path (every form when none are), with render's checks, so that a missing
// file, an unknown name or a broken stream is refused as there rather than drawn.
void visit_rendered_document(const std::string& path, const std::vector<std::string>& forms,
                             const document::DocumentVisitor& visitor);

// Writes what write makes as it goes to path as -o outputs are written
// (io/atomic_output.hpp), to standard output when path is empty or "-": never held whole.
void write_page_output(const std::string& path, const std::function<void(pages::TextSink&)>& write);

} // namespace kworender
