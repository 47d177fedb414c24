// kworender preview: one page of a form rendered by the library, or of a description
// document, drawn as SVG.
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

// Writes the SVG of the requested page to request.output as render -o writes, or to
// standard output; throws ToolError naming the file and what is wrong, before anything is
// written when the document is.
void run_preview(const PreviewRequest& request);

} // namespace kworender
