#include "element_json.hpp"

#include "json_strings.hpp"

#include "document/document_format.hpp"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdint>
#include <string>
#include <tuple>
#include <type_traits>
#include <variant>

namespace kworender::json {
namespace {

using nlohmann::ordered_json;
using namespace document;

// A letter's name in words; the reader takes only the letters the format lists.
template <typename Kind>
std::string_view letter_name(const format::Property<Kind>& property, const Kind& element) {
    const std::size_t at = property.line.find(element.*property.letter);
    return property.letter_names[std::min(at, property.letter_names.size() - 1)];
}

// Calls each(name, value) for the element's numbers and letters but its number, named and
// in the order the JSON gives them.
template <typename Kind, typename Each>
void for_each_json_value(const Kind& element, Each&& each) {
    format::for_each_value_but_number<Kind>([&](const auto& property) {
        if constexpr (std::is_same_v<std::decay_t<decltype(property)>, format::Property<Kind>>) {
            if (property.kind == format::PropertyKind::number) {
                each(property.name, element.*property.number);
            } else {
                each(property.name, letter_name(property, element));
            }
        }
    });
}

} // namespace

// The JSON object of each kind but TEXT, made once with its names in order and refilled for
// every element, so that an element costs no allocation for the names and the numbers.
class ElementJson {
  public:
    template <typename Kind>
    const ordered_json& fill(const Kind& element) {
        ordered_json& object = std::get<Filled<Kind>>(objects_).object;
        object["number"] = element.number;
        for_each_json_value(element, [&](std::string_view name, const auto& value) {
            object[std::string(name)] = value;
        });
        return object;
    }

  private:
    template <typename Kind>
    struct Filled {
        ordered_json object = first_object();

        static ordered_json first_object() {
            const format::ElementFormat<Kind>& kind_format = format::format_of<Kind>();
            ordered_json object = {{"type", kind_format.keyword}, {"number", 0}};
            for_each_json_value(Kind{}, [&](std::string_view name, const auto& value) {
                object[std::string(name)] = value;
            });
            return object;
        }
    };

    std::tuple<Filled<Box>, Filled<LineElement>, Filled<Arrow>> objects_;
};

namespace {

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
// beyond its element.
template <typename Write>
void write_text_json(const Text& e, Write& write, std::string_view last_members) {
    write("{\"type\":\"" + std::string(format::TEXT) + "\",\"number\":" + std::to_string(e.number));
    for_each_json_value(e, [&](std::string_view name, const auto& value) {
        if constexpr (std::is_same_v<std::decay_t<decltype(value)>, int32_t>) {
            write(",\"" + std::string(name) + "\":" + std::to_string(value));
        } else {
            write(",\"" + std::string(name) + "\":" + ordered_json(value).dump());
        }
    });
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
        write(run_bold ? "\",\"bold\":true}" : "\"}");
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

ElementJsonWriter::ElementJsonWriter() : objects_(std::make_unique<ElementJson>()) {}
ElementJsonWriter::~ElementJsonWriter() = default;

void ElementJsonWriter::write(const Element& element, const WritePiece& write,
                              std::string_view last_members) {
    std::visit(
        [&](const auto& e) {
            if constexpr (std::is_same_v<std::decay_t<decltype(e)>, Text>) {
                write_text_json(e, write, last_members);
            } else {
                const std::string object = objects_->fill(e).dump();
                if (last_members.empty()) {
                    write(object);
                } else {
                    write(std::string_view(object).substr(0, object.size() - 1));
                    write(last_members);
                    write("}");
                }
            }
        },
        element);
}

} // namespace kworender::json
