// One page of a document drawn as SVG on a US Letter sheet, in page units (1/360 inch).
#pragma once

#include "document/document.hpp"
#include "pages/text_sink.hpp"

#include <cstddef>
#include <cstdint>
#include <memory>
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

// A page drawn one element at a time, so that a page too large to hold is drawn as it is
// read: each layer of the drawing waits in a sink of its own until the page is written.
class SvgDrawing {
  public:
    explicit SvgDrawing(SvgMarks marks);
    ~SvgDrawing();
    SvgDrawing(const SvgDrawing&) = delete;
    SvgDrawing& operator=(const SvgDrawing&) = delete;

    void draw(const document::Element& element);
    std::size_t elements() const { return count_; }
    // The whole <svg> element of what was drawn; once.
    void write(TextSink& out);

  private:
    struct Layers;

    SvgMarks marks_;
    std::unique_ptr<Layers> layers_;
    TextSink shading_ = TextSink::kept();
    TextSink strokes_ = TextSink::kept();
    TextSink arrows_ = TextSink::kept();
    TextSink text_ = TextSink::kept();
    std::size_t count_ = 0;
};

// A complete SVG document, valid XML whatever the page's text holds.
void write_svg_page(TextSink& out, const document::Page& page, const SvgMarks& marks);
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
