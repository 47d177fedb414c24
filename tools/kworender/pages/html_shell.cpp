#include "html_shell.hpp"

namespace kworender::pages {
namespace {

// Sheets as paper on a grey desk; an element under the pointer turns blue.
constexpr std::string_view SHARED_STYLE = R"(
body { margin: 0; font: 14px/1.4 system-ui, sans-serif; color: #1a1a1a; background: #e6e6e6; }
nav { position: fixed; top: 0; bottom: 0; left: 0; width: 13em; overflow: auto; padding: 1em;
      box-sizing: border-box; background: #fafafa; border-right: 1px solid #c8c8c8; }
nav h1 { font-size: 1em; margin: 0 0 .5em; overflow-wrap: anywhere; }
nav ol { margin: 0; padding-left: 1.5em; }
main { margin-left: 13em; padding: 1em 1.5em; }
section.page { margin: 0 0 2.5em; }
section.page h2 { font-size: 1.1em; margin: 0 0 .5em; }
svg.sheet { display: block; width: 100%; max-width: 816px; height: auto; background: #fff;
            box-shadow: 0 1px 4px rgba(0, 0, 0, .35); }
svg.sheet rect[id]:hover, svg.sheet line[id]:hover { stroke: #1565c0; }
svg.sheet polygon[id]:hover, svg.sheet text[id]:hover { fill: #1565c0; }
.note { color: #555; }
)";

} // namespace

void append_html_text(std::string& out, std::string_view text) {
    for (char c : text) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        default:
            out += static_cast<unsigned char>(c) < 0x20 ? '?' : c;
            break;
        }
    }
}

std::string html_document(std::string_view title, std::string_view style, std::string_view body,
                          std::string_view script) {
    std::string html = "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
                       "<meta name=\"viewport\" content=\"width=device-width\">\n<title>";
    append_html_text(html, title);
    html += "</title>\n<style>";
    html += SHARED_STYLE;
    html += style;
    html += "</style>\n</head>\n<body>\n";
    html += body;
    if (!script.empty()) {
        html += "<script>";
        html += script;
        html += "</script>\n";
    }
    html += "</body>\n</html>\n";
    return html;
}

std::string page_anchor(std::size_t page_index) {
    return "page-" + std::to_string(page_index + 1);
}

} // namespace kworender::pages
