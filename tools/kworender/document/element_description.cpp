#include "document/element_description.hpp"

#include "document/document_numbers.hpp"
#include "document_format.hpp"
#include "line_cursor.hpp"

#include <type_traits>

namespace kworender::document {
namespace {

// Of a TEXT's content in its label, enough to recognise it.
constexpr std::size_t LABEL_CONTENT_BYTES = 40;

// The element's property lines as the document's format lists them, but for ".N", which the
// label shows, and the fixed lines, which say nothing about this element.
template <typename Kind>
void add_properties(std::vector<ElementField>& fields, const Kind& element,
                    const format::ElementFormat<Kind>& element_format) {
    for (const format::Property<Kind>& property : element_format.properties) {
        if (property.kind == format::PropertyKind::fixed || property.key == 'N') {
            continue;
        }
        std::string key{'.', property.key};
        fields.push_back({std::move(key), property.kind == format::PropertyKind::number
                                              ? number_text(element.*property.number)
                                              : std::string(1, element.*property.letter)});
    }
}

struct FieldsOf {
    std::vector<ElementField> fields;

    void operator()(const Box& box) { add_properties(fields, box, format::BOX_FORMAT); }
    void operator()(const LineElement& line) { add_properties(fields, line, format::LINE_FORMAT); }
    void operator()(const Arrow& arrow) { add_properties(fields, arrow, format::ARROW_FORMAT); }
    void operator()(const Text& text) {
        add_properties(fields, text, format::TEXT_FORMAT);
        fields.push_back({".S", quoted_line(text.style)});
        fields.push_back({".E", quoted_line(text.content)});
    }
};

std::string size_at(int32_t w, int32_t h, int32_t x, int32_t y) {
    return number_text(w) + 'x' + number_text(h) + " at " + number_text(x) + ',' + number_text(y);
}

} // namespace

std::string_view element_kind(const Element& element) {
    switch (element.index()) {
    case 0:
        return format::BOX;
    case 1:
        return format::LINE;
    case 2:
        return format::ARROW;
    default:
        return format::TEXT;
    }
}

int32_t element_number(const Element& element) {
    return std::visit([](const auto& each) { return each.number; }, element);
}

bool equal_but_number(const Element& a, const Element& b) {
    if (a.index() != b.index()) {
        return false;
    }
    return std::visit(
        [&](const auto& each) {
            using Kind = std::decay_t<decltype(each)>;
            const Kind& other = std::get<Kind>(b);
            if constexpr (std::is_same_v<Kind, Text>) {
                return each.x == other.x && each.y == other.y && each.size == other.size &&
                       each.bold == other.bold && each.style == other.style &&
                       each.content == other.content;
            } else {
                Kind renumbered = other; // a few numbers: cheap to copy
                renumbered.number = each.number;
                return each == renumbered;
            }
        },
        a);
}

std::vector<ElementField> element_fields(const Element& element) {
    FieldsOf of;
    std::visit(of, element);
    return std::move(of.fields);
}

std::string element_label(const Element& element) {
    std::string label(element_kind(element));
    label += ' ';
    append_number(label, element_number(element), format::NUMBER_DIGITS);
    if (const auto* text = std::get_if<Text>(&element)) {
        // The weight switches are not part of what a reader recognises the text by. Only as
        // much as the label shows, and one byte more to tell that it was cut, is taken.
        std::string shown;
        for (const char c : text->content) {
            if (shown.size() > LABEL_CONTENT_BYTES) {
                break;
            }
            if (c != TOGGLE_MARK) {
                shown += c;
            }
        }
        label += ' ';
        label += quoted_line(shown, LABEL_CONTENT_BYTES);
    }
    return label;
}

std::string element_placement(const Element& element) {
    struct Placement {
        std::string operator()(const Box& box) const { return size_at(box.w, box.h, box.x, box.y); }
        std::string operator()(const LineElement& line) const {
            return size_at(line.w, line.h, line.x, line.y);
        }
        std::string operator()(const Arrow& arrow) const {
            return std::string(1, arrow.direction) + " at " + number_text(arrow.x) + ',' +
                   number_text(arrow.y);
        }
        std::string operator()(const Text& text) const {
            return "at " + number_text(text.x) + ',' + number_text(text.y);
        }
    };
    return std::visit(Placement{}, element);
}

} // namespace kworender::document
