// kworender preview (FILE FORM | --document DOCUMENT) [-o OUT.svg] [--page N]: one page
// drawn as SVG, from a form rendered by the library or from a description document.
#pragma once

#include <iosfwd>
#include <optional>
#include <string>

namespace CLI {
class App;
}

void add_preview_command(CLI::App& app);

namespace kworender {

struct PreviewRequest {
    std::string form_file; // with form_name, or
    std::string form_name;
    std::string document; // a description document
    std::string output;   // empty: the SVG goes to out
    int page = 1;         // counted from 1 in document order
};

// Writes the SVG and returns 0, or tells err what went wrong and returns 1.
int run_preview(const PreviewRequest& request, std::ostream& out, std::ostream& err);

} // namespace kworender
