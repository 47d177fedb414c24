/*
 * Builds the frame of a standalone HTML page around a body that the caller supplies.
 * write_html_head() runs up to the opened body tag and write_html_tail() closes it, so the two
 * must bracket the body in the same sink; html_document() does this in memory. Only the title is
 * escaped here, through append_html_text(); style, script and body are copied as given, so plain
 * text in a body must be escaped beforehand. page_anchor() gives links and sections the same id
 * for a page.
 */
#include "html_shell.hpp"

#include "markup_text.hpp"

#include <cstdint>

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
    append_markup_text(out, text, MarkupText::html);
}

void write_html_head(TextSink& out, std::string_view title, std::string_view style) {
    std::string head = "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
                       "<meta name=\"viewport\" content=\"width=device-width\">\n<title>";
    append_html_text(head, title);
    head += "</title>\n<style>";
    head += SHARED_STYLE;
    // Follows the shared rules, so where two selectors have equal specificity the page's own rule
    // wins.
    head += style;
    head += "</style>\n</head>\n<body>\n";
    out.append(head);
}

void write_html_tail(TextSink& out, std::string_view script) {
    if (!script.empty()) {
        out.append("<script>");
        out.append(script);
        out.append("</script>\n");
    }
    out.append("</body>\n</html>\n");
}

std::string html_document(std::string_view title, std::string_view style, std::string_view body,
                          std::string_view script) {
    // A limit of SIZE_MAX is not reached in practice, so the text stays in memory and take() hands
    // over the buffer without a temporary file.
    TextSink html = TextSink::kept(SIZE_MAX);
    write_html_head(html, title, style);
    html.append(body);
    write_html_tail(html, script);
    return html.take();
}

std::string page_anchor(std::size_t page_index) {
    return "page-" + std::to_string(page_index + 1);
}

} // namespace kworender::pages
