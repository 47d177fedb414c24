// What the reader takes from a document the library wrote, written back, is that document.
#include "document/document_reader.hpp"
#include "document_writer.hpp"
#include "library_documents.hpp"

#include <gtest/gtest.h>

namespace {

using namespace kworender::io;
using namespace kworender::document;
using namespace kworender_test;

TEST(RoundTrip, WritesBackTheSameBytes) {
    for (const Source& source : library_documents()) {
        SCOPED_TRACE(source.name);
        const ReadResult result = read_document(source.text);
        ASSERT_FALSE(result.error) << result.error->line << ": " << result.error->message;
        EXPECT_EQ(write_document(result.document), source.text);
    }
}

// The one place where the reader undoes the library's forms: every byte a host can hand
// over comes back as it was, but for the few each form cannot carry.
TEST(RoundTrip, DecodesContentAndStringsToWhatTheHostGave) {
    const std::string bytes = every_byte();
    std::string one_line = bytes;
    for (char& c : one_line) {
        if (c == '\n' || c == '\r') {
            c = ' ';
        }
    }
    // The envelope writes every control byte but tab as a space, as XML wants; in its content
    // it drops 0x95, makes dashes hyphens, and its 0x9A, 0x9B and 0x9C stand for a toggle
    // mark, a comma and 0xD7, whichever the host gave.
    std::string envelope_string = one_line;
    for (char& c : envelope_string) {
        if (c > 0 && c < 0x20 && c != '\t') {
            c = ' ';
        }
    }
    std::string envelope_content;
    for (char c : one_line) {
        if (c > 0 && c < 0x20 && c != '\t' && c != TOGGLE_MARK) {
            c = ' ';
        }
        switch (c) {
        case '\x95':
            break;
        case '\x96':
        case '\x97':
            envelope_content += '-';
            break;
        case '\x9A':
            envelope_content += TOGGLE_MARK;
            break;
        case '\x9B':
            envelope_content += ',';
            break;
        case '\x9C':
            envelope_content += '\xD7';
            break;
        default:
            envelope_content += c;
            break;
        }
    }
    // A plain document's 0x0F is its comma.
    std::string plain_content = one_line;
    plain_content[0x0F - 1] = ',';

    struct Case {
        int envelope;
        std::string string;
        std::string content;
    };
    for (const Case& c : {Case{PLAIN, one_line, plain_content},
                          Case{ENVELOPE, envelope_string, envelope_content}}) {
        SCOPED_TRACE(c.envelope);
        const ReadResult result = read_document(every_byte_document(c.envelope));
        ASSERT_FALSE(result.error) << result.error->message;
        const Document& document = result.document;
        EXPECT_EQ(document.form_title, c.string);
        EXPECT_EQ(document.language, c.string);
        if (c.envelope) {
            ASSERT_TRUE(document.envelope);
            EXPECT_EQ(document.envelope->user_guid, c.string);
            EXPECT_EQ(document.envelope->password_guid, c.string);
        }
        ASSERT_EQ(document.pages.size(), 1u);
        ASSERT_EQ(document.pages[0].elements.size(), 1u);
        const auto* text = std::get_if<Text>(&document.pages[0].elements[0]);
        ASSERT_TRUE(text);
        EXPECT_EQ(text->content, c.content);
        EXPECT_EQ(text->style, "10CN");
    }
}

} // namespace
