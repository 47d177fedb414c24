#include "document/element_description.hpp"

#include "document/document_numbers.hpp"
#include "document_format.hpp"
#include "line_cursor.hpp"

#include <type_traits>

namespace kworender::document {
namespace {

// Of a TEXT's content in its label, enough to recognise it.
constexpr std::size_t LABEL_CONTENT_BYTES = 40;

// The element's lines as the document's format lists them, but for ".N", which the label
// shows, and the fixed lines, which say nothing about this element.
template <typename Kind>
std::vector<ElementField> fields_of(const Kind& element) {
    std::vector<ElementField> fields;
    format::for_each_value_but_number<Kind>([&](const auto& property) {
        std::string key{'.', property.key};
        if constexpr (std::is_same_v<std::decay_t<decltype(property)>,
                                     format::StringProperty<Kind>>) {
            fields.push_back({std::move(key), quoted_line(element.*property.member)});
        } else {
            fields.push_back({std::move(key), property.kind == format::PropertyKind::number
                                                  ? number_text(element.*property.number)
                                                  : std::string(1, element.*property.letter)});
        }
    });
    return fields;
}

// All four are the same type, so a swapped pair still compiles: size first, then position.
std::string size_at(int32_t w, int32_t h, int32_t x, int32_t y) {
    return number_text(w) + 'x' + number_text(h) + " at " + number_text(x) + ',' + number_text(y);
}

} // namespace

std::string_view element_kind(const Element& element) {
    return format::ELEMENT_KEYWORDS[element.index()];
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
            bool equal = true;
            format::for_each_value_but_number<Kind>([&](const auto& property) {
                equal =
                    equal && format::value_of(each, property) == format::value_of(other, property);
            });
            return equal;
        },
        a);
}

std::vector<ElementField> element_fields(const Element& element) {
    return std::visit([](const auto& each) { return fields_of(each); }, element);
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
            // A string from the start, since a char plus a literal would be pointer arithmetic.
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
