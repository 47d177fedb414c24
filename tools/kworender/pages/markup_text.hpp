// Text put into the pages' markup, escaped in one place for the SVG drawings and the HTML
// around them: the markup's own characters become entities, and no byte can break the XML.
#pragma once

#include <string>
#include <string_view>

namespace kworender::pages {

enum class MarkupText {
    // A document's own text in a drawing: its Windows-1252 characters in UTF-8 (bytes with
    // no printable character as U+FFFD), a tab as a space since a run has no tab stops.
    drawn,
    // Names, report lines and messages in the HTML page, also inside quoted attributes:
    // bytes as they are but control bytes as "?", and " as an entity.
    html,
};

void append_markup_text(std::string& out, std::string_view text, MarkupText kind);

} // namespace kworender::pages
