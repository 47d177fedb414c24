// The sample form of these tests: the top of an amended statement, with a shaded title band,
// rows of numbered entries, entry boxes with arrows, tab columns, bold switches and the
// bytes that each content form writes differently (commas, & < > " ', marks, 0xD7).
#pragma once

#include "form_file_builder.hpp"
#include "rich_text_builder.hpp"

#include <string>

namespace kworender_test {

using kwo_test::code;
using kwo_test::rich_text;

inline constexpr const char* SAMPLE_FORM_NAME = "AMENDED";

// Row k (from 1) of the entry table spans layout y 800k to 800(k + 1).
inline int row_top(int k) {
    return 800 * k;
}

// A numbered entry: its label bold by the label rule, a tab to the text column, then text.
inline std::string entry(const std::string& label, const std::string& text) {
    return rich_text({{code('a', 0x40) + code('l', 1) + code('p', 8), label + "\t"}, {"", text}});
}

inline std::string sample_form_file() {
    using namespace kwo_test;
    const std::string title =
        rich_text({{code('a', 0x41) + code('l', 1) + code('p', 18), "Form A-7"}});
    const std::string subtitle =
        rich_text({{code('a', 0x41) + code('l', 1) + code('p', 8), "Amended Annual Statement"},
                   {code('a', 0x40) + code('l', 2), "For the calendar year, or other year "},
                   {code('a', 0x41), "shown"},
                   {code('a', 0x40), " on the return."}});
    const std::string interest = rich_text({
        {code('a', 0x40) + code('l', 1) + code('p', 8), "2\t"},
        {"", "Taxable interest & dividends (see "},
        {code('a', 0x41), "Annex B"},
        {code('a', 0x40), ") <if over $1,500>"},
    });
    const std::string columns = rich_text({
        {code('a', 0x40) + code('l', 1) + code('p', 8) + tab_stops({1600, 4400, 6400}), "4\t"},
        {"", "Name\t"},
        {"", "\"Relationship\"\t"},
        {"", "Amount \xD7 rate"},
    });
    const std::string signature = rich_text({
        {code('a', 0x41) + code('l', 1) + code('p', 8), "Sign here"},
        {code('a', 0x40) + code('l', 2),
         "I declare that I have examined this statement and that it is true."},
    });

    return form_file({
        {"OTHER", {end_record()}},
        {SAMPLE_FORM_NAME,
         {
             rect_record(0, 0, 11600, row_top(6), 20, 0, 0x000000), // the frame
             rect_record(0, 0, 11600, 800, 10, 1, 0xDFDFDF),        // the title band
             text_record(200, 100, 3, 8, 0, title),
             text_record(4000, 240, 3, 8, 0, subtitle),
             rect_record(8000, 800, 8004, row_top(6), 10, 0, 0), // the amount column
             rect_record(0, row_top(2), 11600, row_top(2) + 5, 10, 0, 0),
             rect_record(0, row_top(3), 11600, row_top(3) + 5, 20, 0, 0),
             rect_record(0, row_top(4), 11600, row_top(4) + 5, 10, 0, 0),
             rect_record(0, row_top(5), 11600, row_top(5) + 5, 30, 0, 0),
             text_record(200, row_top(1) + 300, 3, 8, 0,
                         entry("1a", "Wages, salaries, tips, etc. Attach statement W")),
             rect_record(8400, row_top(1) + 160, 11200, row_top(1) + 640, 10, 0, 0),
             arrow_record(7700, row_top(1) + 260, 0, row_top(1) + 400, 0),
             text_record(200, row_top(2) + 300, 3, 8, 0, interest),
             rect_record(8400, row_top(2) + 160, 11200, row_top(2) + 640, 10, 0, 0),
             arrow_record(7700, row_top(2) + 260, 0, row_top(2) + 400, 0),
             text_record(200, row_top(3) + 300, 3, 8, 0, entry("3", "Total. Add lines 1a and 2")),
             rect_record(8400, row_top(3) + 160, 11200, row_top(3) + 640, 25, 1, 0xC0C0C0),
             arrow_record(7500, row_top(3) + 100, 0, row_top(3) + 700, 0),
             text_record(200, row_top(4) + 300, 3, 8, 0, columns),
             arrow_record(9600, row_top(4) + 100, 0, row_top(4) + 250, 2),
             arrow_record(10400, row_top(4) + 100, 0, row_top(4) + 600, 3),
             arrow_record(8800, row_top(4) + 100, 0, row_top(4) + 250, 1),
             text_record(200, row_top(5) + 200, 3, 8, 0, signature),
             record(6, "skipped"),
             end_record(),
         }},
    });
}

} // namespace kworender_test
