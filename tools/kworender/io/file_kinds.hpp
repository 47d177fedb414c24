// A file of one kind given where another is read, told by its first bytes, so that the
// message names the mix-up rather than the first thing the wrong reader trips over.
#pragma once

#include "tool_error.hpp"

#include <string_view>

namespace kworender::io {

// first: the file's first bytes, as many as there are up to a line feed or more.
// A form file starts with its header record.
bool starts_as_form_file(std::string_view first);
// A description document starts with its first block's keyword, or in its envelope with XML.
bool starts_as_document(std::string_view first);

// What to say after the file's name.
inline constexpr std::string_view FORM_FILE_NOT_DOCUMENT =
    "is a form file, not a document (try kworender render)";
inline constexpr std::string_view FORM_FILE_NOT_SOURCE =
    "is a form file, not a form source (try kworender dump)";
inline constexpr std::string_view DOCUMENT_NOT_FORM_FILE =
    "is a form description document, not a form file (try kworender check or view)";

// A reader found a file of another kind; the message goes after the file's name.
struct WrongKindOfFile : FormatError {
    using FormatError::FormatError;
};

} // namespace kworender::io
