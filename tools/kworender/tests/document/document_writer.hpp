// Writes a Document as description text: what read_document read, written back, gives the
// same bytes.
#pragma once

#include "document/document.hpp"

#include <string>

namespace kworender::document {

std::string write_document(const Document& document);

} // namespace kworender::document
