// kworender preview (FILE FORM | --document DOCUMENT) [-o OUT] [--page N]: one page drawn as
// SVG, from a form rendered by the library or from a description document.
#pragma once

#include <optional>
#include <string>

namespace kworender {

struct PreviewRequest {
    std::string form_file; // with form_name, or
    std::string form_name;
    std::string document; // a description document
    std::string output;   // empty: the SVG goes to standard output
    int page = 1;         // counted from 1 in document order
};

// The SVG of the requested page; throws ToolError naming the file and what is wrong.
std::string preview_svg(const PreviewRequest& request);

// Writes preview_svg to the output file (whole or not at all) or to standard output; throws
// ToolError.
void run_preview(const PreviewRequest& request);

} // namespace kworender
