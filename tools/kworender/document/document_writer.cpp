/*
 * Turns a Document into the text of its file form, in one pass from top to bottom. write_document
 * settles the content form from whether there is an envelope, then feeds the parts to one Lines
 * buffer in the order of the format: envelope opening, header, pages with their elements, end
 * lines, envelope closing. Each element goes through std::visit to the write_element overload of
 * its kind. The order of calls is the order of lines in the result, so moving a call changes what
 * is written.
 */
#include "document_writer.hpp"

#include "document_format.hpp"
#include "number_text.hpp"
#include "text_codec.hpp"

#include <span>

namespace kworender {
namespace {

// Collects the output in one string. The methods that add a line put its line feed themselves, so
// callers pass text without one.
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
    // min_digits pads short numbers: key N, value 3 and four digits give ".N 0003".
    void number(char key, int32_t value, int min_digits = 1) {
        key_prefix(key);
        append_number(text_, value, min_digits);
        text_ += '\n';
    }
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
        // A break left in the value would start a line of its own in the document; a CR LF pair
        // becomes two spaces.
        for (char c : value) {
            text_ += (c == '\n' || c == '\r') ? ' ' : c;
        }
        text_ += '\n';
    }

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

void write_element(Lines& out, const Box& box) {
    out.line(format::BOX);
    out.number('X', box.x);
    out.number('Y', box.y);
    out.number('W', box.w);
    out.number('H', box.h);
    out.number('S', box.shade);
    out.number('T', box.thickness);
    out.number('N', box.number, format::NUMBER_DIGITS);
}

void write_element(Lines& out, const Line& line) {
    out.line(format::LINE);
    out.number('X', line.x);
    out.number('Y', line.y);
    out.number('W', line.w);
    out.number('H', line.h);
    out.number('T', line.thickness);
    out.number('N', line.number, format::NUMBER_DIGITS);
}

void write_element(Lines& out, const Arrow& arrow) {
    out.line(format::ARROW);
    out.number('X', arrow.x);
    out.number('Y', arrow.y);
    out.number('T', arrow.size);
    out.one_line('O', std::string_view(&arrow.direction, 1));
    out.number('N', arrow.number, format::NUMBER_DIGITS);
}

void write_element(Lines& out, const Text& text) {
    out.line(format::TEXT);
    out.number('X', text.x);
    out.number('Y', text.y);
    out.number('H', text.size);
    out.number('B', text.bold);
    out.line(format::TEXT_ALIGNMENT);
    out.number('N', text.number, format::NUMBER_DIGITS);
    // An empty style gets no .S line at all, rather than a .S with nothing after it.
    if (!text.style.empty()) {
        out.one_line('S', text.style);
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
    // The count is the document's own field as stored, not pages.size().
    out.number('P', document.page_count);
    for (const Page& page : document.pages) {
        // A page without a number writes its elements with no PAGE block before them. It belongs
        // first: after a numbered page its elements would run on as that page's.
        if (page.number) {
            out.line(format::PAGE);
            out.number('P', *page.number, format::PAGE_DIGITS);
            out.lines(format::PAGE_FIXED);
        }
        for (const Element& element : page.elements) {
            std::visit([&](const auto& each) { write_element(out, each); }, element);
        }
    }
    out.lines(format::END);
    if (document.envelope) {
        out.lines(format::ENVELOPE_CLOSE);
    }
    return out.take();
}

} // namespace kworender
