/*
 * Prepares the work the benchmarks time: batches of library calls, one long rich text, and a form
 * file rendered as a page. The batch builders draw their arguments once from a Numbers generator
 * with a fixed start and keep them in a closure, so a run only makes the calls and repeats the
 * same ones every time. Each closure that calls the library first runs KWO_Render_InitFieldNum(0).
 * For a form page, write_form_file must have written the file before the closure runs.
 */
#include "workloads.hpp"

#include "form_file_builder.hpp"
#include "lean_value_string.h"
#include "rich_text_builder.hpp"

#include "KWORenderMgmt.h"

#include <cstdint>
#include <fstream>
#include <stdexcept>

namespace kwo_bench {
namespace {

using kwo_test::code;
using kwo_test::rich_text;
using kwo_test::tab_stops;

constexpr std::size_t CALLS_PER_BATCH = 1000;

// A fixed sequence of numbers in [low, high], the same on every machine.
class Numbers {
  public:
    int next(int low, int high) {
        state_ = state_ * 6364136223846793005u + 1442695040888963407u;
        const auto span = static_cast<uint64_t>(high - low + 1);
        // The upper 31 bits are used because the low bits of such a generator repeat after short
        // cycles. next(0, 3) has span 4 and gives 0 to 3; high must not be below low, as high ==
        // low - 1 would make the span 0.
        return low + static_cast<int>((state_ >> 33) % span);
    }

  private:
    // Each new Numbers starts here, so a builder's batch does not depend on which builders ran
    // before it.
    uint64_t state_ = 0x4B574F;
};

struct Rect {
    int x1, y1, x2, y2, line_width, fill_mode;
    uint32_t colour;
};

// Boxes have both sides longer than the line width; lines are thin one way.
std::vector<Rect> rects(bool thin) {
    constexpr uint32_t COLOURS[] = {0x000000, 0xC0C0C0, 0xDFDFDF, 0x808080};
    Numbers numbers;
    std::vector<Rect> result;
    for (std::size_t i = 0; i < CALLS_PER_BATCH; ++i) {
        Rect r{};
        r.x1 = numbers.next(0, 10000);
        r.y1 = numbers.next(1, 14000);
        // Gives 5, 10, 15 or 20, so a box, at least 40 each way, is always larger than its line
        // width, and a thin one's height runs from 0 to the line width itself.
        r.line_width = numbers.next(1, 4) * 5;
        const int width = numbers.next(40, 6000);
        const int height = thin ? numbers.next(0, r.line_width) : numbers.next(40, 3000);
        r.x2 = r.x1 + width;
        r.y2 = r.y1 + height;
        r.fill_mode = numbers.next(0, 1);
        r.colour = COLOURS[numbers.next(0, 3)];
        result.push_back(r);
    }
    return result;
}

Workload rect_workload(std::string name, bool thin) {
    return {std::move(name), [calls = rects(thin)](std::FILE* out) {
                KWO_Render_InitFieldNum(0);
                for (const Rect& r : calls) {
                    KWO_Render_Rect(out, r.x1, r.y1, r.x2, r.y2, 0, 0, r.line_width, 0, r.fill_mode,
                                    r.colour);
                }
            }};
}

struct Arrow {
    int x, y1, y2, direction;
};

Workload arrow_workload() {
    Numbers numbers;
    std::vector<Arrow> calls;
    for (std::size_t i = 0; i < CALLS_PER_BATCH; ++i) {
        const int y1 = numbers.next(0, 14000);
        // Braces evaluate their elements from left to right, so the draws come in a fixed order;
        // y1 is drawn first because y2 is built on it.
        calls.push_back(
            {numbers.next(0, 10000), y1, y1 + numbers.next(50, 400), numbers.next(0, 3)});
    }
    return {"triangle", [calls = std::move(calls)](std::FILE* out) {
                KWO_Render_InitFieldNum(0);
                for (const Arrow& a : calls) {
                    KWO_Render_Triangle(out, a.x, a.y1, 0, a.y2, a.direction, 0, 0, 0, 0);
                }
            }};
}

struct Value {
    int x, y;
    int32_t kind;
    uint32_t variant;
    const char* text;
};

Workload value_string_workload() {
    // String literals live for the whole program, so the pointers kept in Value stay valid after
    // this function returns.
    constexpr const char* TEXTS[] = {"Total",  "12a", "1,234.56", "John Q. Taxpayer",
                                     "Single", "X",   "2023",     "Wages, salaries, tips"};
    constexpr int32_t KINDS[] = {266, 0x2001010A, 5};
    Numbers numbers;
    std::vector<Value> calls;
    for (std::size_t i = 0; i < CALLS_PER_BATCH; ++i) {
        calls.push_back({numbers.next(0, 10000), numbers.next(100, 14000),
                         KINDS[numbers.next(0, 2)], static_cast<uint32_t>(numbers.next(0, 6)),
                         TEXTS[numbers.next(0, 7)]});
    }
    lean_value_string_prepare();
    // The first closure copies calls and the second moves it. The braces' left-to-right order
    // makes this work: the copy is taken before the vector is emptied.
    return {"value_string",
            [calls](std::FILE* out) {
                KWO_Render_InitFieldNum(0);
                for (const Value& v : calls) {
                    KWO_Render_ValueString(0, out, v.x, v.y, v.kind, v.variant, 0, v.text);
                }
            },
            [calls = std::move(calls)](std::FILE* out) {
                // Counts from 1 in place of the library's own field number, starting again on each
                // run.
                int32_t n = 0;
                for (const Value& v : calls) {
                    lean_value_string(out, ++n, v.x, v.y, v.kind, v.variant, v.text);
                }
            }};
}

// A caption, a tab to the first stop, a value with a bold part, and a second line.
const std::string TYPICAL_RICH_TEXT = rich_text({
    {code('a', 0x40) + code('l', 1) + code('p', 8) + tab_stops({800, 1600}), "Name, first:\t"},
    {"", "John "},
    {code('a', 0x41), "Q."},
    {code('a', 0x40), " Taxpayer & <spouse>"},
    {code('l', 2), "Home address (number and street)"},
});

Workload rich_text_string_workload(std::string name, int xml_envelope) {
    Numbers numbers;
    std::vector<std::pair<int, int>> positions;
    for (std::size_t i = 0; i < CALLS_PER_BATCH; ++i) {
        positions.emplace_back(numbers.next(0, 10000), numbers.next(0, 14000));
    }
    return {std::move(name), [positions = std::move(positions), xml_envelope](std::FILE* out) {
                KWO_Render_InitFieldNum(0);
                const auto length = static_cast<int>(TYPICAL_RICH_TEXT.size());
                for (const auto& [x, y] : positions) {
                    KWO_Render_RTF_String(xml_envelope, out, length, x, y, 0, 0, 3, 8, 0, 0,
                                          TYPICAL_RICH_TEXT.c_str());
                }
            }};
}

// One line of the generated rich text: a caption, a tab, a value with a bold part.
std::string rich_text_line(int line) {
    // The number is narrowed to one byte, so line must be 255 at most; generated_rich_text keeps
    // it in 1 to 250.
    const auto number = static_cast<uint8_t>(line);
    return rich_text({
        {code('a', 0x40) + code('l', number), "Line " + std::to_string(line) + " caption,\t"},
        {"", "value "},
        {code('a', 0x41), "bold"},
        {code('a', 0x40), " and plain text after it"},
    });
}

// The text records of generated forms: a line label, a caption, and the typical string.
const std::string FORM_TEXTS[] = {
    rich_text({{code('a', 0x40) + code('l', 1) + code('p', 8), "12a"}}),
    rich_text({{code('a', 0x40) + code('l', 1) + code('p', 7), "Wages, salaries, tips, etc."}}),
    TYPICAL_RICH_TEXT,
};

std::string form_record(std::size_t index, Numbers& numbers) {
    const int x = numbers.next(0, 10000);
    const int y = numbers.next(1, 14000);
    // Each ten records hold three boxes, a thin line, three texts, two arrows and one made by
    // record(6, "note").
    switch (index % 10) {
    case 0:
    case 4:
    case 6:
        return kwo_test::rect_record(x, y, x + numbers.next(100, 4000), y + numbers.next(100, 2000),
                                     10, numbers.next(0, 1),
                                     numbers.next(0, 1) ? 0xC0C0C0 : 0x000000);
    case 2:
        return kwo_test::rect_record(x, y, x + numbers.next(100, 8000), y + 5, 10, 0, 0);
    case 1:
    case 5:
    case 8:
        // All three texts of one group of ten are the same string: records 11, 15 and 18 take
        // FORM_TEXTS[1], and record 31 starts again at 0.
        return kwo_test::text_record(x, y, 3, 8, 0, FORM_TEXTS[index / 10 % 3]);
    case 3:
    case 9:
        return kwo_test::arrow_record(x, y, 0, y + numbers.next(50, 400), numbers.next(0, 3));
    default:
        return kwo_test::record(6, "note");
    }
}

} // namespace

std::vector<Workload> element_workloads() {
    std::vector<Workload> result;
    result.push_back(rect_workload("rect_box", false));
    result.push_back(rect_workload("rect_line", true));
    result.push_back(arrow_workload());
    result.push_back(value_string_workload());
    result.push_back(rich_text_string_workload("rtf_string", 0));
    result.push_back(rich_text_string_workload("rtf_string_envelope", 1));
    return result;
}

std::string generated_rich_text(std::size_t size) {
    std::string text;
    for (int line = 0;; ++line) {
        const std::string next = rich_text_line(line % 250 + 1);
        // Only whole lines are added, so the result may fall short of size and is empty when the
        // first line alone does not fit.
        if (text.size() + next.size() > size) {
            return text;
        }
        text += next;
    }
}

Workload rich_text_workload(std::string name, std::string text) {
    // The closure owns the text, so the caller's string may go; its length is passed as an int and
    // must fit one.
    return {std::move(name), [text = std::move(text)](std::FILE* out) {
                KWO_Render_InitFieldNum(0);
                KWO_Render_RTF_String(0, out, static_cast<int>(text.size()), 1000, 2000, 0, 0, 3, 8,
                                      0, 0, text.c_str());
            }};
}

void write_form_file(const std::string& path, std::size_t record_count) {
    std::ofstream file(path, std::ios::binary);
    // The header and directory of a one-form file, its records written after them.
    file << kwo_test::form_file({{"FORMA", {}}});
    Numbers numbers;
    for (std::size_t i = 0; i < record_count; ++i) {
        file << form_record(i, numbers);
    }
    file << kwo_test::end_record();
    // A stream that failed to open, or failed in an earlier write, stays failed, so this one test
    // reports either.
    if (!file) {
        throw std::runtime_error("cannot write " + path);
    }
}

Workload form_page_workload(std::string name, std::string path) {
    return {std::move(name), [path = std::move(path)](std::FILE* out) {
                KWO_Render_InitFieldNum(0);
                // "FORMA" must match the name write_form_file puts in the directory.
                KWO_VOXL_Render(0, out, 1, path.c_str(), "FORMA");
            }};
}

} // namespace kwo_bench
