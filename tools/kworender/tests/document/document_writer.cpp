// The writer of the round-trip test: it writes a Document back as description text, so that
// reading a document and writing it again must give its bytes, which shows that the reader
// keeps everything a document holds. It writes the element lines from the same property
// tables the reader reads them with (document_format.hpp). Only the tests use it; the tool
// itself never writes documents, the library does.
#include "document_writer.hpp"

#include "document/document_format.hpp"
#include "document/document_numbers.hpp"
#include "document/text_codec.hpp"

#include <span>

namespace kworender::document {
namespace {

// Collects the document in one string, a line at a time: each public method but take() appends its
// text and the line feed that ends it. The form given at construction decides how caller strings
// and TEXT content are encoded, so it must be known before the first line.
class Lines {
  public:
    explicit Lines(ContentForm form) : form_(form) {}

    void line(std::string_view line) {
        text_ += line;
        text_ += '\n';
    }
    void lines(std::span<const std::string_view> lines) {
        for (std::string_view each : lines) {
            line(each);
        }
    }
    // The value is zero-filled to min_digits: key N with value 1 and 4 digits gives ".N 0001".
    void number(char key, int32_t value, int min_digits = 1) {
        key_prefix(key);
        append_number(text_, value, min_digits);
        text_ += '\n';
    }
    // Only the value is encoded for the form; open and close go out as they are, so the tags
    // around a GUID keep their angle brackets.
    void caller_string(std::string_view open, std::string_view value, std::string_view close) {
        text_ += open;
        append_caller_string(text_, value, form_);
        text_ += close;
        text_ += '\n';
    }
    void text_content(std::string_view content) {
        text_ += ".E ";
        append_text_content(text_, content, form_);
        text_ += '\n';
    }
    // A value on its own line, line breaks made spaces.
    void one_line(char key, std::string_view value) {
        key_prefix(key);
        for (char c : value) {
            // A raw break here would end the line early and leave the rest of the value as a line
            // of its own.
            text_ += (c == '\n' || c == '\r') ? ' ' : c;
        }
        text_ += '\n';
    }

    // Moves the text out, so it must be the last call on the object.
    std::string take() { return std::move(text_); }

  private:
    void key_prefix(char key) {
        text_ += '.';
        text_ += key;
        text_ += ' ';
    }

    ContentForm form_;
    std::string text_;
};

// Element here is one concrete struct, not the variant of the same name. The table's order is the
// order of the lines, and its member pointers fetch each value from the element.
template <typename Element>
void write_properties(Lines& out, const format::ElementFormat<Element>& element_format,
                      const Element& element) {
    out.line(element_format.keyword);
    for (const format::Property<Element>& property : element_format.properties) {
        switch (property.kind) {
        case format::PropertyKind::number:
            out.number(property.key, element.*property.number, property.digits);
            break;
        case format::PropertyKind::fixed:
            out.line(property.line);
            break;
        case format::PropertyKind::letter:
            // A view of the single char inside the element, which needs no terminator.
            out.one_line(property.key, std::string_view(&(element.*property.letter), 1));
            break;
        }
    }
}

void write_element(Lines& out, const Box& box) {
    write_properties(out, format::BOX_FORMAT, box);
}

void write_element(Lines& out, const LineElement& line) {
    write_properties(out, format::LINE_FORMAT, line);
}

void write_element(Lines& out, const Arrow& arrow) {
    write_properties(out, format::ARROW_FORMAT, arrow);
}

void write_element(Lines& out, const Text& text) {
    write_properties(out, format::TEXT_FORMAT, text);
    // An empty style gets no line at all, since the reader refuses an empty ".S " inside a TEXT
    // block.
    if (!text.style.empty()) {
        out.caller_string(".S ", text.style, "");
    }
    out.text_content(text.content);
}

} // namespace

std::string write_document(const Document& document) {
    const ContentForm form = document.envelope ? ContentForm::envelope : ContentForm::plain;
    Lines out(form);
    if (document.envelope) {
        out.line(format::ENVELOPE_OPEN);
        out.caller_string(format::USER_GUID_OPEN, document.envelope->user_guid,
                          format::USER_GUID_CLOSE);
        out.caller_string(format::PASSWORD_GUID_OPEN, document.envelope->password_guid,
                          format::PASSWORD_GUID_CLOSE);
        out.line(format::DATA_OPEN);
    }
    out.line(format::FORM_INFORMATION);
    out.caller_string(".S ", document.form_title, "");
    out.caller_string(".L ", document.language, "");
    out.lines(format::FORM_INFORMATION_FIXED);
    out.lines(format::DESIGNER_INFORMATION);
    out.lines(format::HEADER_FIXED);
    // The stored count, not pages.size(): the two may differ, as when a document announces 2 pages
    // but has no PAGE block.
    out.number('P', document.page_count);
    for (const Page& page : document.pages) {
        // A page without a number holds the elements that came before the first PAGE block, so
        // only its elements are written.
        if (page.number) {
            out.line(format::PAGE);
            out.number('P', *page.number, format::PAGE_DIGITS);
            out.lines(format::PAGE_FIXED);
        }
        for (const Element& element : page.elements) {
            // Overload resolution picks the writer, so a new element type needs its own
            // write_element.
            std::visit([&](const auto& each) { write_element(out, each); }, element);
        }
    }
    out.lines(format::END);
    if (document.envelope) {
        out.lines(format::ENVELOPE_CLOSE);
    }
    return out.take();
}

} // namespace kworender::document
