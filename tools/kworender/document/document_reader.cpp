#include "document_reader.hpp"

#include "document/document_numbers.hpp"
#include "document_format.hpp"
#include "io/byte_scan.hpp"
#include "io/file_kinds.hpp"
#include "line_cursor.hpp"
#include "text_codec.hpp"

#include <algorithm>
#include <array>
#include <cstdint>
#include <iterator>
#include <span>
#include <type_traits>
#include <utility>

namespace kworender::document {
namespace {

// ".K " on the stack: asked for on every property line, so never a string of its own.
struct PropertyPrefix {
    char bytes[3];
    operator std::string_view() const { return {bytes, sizeof bytes}; }
};

PropertyPrefix property_prefix(char key) {
    return {{'.', key, ' '}};
}

std::string number_line(char key, int min_digits) {
    std::string line = '"' + std::string(std::string_view(property_prefix(key))) + "<number>\"";
    if (min_digits > 1) {
        line += " zero-filled to " + std::to_string(min_digits) + " digits";
    }
    return line;
}

int32_t read_number(LineCursor& lines, char key, int min_digits = 1) {
    int32_t number = 0;
    if (lines.take_unread_lines([&](const char*& at, const char* end) -> std::size_t {
            const char* line_feed = io::find_line_feed(at, end);
            if (!line_feed || end - line_feed <= io::LineFeeds::BYTES_AFTER ||
                !read_number_line(at, line_feed, key, min_digits, number)) {
                return 0;
            }
            at = line_feed + 1;
            return 1;
        }) == 1) {
        return number;
    }
    const auto value = lines.value_after(property_prefix(key));
    if (!value || !read_document_number(*value, min_digits, number)) {
        lines.fail_expected(number_line(key, min_digits));
        return 0;
    }
    lines.advance();
    return number;
}

void expect_lines(LineCursor& lines, std::span<const std::string_view> expected) {
    for (std::string_view line : expected) {
        lines.expect(line);
    }
}

// Takes the line of a value found at column offset, or fails that line for a refused byte in
// the value (failure).
void take_value_line(LineCursor& lines, const std::optional<DecodeFailure>& failure,
                     std::size_t column_offset, std::string_view what) {
    if (failure) {
        lines.fail("expected " + std::string(what) + ", found at column " +
                   std::to_string(column_offset + failure->offset + 1) + " a byte that " +
                   "is written otherwise (" + failure->reason + ")");
        return;
    }
    lines.advance();
}

// Decodes a value found on the next line at column offset; a refused byte fails that line.
std::string decoded_value(LineCursor& lines, Decoded&& decoded, std::size_t column_offset,
                          std::string_view what) {
    take_value_line(lines, decoded.failure, column_offset, what);
    return decoded.failure ? std::string() : std::move(decoded.text);
}

// A caller string between open and close on one line.
std::string read_caller_string(LineCursor& lines, std::string_view open, std::string_view close,
                               ContentForm form) {
    const std::string what = quoted_line(std::string(open) + "<string>" + std::string(close));
    auto value = lines.value_after(open);
    if (!value || !value->ends_with(close)) {
        lines.fail_expected(what);
        return {};
    }
    value->remove_suffix(close.size());
    return decoded_value(lines, decode_caller_string(*value, form), open.size(), what);
}

std::optional<Envelope> read_envelope_open(LineCursor& lines) {
    if (lines.peek() != format::ENVELOPE_OPEN) {
        return std::nullopt;
    }
    lines.advance();
    Envelope envelope;
    lines.hide_found_text(true);
    envelope.user_guid = read_caller_string(lines, format::USER_GUID_OPEN, format::USER_GUID_CLOSE,
                                            ContentForm::envelope);
    envelope.password_guid = read_caller_string(lines, format::PASSWORD_GUID_OPEN,
                                                format::PASSWORD_GUID_CLOSE, ContentForm::envelope);
    lines.hide_found_text(false);
    lines.expect(format::DATA_OPEN);
    return envelope;
}

void read_header(LineCursor& lines, Document& document, ContentForm form) {
    if (!document.envelope && lines.peek() != format::FORM_INFORMATION) {
        lines.fail_expected(quoted_line(format::FORM_INFORMATION) + " or " +
                            quoted_line(format::ENVELOPE_OPEN));
        return;
    }
    lines.expect(format::FORM_INFORMATION);
    document.form_title = read_caller_string(lines, ".S ", "", form);
    document.language = read_caller_string(lines, ".L ", "", form);
    expect_lines(lines, format::FORM_INFORMATION_FIXED);
    expect_lines(lines, format::DESIGNER_INFORMATION);
    expect_lines(lines, format::HEADER_FIXED);
    document.page_count = read_number(lines, 'P');
}

int32_t read_page_number(LineCursor& lines) {
    const int32_t number = read_number(lines, 'P', format::PAGE_DIGITS);
    expect_lines(lines, format::PAGE_FIXED);
    return number;
}

// The letters as a message lists them: "R, L, D, U".
std::string listed(std::string_view letters) {
    std::string list;
    for (char c : letters) {
        list += list.empty() ? "" : ", ";
        list += c;
    }
    return list;
}

// Reads the next line, from at to the next of line_feeds (before end), into element and moves
// at past it, when it is one of the good lines of the property_index-th property of
// element_format (its numbers read only when keep_values); false otherwise, for a line to be
// read the slow way, which gives the verdict. The property is known when this is compiled,
// so each line is read by code of its own, always inlined.
template <const auto& element_format, bool keep_values, std::size_t property_index,
          typename Element>
[[gnu::always_inline]] inline bool read_unread_property(Element& element, const char*& at,
                                                        io::LineFeeds& line_feeds,
                                                        const char* end) {
    constexpr const format::Property<Element>& property = element_format.properties[property_index];
    const char* line_feed = line_feeds.next();
    if (!line_feed) {
        return false;
    }
    if constexpr (property.kind == format::PropertyKind::number) {
        if (!read_number_line<keep_values>(at, line_feed, property.key, property.digits,
                                           element.*property.number)) {
            return false;
        }
    } else if constexpr (property.kind == format::PropertyKind::fixed) {
        if (LineCursor::line_feed_after(at, end, property.line) != line_feed) {
            return false;
        }
    } else {
        bool known_letter = false;
        for (const char letter : property.line) { // a few letters, compared inline
            known_letter |= at[3] == letter;
        }
        if (line_feed - at != 4 || at[0] != '.' || at[1] != property.key || at[2] != ' ' ||
            !known_letter) {
            return false;
        }
        element.*property.letter = at[3];
    }
    at = line_feed + 1;
    return true;
}

// The count of property lines read straight from the bytes at hand, in order, up to the
// first that is not; at moves past them.
template <const auto& element_format, bool keep_values, typename Element,
          std::size_t... property_index>
std::size_t read_unread_properties(Element& element, const char*& at, const char* end,
                                   std::index_sequence<property_index...>) {
    io::LineFeeds line_feeds(at, end);
    const char* line = at; // in a register, not through the caller's
    std::size_t taken = 0;
    (void)(... && (read_unread_property<element_format, keep_values, property_index>(
                       element, line, line_feeds, end) &&
                   ++taken));
    at = line;
    return taken;
}

// The property lines of an element whose keyword line was just taken: as many as lie whole
// in the bytes at hand read straight from them, the rest line by line. Unless keep_values,
// the numbers of the lines read straight are checked and not read into the element.
template <const auto& element_format, bool keep_values>
auto read_properties(LineCursor& lines) {
    using Element = typename std::remove_cvref_t<decltype(element_format)>::ElementType;
    Element element;
    constexpr std::size_t count = std::size(element_format.properties);
    const std::size_t taken =
        lines.take_unread_lines([&](const char*& at, const char* end) -> std::size_t {
            return read_unread_properties<element_format, keep_values>(
                element, at, end, std::make_index_sequence<count>());
        });
    const std::span<const format::Property<Element>> properties = element_format.properties;
    for (const format::Property<Element>& property : properties.subspan(taken)) {
        switch (property.kind) {
        case format::PropertyKind::number:
            element.*property.number = read_number(lines, property.key, property.digits);
            break;
        case format::PropertyKind::fixed:
            lines.expect(property.line);
            break;
        case format::PropertyKind::letter: {
            const auto value = lines.value_after(property_prefix(property.key));
            if (!value || value->size() != 1 ||
                property.line.find((*value)[0]) == std::string_view::npos) {
                lines.fail_expected("\"." + std::string(1, property.key) + "\" with one of " +
                                    listed(property.line));
            } else {
                element.*property.letter = (*value)[0];
                lines.advance();
            }
            break;
        }
        }
    }
    return element;
}

// For LineCursor::take_unread_lines: a TEXT element's ".E" line with content in plain form
// that holds no refused byte, nor a control byte (a line may not hold some of them, and
// content seldom holds any).
std::size_t take_plain_content_line(const char*& at, const char* end) {
    if (end - at < 4 || at[0] != '.' || at[1] != 'E' || at[2] != ' ') {
        return 0;
    }
    const char* line_end = io::find_control_or(at + 3, end, PLAIN_CONTENT_REFUSED);
    if (!line_end || *line_end != '\n') {
        return 0;
    }
    at = line_end + 1;
    return 1;
}

// With keep_values false the numbers may be left unread, and the style name and the content
// are checked and left empty.
template <bool keep_values>
Text read_text(LineCursor& lines, ContentForm form) {
    Text text = read_properties<format::TEXT_FORMAT, keep_values>(lines);
    if constexpr (!keep_values) {
        // Plain content with no refused byte, read straight from the bytes at hand: what
        // the line holds need not be looked at again.
        if (form == ContentForm::plain && lines.take_unread_lines(take_plain_content_line) == 1) {
            return text;
        }
    }
    // An empty style name is written as no ".S" line at all.
    bool has_style = false;
    if (const auto style = lines.value_after(".S ")) {
        if (style->empty()) {
            lines.fail_expected("\".S <style name>\"");
            return text;
        }
        has_style = true;
        if constexpr (keep_values) {
            text.style =
                decoded_value(lines, decode_caller_string(*style, form), 3, "a style name");
        } else {
            take_value_line(lines, caller_string_refusal(*style, form), 3, "a style name");
        }
        if (lines.failed()) {
            return text;
        }
    }
    const auto content = lines.value_after(".E ");
    if (!content) {
        lines.fail_expected(has_style ? "\".E <content>\""
                                      : "\".S <style name>\" or \".E <content>\"");
        return text;
    }
    const char* what = form == ContentForm::envelope ? "TEXT content in envelope form"
                                                     : "TEXT content in plain form";
    if constexpr (keep_values) {
        text.content = decoded_value(lines, decode_text_content(*content, form), 3, what);
    } else {
        take_value_line(lines, text_content_refusal(*content, form), 3, what);
    }
    return text;
}

// What a line that starts a block starts; known before the line goes.
enum class BlockStart { box, line, arrow, text, page, end, other };

struct Keyword {
    std::string_view line;
    BlockStart start;
};
constexpr Keyword KEYWORDS[] = {
    {format::BOX, BlockStart::box},     {format::LINE, BlockStart::line},
    {format::ARROW, BlockStart::arrow}, {format::TEXT, BlockStart::text},
    {format::PAGE, BlockStart::page},   {format::END.front(), BlockStart::end}};

BlockStart block_start(std::string_view line) {
    // Told apart by length and first letter, then compared whole.
    for (const Keyword& keyword : KEYWORDS) {
        // A byte loop: for a few bytes, a call to memcmp costs more than the comparing.
        if (line.size() != keyword.line.size() || line.empty() ||
            line.front() != keyword.line.front()) {
            continue;
        }
        std::size_t same = 1;
        while (same < line.size() && line[same] == keyword.line[same]) {
            ++same;
        }
        if (same == line.size()) {
            return keyword.start;
        }
    }
    return BlockStart::other;
}

// Reads the element whose keyword line was just taken and hands it to hand_over, as its own
// type (Box, Line, Arrow or Text).
template <bool keep_values, typename HandOver>
void read_element(LineCursor& lines, BlockStart keyword, ContentForm form, HandOver&& hand_over) {
    switch (keyword) {
    case BlockStart::box:
        hand_over(read_properties<format::BOX_FORMAT, keep_values>(lines));
        return;
    case BlockStart::line:
        hand_over(read_properties<format::LINE_FORMAT, keep_values>(lines));
        return;
    case BlockStart::arrow:
        hand_over(read_properties<format::ARROW_FORMAT, keep_values>(lines));
        return;
    default:
        hand_over(read_text<keep_values>(lines, form));
        return;
    }
}

// A keyword line of up to seven bytes and its line feed as the low bytes of a word loaded
// from where the line starts (io::byte_scan::load), with the mask of those bytes.
struct ShortLine {
    std::uint64_t word = 0;
    std::uint64_t mask = 0;
    std::size_t size = 0; // with the line feed
    BlockStart start = BlockStart::other;
};

constexpr ShortLine short_line(const Keyword& keyword) {
    ShortLine line{0, 0, keyword.line.size() + 1, keyword.start};
    for (std::size_t i = 0; i < line.size; ++i) {
        const auto byte =
            static_cast<unsigned char>(i < keyword.line.size() ? keyword.line[i] : '\n');
        line.word |= std::uint64_t{byte} << (8 * i);
        line.mask |= std::uint64_t{0xFF} << (8 * i);
    }
    return line;
}

// The keyword lines that start a page or an element; ASCIIDATAAPPR is read the slow way.
constexpr ShortLine SHORT_KEYWORDS[] = {short_line(KEYWORDS[0]), short_line(KEYWORDS[1]),
                                        short_line(KEYWORDS[2]), short_line(KEYWORDS[3]),
                                        short_line(KEYWORDS[4])};
static_assert(std::size(KEYWORDS) == std::size(SHORT_KEYWORDS) + 1);

// Which of SHORT_KEYWORDS a line may be, told by its first byte: each starts with a letter of
// its own. -1 for none.
constexpr auto SHORT_KEYWORD_BY_FIRST_BYTE = [] {
    std::array<signed char, 256> index{};
    index.fill(-1);
    for (std::size_t i = 0; i < std::size(SHORT_KEYWORDS); ++i) {
        index[SHORT_KEYWORDS[i].word & 0xFF] = static_cast<signed char>(i);
    }
    return index;
}();
static_assert([] {
    for (std::size_t i = 0; i < std::size(SHORT_KEYWORDS); ++i) {
        if (SHORT_KEYWORD_BY_FIRST_BYTE[SHORT_KEYWORDS[i].word & 0xFF] != static_cast<int>(i)) {
            return false; // two keywords start with the same letter
        }
    }
    return true;
}());

// The block that the next line starts, the line taken, when it is one of SHORT_KEYWORDS and
// lies whole in the bytes at hand, told by one load; other otherwise, and nothing taken.
BlockStart take_unread_block_start(LineCursor& lines) {
    BlockStart start = BlockStart::other;
    if constexpr (io::byte_scan::BY_WORDS) {
        lines.take_unread_lines([&start](const char*& at, const char* end) -> std::size_t {
            if (end - at < 8) {
                return 0;
            }
            const std::uint64_t word = io::byte_scan::load(at);
            const int index = SHORT_KEYWORD_BY_FIRST_BYTE[word & 0xFF];
            if (index < 0) {
                return 0;
            }
            const ShortLine& keyword = SHORT_KEYWORDS[index];
            if ((word & keyword.mask) != keyword.word) {
                return 0;
            }
            start = keyword.start;
            at += keyword.size;
            return 1;
        });
    }
    return start;
}

// What a document's pages are handed to: the caller's DocumentVisitor, which is given every
// number and string, or a tally, which needs none.
struct CallerVisitor {
    static constexpr bool keeps_values = true;
    const DocumentVisitor& visitor;
    void header(const Document& header) const {
        if (visitor.header) {
            visitor.header(header);
        }
    }
    void page(std::optional<int32_t> number, bool cut_short) const {
        if (!cut_short || !visitor.whole_only) {
            visitor.page(number);
        }
    }
    template <typename Kind>
    void element(Kind&& element, bool cut_short) const {
        if (!cut_short || !visitor.whole_only) {
            visitor.element(Element(std::forward<Kind>(element)));
        }
    }
};

struct TallyVisitor {
    static constexpr bool keeps_values = false;
    DocumentTally& tally;
    void header(const Document&) const {}
    void page(std::optional<int32_t> number, bool) const { tally.count_page(number); }
    template <typename Kind>
    void element(const Kind& element, bool) const {
        tally.count_element(element);
    }
};

// page_started stays with the caller, since reading resumes here after each error.
template <typename Visitor>
void read_pages(LineCursor& lines, const Visitor& visitor, ContentForm form, bool& page_started) {
    for (;;) {
        BlockStart keyword = take_unread_block_start(lines);
        if (keyword == BlockStart::other) {
            const auto next = lines.peek();
            if (!next) {
                return;
            }
            keyword = block_start(*next);
            if (keyword == BlockStart::end) {
                return;
            }
            if (keyword != BlockStart::other) {
                lines.advance();
            }
        }
        if (keyword == BlockStart::page) {
            const int32_t number = read_page_number(lines);
            visitor.page(number, lines.failed());
            page_started = true;
        } else if (keyword != BlockStart::other) {
            read_element<Visitor::keeps_values>(lines, keyword, form, [&](auto&& element) {
                if (!page_started) {
                    visitor.page(std::nullopt, false);
                    page_started = true;
                }
                visitor.element(std::forward<decltype(element)>(element), lines.failed());
            });
        } else {
            lines.fail_expected("\"PAGE\", \"BOX\", \"LINE\", \"ARROW\", \"TEXT\" or " +
                                quoted_line(format::END.front()));
        }
    }
}

// Keeps the cursor's failure as one more error of the result; false when no more are
// wanted.
bool keep_error(LineCursor& lines, ReadResult& result, std::size_t max_errors) {
    ReadError error{lines.failure_line(), lines.failure_message()};
    if (!result.error) {
        result.error = std::move(error);
    } else if (result.later_errors.size() + 1 < max_errors) {
        result.later_errors.push_back(std::move(error));
    } else {
        ++result.errors_beyond_limit;
    }
    return max_errors > 1;
}

constexpr std::string_view RESUME_LINES[] = {format::PAGE,  format::BOX,  format::LINE,
                                             format::ARROW, format::TEXT, format::END.front()};

template <typename Visitor>
ReadResult read_pages_into(io::LineSource& source, const Visitor& visitor, std::size_t max_errors) {
    LineCursor lines(source);

    ReadResult result;
    // A form file given for a document: said so, rather than its first NUL byte.
    if (const auto first = lines.next_line_as_found(); first && io::starts_as_form_file(*first)) {
        result.error = ReadError{0, std::string(io::FORM_FILE_NOT_DOCUMENT)};
        return result;
    }
    // A host that opened its stream "w" on Windows had every line feed written as CR LF: one
    // problem with its cure, not a failure on each line and a false one at the end.
    if (lines.ends_in_crlf()) {
        result.error = ReadError{1, "the lines end in CR LF, not a line feed alone, as a "
                                    "stream opened in text mode writes them: open it with "
                                    "\"wb\""};
        return result;
    }
    Document& document = result.document;
    document.envelope = read_envelope_open(lines);
    const ContentForm form = document.envelope ? ContentForm::envelope : ContentForm::plain;
    read_header(lines, document, form);
    if (!lines.failed()) {
        visitor.header(document);
    }
    bool page_started = false;
    for (;;) {
        if (lines.failed()) {
            if (!keep_error(lines, result, max_errors)) {
                return result;
            }
            lines.recover(RESUME_LINES);
        }
        read_pages(lines, visitor, form, page_started);
        if (!lines.failed()) {
            break;
        }
    }
    expect_lines(lines, format::END);
    if (document.envelope) {
        expect_lines(lines, format::ENVELOPE_CLOSE);
    }
    if (!lines.failed() && !lines.at_end()) {
        lines.fail_expected("the end of the document");
    }
    if (lines.failed()) {
        keep_error(lines, result, max_errors);
    }
    return result;
}

} // namespace

ReadResult read_document(std::string_view bytes, std::size_t max_errors) {
    return read_document(io::lines_of(bytes), max_errors);
}

ReadResult read_document(io::LineSource& source, std::size_t max_errors) {
    std::vector<Page> pages;
    const DocumentVisitor keep_pages{
        [&pages](std::optional<int32_t> number) {
            pages.push_back(Page{number, {}});
        },
        [&pages](Element&& element) { pages.back().elements.push_back(std::move(element)); }};
    ReadResult result = visit_document(source, keep_pages, max_errors);
    result.document.pages = std::move(pages);
    return result;
}

ReadResult visit_document(io::LineSource& source, const DocumentVisitor& visitor,
                          std::size_t max_errors) {
    return read_pages_into(source, CallerVisitor{visitor}, max_errors);
}

ReadResult tally_document(io::LineSource& source, DocumentTally& tally, std::size_t max_errors) {
    return read_pages_into(source, TallyVisitor{tally}, max_errors);
}

} // namespace kworender::document
