// A description document as JSON Lines, written while it is read: one JSON object a line,
// each whole in itself, so that a program reads a document of any size a line at a time.
#pragma once

#include "document_json.hpp"
#include "element_json.hpp"

#include "document/document_reader.hpp"
#include "io/line_source.hpp"

#include <functional>
#include <string>
#include <string_view>

namespace kworender::json {

// Where the lines go: write takes them (and throws when it cannot), header_written is called
// once the first line is written, for an output that should pass it on at once.
struct LinesOutput {
    WritePiece write;
    std::function<void()> header_written;
};

// Reads the document from lines up to its first error and writes, as each is read:
//   {"document":{HEADER}}                    the header as the JSON document gives it
//   {"page":{"index":I,"number":N}}          I counted from 1; N is the PAGE's .P or null
//   {"element":{ELEMENT...,"page":I}}        as in the JSON document, with its page's index
//   {"end":{"pages":P,"elements":E}}         only for a document that reads whole.
// No page or element that the error cut short is written; the caller ends the lines with
// error_line.
document::ReadResult write_document_lines(io::LineSource& lines, const LinesOutput& out,
                                          const JsonOptions& options);
inline document::ReadResult write_document_lines(io::LineSource&& lines, const LinesOutput& out,
                                                 const JsonOptions& options) {
    return write_document_lines(lines, out, options);
}

// {"error":{"message":MESSAGE}} and its line feed: the last line when the document did not
// read whole, MESSAGE as standard error says it.
std::string error_line(std::string_view message);

} // namespace kworender::json
