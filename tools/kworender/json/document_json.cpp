#include "document_json.hpp"

#include "json_strings.hpp"

#include "io/tool_error.hpp"

#include <nlohmann/json.hpp>

#include <array>
#include <cerrno>
#include <cstring>
#include <string>
#include <string_view>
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
    return std::fwrite(text.data(), 1, text.size(), out) == text.size();
}

bool write_value(std::FILE* out, const ordered_json& value) {
    return write_text(out, value.dump());
}

std::string_view direction_name(char letter) {
    switch (letter) {
    case 'R':
        return "right";
    case 'L':
        return "left";
    case 'D':
        return "down";
    default:
        return "up";
    }
}

// The content split where its weight switches, as (Windows-1252 bytes, bold) pieces of one
// weight, none empty; the first is bold when ".B" is 1 (as view draws it).
std::vector<std::pair<std::string, bool>> weight_pieces(const Text& text) {
    std::vector<std::pair<std::string, bool>> pieces;
    bool bold = text.bold == 1;
    for (const char c : text.content) {
        if (c == TOGGLE_MARK) {
            bold = !bold;
        } else if (!pieces.empty() && pieces.back().second == bold) {
            pieces.back().first += c;
        } else {
            pieces.emplace_back(std::string(1, c), bold);
        }
    }
    return pieces;
}

std::string without_marks(const std::string& content) {
    std::string text;
    for (const char c : content) {
        if (c != TOGGLE_MARK) {
            text += c;
        }
    }
    return text;
}

// Each kind's JSON object, made once with its names in order and refilled for every element,
// so that an element costs no allocation for the names and the numbers.
class ElementJson {
  public:
    const ordered_json& operator()(const Element& element) {
        return std::visit([this](const auto& e) -> const ordered_json& { return fill(e); },
                          element);
    }

  private:
    static void place(ordered_json& object, int32_t x, int32_t y, int32_t number) {
        object["number"] = number;
        object["x"] = x;
        object["y"] = y;
    }

    const ordered_json& fill(const Box& e) {
        place(box_, e.x, e.y, e.number);
        box_["width"] = e.w;
        box_["height"] = e.h;
        box_["shade"] = e.shade;
        box_["thickness"] = e.thickness;
        return box_;
    }

    const ordered_json& fill(const LineElement& e) {
        place(line_, e.x, e.y, e.number);
        line_["width"] = e.w;
        line_["height"] = e.h;
        line_["thickness"] = e.thickness;
        return line_;
    }

    const ordered_json& fill(const Arrow& e) {
        place(arrow_, e.x, e.y, e.number);
        arrow_["size"] = e.size;
        arrow_["direction"] = direction_name(e.direction);
        return arrow_;
    }

    const ordered_json& fill(const Text& e) {
        ordered_json& text = e.style.empty() ? text_ : styled_text_;
        place(text, e.x, e.y, e.number);
        text["size"] = e.size;
        text["weight"] = e.bold;
        if (!e.style.empty()) {
            text["style"] = unicode_string(e.style);
        }
        text["text"] = unicode_string(without_marks(e.content));
        ordered_json& runs = text["runs"];
        runs.clear();
        for (const auto& [piece, bold] : weight_pieces(e)) {
            ordered_json run = {{"text", unicode_string(piece)}};
            if (bold) {
                run["bold"] = true;
            }
            runs.push_back(std::move(run));
        }
        return text;
    }

    ordered_json box_ = {{"type", "BOX"}, {"number", 0}, {"x", 0},     {"y", 0},
                         {"width", 0},    {"height", 0}, {"shade", 0}, {"thickness", 0}};
    ordered_json line_ = {{"type", "LINE"}, {"number", 0}, {"x", 0},        {"y", 0},
                          {"width", 0},     {"height", 0}, {"thickness", 0}};
    ordered_json arrow_ = {{"type", "ARROW"}, {"number", 0}, {"x", 0},
                           {"y", 0},          {"size", 0},   {"direction", ""}};
    ordered_json text_ = {
        {"type", "TEXT"}, {"number", 0}, {"x", 0},     {"y", 0},
        {"size", 0},      {"weight", 0}, {"text", ""}, {"runs", ordered_json::array()}};
    ordered_json styled_text_ = {{"type", "TEXT"}, {"number", 0}, {"x", 0},
                                 {"y", 0},         {"size", 0},   {"weight", 0},
                                 {"style", ""},    {"text", ""},  {"runs", ordered_json::array()}};
};

// The pages array as the reader hands pages and elements over.
class PagesWriter {
  public:
    explicit PagesWriter(std::FILE* out) : out_(out) { write("["); }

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
        write(element_json_(element).dump());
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

    void end_page() {
        if (page_open_) {
            write("]}");
            page_open_ = false;
        }
    }

    std::FILE* out_;
    ElementJson element_json_;
    std::size_t pages_ = 0;
    std::size_t elements_ = 0;
    bool page_open_ = false;
};

void member(std::FILE* out, std::string_view name, const ordered_json& value) {
    write_value(out, ordered_json(name));
    write_text(out, ":");
    write_value(out, value);
    write_text(out, ",");
}

// The brackets the JSON text copied so far leaves open, outside its strings.
class OpenBrackets {
  public:
    void scan(std::string_view text) {
        for (const char c : text) {
            if (in_string_) {
                in_string_ = escaped_ || c != '"';
                escaped_ = !escaped_ && c == '\\';
            } else if (c == '"') {
                in_string_ = true;
            } else if (c == '[' || c == '{') {
                open_.push_back(c);
            } else if ((c == ']' || c == '}') && !open_.empty()) {
                open_.pop_back();
            }
        }
    }

    std::string closers() const {
        std::string text;
        for (auto it = open_.rbegin(); it != open_.rend(); ++it) {
            text += *it == '[' ? ']' : '}';
        }
        return text;
    }

  private:
    std::vector<char> open_;
    bool in_string_ = false;
    bool escaped_ = false;
};

// Ends an output whose pages could not all be read back as a whole JSON object that says so:
// the pages written so far, closed, and an "error" member; then reports the failure.
[[noreturn]] void fail_read_back(std::FILE* to, const OpenBrackets& open, bool started, int error) {
    const std::string message = "cannot read back the JSON pages from their temporary file: " +
                                std::string(std::strerror(error));
    write_text(to, (started ? open.closers() : "null") +
                       ",\"error\":" + ordered_json(message).dump() + "}\n");
    throw ToolError(message);
}

// Copies the pages onto the output a line at a time, each ending in a whole page or element
// (the separator after it held back until more follows), so that a read failing part way
// still leaves a whole JSON object.
void copy_stream(std::FILE* from, std::FILE* to) {
    OpenBrackets open;
    bool started = false;
    if (std::fseek(from, 0, SEEK_SET) != 0) {
        fail_read_back(to, open, started, errno);
    }
    std::string pending; // read, not yet written: past the last line's end
    std::array<char, 1 << 16> buffer;
    std::size_t read = 0;
    while ((read = std::fread(buffer.data(), 1, buffer.size(), from)) > 0) {
        pending.append(buffer.data(), read);
        std::size_t end = pending.rfind('\n');
        if (end == std::string::npos) {
            continue;
        }
        if (end > 0 && pending[end - 1] == ',') {
            --end;
        }
        const std::string_view whole(pending.data(), end);
        if (!write_text(to, whole)) {
            return; // the output has failed: no use reading on
        }
        open.scan(whole);
        started = started || end > 0;
        pending.erase(0, end);
    }
    if (std::ferror(from)) {
        fail_read_back(to, open, started, errno);
    }
    write_text(to, pending);
}

} // namespace

ReadResult write_pages_json(io::LineSource& lines, std::FILE* pages, std::size_t max_errors) {
    PagesWriter writer(pages);
    const DocumentVisitor visitor{[&writer](std::optional<int32_t> number) { writer.page(number); },
                                  [&writer](Element&& element) { writer.element(element); }};
    ReadResult result = visit_document(lines, visitor, max_errors);
    writer.finish();
    return result;
}

void write_document_json(std::FILE* out, const Document& header, std::FILE* pages,
                         const JsonOptions& options) {
    write_text(out, "{");
    member(out, "title", unicode_string(header.form_title));
    member(out, "language", unicode_string(header.language));
    member(out, "page_count", header.page_count);
    member(out, "envelope", header.envelope.has_value());
    if (options.guids && header.envelope) {
        member(out, "guids",
               {{"user", unicode_string(header.envelope->user_guid)},
                {"password", unicode_string(header.envelope->password_guid)}});
    }
    write_text(out, "\"pages\":");
    copy_stream(pages, out);
    write_text(out, "}\n");
}

} // namespace kworender::json
