// Pages as SVG: the sample page against its golden picture, every page of every library
// document through a real XML parser, and the drawing of each element kind.
#include "pages/svg_page.hpp"

#include "document/document_reader.hpp"
#include "document/element_description.hpp"
#include "tests/document/library_documents.hpp"

#include <gtest/gtest.h>
#include <tinyxml2.h>

#include <cstdint>
#include <limits>
#include <utility>

namespace {

using namespace kworender::io;
using namespace kworender::document;
using namespace kworender::pages;
using namespace kworender_test;

// Parses text and records a failure if it has an error. The streamed message is evaluated only
// when the check fails, so it reads through error only when there is one. The document is returned
// either way, which is why the golden picture test asserts the page count before it takes page 0.
Document read_or_fail(const std::string& text) {
    ReadResult result = read_document(text);
    EXPECT_FALSE(result.error) << result.error->line << ": " << result.error->message;
    return result.document;
}

TEST(SvgPage, DrawsTheSamplePageAsItsGoldenPicture) {
    const std::string golden = kwo_test::read_file(KWORENDER_TEST_DATA_DIR "/sample_page.svg");
    // The same page in the plain form and in the envelope must give the same SVG, byte for byte.
    for (int envelope : {PLAIN, ENVELOPE}) {
        SCOPED_TRACE(envelope);
        const Document document = read_or_fail(sample_document(envelope));
        ASSERT_EQ(document.pages.size(), 1u);
        EXPECT_EQ(svg_page(document.pages[0]), golden);
    }
}

// All text below an element, as the XML parser sees it.
std::string all_text(const tinyxml2::XMLNode* node) {
    // Collects text in document order and goes down into child elements, so a string split into
    // tspans at a change of weight comes back whole. A node without children adds nothing.
    std::string text;
    for (const tinyxml2::XMLNode* child = node->FirstChild(); child; child = child->NextSibling()) {
        if (child->ToText()) {
            text += child->Value();
        } else {
            text += all_text(child);
        }
    }
    return text;
}

TEST(SvgPage, IsWellFormedXmlForEveryLibraryDocument) {
    for (const Source& source : library_documents()) {
        const Document document = read_or_fail(source.text);
        for (std::size_t i = 0; i < document.pages.size(); ++i) {
            SCOPED_TRACE(source.name + ", page " + std::to_string(i + 1));
            const std::string svg = svg_page(document.pages[i]);
            tinyxml2::XMLDocument xml;
            ASSERT_EQ(xml.Parse(svg.data(), svg.size()), tinyxml2::XML_SUCCESS) << xml.ErrorStr();
            const tinyxml2::XMLElement* root = xml.RootElement();
            // Asserted because the checks below read through root.
            ASSERT_TRUE(root);
            EXPECT_STREQ(root->Name(), "svg");
            // In the units of 1/360 inch that the text sizes below use, 3060 by 3960 is 8.5 by 11
            // inches. A missing attribute is a null pointer, which EXPECT_STREQ reports as a
            // mismatch.
            EXPECT_STREQ(root->Attribute("viewBox"), "0 0 3060 3960");
        }
    }
}

// What the HTML pages add: each element's shape has its id and a title with its fields, the
// overlay is drawn last, and the picture is still the same XML apart from them.
TEST(SvgPage, MarksEveryElementWithItsIdAndTitle) {
    for (const Source& source : library_documents()) {
        const Document document = read_or_fail(source.text);
        for (std::size_t i = 0; i < document.pages.size(); ++i) {
            SCOPED_TRACE(source.name + ", page " + std::to_string(i + 1));
            const Page& page = document.pages[i];
            SvgMarks marks;
            marks.id_prefix = "e";
            marks.titles = true;
            marks.overlay = "<rect class=\"mark\"/>\n";
            const std::string svg = svg_page(page, marks);
            tinyxml2::XMLDocument xml;
            ASSERT_EQ(xml.Parse(svg.data(), svg.size()), tinyxml2::XML_SUCCESS) << xml.ErrorStr();
            std::size_t found = 0;
            // Shapes are the direct children of the root's groups. A title or tspan inside a shape
            // is therefore not taken for one, and neither is the overlay, which is a child of the
            // root itself.
            for (const auto* group = xml.RootElement()->FirstChildElement("g"); group;
                 group = group->NextSiblingElement("g")) {
                for (const auto* shape = group->FirstChildElement(); shape;
                     shape = shape->NextSiblingElement()) {
                    // A shaded box is drawn as two rects, the grey area and the frame, and only
                    // one of them carries the id. A shape without an id must therefore be in the
                    // grey group, and skipping it keeps the count at one per element.
                    const char* id = shape->Attribute("id");
                    if (!id) {
                        EXPECT_STREQ(group->Attribute("fill"), "#d0d0d0"); // only the shading
                        continue;
                    }
                    // An id is the prefix followed by the element's position on the page, counted
                    // from 0, so e12 gives 12. The substr(1) relies on a prefix of one character.
                    // The bound is checked before index is used.
                    const std::size_t index = std::stoul(std::string(id).substr(1));
                    ASSERT_LT(index, page.elements.size());
                    const auto* title = shape->FirstChildElement("title");
                    ASSERT_TRUE(title);
                    // With position 0, rfind can match at the start alone, so this asks whether
                    // the title begins with the label, whatever follows it.
                    EXPECT_EQ(
                        std::string(title->GetText()).rfind(element_label(page.elements[index]), 0),
                        0u)
                        << title->GetText();
                    ++found;
                }
            }
            // An element left out of the picture, or drawn without its id, makes this count fall
            // short.
            EXPECT_EQ(found, page.elements.size());
            // SVG paints in document order, so the root's last child lies on top of the page.
            EXPECT_STREQ(xml.RootElement()->LastChildElement()->Attribute("class"), "mark");
        }
    }
}

// The parser gives back the characters of the host's bytes, read as Windows-1252.
TEST(SvgPage, WritesTextAsUtf8Characters) {
    Page page;
    // 0x80, 0x9F, 0xE9 and 0xD7 have characters in Windows-1252. 0x81 has none, and 0x01 is not
    // allowed in XML 1.0, so both come back as U+FFFD, while the tab comes back as a space. The
    // JSON output differs here: it keeps 0x81 as U+0081.
    page.elements.push_back(
        Text{100, 200, 8, 0, 1, "", "a, <b> & \"c\" \x80 \x9F \xE9 \xD7 \x81\x01\tz"});
    const std::string svg = svg_page(page);
    tinyxml2::XMLDocument xml;
    ASSERT_EQ(xml.Parse(svg.data(), svg.size()), tinyxml2::XML_SUCCESS) << xml.ErrorStr();
    const auto* text = xml.RootElement()->LastChildElement("g")->FirstChildElement("text");
    ASSERT_TRUE(text);
    EXPECT_EQ(all_text(text), "a, <b> & \"c\" \u20AC \u0178 \u00E9 \u00D7 \uFFFD\uFFFD z");
}

struct Drawing {
    const char* what;
    Element element;
    std::vector<std::string> fragments; // each found in the SVG
};

// In the string literals a hex escape takes in every hex digit that follows it. The mark \x0E can
// stand directly before W or x, but a digit or a letter from a to f there would become part of the
// escape.
TEST(SvgPage, DrawsEachElementKind) {
    // A box weight of 3 gives a stroke of 3 * 2.5 = 7.5, and 0 falls back to 1; a line counts one
    // step more, so 1 gives 2 * 2.5 = 5. A width of -30 from x 100 becomes 30 from x 70. An arrow
    // fills a square of 30 units, or 50 for size 1, with x and y at its top left corner. One point
    // is 5 units, so size 8 gives 40 and size 18 gives 90.
    const Drawing drawings[] = {
        {"a shaded box: a grey area under a frame of 2.5 units per step",
         Box{83, 202, 100, 40, 5, 3, 1},
         {"<g fill=\"#d0d0d0\">\n<rect x=\"83\" y=\"202\" width=\"100\" height=\"40\"/>\n</g>",
          "<rect x=\"83\" y=\"202\" width=\"100\" height=\"40\" stroke-width=\"7.5\"/>"}},
        {"a box without weight keeps a hairline frame",
         Box{10, 20, 30, 40, 0, 0, 1},
         {"<rect x=\"10\" y=\"20\" width=\"30\" height=\"40\" stroke-width=\"1\"/>"}},
        {"a negative extent is turned around",
         Box{100, 100, -30, -40, 0, 1, 1},
         {"<rect x=\"70\" y=\"60\" width=\"30\" height=\"40\" stroke-width=\"2.5\"/>"}},
        {"a horizontal line: its weight is one step more than its .T",
         LineElement{83, 402, 600, 0, 1, 2},
         {"<line x1=\"83\" y1=\"402\" x2=\"683\" y2=\"402\" stroke-width=\"5\"/>"}},
        {"a vertical line",
         LineElement{2058, 352, 0, 1400, 0, 2},
         {"<line x1=\"2058\" y1=\"352\" x2=\"2058\" y2=\"1752\" stroke-width=\"2.5\"/>"}},
        {"a small arrow to the right",
         Arrow{100, 200, 0, 'R', 3},
         {"<polygon points=\"100,200 100,230 130,215\"/>"}},
        {"a small arrow to the left",
         Arrow{100, 200, 0, 'L', 3},
         {"<polygon points=\"130,200 130,230 100,215\"/>"}},
        {"a large arrow down",
         Arrow{100, 200, 1, 'D', 3},
         {"<polygon points=\"100,200 150,200 125,250\"/>"}},
        {"a large arrow up",
         Arrow{100, 200, 1, 'U', 3},
         {"<polygon points=\"100,250 150,250 125,200\"/>"}},
        {"text switching weight at each mark, point size in units of 1/360 inch",
         Text{308, 676, 8, 0, 4, "", "Hello \x0EWorld\x0E again"},
         {"<text x=\"308\" y=\"676\" font-size=\"40\" xml:space=\"preserve\">Hello "
          "<tspan font-weight=\"bold\">World</tspan> again</text>"}},
        {"bold text whose first mark switches it off",
         Text{0, 0, 18, 1, 4, "", "12\x0Ex"},
         {"font-size=\"90\" xml:space=\"preserve\"><tspan font-weight=\"bold\">12</tspan>x"
          "</text>"}},
        {"a .B other than 1 is not bold",
         Text{0, 0, 8, -64, 4, "", "plain"},
         {"xml:space=\"preserve\">plain</text>"}},
    };
    for (const Drawing& drawing : drawings) {
        SCOPED_TRACE(drawing.what);
        // A fresh page for each case, so a fragment cannot be found in what another element drew.
        Page page;
        page.elements.push_back(drawing.element);
        const std::string svg = svg_page(page);
        for (const std::string& fragment : drawing.fragments) {
            // Fragments are searched for one by one, and their order is not checked. Some also
            // show what is absent: with a .B of -64 the word follows the text tag directly, with
            // no tspan between.
            EXPECT_NE(svg.find(fragment), std::string::npos) << fragment << "\nin\n" << svg;
        }
    }
}

// Numbers at the ends of their range, and a TEXT as long as a line may be at the largest
// size: the page stays in 64 bits and within what a viewer can draw, never negative in size.
TEST(SvgPage, HoldsExtremeGeometryToWhatSvgCanDraw) {
    constexpr int32_t MAX = std::numeric_limits<int32_t>::max();
    constexpr int32_t MIN = std::numeric_limits<int32_t>::min();
    // This is 16777216, a number of 8 digits, which is where the digit scan at the end gets its
    // bound.
    constexpr int64_t LIMIT = int64_t{1} << 24;
    // Long enough that its width at the largest size passes 64 bits unless held.
    const std::string long_content(15'000'000, 'W');
    // MIN has no positive counterpart in 32 bits: turning a width of MIN around gives 2147483648,
    // one more than MAX. The sums therefore need int64_t before they are held to LIMIT.
    const std::pair<const char*, Element> cases[] = {
        {"the largest text", Text{MAX, MAX, MAX, 1, 1, "", "Wide"}},
        {"the largest text at the other end", Text{MIN, MIN, MAX, 0, 1, "", "Wide"}},
        {"a box turned around from the far end", Box{MAX, MAX, MIN, MIN, 5, MAX, 1}},
        {"a box from the near end", Box{MIN, MIN, MAX, MAX, 0, MIN, 1}},
        {"a line across everything", LineElement{MIN, MIN, MAX, MAX, MAX, 1}},
        {"an arrow at the far corner", Arrow{MAX, MAX, 1, 'D', 1}},
        {"the largest text, as long as a line may be", Text{MAX, MAX, MAX, 1, 1, "", long_content}},
    };
    for (const auto& [what, element] : cases) {
        SCOPED_TRACE(what);
        const PageArea area = element_area(element);
        // A position may lie on either side of zero, so all four values are held to both ends;
        // width and height must also not be negative, which is checked separately.
        for (const int64_t value : {area.x, area.y, area.w, area.h}) {
            EXPECT_LE(value, LIMIT);
            EXPECT_GE(value, -LIMIT);
        }
        EXPECT_GE(area.w, 0);
        EXPECT_GE(area.h, 0);
        const auto* text = std::get_if<Text>(&element);
        // get_if gives null for anything but a Text. The long text has had its area checked by
        // now, and skipping the rest avoids drawing and scanning 15 million characters.
        if (text && text->content.size() > 100) {
            continue; // its page is the short one's, with more text
        }
        Page page;
        page.elements.push_back(element);
        // No number on the page is longer than the limit's 8 digits.
        const std::string svg = svg_page(page);
        // Length of the current run of digits. Any other character sets it back to 0, so a sign or
        // a decimal point splits a number: -16777216.5 counts as 8 and then 1.
        std::size_t digits = 0;
        for (const char c : svg) {
            digits = c >= '0' && c <= '9' ? digits + 1 : 0;
            // An ASSERT stops at the first number that is too long instead of reporting every
            // further digit, and the message is cut to the first 1000 characters of the page.
            ASSERT_LE(digits, 8u) << svg.substr(0, 1000);
        }
    }
}

} // namespace
