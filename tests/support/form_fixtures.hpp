// Test fixture shared by the form page tests and the fuzz seed corpus.
#pragma once

#include "form_file_builder.hpp"
#include "rich_text_builder.hpp"

#include <string>

namespace kwo_test {

// FORMA: rectangle, text, a skipped type 6, arrow, end, and a rectangle after the end.
// FormB: a thin rectangle (a LINE), a type 9 record, and another rectangle.
inline const std::string TWO_FORMS = form_file({
    {"FORMA",
     {rect_record(100, 200, 500, 600, 10, 0, 0),
      text_record(1000, 2000, 3, 8, 0, rich_text({{code('a', 0x40) + code('l', 1), "Hello"}})),
      record(6, "skip"), arrow_record(100, 200, 0, 300, 0), end_record(),
      rect_record(100, 200, 500, 600, 10, 0, 0)}},
    {"FormB",
     {rect_record(100, 200, 500, 205, 10, 0, 0), record(9, ""),
      rect_record(100, 200, 500, 600, 10, 0, 0)}},
});

} // namespace kwo_test
