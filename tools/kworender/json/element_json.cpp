#include "element_json.hpp"

#include "json_strings.hpp"

#include "document/document_format.hpp"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdint>
#include <string>
#include <type_traits>
#include <variant>

namespace kworender::json {
namespace {

using namespace document;

// A letter's name in words; the reader takes only the letters the format lists.
template <typename Kind>
std::string_view letter_name(const format::Property<Kind>& property, const Kind& element) {
    const std::size_t at = property.line.find(element.*property.letter);
    return property.letter_names[std::min(at, property.letter_names.size() - 1)];
}

void append_value(std::string& out, int32_t value) {
    std::array<char, 12> digits{};
    const auto end = std::to_chars(digits.data(), digits.data() + digits.size(), value).ptr;
    out.append(digits.data(), end);
}

// Appends ,"name":value for each of the element's numbers and letters but its number, named
// and in the order the JSON gives them; a letter's name and a flag's words need no escaping.
template <typename Kind>
void append_values(std::string& out, const Kind& element) {
    format::for_each_value_but_number<Kind>([&](const auto& property) {
        if constexpr (std::is_same_v<std::decay_t<decltype(property)>, format::Property<Kind>>) {
            out += ",\"";
            out += property.name;
            out += "\":";
            if (property.kind == format::PropertyKind::letter) {
                out += '"';
                out += letter_name(property, element);
                out += '"';
            } else if (property.flag) {
                const int32_t value = element.*property.number;
                out += value == 1 ? "true" : "false";
                if (value != 0 && value != 1) {
                    out += ",\"";
                    out += property.key;
                    out += "\":";
                    append_value(out, value);
                }
            } else {
                append_value(out, element.*property.number);
            }
        }
    });
}

// The start of an element's object: its type, its number and its values, without the
// closing brace.
template <typename Kind>
void append_head(std::string& out, const Kind& element) {
    out += "{\"type\":\"";
    out += format::format_of<Kind>().keyword;
    out += "\",\"number\":";
    append_value(out, element.number);
    append_values(out, element);
}

// The inside of a JSON string (no quotes) written a piece at a time: Windows-1252 bytes
// gathered into pieces of at most 64 KiB and each escaped as the JSON writer escapes a whole
// string, character by character, so the pieces join into the same bytes.
template <typename Write>
class StringPieces {
  public:
    explicit StringPieces(Write& write) : write_(write) {}

    void add(std::string_view bytes) {
        while (!bytes.empty()) {
            const std::size_t room = PIECE - piece_.size();
            piece_.append(bytes.substr(0, room));
            bytes.remove_prefix(std::min(room, bytes.size()));
            if (piece_.size() == PIECE) {
                flush();
            }
        }
    }

    void flush() {
        if (!piece_.empty()) {
            const std::string quoted = unicode_string(piece_).dump();
            write_(std::string_view(quoted).substr(1, quoted.size() - 2));
            piece_.clear();
        }
    }

  private:
    static constexpr std::size_t PIECE = std::size_t{1} << 16;
    Write& write_;
    std::string piece_;
};

// Calls each(bytes, bold) for each stretch of the content between weight switches, none
// empty; the first is bold when ".B" is 1, as view draws it.
template <typename Each>
void for_each_stretch(const Text& e, Each&& each) {
    const std::string_view content = e.content;
    bool bold = e.bold == 1;
    for (std::size_t start = 0; start < content.size();) {
        const std::size_t end = std::min(content.find(TOGGLE_MARK, start), content.size());
        if (end > start) {
            each(content.substr(start, end - start), bold);
        }
        bold = !bold;
        start = end + 1;
    }
}

// A TEXT element's JSON, written a member and a piece at a time in the bytes one object of it
// would dump to: the type, the numbers, the style when it has one, the text without its
// weight switches, then its runs of one weight, none empty (a run goes on across a pair of
// switches with nothing between them). A line of millions of switches so needs no memory
// beyond its element. head is a buffer for its first members, kept from element to element.
template <typename Write>
void write_text_json(const Text& e, Write& write, std::string_view last_members,
                     std::string& head) {
    head.clear();
    append_head(head, e);
    write(head);
    if (!e.style.empty()) {
        write(",\"style\":" + unicode_string(e.style).dump());
    }
    StringPieces<Write> text(write);
    write(",\"text\":\"");
    for_each_stretch(e, [&](std::string_view bytes, bool) { text.add(bytes); });
    text.flush();
    write("\",\"runs\":[");
    bool open = false;
    bool run_bold = false;
    const auto end_run = [&] {
        text.flush();
        write(run_bold ? "\",\"bold\":true}" : "\",\"bold\":false}");
    };
    for_each_stretch(e, [&](std::string_view bytes, bool bold) {
        if (open && bold != run_bold) {
            end_run();
            write(",");
            open = false;
        }
        if (!open) {
            write("{\"text\":\"");
            open = true;
            run_bold = bold;
        }
        text.add(bytes);
    });
    if (open) {
        end_run();
    }
    write("]");
    if (!last_members.empty()) {
        write(last_members);
    }
    write("}");
}

} // namespace

void ElementJsonWriter::write(const Element& element, const WritePiece& write,
                              std::string_view last_members) {
    std::visit(
        [&](const auto& e) {
            if constexpr (std::is_same_v<std::decay_t<decltype(e)>, Text>) {
                write_text_json(e, write, last_members, object_);
            } else {
                object_.clear();
                append_head(object_, e);
                object_ += last_members;
                object_ += '}';
                write(object_);
            }
        },
        element);
}

} // namespace kworender::json
