// A description document as JSON. The pages are written while the document is read, one
// element at a time, onto a scratch stream; the whole JSON document, header first, is written
// from it once the reader has found the document well-formed, so a document that is not
// leaves no JSON behind and a document of any size needs constant memory.
#pragma once

#include "document/document.hpp"
#include "document/document_reader.hpp"
#include "io/line_source.hpp"

#include <cstddef>
#include <cstdio>
#include <string>

namespace kworender::json {

struct JsonOptions {
    bool guids = false; // write the envelope's GUIDs, which are secrets, too
};

// Reads the document from lines as read_document does and writes its pages onto pages as a
// JSON array, flushed. Throws io::ToolError "cannot write the JSON pages to a temporary file:
// REASON" when pages cannot take them.
document::ReadResult write_pages_json(io::LineSource& lines, std::FILE* pages,
                                      std::size_t max_errors);
inline document::ReadResult write_pages_json(io::LineSource&& lines, std::FILE* pages,
                                             std::size_t max_errors) {
    return write_pages_json(lines, pages, max_errors);
}

// The header as one JSON object: title, language, page_count, unit (what the page values are
// measured in), envelope and, asked for, guids.
std::string header_json(const document::Document& header, const JsonOptions& options);

// Writes the JSON document onto out: the header of the document write_pages_json read, then
// its pages, read back from the start of pages. When pages cannot be read back, out still
// gets a whole JSON object, the pages read so far and an "error" member, and io::ToolError is
// thrown; a failing out is left with its error set, for its owner to report.
void write_document_json(std::FILE* out, const document::Document& header, std::FILE* pages,
                         const JsonOptions& options);

} // namespace kworender::json
