#include "document_json.hpp"

#include "element_json.hpp"
#include "json_strings.hpp"

#include "document/document_format.hpp"

#include "io/tool_error.hpp"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

namespace kworender::json {
namespace {

using nlohmann::ordered_json;
using namespace document;
using io::ToolError;

// Writes text; false when out failed. The output's own error is reported where it is
// committed, with the output's name, as every command reports it.
bool write_text(std::FILE* out, std::string_view text) {
    // An empty text counts as written: fwrite then returns 0, which equals its size.
    return std::fwrite(text.data(), 1, text.size(), out) == text.size();
}

// The pages array as the reader hands pages and elements over.
class PagesWriter {
  public:
    // The opening bracket goes out at once, so a document without pages still becomes "[", "]"
    // after finish().
    explicit PagesWriter(std::FILE* out) : out_(out) { write("["); }

    // Closes the page before it, then leaves its own elements array open for element(). A page
    // without a number gets null.
    void page(std::optional<int32_t> number) {
        end_page();
        // One page or element a line, so that a person can read and grep it too.
        write(pages_ ? ",\n" : "\n");
        write("{\"page\":");
        write(number ? ordered_json(*number).dump() : "null");
        write(",\"elements\":[");
        ++pages_;
        elements_ = 0;
        page_open_ = true;
    }

    void element(const Element& element) {
        write(elements_ ? ",\n" : "\n");
        element_json_.write(element, write_piece_);
        ++elements_;
    }

    // Ends the array and hands it to the file, so that every write failure (a full /tmp, a
    // file size limit) is known before anything of the JSON goes to the output.
    void finish() {
        end_page();
        write("]");
        if (std::fflush(out_) != 0) {
            fail();
        }
    }

  private:
    void write(std::string_view text) {
        if (!write_text(out_, text)) {
            fail();
        }
    }

    [[noreturn]] static void fail() {
        throw ToolError("cannot write the JSON pages to a temporary file: " +
                        std::string(std::strerror(errno)));
    }

    // Does nothing before the first page, which lets page() and finish() call it unconditionally.
    void end_page() {
        if (page_open_) {
            write("]}");
            page_open_ = false;
        }
    }

    std::FILE* out_;
    ElementJsonWriter element_json_;
    const WritePiece write_piece_ = [this](std::string_view text) { write(text); };
    std::size_t pages_ = 0;
    std::size_t elements_ = 0;
    bool page_open_ = false;
};

// Where JSON text handed over piece by piece can last be ended: right after a bracket outside
// its strings (a whole value, or an array begun), with the brackets still open there.
class JsonCut {
  public:
    // Scans text, which starts at offset of the whole.
    void scan(std::string_view text, std::size_t offset) {
        for (std::size_t i = 0; i < text.size(); ++i) {
            const char c = text[i];
            if (in_string_) {
                in_string_ = escaped_ || c != '"';
                escaped_ = !escaped_ && c == '\\';
                continue;
            }
            if (c == '"') {
                in_string_ = true;
            } else if (c == '[' || c == '{') {
                open_.push_back(c);
            } else if ((c == ']' || c == '}') && !open_.empty()) {
                open_.pop_back();
            }
            if (c == '[' || c == ']' || c == '}') {
                at_ = offset + i + 1;
                open_at_ = open_;
            }
        }
    }

    std::size_t at() const { return at_; }

    // What closes every bracket open at the cut.
    std::string closers() const {
        std::string text;
        for (auto it = open_at_.rbegin(); it != open_at_.rend(); ++it) {
            text += *it == '[' ? ']' : '}';
        }
        return text;
    }

  private:
    std::vector<char> open_;
    std::vector<char> open_at_;
    std::size_t at_ = 0;
    bool in_string_ = false;
    bool escaped_ = false;
};

// Ends an output whose pages could not all be read back as a whole JSON object that says so:
// the pages written so far, closed, and an "error" member; then reports the failure.
[[noreturn]] void fail_read_back(std::FILE* to, const JsonCut& cut, int error) {
    const std::string message = "cannot read back the JSON pages from their temporary file: " +
                                std::string(std::strerror(error));
    write_text(to, (cut.at() > 0 ? cut.closers() : "null") +
                       ",\"error\":" + ordered_json(message).dump() + "}\n");
    throw ToolError(message);
}

// Copies the pages onto the output up to the last place where the JSON can be ended, holding
// back what follows it (a separator, a string) until more is read, so that a read failing part
// way still leaves a whole JSON object. What is held back is never longer than one string of
// the JSON, however long its lines.
void copy_stream(std::FILE* from, std::FILE* to) {
    JsonCut cut;
    if (std::fseek(from, 0, SEEK_SET) != 0) {
        fail_read_back(to, cut, errno);
    }
    std::string held;        // read, not yet written
    std::size_t written = 0; // the offset of held's first byte
    std::array<char, 1 << 16> buffer;
    std::size_t read = 0;
    while ((read = std::fread(buffer.data(), 1, buffer.size(), from)) > 0) {
        cut.scan({buffer.data(), read}, written + held.size());
        held.append(buffer.data(), read);
        if (cut.at() > written) {
            const std::size_t length = cut.at() - written;
            if (!write_text(to, {held.data(), length})) {
                return; // the output has failed: no use reading on
            }
            held.erase(0, length);
            written = cut.at();
        }
    }
    if (std::ferror(from)) {
        fail_read_back(to, cut, errno);
    }
    write_text(to, held);
}

} // namespace

ReadResult write_pages_json(io::LineSource& lines, std::FILE* pages, std::size_t max_errors) {
    PagesWriter writer(pages);
    const DocumentVisitor visitor{[&writer](std::optional<int32_t> number) { writer.page(number); },
                                  [&writer](Element&& element) { writer.element(element); }};
    ReadResult result = visit_document(lines, visitor, max_errors);
    // Closes the array whatever result holds; whether the pages are used is left to the caller.
    writer.finish();
    return result;
}

std::string header_json(const Document& header, const JsonOptions& options) {
    ordered_json object = {{"title", unicode_string(header.form_title)},
                           {"language", unicode_string(header.language)},
                           {"page_count", header.page_count},
                           {"unit", {{"per_inch", format::UNITS_PER_INCH}}},
                           {"envelope", header.envelope.has_value()}};
    if (options.guids && header.envelope) {
        object["guids"] = {{"user", unicode_string(header.envelope->user_guid)},
                           {"password", unicode_string(header.envelope->password_guid)}};
    }
    return object.dump();
}

void write_document_json(std::FILE* out, const Document& header, std::FILE* pages,
                         const JsonOptions& options) {
    // The header's object, open for its pages.
    const std::string object = header_json(header, options);
    write_text(out, std::string_view(object).substr(0, object.size() - 1));
    write_text(out, ",\"pages\":");
    copy_stream(pages, out);
    write_text(out, "}\n");
}

} // namespace kworender::json
