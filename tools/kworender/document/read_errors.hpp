// A document's read errors in words, the one way every command says them: "NAME: line 12:
// expected ..., found ...", up to a limit, then how many more.
#pragma once

#include "document_reader.hpp"

#include <cstddef>
#include <string>

namespace kworender::document {

// Enough to see a pattern, few enough to read.
inline constexpr std::size_t MAX_REPORTED_ERRORS = 20;

// "NAME: line 12: expected ..., found ...", or "NAME is a form file, ..." for an error about
// the input as a whole.
std::string read_error_message(const std::string& name, const ReadError& error);

// Throws ToolError with a message for each error of result, each prefixed with name, when
// result has any.
void throw_read_errors(const ReadResult& result, const std::string& name);

// The document as read, or ToolError as throw_read_errors gives it.
Document read_checked_document(io::LineSource& lines, const std::string& name);
inline Document read_checked_document(io::LineSource&& lines, const std::string& name) {
    return read_checked_document(lines, name);
}

// Reads as visit_document does, reading on past errors up to MAX_REPORTED_ERRORS, and
// throws as throw_read_errors does once the document is read.
ReadResult visit_checked_document(io::LineSource& lines, const DocumentVisitor& visitor,
                                  const std::string& name);
inline ReadResult visit_checked_document(io::LineSource&& lines, const DocumentVisitor& visitor,
                                         const std::string& name) {
    return visit_checked_document(lines, visitor, name);
}

} // namespace kworender::document
