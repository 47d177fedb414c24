#include "view_page.hpp"

#include "html_shell.hpp"

#include "pages/svg_page.hpp"

namespace kworender::pages {

std::string view_page(const document::Document& document, std::string_view name) {
    std::string nav = "<nav>\n<h1>";
    append_html_text(nav, name);
    nav += "</h1>\n<ol>\n";
    std::string pages = "<main>\n";
    for (std::size_t i = 0; i < document.pages.size(); ++i) {
        const document::Page& page = document.pages[i];
        const std::string anchor = page_anchor(i);
        const std::string count = std::to_string(page.elements.size()) +
                                  (page.elements.size() == 1 ? " element" : " elements");
        nav += "<li><a href=\"#" + anchor + "\">Page " + std::to_string(i + 1) +
               "</a> <span class=\"note\">" + count + "</span></li>\n";
        pages += "<section class=\"page\" id=\"" + anchor + "\">\n<h2>Page " +
                 std::to_string(i + 1) + " <span class=\"note\">" + count + "</span></h2>\n";
        SvgMarks marks;
        marks.id_prefix = "p" + std::to_string(i + 1) + "e";
        marks.titles = true;
        marks.inline_in_html = true;
        marks.svg_attributes = " class=\"sheet\"";
        pages += svg_page(page, marks);
        pages += "</section>\n";
    }
    if (document.pages.empty()) {
        pages += "<p class=\"note\">The document has no pages.</p>\n";
    }
    nav += "</ol>\n</nav>\n";
    pages += "</main>\n";
    return html_document(name, {}, nav + pages);
}

} // namespace kworender::pages
