// Document text is single-byte Windows-1252; pictures of it are UTF-8.
#pragma once

#include <string>

namespace kworender::document {

// Appends the UTF-8 form of byte's character. Bytes with no printable character there
// (control bytes but the tab, and the five unassigned ones) become U+FFFD, so the result
// is always valid XML text.
void append_utf8(std::string& out, unsigned char byte);

} // namespace kworender::document
