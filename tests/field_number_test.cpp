/*
 * Checks the running number that rendered elements carry in their .N line: where it starts, which
 * calls advance it and how it is printed. The tests set it with KWO_Render_InitFieldNum, draw into
 * a Capture and compare the numbers that field_numbers picks out of the text.
 */
#include "capture.hpp"

#include "KWORenderMgmt.h"

#include <gtest/gtest.h>

#include <climits>
#include <regex>
#include <vector>

namespace {

using kwo_test::Capture;

std::vector<std::string> field_numbers(const std::string& text) {
    // A newline is required on both sides, so a .N inside a longer line is not taken for a number.
    static const std::regex n_line(R"(\n\.N (-?[0-9]+)\n)");
    std::vector<std::string> numbers;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), n_line);
         it != std::sregex_iterator(); ++it) {
        numbers.push_back((*it)[1]);
    }
    return numbers;
}

void black_box(FILE* out) {
    KWO_Render_Rect(out, 100, 200, 500, 600, 0, 0, 10, 0, 0, 0);
}

TEST(FieldNumber, InitReturnsItsArgumentAndNumbersFollowIt) {
    Capture capture;
    EXPECT_EQ(KWO_Render_InitFieldNum(41), 41);
    black_box(capture.out());
    black_box(capture.out());
    EXPECT_EQ(field_numbers(capture.text()), (std::vector<std::string>{"0042", "0043"}));
}

TEST(FieldNumber, CallsThatWriteNothingStillTakeANumber) {
    Capture capture;
    KWO_Render_InitFieldNum(0);
    black_box(capture.out());
    // The five calls from here on take 2 to 6 without writing, which leaves 0007 for the last box.
    KWO_Render_ValueString(0, capture.out(), 400, 800, 5, 0, 0, "");              // empty value
    KWO_Render_Rect(capture.out(), 10801, 200, 20000, 600, 0, 0, 10, 0, 0, 0);    // beyond right
    KWO_Render_Rect(capture.out(), 100, 200, 500, 600, 0, 0, 10, 0, 1, 0xFFFFFF); // white fill
    KWO_Render_Triangle(capture.out(), 100, 200, 0, 300, 7, 0, 0, 0, 0); // no such direction
    KWO_Render_Rect(nullptr, 100, 200, 500, 600, 0, 0, 10, 0, 0, 0);     // no stream
    black_box(capture.out());
    EXPECT_EQ(field_numbers(capture.text()), (std::vector<std::string>{"0001", "0007"}));
}

TEST(FieldNumber, WidthSignAndWrap) {
    struct Case {
        int init;
        const char* written;
    };
    // The number is advanced first and then padded to four characters, the sign included: -6
    // becomes -5 and is written -005, while 123456 keeps all its digits.
    const Case cases[] = {
        {9999, "10000"}, {123455, "123456"}, {-6, "-005"},
        {-1, "0000"},    {-10000, "-9999"},  {INT_MAX, "-2147483648"}, // wraps in two's complement
    };
    for (const Case& c : cases) {
        Capture capture;
        KWO_Render_InitFieldNum(c.init);
        black_box(capture.out());
        EXPECT_EQ(field_numbers(capture.text()), (std::vector<std::string>{c.written}))
            << "after InitFieldNum(" << c.init << ")";
    }
}

TEST(FieldNumber, FileCloseDoesNothing) {
    Capture capture;
    KWO_Render_InitFieldNum(3);
    KWO_VOXL_File_Close();
    black_box(capture.out());
    EXPECT_EQ(field_numbers(capture.text()), (std::vector<std::string>{"0004"}));
}

} // namespace
