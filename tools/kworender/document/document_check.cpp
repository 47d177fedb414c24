#include "document_check.hpp"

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

std::string describe(const ReadError& error) {
    return "line " + std::to_string(error.line) + ": " + error.message;
}

} // namespace kworender
