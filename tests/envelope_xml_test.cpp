// Envelope documents are XML whatever bytes the host passes: random bytes in every string of
// every export, rich text whose codes swallow frame bytes, and form files whose text records
// carry such text. Each document must parse with expat after a Windows-1252 decoding, and
// hold exactly the envelope's own elements.
#include "capture.hpp"
#include "envelope_xml.hpp"
#include "form_file_builder.hpp"
#include "rich_text_builder.hpp"

#include "KWORenderMgmt.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace {

using namespace kwo_test;

// Bytes a host might pass, weighted toward the ones that matter to XML: control bytes, markup
// characters, the bytes the content form changes and those Windows-1252 leaves undefined.
class RandomBytes {
  public:
    explicit RandomBytes(uint32_t seed) : engine_(seed) {}

    int number(int low, int high) { return std::uniform_int_distribution<int>(low, high)(engine_); }

    char byte() {
        static constexpr std::string_view NOTABLE = "&<>\"',;]\t\x0E\x81\x8D\x8F\x90\x9D"
                                                    "\x95\x96\x97\x9A\x9B\x9C\xD7\x7F\xFF";
        switch (number(0, 9)) {
        case 0:
        case 1:
        case 2:
            return static_cast<char>(number(0x01, 0x1F));
        case 3:
        case 4:
            return NOTABLE[static_cast<std::size_t>(number(0, NOTABLE.size() - 1))];
        default:
            return static_cast<char>(number(0x01, 0xFF));
        }
    }

    // No NUL: a string argument ends at its first one.
    std::string text(int max_size) {
        std::string bytes(static_cast<std::size_t>(number(0, max_size)), ' ');
        for (char& c : bytes) {
            c = byte();
        }
        return bytes;
    }

    // A code whose operand may be a frame byte, so that the section goes on past it.
    std::string code() {
        static constexpr std::string_view LETTERS = "abeflpstqX";
        const char letter = LETTERS[static_cast<std::size_t>(number(0, LETTERS.size() - 1))];
        const auto operand = [this] {
            return number(0, 2) == 0 ? '\x0C' : static_cast<char>(number(0, 0xFF));
        };
        if (letter == 's') {
            const int count = number(0, 3);
            std::string bytes{letter, static_cast<char>(count)};
            for (int k = 0; k < 2 * count; ++k) {
                bytes += operand();
            }
            return bytes;
        }
        if (letter == 'q' || letter == 'X') {
            return {letter};
        }
        return {letter, operand()};
    }

    // Blocks of random codes and text; text may hold frame bytes, tabs and marks anywhere.
    std::string rich_text() {
        std::string bytes;
        for (int block = number(1, 6); block > 0; --block) {
            bytes += '\x0C';
            for (int codes = number(0, 4); codes > 0; --codes) {
                bytes += code();
            }
            bytes += '\x0C';
            bytes += text(12);
            bytes += '\0';
        }
        return bytes;
    }

    // Sometimes bytes with no structure at all, after a first frame byte.
    std::string any_rich_text() { return number(0, 3) == 0 ? '\x0C' + text(40) : rich_text(); }

  private:
    std::mt19937 engine_;
};

void render_rich_text(std::FILE* out, const std::string& text, RandomBytes& random) {
    KWO_Render_RTF_String(KWO_ENVELOPE, out, static_cast<int>(text.size() + 1),
                          random.number(0, 9000), random.number(0, 9000), 0, 0, 0,
                          random.number(6, 18), random.number(0, 3), 0, text.c_str());
}

// A document that passes random bytes wherever the exports take a string.
std::string random_envelope_document(RandomBytes& random, const TempDir& dir) {
    Capture capture;
    std::FILE* out = capture.out();
    const std::string strings[] = {random.text(30), random.text(8), random.text(40),
                                   random.text(40)};
    KWO_WriteHeader(KWO_ENVELOPE, out, 1, strings[0].c_str(), strings[1].c_str(),
                    strings[2].c_str(), strings[3].c_str());
    KWO_Render_InitFieldNum(0);
    for (int call = random.number(1, 8); call > 0; --call) {
        constexpr int32_t KINDS[] = {KWO_VALUE_BOLD, KWO_VALUE_SHIFTED, KWO_VALUE_PLAIN};
        const std::string value = random.text(20);
        KWO_Render_ValueString(KWO_ENVELOPE, out, random.number(0, 9000), random.number(0, 9000),
                               KINDS[random.number(0, 2)],
                               static_cast<uint32_t>(random.number(0, 6)), 0, value.c_str());
        render_rich_text(out, random.any_rich_text(), random);
    }
    std::vector<std::string> records;
    for (int record = random.number(1, 4); record > 0; --record) {
        records.push_back(text_record(random.number(0, 9000), random.number(0, 9000), 0,
                                      random.number(6, 18), random.number(0, 3),
                                      random.any_rich_text()));
    }
    records.push_back(end_record());
    const std::string path = dir.write("random.vxo", form_file({{"F", records}}));
    KWO_VOXL_Render(KWO_ENVELOPE, out, 2, path.c_str(), "F");
    KWO_WriteEnd(KWO_ENVELOPE, out);
    return capture.text();
}

// The document's bytes as C escapes, for a failure message.
std::string shown(std::string_view bytes) {
    std::string text;
    for (const char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        if (b == '\n' || (b >= 0x20 && b < 0x7F)) {
            text += c;
        } else {
            constexpr char HEX[] = "0123456789abcdef";
            text += {'\\', 'x', HEX[b >> 4], HEX[b & 15]};
        }
    }
    return text;
}

// The reading the test relies on: strict about control characters, and taking the bytes
// Windows-1252 leaves undefined as the characters WHATWG gives them.
TEST(EnvelopeXml, TheReadingIsStrictAboutCharacters) {
    struct Case {
        std::string_view document;
        bool well_formed;
    };
    const Case cases[] = {
        {"<a>x\ty</a>", true},         {"<a>\x81\x8D\x8F\x90\x9D</a>", true},
        {"<a>\x80\x9F\xFF</a>", true}, {"<a>x\x01y</a>", false},
        {"<a>x\x0Cy</a>", false},      {"<a>x\x1Fy</a>", false},
        {"<a>]]></a>", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(read_envelope_xml(c.document).error.empty(), c.well_formed) << shown(c.document);
    }
    EXPECT_EQ(windows_1252_to_utf8("\x80\x81\x9F\xA0"), "\u20AC\u0081\u0178\u00A0");
}

TEST(EnvelopeXml, AnyBytesInEveryStringMakeWellFormedXml) {
    const std::vector<std::string> ENVELOPE_ELEMENTS = {"KWOFILE", "userGUID", "passwordGUID",
                                                        "DATA"};
    TempDir dir;
    RandomBytes random(20261224);
    for (int document = 0; document < 1000; ++document) {
        const std::string bytes = random_envelope_document(random, dir);
        const XmlReading xml = read_envelope_xml(bytes);
        ASSERT_EQ(xml.error, "") << "document " << document << ":\n" << shown(bytes);
        ASSERT_EQ(xml.elements, ENVELOPE_ELEMENTS) << "document " << document << ":\n"
                                                   << shown(bytes);
    }
}

} // namespace
