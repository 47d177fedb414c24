#include "document_json.hpp"

#include "json_strings.hpp"

#include "io/tool_error.hpp"

#include <nlohmann/json.hpp>

#include <array>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>

namespace kworender::json {
namespace {

using nlohmann::ordered_json;
using namespace document;
using io::ToolError;

void write_text(std::FILE* out, std::string_view text) {
    if (std::fwrite(text.data(), 1, text.size(), out) != text.size()) {
        throw ToolError("cannot write the JSON");
    }
}

void write_value(std::FILE* out, const ordered_json& value) {
    write_text(out, value.dump());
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

// The content split where its weight switches: pieces of one weight, none empty, the first
// bold when ".B" is 1 (as view draws it).
ordered_json text_runs(const Text& text) {
    ordered_json runs = ordered_json::array();
    bool bold = text.bold == 1;
    std::string piece;
    const auto end_piece = [&] {
        if (piece.empty()) {
            return;
        }
        if (!runs.empty() && runs.back().contains("bold") == bold) {
            runs.back()["text"] =
                runs.back()["text"].get<std::string>() + unicode_string(piece).get<std::string>();
        } else {
            ordered_json run = {{"text", unicode_string(piece)}};
            if (bold) {
                run["bold"] = true;
            }
            runs.push_back(std::move(run));
        }
        piece.clear();
    };
    for (const char c : text.content) {
        if (c == TOGGLE_MARK) {
            end_piece();
            bold = !bold;
        } else {
            piece += c;
        }
    }
    end_piece();
    return runs;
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

ordered_json element_json(const Element& element) {
    return std::visit(
        [](const auto& e) -> ordered_json {
            using Kind = std::decay_t<decltype(e)>;
            if constexpr (std::is_same_v<Kind, Box>) {
                return {{"type", "BOX"},    {"number", e.number},
                        {"x", e.x},         {"y", e.y},
                        {"width", e.w},     {"height", e.h},
                        {"shade", e.shade}, {"thickness", e.thickness}};
            } else if constexpr (std::is_same_v<Kind, Line>) {
                return {{"type", "LINE"},
                        {"number", e.number},
                        {"x", e.x},
                        {"y", e.y},
                        {"width", e.w},
                        {"height", e.h},
                        {"thickness", e.thickness}};
            } else if constexpr (std::is_same_v<Kind, Arrow>) {
                return {{"type", "ARROW"}, {"number", e.number},
                        {"x", e.x},        {"y", e.y},
                        {"size", e.size},  {"direction", direction_name(e.direction)}};
            } else {
                ordered_json text = {{"type", "TEXT"}, {"number", e.number}, {"x", e.x},
                                     {"y", e.y},       {"size", e.size},     {"weight", e.bold}};
                if (!e.style.empty()) {
                    text["style"] = unicode_string(e.style);
                }
                text["text"] = unicode_string(without_marks(e.content));
                text["runs"] = text_runs(e);
                return text;
            }
        },
        element);
}

// The pages array as the reader hands pages and elements over.
class PagesWriter {
  public:
    explicit PagesWriter(std::FILE* out) : out_(out) { write_text(out_, "["); }

    void page(std::optional<int32_t> number) {
        end_page();
        // One page or element a line, so that a person can read and grep it too.
        write_text(out_, pages_ ? ",\n" : "\n");
        write_text(out_, "{\"page\":");
        write_value(out_, number ? ordered_json(*number) : ordered_json(nullptr));
        write_text(out_, ",\"elements\":[");
        ++pages_;
        elements_ = 0;
        page_open_ = true;
    }

    void element(const Element& element) {
        write_text(out_, elements_ ? ",\n" : "\n");
        write_value(out_, element_json(element));
        ++elements_;
    }

    void finish() {
        end_page();
        write_text(out_, "]");
    }

  private:
    void end_page() {
        if (page_open_) {
            write_text(out_, "]}");
            page_open_ = false;
        }
    }

    std::FILE* out_;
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

void copy_stream(std::FILE* from, std::FILE* to) {
    if (std::fflush(from) != 0 || std::fseek(from, 0, SEEK_SET) != 0) {
        throw ToolError("cannot read back the JSON pages");
    }
    std::array<char, 1 << 16> buffer;
    std::size_t read = 0;
    while ((read = std::fread(buffer.data(), 1, buffer.size(), from)) > 0) {
        write_text(to, {buffer.data(), read});
    }
    if (std::ferror(from)) {
        throw ToolError("cannot read back the JSON pages");
    }
}

} // namespace

ReadResult write_pages_json(const io::LineSource& lines, std::FILE* pages, std::size_t max_errors) {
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
