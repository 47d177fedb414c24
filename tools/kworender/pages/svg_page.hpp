// One page of a document drawn as SVG on a US Letter sheet, in page units (1/360 inch).
#pragma once

#include "document/document.hpp"

#include <cstdint>
#include <string>

namespace kworender::pages {

// What an HTML page adds to the drawing; the default adds nothing.
struct SvgMarks {
    // When not empty, each element's shape gets the id prefix + its index on the page.
    std::string id_prefix;
    // Each element's shape holds a <title>: its kind, number and fields, shown on hover.
    bool titles = false;
    // Without the XML declaration, to sit inside an HTML page.
    bool inline_in_html = false;
    std::string svg_attributes; // after the <svg> element's size: " class=\"old\""
    std::string overlay;        // drawn last, over everything
};

// A complete SVG document, valid XML whatever the page's text holds.
std::string svg_page(const document::Page& page);
std::string svg_page(const document::Page& page, const SvgMarks& marks);

struct PageArea {
    int64_t x = 0;
    int64_t y = 0;
    int64_t w = 0;
    int64_t h = 0;
};

// Where the element is drawn, strokes included; a TEXT's width is reckoned from an average
// glyph, since the font is the viewer's.
PageArea element_area(const document::Element& element);

} // namespace kworender::pages
