#include "document_reader.hpp"

#include "document/document_numbers.hpp"
#include "document_format.hpp"
#include "line_cursor.hpp"
#include "text_codec.hpp"

#include <algorithm>
#include <span>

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

// A number line that is not in the bytes at hand, or is not a number as written: read the
// slow way, which gives the verdict. Kept out of read_number so that its fast path inlines.
int32_t read_number_line_found(LineCursor& lines, char key, int min_digits) {
    const auto value = lines.value_after(property_prefix(key));
    int32_t number = 0;
    if (!value || !read_document_number(*value, min_digits, number)) {
        lines.fail_expected(number_line(key, min_digits));
        return 0;
    }
    lines.advance();
    return number;
}

inline int32_t read_number(LineCursor& lines, char key, int min_digits = 1) {
    int32_t number = 0;
    if (lines.take_number_line(key, min_digits, number)) [[likely]] {
        return number;
    }
    return read_number_line_found(lines, key, min_digits);
}

void expect_lines(LineCursor& lines, std::span<const std::string_view> expected) {
    for (std::string_view line : expected) {
        lines.expect(line);
    }
}

// Decodes a value found on the next line at column offset; a refused byte fails that line.
std::string decoded_value(LineCursor& lines, Decoded&& decoded, std::size_t column_offset,
                          std::string_view what) {
    if (decoded.failure) {
        lines.fail("expected " + std::string(what) + ", found at column " +
                   std::to_string(column_offset + decoded.failure->offset + 1) + " a byte that " +
                   "is written otherwise (" + decoded.failure->reason + ")");
        return {};
    }
    lines.advance();
    return std::move(decoded.text);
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
    envelope.user_guid = read_caller_string(lines, format::USER_GUID_OPEN, format::USER_GUID_CLOSE,
                                            ContentForm::envelope);
    envelope.password_guid = read_caller_string(lines, format::PASSWORD_GUID_OPEN,
                                                format::PASSWORD_GUID_CLOSE, ContentForm::envelope);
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

// The property lines of an element whose keyword line was just taken.
template <typename Element>
Element read_properties(LineCursor& lines, const format::ElementFormat<Element>& element_format) {
    Element element;
    for (const format::Property<Element>& property : element_format.properties) {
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

Text read_text(LineCursor& lines, ContentForm form) {
    Text text = read_properties(lines, format::TEXT_FORMAT);
    // An empty style name is written as no ".S" line at all.
    if (const auto style = lines.value_after(".S ")) {
        if (style->empty()) {
            lines.fail_expected("\".S <style name>\"");
            return text;
        }
        text.style = decoded_value(lines, decode_caller_string(*style, form), 3, "a style name");
        if (lines.failed()) {
            return text;
        }
    }
    const auto content = lines.value_after(".E ");
    if (!content) {
        lines.fail_expected(text.style.empty() ? "\".S <style name>\" or \".E <content>\""
                                               : "\".E <content>\"");
        return text;
    }
    const char* what = form == ContentForm::envelope ? "TEXT content in envelope form"
                                                     : "TEXT content in plain form";
    text.content = decoded_value(lines, decode_text_content(*content, form), 3, what);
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

// The element whose keyword line was just taken.
Element read_element(LineCursor& lines, BlockStart keyword, ContentForm form) {
    switch (keyword) {
    case BlockStart::box:
        return read_properties(lines, format::BOX_FORMAT);
    case BlockStart::line:
        return read_properties(lines, format::LINE_FORMAT);
    case BlockStart::arrow:
        return read_properties(lines, format::ARROW_FORMAT);
    default:
        return read_text(lines, form);
    }
}

// The block that the next line starts, the line taken, when it is one of the keyword lines
// that start a page or an element and lies whole in the bytes at hand; other otherwise, and
// nothing taken.
BlockStart take_unread_block_start(LineCursor& lines) {
    for (const Keyword& keyword : std::span(KEYWORDS).first(5)) {
        if (lines.take_unread_line(keyword.line)) {
            return keyword.start;
        }
    }
    return BlockStart::other;
}

// page_started stays with the caller, since reading resumes here after each error.
void read_pages(LineCursor& lines, const DocumentVisitor& visitor, ContentForm form,
                bool& page_started) {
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
            visitor.page(read_page_number(lines));
            page_started = true;
        } else if (keyword != BlockStart::other) {
            Element element = read_element(lines, keyword, form);
            if (!page_started) {
                visitor.page(std::nullopt);
                page_started = true;
            }
            visitor.element(std::move(element));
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
    LineCursor lines(source);
    ReadResult result;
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

} // namespace kworender::document
