#include "svg_page.hpp"

#include "markup_text.hpp"

#include "document/element_description.hpp"
#include "io/quoted_bytes.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdint>
#include <memory>
#include <string_view>
#include <utility>

namespace kworender::pages {
namespace {

// US Letter, 8.5 x 11 inches.
constexpr int64_t PAGE_WIDTH = 3060;
constexpr int64_t PAGE_HEIGHT = 3960;
constexpr int64_t UNITS_PER_POINT = 5;

// A ".T" step is 10 layout units of line width, 2.5 page units; widths are kept in tenths
// of a page unit. A LINE's ".T" counts one step less than a BOX's for the same width.
constexpr int64_t TENTHS_PER_WEIGHT_STEP = 25;
constexpr int64_t HAIRLINE_TENTHS = 10;

constexpr int64_t SMALL_ARROW = 30;
constexpr int64_t LARGE_ARROW = 50;

// A BOX with this ".S" is shaded.
constexpr int32_t SHADE_GREY = 5;
constexpr std::string_view SHADE_FILL = "#d0d0d0";

// Far beyond any sheet, yet an integer that a viewer keeping coordinates in single precision
// floats still holds exactly. Every number the page draws is held to it.
constexpr int64_t SVG_LIMIT = int64_t{1} << 24;

int64_t drawable(int64_t value) {
    return std::clamp(value, -SVG_LIMIT, SVG_LIMIT);
}

void append_int(std::string& out, int64_t value) {
    char digits[24];
    const char* end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    out.append(digits, static_cast<std::size_t>(end - digits));
}

void append_tenths(std::string& out, int64_t tenths) {
    append_int(out, tenths / 10);
    if (tenths % 10 != 0) {
        out += '.';
        out += static_cast<char>('0' + tenths % 10);
    }
}

void append_attribute(std::string& out, std::string_view name, int64_t value) {
    out += ' ';
    out += name;
    out += "=\"";
    append_int(out, drawable(value));
    out += '"';
}

void append_stroke_width(std::string& out, int64_t weight_steps) {
    out += " stroke-width=\"";
    append_tenths(out, drawable(std::max(weight_steps * TENTHS_PER_WEIGHT_STEP, HAIRLINE_TENTHS)));
    out += '"';
}

void append_xml_text(std::string& out, std::string_view text) {
    append_markup_text(out, text, MarkupText::drawn);
}

// The rectangle's corner and size with a negative extent turned around, so the SVG
// never holds a negative width or height.
struct Area {
    int64_t x, y, w, h;
};

Area area(int32_t x, int32_t y, int32_t w, int32_t h) {
    Area a{x, y, w, h};
    if (a.w < 0) {
        a.x += a.w;
        a.w = -a.w;
    }
    if (a.h < 0) {
        a.y += a.h;
        a.h = -a.h;
    }
    return a;
}

void append_rect(std::string& out, const Area& a, std::string_view id = {}) {
    out += "<rect";
    out += id;
    append_attribute(out, "x", a.x);
    append_attribute(out, "y", a.y);
    append_attribute(out, "width", a.w);
    append_attribute(out, "height", a.h);
}

// How much of a TEXT element's drawing waits before it goes to its layer's sink.
constexpr std::size_t HANDED_ON = std::size_t{64} << 10;

// The layers of a page: shading underneath, so a grey box never hides what it holds, then
// frames and lines, arrows, and text on top.
struct Layers {
    explicit Layers(const SvgMarks& page_marks) : marks(page_marks) {}

    const SvgMarks& marks;
    std::string shading;
    std::string strokes;
    std::string arrows;
    std::string text;
    // Where text goes once it is long, while one TEXT element is drawn, so that a line of
    // millions of weight switches is never held whole; none: text holds it all.
    TextSink* text_sink = nullptr;
    // Of the element being drawn: its id attribute and its title, when marks asks for them.
    std::string id;
    std::string title;

    void draw(const document::Element& element, std::size_t index) {
        id.clear();
        title.clear();
        if (!marks.id_prefix.empty()) {
            id = " id=\"" + marks.id_prefix + std::to_string(index) + '"';
        }
        // A TEXT element's title, which holds all its text, is drawn where it goes, a piece
        // at a time.
        if (marks.titles && !std::holds_alternative<document::Text>(element)) {
            append_title(title, element);
        }
        std::visit(*this, element);
    }

    // The element's title: its label and each field on a line; into text, handed on to the
    // sink as it grows.
    void append_title(std::string& out, const document::Element& element) {
        out += "<title>";
        append_xml_text(out, document::element_label(element));
        // A TEXT's ".E" is its content quoted byte by byte (io::quote_bytes), quoted here a
        // piece at a time rather than held quoted whole.
        const auto* text_element = std::get_if<document::Text>(&element);
        const document::Element fields_of =
            text_element ? document::Element(document::Text{text_element->x,
                                                            text_element->y,
                                                            text_element->size,
                                                            text_element->bold,
                                                            text_element->number,
                                                            text_element->style,
                                                            {}})
                         : element;
        for (const document::ElementField& field : document::element_fields(fields_of)) {
            out += '\n';
            out += field.key;
            out += ' ';
            if (!text_element || field.key != ".E") {
                append_xml_text(out, field.value);
                continue;
            }
            out += '"';
            for (std::string_view rest = text_element->content; !rest.empty();) {
                const std::string_view piece = rest.substr(0, HANDED_ON);
                append_xml_text(out, io::escape_bytes(piece));
                rest.remove_prefix(piece.size());
                hand_on_text(out);
            }
            out += '"';
        }
        out += "</title>";
    }

    void hand_on_text(const std::string& out) {
        if (&out == &text && text_sink && text.size() >= HANDED_ON) {
            text_sink->append(text);
            text.clear();
        }
    }

    // Ends the element's shape: empty, or holding its title.
    void close(std::string& out, std::string_view tag) const {
        if (title.empty()) {
            out += "/>\n";
            return;
        }
        out += '>';
        out += title;
        out += "</";
        out += tag;
        out += ">\n";
    }

    void operator()(const document::Box& box) {
        const Area a = area(box.x, box.y, box.w, box.h);
        if (box.shade == SHADE_GREY) {
            append_rect(shading, a);
            shading += "/>\n";
        }
        append_rect(strokes, a, id);
        append_stroke_width(strokes, box.thickness);
        close(strokes, "rect");
    }

    void operator()(const document::LineElement& line) {
        strokes += "<line";
        strokes += id;
        append_attribute(strokes, "x1", line.x);
        append_attribute(strokes, "y1", line.y);
        append_attribute(strokes, "x2", int64_t{line.x} + line.w);
        append_attribute(strokes, "y2", int64_t{line.y} + line.h);
        append_stroke_width(strokes, int64_t{line.thickness} + 1);
        close(strokes, "line");
    }

    // A triangle in the square whose top left corner is the arrow's position.
    void operator()(const document::Arrow& arrow) {
        const int64_t s = arrow.size == 1 ? LARGE_ARROW : SMALL_ARROW;
        const int64_t x = arrow.x;
        const int64_t y = arrow.y;
        std::array<int64_t, 6> points{};
        switch (arrow.direction) {
        case 'L':
            points = {x + s, y, x + s, y + s, x, y + s / 2};
            break;
        case 'D':
            points = {x, y, x + s, y, x + s / 2, y + s};
            break;
        case 'U':
            points = {x, y + s, x + s, y + s, x + s / 2, y};
            break;
        default:
            points = {x, y, x, y + s, x + s, y + s / 2};
            break;
        }
        arrows += "<polygon";
        arrows += id;
        arrows += " points=\"";
        for (std::size_t i = 0; i < points.size(); ++i) {
            if (i > 0) {
                arrows += i % 2 ? ',' : ' ';
            }
            append_int(arrows, drawable(points[i]));
        }
        arrows += '"';
        close(arrows, "polygon");
    }

    // Each toggle mark switches the weight for the bytes after it; the mark itself is not
    // drawn.
    void operator()(const document::Text& element) {
        text += "<text";
        text += id;
        append_attribute(text, "x", element.x);
        append_attribute(text, "y", element.y);
        append_attribute(text, "font-size", std::max<int64_t>(element.size, 0) * UNITS_PER_POINT);
        text += " xml:space=\"preserve\">";
        if (marks.titles) {
            append_title(text, element);
        }
        bool bold = element.bold == 1;
        std::string_view rest = element.content;
        while (true) {
            const std::size_t mark = rest.find(document::TOGGLE_MARK);
            const std::string_view segment = rest.substr(0, mark);
            if (!segment.empty() && bold) {
                text += "<tspan font-weight=\"bold\">";
                append_xml_text(text, segment);
                text += "</tspan>";
            } else {
                append_xml_text(text, segment);
            }
            if (mark == std::string_view::npos) {
                break;
            }
            hand_on_text(text);
            bold = !bold;
            rest.remove_prefix(mark + 1);
        }
        text += "</text>\n";
    }
};

void append_group(TextSink& out, std::string_view attributes, TextSink& body) {
    if (body.empty()) {
        return;
    }
    out.append("<g ");
    out.append(attributes);
    out.append(">\n");
    body.move_into(out);
    out.append("</g>\n");
}

// An average glyph of the sans-serif face is a little over half as wide as the font size;
// the ascent is most of it, the descent a quarter.
constexpr int64_t GLYPH_WIDTH_PERCENT = 60;
constexpr int64_t ASCENT_PERCENT = 90;
constexpr int64_t DESCENT_PERCENT = 25;

// Half a stroke's width, rounded up.
int64_t half_stroke(int64_t weight_steps) {
    return (std::max(weight_steps * TENTHS_PER_WEIGHT_STEP, HAIRLINE_TENTHS) + 19) / 20;
}

PageArea grown(const Area& a, int64_t by) {
    return {a.x - by, a.y - by, a.w + 2 * by, a.h + 2 * by};
}

PageArea drawable(const PageArea& a) {
    return {drawable(a.x), drawable(a.y), drawable(a.w), drawable(a.h)};
}

} // namespace

PageArea element_area(const document::Element& element) {
    struct Bounds {
        PageArea operator()(const document::Box& box) const {
            return grown(area(box.x, box.y, box.w, box.h), half_stroke(box.thickness));
        }
        PageArea operator()(const document::LineElement& line) const {
            return grown(area(line.x, line.y, line.w, line.h),
                         half_stroke(int64_t{line.thickness} + 1));
        }
        PageArea operator()(const document::Arrow& arrow) const {
            const int64_t s = arrow.size == 1 ? LARGE_ARROW : SMALL_ARROW;
            return {arrow.x, arrow.y, s, s};
        }
        PageArea operator()(const document::Text& text) const {
            const int64_t font = std::max<int64_t>(text.size, 0) * UNITS_PER_POINT;
            const auto glyphs = static_cast<int64_t>(
                text.content.size() -
                static_cast<std::size_t>(
                    std::count(text.content.begin(), text.content.end(), document::TOGGLE_MARK)));
            const int64_t ascent = font * ASCENT_PERCENT / 100;
            // A glyph's width is exact (the font is a whole number of points), and with the
            // count held to SVG_LIMIT their product stays well inside 64 bits at any size.
            const int64_t glyph_width = font * GLYPH_WIDTH_PERCENT / 100;
            return {text.x, text.y - ascent, std::min(glyphs, SVG_LIMIT) * glyph_width,
                    ascent + font * DESCENT_PERCENT / 100};
        }
    };
    return drawable(std::visit(Bounds{}, element));
}

struct SvgDrawing::Layers : pages::Layers {
    using pages::Layers::Layers;
};

SvgDrawing::SvgDrawing(SvgMarks marks)
    : marks_(std::move(marks)), layers_(std::make_unique<Layers>(marks_)) {
    layers_->text_sink = &text_;
}

SvgDrawing::~SvgDrawing() = default;

void SvgDrawing::draw(const document::Element& element) {
    layers_->draw(element, count_++);
    // Each layer's piece of this element goes to the layer's sink, so only one element's
    // text is held here.
    for (auto [piece, sink] :
         {std::pair{&layers_->shading, &shading_}, std::pair{&layers_->strokes, &strokes_},
          std::pair{&layers_->arrows, &arrows_}, std::pair{&layers_->text, &text_}}) {
        if (!piece->empty()) {
            sink->append(*piece);
            piece->clear();
        }
    }
}

void SvgDrawing::write(TextSink& out) {
    std::string head;
    if (!marks_.inline_in_html) {
        head += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    }
    head += "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"8.5in\" height=\"11in\"";
    head += marks_.svg_attributes;
    head += " viewBox=\"0 0 ";
    append_int(head, PAGE_WIDTH);
    head += ' ';
    append_int(head, PAGE_HEIGHT);
    head += "\">\n<rect width=\"100%\" height=\"100%\" fill=\"#ffffff\"/>\n";
    out.append(head);
    append_group(out, std::string("fill=\"") + std::string(SHADE_FILL) + '"', shading_);
    append_group(out, "fill=\"none\" stroke=\"#000000\"", strokes_);
    append_group(out, "fill=\"#000000\"", arrows_);
    append_group(out, "font-family=\"Arial, Helvetica, sans-serif\" fill=\"#000000\"", text_);
    out.append(marks_.overlay);
    out.append("</svg>\n");
}

void write_svg_page(TextSink& out, const document::Page& page, const SvgMarks& marks) {
    SvgDrawing drawing(marks);
    for (const document::Element& element : page.elements) {
        drawing.draw(element);
    }
    drawing.write(out);
}

std::string svg_page(const document::Page& page) {
    return svg_page(page, SvgMarks{});
}

std::string svg_page(const document::Page& page, const SvgMarks& marks) {
    TextSink svg = TextSink::kept(SIZE_MAX);
    write_svg_page(svg, page, marks);
    return svg.take();
}

} // namespace kworender::pages
