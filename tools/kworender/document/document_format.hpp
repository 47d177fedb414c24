// The fixed lines of a description document and the property lines of each element kind,
// shared by the reader and the writer so both hold exactly one copy of the format.
#pragma once

#include "document.hpp"

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <variant>

namespace kworender::document::format {

inline constexpr std::string_view ENVELOPE_OPEN = "<KWOFILE>";
inline constexpr std::string_view USER_GUID_OPEN = "\t<userGUID>";
inline constexpr std::string_view USER_GUID_CLOSE = "</userGUID>";
inline constexpr std::string_view PASSWORD_GUID_OPEN = "\t<passwordGUID>";
inline constexpr std::string_view PASSWORD_GUID_CLOSE = "</passwordGUID>";
inline constexpr std::string_view DATA_OPEN = "\t<DATA>";
inline constexpr auto ENVELOPE_CLOSE = std::to_array<std::string_view>({"\t</DATA>", "</KWOFILE>"});

inline constexpr std::string_view FORM_INFORMATION = "FORMINFORMATION";
// After the ".S" and ".L" lines.
inline constexpr auto FORM_INFORMATION_FIXED = std::to_array<std::string_view>(
    {".F FD1040", ".V 1.25", ".R 1", ".N 1", ".C 1", ".T 2001", ".D 7"});
inline constexpr auto DESIGNER_INFORMATION =
    std::to_array<std::string_view>({"FORMSDESIGNERINFORMATION", ".V 2.20"});
// Before the ".P" line with the page count.
inline constexpr auto HEADER_FIXED = std::to_array<std::string_view>(
    {"HEADER", ".H 1", ".M 1", ".V 8", ".A 1", ".L 66", ".T 0", ".X 66", ".F 0", ".E 0", ".U 360"});

// What the page values are measured in: the HEADER's ".U", page units per inch.
inline constexpr int32_t UNITS_PER_INCH = [] {
    constexpr std::string_view line = HEADER_FIXED.back();
    static_assert(line.starts_with(".U "));
    int32_t value = 0;
    for (const char digit : line.substr(3)) {
        value = value * 10 + (digit - '0');
    }
    return value;
}();

inline constexpr std::string_view PAGE = "PAGE";
// After the ".P" line with the page number.
inline constexpr auto PAGE_FIXED =
    std::to_array<std::string_view>({".O 0", ".M 0", ".F L", ".2 0"});

inline constexpr std::string_view BOX = "BOX";
inline constexpr std::string_view LINE = "LINE";
inline constexpr std::string_view ARROW = "ARROW";
inline constexpr std::string_view TEXT = "TEXT";
inline constexpr std::string_view TEXT_ALIGNMENT = ".A 0";
inline constexpr std::string_view ARROW_DIRECTIONS = "RLDU";

inline constexpr auto END = std::to_array<std::string_view>({"ASCIIDATAAPPR", "END"});

// Minimum digits of the zero-filled numbers.
inline constexpr int NUMBER_DIGITS = 4;
inline constexpr int PAGE_DIGITS = 2;

// One line of an element after its keyword: ".K <number>" zero-filled to digits, a line
// written as it is, or ".K" and one of the letters.
enum class PropertyKind { number, fixed, letter };

template <typename Element>
struct Property {
    PropertyKind kind;
    char key = 0;
    int32_t Element::*number = nullptr;
    int digits = 1;
    std::string_view line = {}; // the fixed line, or the letters a letter may be
    char Element::*letter = nullptr;
    std::string_view name = {};                          // what the tool's JSON calls it
    std::span<const std::string_view> letter_names = {}; // in words, one for each letter
    // A number whose 1 means what name says: the JSON gives it as true or false, and the
    // number itself under its key only when it is neither 0 nor 1, so that none is lost.
    bool flag = false;
};

template <typename Element>
constexpr Property<Element> number(char key, int32_t Element::*member, std::string_view name,
                                   int digits = 1) {
    return {PropertyKind::number, key, member, digits, {}, nullptr, name};
}
template <typename Element>
constexpr Property<Element> flag(char key, int32_t Element::*member, std::string_view name) {
    Property<Element> property = number(key, member, name);
    property.flag = true;
    return property;
}
template <typename Element>
constexpr Property<Element> fixed(std::string_view line) {
    return {PropertyKind::fixed, 0, nullptr, 1, line};
}
template <typename Element>
constexpr Property<Element> letter(char key, char Element::*member, std::string_view letters,
                                   std::span<const std::string_view> letter_names,
                                   std::string_view name) {
    return {PropertyKind::letter, key, nullptr, 1, letters, member, name, letter_names};
}

// A line of bytes after the property lines, ".K <bytes>".
template <typename Element>
struct StringProperty {
    char key;
    std::string Element::*member;
};

// An element kind: its keyword line, its property lines in order and the string lines that
// follow them (a TEXT element's ".S" style, written only when not empty, and its ".E"
// content).
template <typename Element>
struct ElementFormat {
    using ElementType = Element;
    std::string_view keyword;
    std::span<const Property<Element>> properties;
    std::span<const StringProperty<Element>> strings = {};
};

inline constexpr std::string_view ARROW_DIRECTION_NAMES[] = {"right", "left", "down", "up"};
static_assert(std::size(ARROW_DIRECTION_NAMES) == ARROW_DIRECTIONS.size());

inline constexpr Property<Box> BOX_PROPERTIES[] = {
    number('X', &Box::x, "x"),
    number('Y', &Box::y, "y"),
    number('W', &Box::w, "width"),
    number('H', &Box::h, "height"),
    number('S', &Box::shade, "shade"),
    number('T', &Box::thickness, "thickness"),
    number('N', &Box::number, "number", NUMBER_DIGITS)};
inline constexpr Property<LineElement> LINE_PROPERTIES[] = {
    number('X', &LineElement::x, "x"),
    number('Y', &LineElement::y, "y"),
    number('W', &LineElement::w, "width"),
    number('H', &LineElement::h, "height"),
    number('T', &LineElement::thickness, "thickness"),
    number('N', &LineElement::number, "number", NUMBER_DIGITS)};
inline constexpr Property<Arrow> ARROW_PROPERTIES[] = {
    number('X', &Arrow::x, "x"), number('Y', &Arrow::y, "y"), flag('T', &Arrow::size, "large"),
    letter('O', &Arrow::direction, ARROW_DIRECTIONS, ARROW_DIRECTION_NAMES, "direction"),
    number('N', &Arrow::number, "number", NUMBER_DIGITS)};
inline constexpr Property<Text> TEXT_PROPERTIES[] = {
    number('X', &Text::x, "x"),         number('Y', &Text::y, "y"),
    number('H', &Text::size, "points"), flag('B', &Text::bold, "bold"),
    fixed<Text>(TEXT_ALIGNMENT),        number('N', &Text::number, "number", NUMBER_DIGITS)};
inline constexpr StringProperty<Text> TEXT_STRINGS[] = {{'S', &Text::style}, {'E', &Text::content}};

inline constexpr ElementFormat<Box> BOX_FORMAT{BOX, BOX_PROPERTIES};
inline constexpr ElementFormat<LineElement> LINE_FORMAT{LINE, LINE_PROPERTIES};
inline constexpr ElementFormat<Arrow> ARROW_FORMAT{ARROW, ARROW_PROPERTIES};
inline constexpr ElementFormat<Text> TEXT_FORMAT{TEXT, TEXT_PROPERTIES, TEXT_STRINGS};

// Every kind's format, in the order of Element's alternatives.
inline constexpr auto ELEMENT_FORMATS =
    std::tuple{BOX_FORMAT, LINE_FORMAT, ARROW_FORMAT, TEXT_FORMAT};
inline constexpr std::size_t ELEMENT_KINDS = std::variant_size_v<Element>;

template <std::size_t... index>
constexpr bool formats_follow_the_variant(std::index_sequence<index...>) {
    return (
        std::is_same_v<typename std::tuple_element_t<index, decltype(ELEMENT_FORMATS)>::ElementType,
                       std::variant_alternative_t<index, Element>> &&
        ...);
}
// A kind added to Element needs its format here, in the same place.
static_assert(std::tuple_size_v<decltype(ELEMENT_FORMATS)> == ELEMENT_KINDS);
static_assert(formats_follow_the_variant(std::make_index_sequence<ELEMENT_KINDS>()));

template <typename Kind>
constexpr const ElementFormat<Kind>& format_of() {
    return std::get<ElementFormat<Kind>>(ELEMENT_FORMATS);
}

// The keyword of each kind, indexed like Element's alternatives.
inline constexpr auto ELEMENT_KEYWORDS = []<std::size_t... index>(std::index_sequence<index...>) {
    return std::array<std::string_view, ELEMENT_KINDS>{std::get<index>(ELEMENT_FORMATS).keyword...};
}
(std::make_index_sequence<ELEMENT_KINDS>());

// Calls each(property) for the element's number and letter lines but ".N", then
// each(string_property) for its string lines, in the order the document writes them: what the
// element holds beside its number.
template <typename Kind, typename Each>
constexpr void for_each_value_but_number(Each&& each) {
    constexpr const ElementFormat<Kind>& kind_format = format_of<Kind>();
    for (const Property<Kind>& property : kind_format.properties) {
        if (property.kind != PropertyKind::fixed && property.key != 'N') {
            each(property);
        }
    }
    for (const StringProperty<Kind>& string : kind_format.strings) {
        each(string);
    }
}

// What a line of the element holds: a number, a letter (as its byte), or a string's bytes.
template <typename Kind>
constexpr int32_t value_of(const Kind& element, const Property<Kind>& property) {
    return property.kind == PropertyKind::letter ? element.*property.letter
                                                 : element.*property.number;
}
template <typename Kind>
constexpr const std::string& value_of(const Kind& element, const StringProperty<Kind>& property) {
    return element.*property.member;
}

} // namespace kworender::document::format
