// The fixed lines of a description document, shared by the reader and the writer so both
// hold exactly one copy of the format.
#pragma once

#include <array>
#include <string_view>

namespace kworender::format {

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

} // namespace kworender::format
