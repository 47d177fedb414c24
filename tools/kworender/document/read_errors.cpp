/*
 * Turns what a read gathered into either a clean result or one ToolError that carries every kept
 * message, so callers of the checked reads need not look at the error fields.
 */
#include "read_errors.hpp"

#include "io/counted.hpp"
#include "io/tool_error.hpp"

#include <utility>
#include <vector>

namespace kworender::document {

std::string read_error_message(const std::string& name, const ReadError& error) {
    if (error.line == 0) {
        return name + " " + error.message;
    }
    return name + ": line " + std::to_string(error.line) + ": " + error.message;
}

void throw_read_errors(const ReadResult& result, const std::string& name) {
    if (!result.error) {
        return;
    }
    std::vector<std::string> messages{read_error_message(name, *result.error)};
    for (const ReadError& error : result.later_errors) {
        messages.push_back(read_error_message(name, error));
    }
    // With the limit of 20, 23 errors give 20 messages and a last one that counts the other 3.
    if (result.errors_beyond_limit > 0) {
        messages.push_back(
            name + ": " + io::counted(result.errors_beyond_limit, "more problem", "more problems"));
    }
    throw io::ToolError(std::move(messages));
}

Document read_checked_document(io::LineSource& lines, const std::string& name) {
    ReadResult result = read_document(lines, MAX_REPORTED_ERRORS);
    throw_read_errors(result, name);
    // A member of a local is not moved implicitly; without the move the whole document would be
    // copied.
    return std::move(result.document);
}

ReadResult visit_checked_document(io::LineSource& lines, const DocumentVisitor& visitor,
                                  const std::string& name) {
    ReadResult result = visit_document(lines, visitor, MAX_REPORTED_ERRORS);
    // By now visitor has already been handed its pages and elements, so a throw here does not undo
    // what it did with them.
    throw_read_errors(result, name);
    return result;
}

} // namespace kworender::document
