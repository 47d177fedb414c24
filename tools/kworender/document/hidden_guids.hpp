// The envelope's GUIDs may be passwords, so no message ever shows one: a line quoted from a
// document has {...} in their place.
#pragma once

#include <string>
#include <string_view>

namespace kworender::document {

// The line with whatever follows an opening tag whose name ends in "GUID" (in any case), up
// to the next closing tag or the end of the line, written as {...}.
std::string with_guids_hidden(std::string_view line);

// The line with its whitespace and its well-formed tags ("<name>", "</name>") as they are and
// every other run of bytes written as {...}.
std::string with_text_hidden(std::string_view line);

} // namespace kworender::document
