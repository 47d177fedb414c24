/*
 * Turns pages and elements, given one at a time, into one HTML page with a linked list of pages
 * ahead of the drawings. A drawing gathers elements until the next page() or write() closes it;
 * its list line and section then go to separate sinks. write() joins these, list first, and
 * empties them, so it comes last.
 */
#include "view_page.hpp"

#include "html_shell.hpp"
#include "io/counted.hpp"

#include <cstdint>

namespace kworender::pages {
namespace {

std::string element_count(std::size_t count) {
    return io::counted(count, "element", "elements");
}

} // namespace

ViewPage::ViewPage(std::string_view name) : name_(name) {}

ViewPage::~ViewPage() = default;

void ViewPage::page() {
    // Before the increment, because end_page() numbers the finished page from pages_.
    end_page();
    ++pages_;
    SvgMarks marks;
    // All drawings share one HTML document, so ids carry the page number: "p3e" on the third page.
    marks.id_prefix = "p" + std::to_string(pages_) + "e";
    marks.titles = true;
    marks.inline_in_html = true;
    marks.svg_attributes = " class=\"sheet\"";
    drawing_ = std::make_unique<SvgDrawing>(std::move(marks));
}

void ViewPage::element(const document::Element& element) {
    drawing_->draw(element);
}

// The page's line in the list and its section, now that its count of elements is known.
void ViewPage::end_page() {
    // No drawing is open before the first page().
    if (!drawing_) {
        return;
    }
    // The anchor's index counts from 0, the shown number from 1: page 3 passes 2.
    const std::string anchor = page_anchor(pages_ - 1);
    const std::string count = element_count(drawing_->elements());
    const std::string number = std::to_string(pages_);
    nav_.append("<li><a href=\"#" + anchor + "\">Page " + number + "</a> <span class=\"note\">" +
                count + "</span></li>\n");
    main_.append("<section class=\"page\" id=\"" + anchor + "\">\n<h2>Page " + number +
                 " <span class=\"note\">" + count + "</span></h2>\n");
    drawing_->write(main_);
    main_.append("</section>\n");
    drawing_.reset();
}

void ViewPage::write(TextSink& out) {
    end_page();
    write_html_head(out, name_, {});
    std::string heading = "<nav>\n<h1>";
    append_html_text(heading, name_);
    heading += "</h1>\n<ol>\n";
    out.append(heading);
    nav_.move_into(out);
    out.append("</ol>\n</nav>\n<main>\n");
    main_.move_into(out);
    if (pages_ == 0) {
        out.append("<p class=\"note\">The document has no pages.</p>\n");
    }
    out.append("</main>\n");
    write_html_tail(out);
}

std::string view_page(const document::Document& document, std::string_view name) {
    ViewPage view(name);
    for (const document::Page& page : document.pages) {
        view.page();
        for (const document::Element& element : page.elements) {
            view.element(element);
        }
    }
    // The limit keeps the text out of a temporary file, as it is returned whole anyway.
    TextSink html = TextSink::kept(SIZE_MAX);
    view.write(html);
    return html.take();
}

} // namespace kworender::pages
