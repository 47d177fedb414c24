// The byte forms of TEXT content and caller strings: both directions, the bytes only one
// direction knows, and the bytes a document never holds.
#include "document/text_codec.hpp"

#include <gtest/gtest.h>

#include <iterator>
#include <random>
#include <string_view>

namespace {

using kworender::document::ContentForm;
using kworender::document::decode_caller_string;
using kworender::document::decode_text_content;

// Appending to an empty string leaves just the encoding of content, so the tests can compare it
// whole.
std::string encoded_content(std::string_view content, ContentForm form) {
    std::string out;
    kworender::document::append_text_content(out, content, form);
    return out;
}

std::string encoded_caller_string(std::string_view value, ContentForm form) {
    std::string out;
    kworender::document::append_caller_string(out, value, form);
    return out;
}

// A case that must hold in both directions, so decoded may contain only bytes that the form can
// give back; the lossy ones are tested separately below.
struct Pair {
    ContentForm form;
    std::string decoded;
    std::string encoded;
};

TEST(TextContent, EncodesAndDecodesBothWays) {
    // Plain content changes the comma alone here: 0x0E, markup characters, 0xD7 and 0x95 pass
    // through. The envelope escapes markup and swaps the comma, 0x0E and 0xD7 for 0x9B, 0x9A and
    // 0x9C. Literals are split after a hex escape when the next character is a hex digit, since
    // "\x9Abold" would take the b into the escape.
    const Pair pairs[] = {
        {ContentForm::plain, "Wages, tips", "Wages\x0F tips"},
        {ContentForm::plain,
         "\x0E"
         "12\x0E <&>\"'\xD7\x95",
         "\x0E"
         "12\x0E <&>\"'\xD7\x95"},
        {ContentForm::envelope, "Hi, <W> & \"x\" 'y'",
         "Hi\x9B &lt;W&gt; &amp; &quot;x&quot; &apos;y&apos;"},
        {ContentForm::envelope,
         "\x0E"
         "bold\x0E",
         "\x9A"
         "bold\x9A"},
        {ContentForm::envelope, "2 \xD7 3", "2 \x9C 3"},
        {ContentForm::envelope, "a-b \t\xFF", "a-b \t\xFF"},
        {ContentForm::plain, "a\x01\x1B\x1F\tb", "a\x01\x1B\x1F\tb"},
    };
    for (const Pair& pair : pairs) {
        SCOPED_TRACE(pair.decoded);
        EXPECT_EQ(encoded_content(pair.decoded, pair.form), pair.encoded);
        const auto decoded = decode_text_content(pair.encoded, pair.form);
        EXPECT_FALSE(decoded.failure);
        EXPECT_EQ(decoded.text, pair.decoded);
    }
}

// These encodings lose information, so there is no decoding step: several inputs share one output,
// and the original byte cannot be recovered from it.
TEST(TextContent, WritesWhatItCannotReadBackAsTheLibraryDoes) {
    // In the envelope 0x95 vanishes while 0x96 and 0x97 each become a hyphen, so six bytes come
    // out as five.
    EXPECT_EQ(encoded_content("a\x95"
                              "b\x96"
                              "c\x97",
                              ContentForm::envelope),
              "ab-c-");
    // Each line break becomes one space in both forms.
    EXPECT_EQ(encoded_content("one\ntwo\rthree", ContentForm::envelope), "one two three");
    EXPECT_EQ(encoded_content("one\ntwo\rthree", ContentForm::plain), "one two three");
    // XML allows no control byte but tab: the envelope writes the others as spaces.
    EXPECT_EQ(encoded_content("a\x01"
                              "b\x1B\x1F\tc\x0E",
                              ContentForm::envelope),
              "a b  \tc\x9A");
    // Three control bytes become three spaces and the tab stays, so the length is kept. The plain
    // form leaves the same string untouched.
    EXPECT_EQ(encoded_caller_string("{\x01\x07\x1F\t}", ContentForm::envelope), "{   \t}");
    EXPECT_EQ(encoded_caller_string("{\x01\x07\x1F\t}", ContentForm::plain), "{\x01\x07\x1F\t}");
}

// An encoded text that decoding must refuse. The offset counts bytes from 0 in the encoded text
// and names the first byte at fault; the reason is compared in full.
struct Refused {
    ContentForm form;
    std::string encoded;
    std::size_t offset;
    std::string reason;
};

TEST(TextContent, RefusesBytesTheLibraryNeverWritesThere) {
    // An ampersand counts as an escape only when the whole escape follows, semicolon included:
    // "&amp &amp;" is refused at offset 0, although the second one is complete.
    const Refused cases[] = {
        {ContentForm::plain, "a,b", 1, "\",\" is written as 0x0F"},
        {ContentForm::envelope, "x<y", 1, "\"<\" is written as \"&lt;\""},
        {ContentForm::envelope, "x > y", 2, "\">\" is written as \"&gt;\""},
        {ContentForm::envelope, "a & b", 2, "\"&\" is written as \"&amp;\""},
        {ContentForm::envelope, "&amp &amp;", 0, "\"&\" is written as \"&amp;\""},
        {ContentForm::envelope, "say \"x\"", 4, "\"\\\"\" is written as \"&quot;\""},
        {ContentForm::envelope, "it's", 2, "\"'\" is written as \"&apos;\""},
        {ContentForm::envelope, "a,b", 1, "\",\" is written as 0x9B"},
        {ContentForm::envelope, "ab\x0E", 2, "0x0E is written as 0x9A"},
        {ContentForm::envelope, "\xD7", 0, "0xD7 is written as 0x9C"},
        {ContentForm::envelope, "\x95", 0, "0x95 is dropped"},
        {ContentForm::envelope,
         "1\x96"
         "2",
         1, "0x96 is written as \"-\""},
        {ContentForm::envelope, "a\x01", 1, "0x01 is written as \" \""},
        {ContentForm::envelope, "ab\x1B[31m", 2, "0x1B is written as \" \""},
        {ContentForm::envelope, "\x1F", 0, "0x1F is written as \" \""},
    };
    for (const Refused& refused : cases) {
        SCOPED_TRACE(refused.encoded);
        const auto decoded = decode_text_content(refused.encoded, refused.form);
        // This must be an ASSERT, because the next lines dereference the optional.
        ASSERT_TRUE(decoded.failure);
        EXPECT_EQ(decoded.failure->offset, refused.offset);
        EXPECT_EQ(decoded.failure->reason, refused.reason);
    }
}

// Unlike content, a caller string keeps its comma in both forms; only the markup characters are
// escaped, and only in the envelope.
TEST(CallerString, EscapesOnlyInTheEnvelope) {
    const std::string value = "A&B <1>, \"q\" 'a'";
    EXPECT_EQ(encoded_caller_string(value, ContentForm::plain), value);
    const std::string escaped = "A&amp;B &lt;1&gt;, &quot;q&quot; &apos;a&apos;";
    EXPECT_EQ(encoded_caller_string(value, ContentForm::envelope), escaped);

    EXPECT_EQ(decode_caller_string(escaped, ContentForm::envelope).text, value);
    EXPECT_EQ(decode_caller_string(value, ContentForm::plain).text, value);
    // The unescaped value read as an envelope string fails at its first ampersand, the byte after
    // the A, hence offset 1.
    const auto refused = decode_caller_string(value, ContentForm::envelope);
    ASSERT_TRUE(refused.failure);
    EXPECT_EQ(refused.failure->offset, 1u);

    // The control byte follows "{ab", so it sits at offset 3. Plain strings carry it in both
    // directions; the envelope refuses it.
    const std::string control = "{ab\x07"
                                "c}\t";
    EXPECT_EQ(decode_caller_string(control, ContentForm::plain).text, control);
    const auto control_refused = decode_caller_string(control, ContentForm::envelope);
    ASSERT_TRUE(control_refused.failure);
    EXPECT_EQ(control_refused.failure->offset, 3u);
    EXPECT_EQ(control_refused.failure->reason, "0x07 is written as \" \"");
}

// Looking only for the first refused byte finds what decoding fails for, at the same place
// with the same reason: random bytes, mostly those that escapes start or stand for.
TEST(TextContent, RefusalIsWhatDecodingFailsFor) {
    // The fixed seed makes each run try the same texts, so a failure can be repeated.
    std::mt19937 random(11);
    // Written forms whole, and the bytes they stand for or start with.
    const std::string_view likely[] = {",",    "\x0F", "&amp;", "&lt;", "&gt;", "&quot;", "&apos;",
                                       "&",    ";",    "amp;",  "\x9A", "\x9B", "\x9C",   "\x95",
                                       "\x96", "\x97", "\xD7",  "<",    ">",    "\"",     "'",
                                       "\x01", "\t",   "-",     "a"};
    for (int i = 0; i < 20000; ++i) {
        std::string text;
        // Zero to five pieces, so the empty text is tried too.
        for (std::size_t length = random() % 6; length > 0; --length) {
            // About one piece in four is an arbitrary byte, zero included, for values that the
            // list lacks.
            if (random() % 4 == 0) {
                text += static_cast<char>(random());
            } else {
                text += likely[random() % std::size(likely)];
            }
        }
        for (const ContentForm form : {ContentForm::plain, ContentForm::envelope}) {
            // Generic parameters let one check serve both codecs. An ASSERT that fails in here
            // leaves only the lambda, so the loop goes on with the next comparison; it also
            // ensures that failure is set before it is dereferenced.
            const auto expect_same = [&](const auto& decoded, const auto& refusal) {
                ASSERT_EQ(refusal.has_value(), decoded.failure.has_value()) << text;
                if (refusal) {
                    EXPECT_EQ(refusal->offset, decoded.failure->offset) << text;
                    EXPECT_EQ(refusal->reason, decoded.failure->reason) << text;
                }
            };
            expect_same(decode_text_content(text, form),
                        kworender::document::text_content_refusal(text, form));
            expect_same(decode_caller_string(text, form),
                        kworender::document::caller_string_refusal(text, form));
        }
    }
}

} // namespace
