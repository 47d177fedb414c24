#include "document_json.hpp"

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
    return std::fwrite(text.data(), 1, text.size(), out) == text.size();
}

bool write_value(std::FILE* out, const ordered_json& value) {
    return write_text(out, value.dump());
}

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
void write_text_json(const Text& e, Write& write) {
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
    write("]}");
}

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
        std::visit(
            [this](const auto& e) {
                if constexpr (std::is_same_v<std::decay_t<decltype(e)>, Text>) {
                    auto write_piece = [this](std::string_view text) { write(text); };
                    write_text_json(e, write_piece);
                } else {
                    write(element_json_.fill(e).dump());
                }
            },
            element);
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
