// KWORenderRichText.h against `kworender richtext`: the same blocks, written as block lines
// for the tool and as builder calls for the header, make the same bytes and lay out to the
// same TEXT elements.
#include "formsource/form_source_builder.hpp"
#include "formsource/rich_text_blocks.hpp"
#include "formsource/source_lexer.hpp"
#include "io/stream.hpp"

#include "KWORenderRichText.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <string>
#include <vector>

namespace {

using namespace kworender::formsource;
using kworender::formfile::Bytes;
using kworender::io::Stream;

// The string richtext prints for the block lines, its last NUL included, as its length says.
std::string richtext_bytes(const std::vector<std::string>& lines) {
    Bytes bytes;
    for (const std::string& line : lines) {
        std::vector<Token> tokens = split_source_line(line);
        tokens.erase(tokens.begin()); // the word block
        append_block(bytes, parse_block_line(tokens));
    }
    return {bytes.begin(), bytes.end()};
}

// What the library writes for the string, with the field number at 0 before it.
std::string lay_out(const char* text, int length) {
    const Stream out(std::tmpfile());
    KWO_Render_InitFieldNum(0);
    KWO_Render_RTF_String(KWO_PLAIN, out.get(), length, 1000, 400, 0, 0, 1, KWO_SIZE_NORMAL,
                          KWO_SIZE_SWITCH_OFF, 0, text);
    std::fflush(out.get());
    std::rewind(out.get());
    std::string written;
    std::array<char, 4096> buffer;
    std::size_t read = 0;
    while ((read = std::fread(buffer.data(), 1, buffer.size(), out.get())) > 0) {
        written.append(buffer.data(), read);
    }
    return written;
}

struct BothWays {
    std::vector<std::string> block_lines;
    std::function<void(kwo_rich_text*)> build;
};

const std::string NAME = "Jane";
const std::string AMOUNT = "48,250";

const BothWays CASES[] = {
    {{R"(block l=1 a=0x40 s=[700] "Signed by ")", R"(block a=0x41 "Jane")",
      R"(block a=0x40 " Doe\t")", R"(block "Date: 15 April, 2002")"},
     [](kwo_rich_text* rt) {
         const int stops[] = {700};
         kwo_rt_code(rt, KWO_RT_LINE, 1);
         kwo_rt_code(rt, KWO_RT_ATTRIBUTE, KWO_ATTR_NORMAL);
         kwo_rt_tab_stops(rt, 1, stops);
         kwo_rt_text(rt, "Signed by ");
         kwo_rt_code(rt, KWO_RT_ATTRIBUTE, KWO_ATTR_BOLD);
         kwo_rt_text(rt, NAME.c_str());
         kwo_rt_code(rt, KWO_RT_ATTRIBUTE, KWO_ATTR_NORMAL);
         kwo_rt_text_tab(rt, " Doe");
         kwo_rt_text(rt, "Date: 15 April, 2002");
     }},
    // A table row with a later block's stops, which the builder writes as given too.
    {{R"(block a=0x40 l=1 s=[700,8000] "1a\t")", R"(block "Wages\t")", R"(block s=[100] "48,250")"},
     [](kwo_rich_text* rt) {
         const int stops[] = {700, 8000};
         const int later[] = {100};
         kwo_rt_code(rt, KWO_RT_ATTRIBUTE, KWO_ATTR_NORMAL);
         kwo_rt_code(rt, KWO_RT_LINE, 1);
         kwo_rt_tab_stops(rt, 2, stops);
         kwo_rt_text_tab(rt, "1a");
         kwo_rt_text_tab(rt, "Wages");
         kwo_rt_tab_stops(rt, 1, later);
         kwo_rt_text(rt, AMOUNT.c_str());
     }},
    // Every code with an operand, operands 0, 12 (the framing byte's value) and 255, no
    // stops, an empty text and one with a mark, a tab inside and a Windows-1252 letter.
    {{R"(block a=0x41 b=0 e=255 f=12 l=0 p=10 t=7 s=[] "")",
      R"(block l=2 p=18 "\x0Ebold caf\xE9\tand on")", R"(block a=0x40 l=3 "end")"},
     [](kwo_rich_text* rt) {
         kwo_rt_code(rt, KWO_RT_ATTRIBUTE, KWO_ATTR_BOLD);
         kwo_rt_code(rt, KWO_RT_SKIP_B, 0);
         kwo_rt_code(rt, KWO_RT_SKIP_E, 255);
         kwo_rt_code(rt, KWO_RT_FONT, 12);
         kwo_rt_code(rt, KWO_RT_LINE, 0);
         kwo_rt_code(rt, KWO_RT_SIZE, KWO_SIZE_SPACED);
         kwo_rt_code(rt, KWO_RT_T_VALUE, 7);
         kwo_rt_tab_stops(rt, 0, nullptr);
         kwo_rt_text(rt, "");
         kwo_rt_code(rt, KWO_RT_LINE, 2);
         kwo_rt_code(rt, KWO_RT_SIZE, KWO_SIZE_TITLE);
         kwo_rt_text(rt, "\x0E"
                         "bold caf\xE9\tand on");
         kwo_rt_code(rt, KWO_RT_ATTRIBUTE, KWO_ATTR_NORMAL);
         kwo_rt_code(rt, KWO_RT_LINE, 3);
         kwo_rt_text(rt, "end");
     }},
    // Blocks without codes, one of them a tab alone.
    {{R"(block a=0x40 l=1 "x")", R"(block "\t")", R"(block "y")"},
     [](kwo_rich_text* rt) {
         kwo_rt_code(rt, KWO_RT_ATTRIBUTE, KWO_ATTR_NORMAL);
         kwo_rt_code(rt, KWO_RT_LINE, 1);
         kwo_rt_text(rt, "x");
         kwo_rt_text_tab(rt, "");
         kwo_rt_text(rt, "y");
     }},
};

TEST(RichTextBuilder, BuildsTheBytesRichtextPrintsAndTheSameElements) {
    for (const BothWays& c : CASES) {
        SCOPED_TRACE(c.block_lines.front());
        const std::string expected = richtext_bytes(c.block_lines);
        std::array<char, 512> buffer{};
        kwo_rich_text rt;
        kwo_rt_init(&rt, buffer.data(), static_cast<int>(buffer.size()));
        c.build(&rt);
        ASSERT_EQ(kwo_rt_length(&rt), static_cast<int>(expected.size()));
        EXPECT_EQ(std::string(buffer.data(), expected.size()), expected);
        const std::string elements = lay_out(buffer.data(), kwo_rt_length(&rt));
        EXPECT_NE(elements.find("TEXT\n"), std::string::npos);
        EXPECT_EQ(elements, lay_out(expected.data(), static_cast<int>(expected.size())));
    }
}

TEST(RichTextBuilder, TheSignatureLineIs63BytesEitherWay) {
    EXPECT_EQ(richtext_bytes(CASES[0].block_lines).size(), 63u);
}

} // namespace
