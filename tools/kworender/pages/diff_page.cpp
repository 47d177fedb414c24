/*
 * Writes a comparison of two documents as one HTML page: links to the differing pages, a header
 * with the summary, then for each page its list of changes beside the old and new drawings. Ids
 * made by element_id tie these together: a list entry links to one, the SVG writer gets the same
 * prefix, and each mark repeats the id in data-for, which the script compares with the URL's
 * fragment to pick the mark to make bold. Sections go to the sink in pieces, so the page need not
 * be held in memory.
 */
#include "diff_page.hpp"

#include "html_shell.hpp"

#include "pages/svg_page.hpp"

#include <array>
#include <cstdint>

namespace kworender::pages {
namespace {

// Around the element, so the mark stays visible next to thin lines and small text.
constexpr int64_t MARK_MARGIN = 12;

// Indexed by the value of ElementDifference::change, so the order must follow that enumeration and
// a new kind needs an entry here. The names are also the classes STYLE colours.
constexpr std::array<std::string_view, 3> CHANGE_CLASS = {"changed", "removed", "added"};

// In overlay mode both figures share one grid cell. The new one comes later in the page and lies
// on top, so its background and first rectangle are made transparent and the old drawing is faded
// to let both show.
constexpr std::string_view STYLE = R"(
header { margin-left: 13em; padding: 1em 1.5em 0; }
header h1 { font-size: 1.2em; margin: 0 0 .3em; overflow-wrap: anywhere; }
header ul { margin: .3em 0; }
button { font: inherit; padding: .2em .8em; }
.body { display: flex; gap: 1.5em; align-items: flex-start; }
ol.changes { flex: 0 0 22em; margin: 0; padding-left: 1.5em; font-size: 13px; overflow-wrap: anywhere; }
ol.changes a { color: inherit; }
li.changed::marker, li.changed a { color: #b45309; }
li.removed::marker, li.removed a { color: #c62828; }
li.added::marker, li.added a { color: #2e7d32; }
.pair { flex: 1; display: flex; gap: 1em; align-items: flex-start; min-width: 0; }
.pair figure { flex: 1; margin: 0; min-width: 0; }
.pair figcaption { font-weight: 600; margin-bottom: .3em; }
body.overlay .pair { display: grid; }
body.overlay .pair figure { grid-area: 1 / 1; }
body.overlay .pair figure.new figcaption { visibility: hidden; }
body.overlay svg.new { background: transparent; box-shadow: none; }
body.overlay svg.new > rect:first-of-type { fill-opacity: 0; }
body.overlay svg.old > g { opacity: .35; }
rect.mark { stroke-width: 6; fill-opacity: .18; }
rect.mark.changed { stroke: #ea580c; fill: #ea580c; }
rect.mark.removed { stroke: #dc2626; fill: #dc2626; }
rect.mark.added { stroke: #16a34a; fill: #16a34a; }
rect.mark.focus { stroke-width: 16; fill-opacity: .3; }
)";

// The overlay toggle, and the mark of the element a list entry points at made bold.
constexpr std::string_view SCRIPT = R"(
(function () {
  var button = document.getElementById('mode');
  button.addEventListener('click', function () {
    var overlay = document.body.classList.toggle('overlay');
    button.textContent = overlay ? 'Side by side' : 'Overlay';
  });
  function focusMark() {
    var target = decodeURIComponent(location.hash.slice(1));
    document.querySelectorAll('rect.mark').forEach(function (mark) {
      mark.classList.toggle('focus', mark.getAttribute('data-for') === target);
    });
  }
  window.addEventListener('hashchange', focusMark);
  focusMark();
})();
)";

// "new-p2e": followed by the element's index, the id of an element on one side of a page.
std::string element_id_prefix(std::string_view side, std::size_t page) {
    // Pages are counted from 0 in the code and from 1 in ids and headings. The final "e" keeps
    // page and element numbers apart: "p1e12" and "p11e2" would otherwise both read "p112".
    return std::string(side) + "-p" + std::to_string(page + 1) + "e";
}

// The element's index stays counted from 0: side "new", page 1, index 0 gives "new-p2e0".
std::string element_id(std::string_view side, std::size_t page, std::size_t index) {
    return element_id_prefix(side, page) + std::to_string(index);
}

// Grows the element's area by the margin on all four sides: x 50 and width 100 become x 38 and
// width 124, and an element without height still gets a mark 24 high. The target is inserted
// unescaped, which suits the ids element_id makes.
void append_mark(std::string& out, const document::Element& element, std::string_view kind,
                 const std::string& target) {
    const PageArea a = element_area(element);
    out += "<rect class=\"mark " + std::string(kind) + "\" data-for=\"" + target + "\" x=\"" +
           std::to_string(a.x - MARK_MARGIN) + "\" y=\"" + std::to_string(a.y - MARK_MARGIN) +
           "\" width=\"" + std::to_string(a.w + 2 * MARK_MARGIN) + "\" height=\"" +
           std::to_string(a.h + 2 * MARK_MARGIN) + "\"/>\n";
}

// One side of a page pair, with the marks of the differences on that side.
void side_figure(TextSink& out, std::string_view side, std::string_view caption,
                 const document::Page& page, const document::PageDifference& difference) {
    const bool old_side = side == "old";
    SvgMarks marks;
    marks.id_prefix = element_id_prefix(side, difference.page);
    marks.titles = true;
    marks.inline_in_html = true;
    marks.svg_attributes = " class=\"sheet " + std::string(side) + "\"";
    // A difference without an element on this side has NO_ELEMENT here and must be skipped before
    // the index is used. One with an element on both sides is marked in both figures.
    for (const document::ElementDifference& element : difference.elements) {
        const std::size_t index = old_side ? element.old_index : element.new_index;
        if (index != document::NO_ELEMENT) {
            append_mark(marks.overlay, page.elements[index],
                        CHANGE_CLASS[static_cast<std::size_t>(element.change)],
                        element_id(side, difference.page, index));
        }
    }
    std::string figure = "<figure class=\"" + std::string(side) + "\"><figcaption>";
    append_html_text(figure, caption);
    figure += "</figcaption>\n";
    // The SVG goes straight to the sink, so the figure's opening must be there before it; the
    // marks have to be complete by then too.
    out.append(figure);
    write_svg_page(out, page, marks);
    out.append("</figure>\n");
}

void page_section(TextSink& out, const DiffSides& sides, const document::PageDifference& page) {
    const std::string anchor = page_anchor(page.page);
    std::string html = "<section class=\"page\" id=\"" + anchor + "\">\n<h2>Page " +
                       std::to_string(page.page + 1) + "</h2>\n";
    for (const std::string& note : page.notes) {
        html += "<p class=\"note\">";
        append_html_text(html, note);
        html += "</p>\n";
    }
    html += "<div class=\"body\">\n";
    if (!page.elements.empty()) {
        html += "<ol class=\"changes\">\n";
        for (const document::ElementDifference& element : page.elements) {
            // The entry links to the new element where there is one; it names both.
            std::string sides_of;
            // The new side overwrites the old one. On the first page, old element 3 changed into
            // new element 5 gets data-old "old-p1e3", data-new "new-p1e5" and a link to
            // "#new-p1e5"; with no new element the link stays on the old one.
            std::string target;
            if (element.old_index != document::NO_ELEMENT) {
                target = element_id("old", page.page, element.old_index);
                sides_of += " data-old=\"" + target + '"';
            }
            if (element.new_index != document::NO_ELEMENT) {
                target = element_id("new", page.page, element.new_index);
                sides_of += " data-new=\"" + target + '"';
            }
            html += "<li class=\"" +
                    std::string(CHANGE_CLASS[static_cast<std::size_t>(element.change)]) + '"' +
                    sides_of + "><a href=\"#" + target + "\">";
            append_html_text(html, element.description);
            html += "</a></li>\n";
            // Handing over each entry and clearing the string keeps a page with many changes from
            // piling up here.
            out.append(html);
            html.clear();
        }
        html += "</ol>\n";
    }
    html += "<div class=\"pair\">\n";
    out.append(html);
    // A page may exist in one document only. Its index is valid just for the sides these flags
    // name, so they must be tested before pages is indexed; the pair then holds a single figure.
    if (page.in_old) {
        side_figure(out, "old", sides.old_name, sides.old_document.pages[page.page], page);
    }
    if (page.in_new) {
        side_figure(out, "new", sides.new_name, sides.new_document.pages[page.page], page);
    }
    out.append("</div>\n</div>\n</section>\n");
}

} // namespace

void write_diff_page(TextSink& out, const DiffSides& sides,
                     const document::DocumentDifference& difference, std::string_view summary) {
    std::string title(sides.old_name);
    title += " -> ";
    title += sides.new_name;
    std::string body = "<nav>\n<h1>Pages that differ</h1>\n<ol>\n";
    // The number beside each link counts element differences and notes together: 3 elements and 1
    // note show as 4. Differences of the frame are listed in the header and not counted here.
    for (const document::PageDifference& page : difference.pages) {
        body += "<li><a href=\"#" + page_anchor(page.page) + "\">Page " +
                std::to_string(page.page + 1) + "</a> <span class=\"note\">" +
                std::to_string(page.elements.size() + page.notes.size()) + "</span></li>\n";
    }
    body += "</ol>\n</nav>\n<header>\n<h1>";
    append_html_text(body, title);
    body += "</h1>\n<p>";
    append_html_text(body, summary);
    body += " <button id=\"mode\" type=\"button\">Overlay</button></p>\n";
    // Without frame differences the list is left out, rather than written empty.
    if (!difference.frame.empty()) {
        body += "<ul class=\"frame\">\n";
        for (const std::string& line : difference.frame) {
            body += "<li>";
            append_html_text(body, line);
            body += "</li>\n";
        }
        body += "</ul>\n";
    }
    body += "</header>\n<main>\n";
    write_html_head(out, title, STYLE);
    out.append(body);
    // Uses the same order and page_anchor as the navigation list, so each link there finds its
    // section.
    for (const document::PageDifference& page : difference.pages) {
        page_section(out, sides, page);
    }
    out.append("</main>\n");
    write_html_tail(out, SCRIPT);
}

std::string diff_page(const DiffSides& sides, const document::DocumentDifference& difference,
                      std::string_view summary) {
    // Runs the same writer into a sink whose text is then taken, so here the whole page is in
    // memory at once.
    TextSink html = TextSink::kept(SIZE_MAX);
    write_diff_page(html, sides, difference, summary);
    return html.take();
}

} // namespace kworender::pages
