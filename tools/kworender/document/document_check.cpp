#include "document_check.hpp"

#include <algorithm>

namespace kworender {
namespace {

std::string counted(std::size_t count, const char* singular, const char* plural) {
    return std::to_string(count) + ' ' + (count == 1 ? singular : plural);
}

struct Counter {
    ElementCounts& counts;
    void operator()(const Box&) const { ++counts.boxes; }
    void operator()(const Line&) const { ++counts.lines; }
    void operator()(const Arrow&) const { ++counts.arrows; }
    void operator()(const Text&) const { ++counts.texts; }
};

} // namespace

ElementCounts count_elements(const Document& document) {
    ElementCounts counts;
    for (const Page& page : document.pages) {
        for (const Element& element : page.elements) {
            std::visit(Counter{counts}, element);
        }
    }
    return counts;
}

std::string check_summary(const Document& document) {
    const ElementCounts counts = count_elements(document);
    return "ok: " + counted(document.pages.size(), "page", "pages") + ", " +
           counted(counts.total(), "element", "elements") + " (" + std::to_string(counts.boxes) +
           " BOX, " + std::to_string(counts.lines) + " LINE, " + std::to_string(counts.arrows) +
           " ARROW, " + std::to_string(counts.texts) + " TEXT)";
}

std::vector<std::string> host_mistakes(const Document& document) {
    std::vector<std::string> mistakes;
    if (!document.pages.empty() && !document.pages.front().number) {
        mistakes.push_back(
            counted(document.pages.front().elements.size(), "element comes", "elements come") +
            " before the first PAGE block");
    }
    const auto page_blocks = static_cast<std::size_t>(
        std::count_if(document.pages.begin(), document.pages.end(),
                      [](const Page& page) { return page.number.has_value(); }));
    if (document.page_count < 0 || static_cast<std::size_t>(document.page_count) != page_blocks) {
        mistakes.push_back("the header's .P says " + std::to_string(document.page_count) +
                           " but the document has " +
                           counted(page_blocks, "PAGE block", "PAGE blocks"));
    }
    return mistakes;
}

std::string describe(const ReadError& error) {
    return "line " + std::to_string(error.line) + ": " + error.message;
}

} // namespace kworender
