// A form description document as plain values: the envelope, the header strings, and the
// pages with their BOX, LINE, ARROW and TEXT elements, all numbers in page units as written.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace kworender::document {

// The XML envelope's two strings, decoded from their entities.
struct Envelope {
    std::string user_guid;
    std::string password_guid;

    bool operator==(const Envelope&) const = default;
};

struct Box {
    int32_t x = 0;
    int32_t y = 0;
    int32_t w = 0;
    int32_t h = 0;
    int32_t shade = 0; // ".S": 5 is a grey fill
    int32_t thickness = 0;
    int32_t number = 0;

    bool operator==(const Box&) const = default;
};

// A LINE element, named apart from the lines of text the readers take (LineCursor, LineSource).
struct LineElement {
    int32_t x = 0;
    int32_t y = 0;
    int32_t w = 0; // 0 for a vertical line
    int32_t h = 0; // 0 for a horizontal line
    int32_t thickness = 0;
    int32_t number = 0;

    bool operator==(const LineElement&) const = default;
};

struct Arrow {
    int32_t x = 0;
    int32_t y = 0;
    int32_t size = 0;     // ".T": 1 is the large mark
    char direction = 'R'; // ".O": R, L, D or U
    int32_t number = 0;

    bool operator==(const Arrow&) const = default;
};

inline constexpr char TOGGLE_MARK = '\x0E';

struct Text {
    int32_t x = 0;
    int32_t y = 0;    // the baseline
    int32_t size = 0; // ".H", in points
    int32_t bold = 0; // ".B": 1 starts the run bold
    int32_t number = 0;
    std::string style; // ".S"; empty when the element has no ".S" line
    // The run's bytes as the host gave them: commas as commas, TOGGLE_MARK where the
    // weight switches, whatever form the document carried them in.
    std::string content;

    bool operator==(const Text&) const = default;
};

using Element = std::variant<Box, LineElement, Arrow, Text>;

struct Page {
    // The PAGE block's ".P"; none for elements written before the first PAGE block, which
    // only the first page can hold.
    std::optional<int32_t> number;
    std::vector<Element> elements;

    bool operator==(const Page&) const = default;
};

struct Document {
    std::optional<Envelope> envelope;
    std::string form_title; // FORMINFORMATION ".S"
    std::string language;   // FORMINFORMATION ".L"
    int32_t page_count = 0; // HEADER ".P", as the host declared it
    std::vector<Page> pages;

    bool operator==(const Document&) const = default;
};

} // namespace kworender::document
