// An element in words: its kind, number and fields as a person reads them, for the diff's
// lines and the hover text of the HTML pages.
#pragma once

#include "document.hpp"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kworender::document {

// The line that starts the element: "BOX", "LINE", "ARROW" or "TEXT".
std::string_view element_kind(const Element& element);
int32_t element_number(const Element& element);

// Whether the two are the same but for their numbers.
bool equal_but_number(const Element& a, const Element& b);

// One of the element's lines with its value as text; strings are quoted with bytes outside
// printable ASCII as \xNN.
struct ElementField {
    std::string key; // ".X"
    std::string value;
};

// Every field but ".N", in the order the document writes them.
std::vector<ElementField> element_fields(const Element& element);

// "BOX 0003", or for a TEXT its content too, without weight switches, long content cut:
// "TEXT 0014 \"Total income\"".
std::string element_label(const Element& element);

// Where the element is: "2600x3450 at 108,202", "D at 700,1204", "at 208,326".
std::string element_placement(const Element& element);

} // namespace kworender::document
