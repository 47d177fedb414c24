// The fixed lines of a description document and the property lines of each element kind,
// shared by the reader and the writer so both hold exactly one copy of the format.
#pragma once

#include "document.hpp"

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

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
};

template <typename Element>
constexpr Property<Element> number(char key, int32_t Element::*member, int digits = 1) {
    return {PropertyKind::number, key, member, digits};
}
template <typename Element>
constexpr Property<Element> fixed(std::string_view line) {
    return {PropertyKind::fixed, 0, nullptr, 1, line};
}
template <typename Element>
constexpr Property<Element> letter(char key, char Element::*member, std::string_view letters) {
    return {PropertyKind::letter, key, nullptr, 1, letters, member};
}

// An element kind: its keyword line and its property lines in order. A TEXT element's
// optional ".S" style line and its ".E" content follow these.
template <typename Element>
struct ElementFormat {
    using ElementType = Element;
    std::string_view keyword;
    std::span<const Property<Element>> properties;
};

inline constexpr Property<Box> BOX_PROPERTIES[] = {number('X', &Box::x),
                                                   number('Y', &Box::y),
                                                   number('W', &Box::w),
                                                   number('H', &Box::h),
                                                   number('S', &Box::shade),
                                                   number('T', &Box::thickness),
                                                   number('N', &Box::number, NUMBER_DIGITS)};
inline constexpr Property<LineElement> LINE_PROPERTIES[] = {
    number('X', &LineElement::x),         number('Y', &LineElement::y),
    number('W', &LineElement::w),         number('H', &LineElement::h),
    number('T', &LineElement::thickness), number('N', &LineElement::number, NUMBER_DIGITS)};
inline constexpr Property<Arrow> ARROW_PROPERTIES[] = {
    number('X', &Arrow::x), number('Y', &Arrow::y), number('T', &Arrow::size),
    letter('O', &Arrow::direction, ARROW_DIRECTIONS), number('N', &Arrow::number, NUMBER_DIGITS)};
inline constexpr Property<Text> TEXT_PROPERTIES[] = {
    number('X', &Text::x),       number('Y', &Text::y),
    number('H', &Text::size),    number('B', &Text::bold),
    fixed<Text>(TEXT_ALIGNMENT), number('N', &Text::number, NUMBER_DIGITS)};

inline constexpr ElementFormat<Box> BOX_FORMAT{BOX, BOX_PROPERTIES};
inline constexpr ElementFormat<LineElement> LINE_FORMAT{LINE, LINE_PROPERTIES};
inline constexpr ElementFormat<Arrow> ARROW_FORMAT{ARROW, ARROW_PROPERTIES};
inline constexpr ElementFormat<Text> TEXT_FORMAT{TEXT, TEXT_PROPERTIES};

} // namespace kworender::document::format
