// Fuzz target: the document path of kworender preview. A document, either written by the
// library from calls the input spells (first byte odd) or the input's raw bytes (first byte
// even), goes through the tool's document reader and every page it holds through the SVG
// writer. Each page must be well-formed XML holding only the writer's own elements and
// attributes, each TEXT element's content must come out as that element's text and nothing
// else, and a document the library wrote must read back without an error. An envelope
// document the library wrote must be XML that expat reads after a Windows-1252 decoding,
// whatever bytes its strings held. The same document goes through kworender json too: its
// pages are always a valid JSON array and, for a well-formed document, the whole output is
// valid JSON (UTF-8 included) holding every page and element the reader read, each TEXT's
// runs making up its text, and each flag (bold, large) with its raw value where it cannot say
// it.
#include "document_contract.hpp"
#include "envelope_xml.hpp"
#include "fuzz_input.hpp"

#include "document/document_reader.hpp"
#include "document/read_errors.hpp"
#include "document/windows_1252.hpp"
#include "io/stream.hpp"
#include "pages/svg_page.hpp"
#include "scratch_file.h"
#include "json/document_json.hpp"

#include "KWORenderMgmt.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace {

using namespace kworender::document;
using namespace kworender::pages;
using namespace kworender::json;
using kwo_fuzz::require;
using kworender::io::lines_of;
using kworender::io::Stream;

std::string text_of(std::span<const uint8_t> bytes) {
    return {bytes.begin(), bytes.end()};
}

struct LibraryDocument {
    std::string text;
    bool envelope;
};

// A document from library calls: the header, then calls chosen by the input until it ends.
LibraryDocument library_document(kwo_fuzz::FuzzInput& input) {
    kwo_fuzz::CapturedStream stream;
    std::FILE* out = stream.out();
    const int envelope = input.u8() & 1;
    const int pages = input.i16();
    const std::string title = text_of(input.until_nul(40));
    const std::string language = text_of(input.until_nul(8));
    const std::string user = text_of(input.until_nul(40));
    const std::string password = text_of(input.until_nul(40));
    KWO_WriteHeader(envelope, out, pages, title.c_str(), language.c_str(), user.c_str(),
                    password.c_str());
    KWO_Render_InitFieldNum(input.i32());
    for (int call = 0; call < 64 && !input.rest().empty(); ++call) {
        switch (input.u8() % 5) {
        case 0: {
            const int x1 = input.i16(), y1 = input.i16(), x2 = input.i16(), y2 = input.i16();
            const int width = input.i16();
            const int fill = input.u8() % 4;
            KWO_Render_Rect(out, x1, y1, x2, y2, 0, 0, width, 0, fill,
                            static_cast<uint32_t>(input.i32()));
            break;
        }
        case 1: {
            const int x = input.i16(), y1 = input.i16(), y2 = input.i16();
            KWO_Render_Triangle(out, x, y1, 0, y2, input.u8() % 5, 0, 0, 0, 0);
            break;
        }
        case 2: {
            const int x = input.i16(), y = input.i16();
            const int32_t kind = input.u8();
            const auto variant = static_cast<uint32_t>(input.u8());
            const std::string text = text_of(input.until_nul(64));
            KWO_Render_ValueString(envelope, out, x, y, kind, variant, 0, text.c_str());
            break;
        }
        case 3: {
            const int x = input.i16(), y = input.i16();
            const int font = input.u8(), size = input.u8(), size_switch = input.u8();
            const std::string text = text_of(input.until_nul(input.u8()));
            KWO_Render_RTF_String(envelope, out, static_cast<int>(text.size()), x, y, 0, 0, font,
                                  size, size_switch, 0, text.c_str());
            break;
        }
        default:
            // No form file is there, so this writes the PAGE block alone.
            KWO_VOXL_Render(envelope, out, input.i16(), "/nonexistent/kwo-fuzz/page.vxo", "page");
            break;
        }
    }
    KWO_WriteEnd(envelope, out);
    return {std::string(stream.text()), envelope != 0};
}

// The writer's elements, each with the attributes it may carry.
struct Allowed {
    std::string_view element;
    std::vector<std::string_view> attributes;
};

const std::vector<Allowed>& allowed_markup() {
    static const std::vector<Allowed> allowed = {
        {"svg", {"xmlns", "width", "height", "viewBox"}},
        {"rect", {"x", "y", "width", "height", "stroke-width", "fill"}},
        {"g", {"fill", "stroke", "font-family"}},
        {"line", {"x1", "y1", "x2", "y2", "stroke-width"}},
        {"polygon", {"points"}},
        {"text", {"x", "y", "font-size", "xml:space"}},
        {"tspan", {"font-weight"}},
    };
    return allowed;
}

const Allowed* find_allowed(std::string_view name) {
    const auto& allowed = allowed_markup();
    const auto found = std::find_if(allowed.begin(), allowed.end(),
                                    [name](const Allowed& a) { return a.element == name; });
    return found == allowed.end() ? nullptr : &*found;
}

bool is_name_char(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
           c == ':';
}

// The code points XML 1.0 allows in text, in UTF-8 that is valid and shortest.
void require_xml_characters(std::string_view text) {
    for (std::size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        std::size_t length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
        require(lead < 0x80 || (lead >= 0xC2 && lead <= 0xF4), "text is valid UTF-8", text);
        require(i + length <= text.size(), "text is valid UTF-8", text);
        char32_t c = length == 1 ? char32_t{lead} : char32_t{lead} & (0x7Fu >> length);
        for (std::size_t k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            require((next & 0xC0) == 0x80, "text is valid UTF-8", text);
            c = c << 6 | (next & 0x3F);
        }
        const char32_t shortest = length == 1   ? 0
                                  : length == 2 ? 0x80
                                  : length == 3 ? 0x800
                                                : 0x10000;
        require(c >= shortest && c <= 0x10FFFF, "text is valid UTF-8", text);
        require(c == '\t' || c == '\n' || c == '\r' || (c >= 0x20 && c < 0xD800) ||
                    (c >= 0xE000 && c < 0xFFFE) || c >= 0x10000,
                "text holds only characters XML allows", text);
        i += length;
    }
}

// Text between tags with its three entities decoded; any other '&' or a '<' is markup the
// writer did not mean.
std::string decode_text(std::string_view raw) {
    std::string text;
    for (std::size_t i = 0; i < raw.size(); ++i) {
        if (raw[i] != '&') {
            text += raw[i];
            continue;
        }
        const std::string_view rest = raw.substr(i);
        if (rest.starts_with("&amp;")) {
            text += '&';
            i += 4;
        } else if (rest.starts_with("&lt;")) {
            text += '<';
            i += 3;
        } else if (rest.starts_with("&gt;")) {
            text += '>';
            i += 3;
        } else {
            kwo_fuzz::contract_violated("an ampersand in text starts one of the entities", raw);
        }
    }
    return text;
}

// The text each TEXT element must show: its content without the weight marks, a tab as a
// space, each byte as its character.
std::string expected_text(const Text& element) {
    std::string text;
    for (const char c : element.content) {
        if (c == TOGGLE_MARK) {
            continue;
        }
        append_utf8(text, c == '\t' ? ' ' : static_cast<unsigned char>(c));
    }
    return text;
}

// Checks one page's SVG: the prolog, then one svg element of the writer's own markup, its
// TEXT elements' text in order.
void check_svg(std::string_view svg, const Page& page) {
    constexpr std::string_view PROLOG = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    require(svg.starts_with(PROLOG), "the page starts with the XML declaration", svg);
    std::vector<std::string> texts;
    for (const Element& element : page.elements) {
        if (const auto* text = std::get_if<Text>(&element)) {
            texts.push_back(expected_text(*text));
        }
    }
    std::size_t next_text = 0;
    std::string current_text;
    std::vector<std::string_view> open;
    bool root_closed = false;
    std::size_t i = PROLOG.size();
    while (i < svg.size()) {
        if (svg[i] != '<') {
            const std::size_t end = std::min(svg.find('<', i), svg.size());
            const std::string_view raw = svg.substr(i, end - i);
            const bool in_text = !open.empty() && (open.back() == "text" || open.back() == "tspan");
            if (in_text) {
                const std::string text = decode_text(raw);
                require_xml_characters(text);
                current_text += text;
            } else {
                require(raw.find_first_not_of('\n') == std::string_view::npos,
                        "outside text elements there are only line feeds", raw);
            }
            i = end;
            continue;
        }
        require(!root_closed, "nothing follows the svg element but a line feed", svg.substr(i));
        const std::size_t close = svg.find('>', i);
        require(close != std::string_view::npos, "every tag is closed", svg.substr(i));
        std::string_view tag = svg.substr(i + 1, close - i - 1);
        i = close + 1;
        if (tag.starts_with('/')) {
            const std::string_view name = tag.substr(1);
            require(!open.empty() && open.back() == name, "end tags match their start tags", tag);
            open.pop_back();
            if (name == "text") {
                require(next_text < texts.size(), "one text element per TEXT element");
                require(current_text == texts[next_text], "a text element shows its TEXT",
                        current_text);
                ++next_text;
            }
            root_closed = open.empty();
            continue;
        }
        const bool empty = tag.ends_with('/');
        if (empty) {
            tag.remove_suffix(1);
        }
        std::size_t name_end = 0;
        while (name_end < tag.size() && is_name_char(tag[name_end])) {
            ++name_end;
        }
        const std::string_view name = tag.substr(0, name_end);
        const Allowed* allowed = find_allowed(name);
        require(allowed != nullptr, "only the writer's elements", tag);
        require(open.empty() == (name == "svg"), "svg is the root and only the root", tag);
        require(name != "tspan" || (!open.empty() && open.back() == "text"),
                "a tspan lies inside a text element", tag);
        if (name == "text") {
            current_text.clear();
        }
        std::vector<std::string_view> seen;
        std::string_view attributes = tag.substr(name_end);
        while (!attributes.empty()) {
            require(attributes.front() == ' ', "attributes are separated by a space", tag);
            const std::size_t equals = attributes.find("=\"");
            require(equals != std::string_view::npos, "an attribute has a quoted value", tag);
            const std::string_view attribute = attributes.substr(1, equals - 1);
            require(std::find(allowed->attributes.begin(), allowed->attributes.end(), attribute) !=
                        allowed->attributes.end(),
                    "only the writer's attributes", tag);
            require(std::find(seen.begin(), seen.end(), attribute) == seen.end(),
                    "no attribute twice", tag);
            seen.push_back(attribute);
            const std::size_t value_end = attributes.find('"', equals + 2);
            require(value_end != std::string_view::npos, "an attribute value is closed", tag);
            const std::string_view value = attributes.substr(equals + 2, value_end - equals - 2);
            require(value.find_first_of("<&") == std::string_view::npos,
                    "attribute values hold no markup", tag);
            attributes.remove_prefix(value_end + 1);
        }
        if (!empty) {
            open.push_back(name);
        } else {
            require(name != "svg" && name != "text", "only leaf elements are empty tags", tag);
            root_closed = open.empty();
        }
    }
    require(root_closed && open.empty(), "the svg element is closed", svg);
    require(svg.ends_with("</svg>\n"), "the page ends with the svg element and a line feed");
    require(next_text == texts.size(), "one text element per TEXT element");
}

// Parses text as JSON, which must succeed: nlohmann/json refuses invalid UTF-8 too.
nlohmann::json parse_json(std::string_view text) {
    try {
        return nlohmann::json::parse(text);
    } catch (const nlohmann::json::exception& error) {
        kwo_fuzz::contract_violated("the output is valid JSON", error.what());
    }
}

// What a stream holds, from its start.
std::string read_back(std::FILE* stream) {
    std::string text;
    require(std::fflush(stream) == 0 && std::fseek(stream, 0, SEEK_SET) == 0,
            "the scratch stream reads back");
    char buffer[4096];
    std::size_t read = 0;
    while ((read = std::fread(buffer, 1, sizeof buffer, stream)) > 0) {
        text.append(buffer, read);
    }
    return text;
}

// A flag's member says whether the value is 1, and the raw value is there under its key
// exactly when the flag cannot say it.
void check_flag(const nlohmann::json& element, const char* name, const char* key, int32_t value) {
    require(element.at(name) == (value == 1), "a flag says whether its value is 1", name);
    const bool raw = value != 0 && value != 1;
    require(element.contains(key) == raw, "a raw value is written when its flag cannot say it",
            key);
    require(!raw || element.at(key) == value, "a raw value is the one the reader read", key);
}

// The members that name a value for what it means, against the element the reader read.
void check_json_values(const nlohmann::json& json, const Element& element) {
    if (const auto* text = std::get_if<Text>(&element)) {
        require(json.at("points") == text->size, "a TEXT's points are its .H");
        check_flag(json, "bold", "B", text->bold);
    } else if (const auto* arrow = std::get_if<Arrow>(&element)) {
        check_flag(json, "large", "T", arrow->size);
    }
}

// The document as kworender json writes it, checked against what the reader read.
void check_json(const std::string& document, const ReadResult& read) {
    const Stream pages(kwo_open_scratch_file());
    require(pages != nullptr, "a scratch file opens");
    const ReadResult result =
        write_pages_json(lines_of(document), pages.get(), MAX_REPORTED_ERRORS);
    require(result.error.has_value() == read.error.has_value(),
            "json finds an error where the reader does");
    require(parse_json(read_back(pages.get())).is_array(), "the pages are an array");
    if (result.error) {
        return;
    }
    kwo_fuzz::CapturedStream out;
    write_document_json(out.out(), result.document, pages.get(), {true});
    const nlohmann::json json = parse_json(out.text());
    require(json.at("pages").size() == read.document.pages.size(), "every page is written");
    for (std::size_t p = 0; p < read.document.pages.size(); ++p) {
        const nlohmann::json& elements = json["pages"][p].at("elements");
        require(elements.size() == read.document.pages[p].elements.size(),
                "every element is written");
        for (std::size_t e = 0; e < elements.size(); ++e) {
            const nlohmann::json& element = elements[e];
            check_json_values(element, read.document.pages[p].elements[e]);
            if (element.at("type") != "TEXT") {
                continue;
            }
            std::string joined;
            for (const nlohmann::json& run : element.at("runs")) {
                joined += run.at("text").get<std::string>();
            }
            require(joined == element.at("text").get<std::string>(),
                    "a TEXT's runs make up its text");
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    kwo_fuzz::FuzzInput input({data, size});
    const bool from_library = size > 0 && (data[0] & 1) != 0;
    std::string document;
    if (from_library) {
        input.u8();
        const LibraryDocument written = library_document(input);
        if (written.envelope) {
            const kwo_test::XmlReading xml = kwo_test::read_envelope_xml(written.text);
            require(xml.error.empty(), "an envelope document that expat reads", xml.error);
            require(xml.elements ==
                        std::vector<std::string>{"KWOFILE", "userGUID", "passwordGUID", "DATA"},
                    "the envelope's own elements and no others");
        }
        document = written.text;
    } else {
        document.assign(reinterpret_cast<const char*>(data), size);
    }
    const ReadResult result = read_document(document);
    if (from_library) {
        require(!result.error, "a document the library wrote reads back",
                result.error ? result.error->message : std::string());
    }
    for (const Page& page : result.document.pages) {
        check_svg(svg_page(page), page);
    }
    check_json(document, result);
    return 0;
}
