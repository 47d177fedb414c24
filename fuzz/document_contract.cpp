/*
 * Parses written output with a table-driven reader and aborts at the first departure from the
 * tables. read_elements takes a keyword line from Lines, looks up its Schema, then walks that
 * schema's keys in order, passing each value to check_value, which picks the check by the key's
 * ValueForm. Failures go through require to contract_violated, which does not return, so code
 * after a check may rely on it. The elements returned hold views into the document's text, which
 * must outlive them. CapturedStream supplies such text from calls that write to a FILE.
 */
#include "document_contract.hpp"

#include <charconv>
#include <cstdlib>
#include <span>

namespace kwo_fuzz {
namespace {

enum class ValueForm {
    integer,      // "%d"
    field_number, // "%04d"
    page_number,  // "%02d"
    arrow_letter, // one of R L D U
    fixed,        // always the same text
    style,        // one line of caller text
    content,      // TEXT content in the mode's form
};

// One expected property line. The member fixed is compared only for ValueForm::fixed, and an
// optional key may be absent without failing the block.
struct Key {
    char key;
    ValueForm form;
    std::string_view fixed = {};
    bool optional = false;
};

constexpr Key PAGE_KEYS[] = {{'P', ValueForm::page_number},
                             {'O', ValueForm::fixed, "0"},
                             {'M', ValueForm::fixed, "0"},
                             {'F', ValueForm::fixed, "L"},
                             {'2', ValueForm::fixed, "0"}};
constexpr Key BOX_KEYS[] = {{'X', ValueForm::integer},     {'Y', ValueForm::integer},
                            {'W', ValueForm::integer},     {'H', ValueForm::integer},
                            {'S', ValueForm::integer},     {'T', ValueForm::integer},
                            {'N', ValueForm::field_number}};
constexpr Key LINE_KEYS[] = {{'X', ValueForm::integer}, {'Y', ValueForm::integer},
                             {'W', ValueForm::integer}, {'H', ValueForm::integer},
                             {'T', ValueForm::integer}, {'N', ValueForm::field_number}};
constexpr Key ARROW_KEYS[] = {{'X', ValueForm::integer},
                              {'Y', ValueForm::integer},
                              {'T', ValueForm::integer},
                              {'O', ValueForm::arrow_letter},
                              {'N', ValueForm::field_number}};
// S is the only optional key in these tables. It sits before E, so a block without a style goes
// straight from N to E.
constexpr Key TEXT_KEYS[] = {{'X', ValueForm::integer},         {'Y', ValueForm::integer},
                             {'H', ValueForm::integer},         {'B', ValueForm::integer},
                             {'A', ValueForm::fixed, "0"},      {'N', ValueForm::field_number},
                             {'S', ValueForm::style, {}, true}, {'E', ValueForm::content}};

// The order of keys is the order the lines must have. The span refers to one of the constant
// tables above, so a Schema owns nothing.
struct Schema {
    std::string_view keyword;
    std::span<const Key> keys;
};

constexpr Schema SCHEMAS[] = {
    {"PAGE", PAGE_KEYS},   {"BOX", BOX_KEYS},   {"LINE", LINE_KEYS},
    {"ARROW", ARROW_KEYS}, {"TEXT", TEXT_KEYS},
};

// Matches the whole line exactly, so a trailing space or carriage return makes the keyword unknown
// and gives null.
const Schema* schema_of(std::string_view keyword) {
    for (const Schema& schema : SCHEMAS) {
        if (schema.keyword == keyword) {
            return &schema;
        }
    }
    return nullptr;
}

// The number zero-filled to at least width characters, sign included, as "%0*d" writes it.
std::string padded(int32_t value, int width) {
    // The longest int32_t, -2147483648, takes 11 characters, so to_chars cannot run out of room
    // and its error code needs no check.
    char digits[16];
    char* end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    std::string text(digits, end);
    // Zeros go after a minus sign: -5 at width 4 becomes "-005", not "00-5".
    const std::size_t sign = value < 0 ? 1u : 0u;
    if (text.size() < static_cast<std::size_t>(width)) {
        text.insert(sign, static_cast<std::size_t>(width) - text.size(), '0');
    }
    return text;
}

// from_chars takes no leading space or plus sign and reports empty or overflowing input as an
// error. The end check refuses trailing bytes, as in "12x".
int32_t parsed_number(std::string_view value) {
    int32_t number = 0;
    const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), number);
    require(error == std::errc{} && end == value.data() + value.size(),
            "a decimal number that fits 32 bits", value);
    return number;
}

// A value must be a number written exactly as "%0*d" writes it.
void check_number(std::string_view value, int width) {
    // Parsing and printing again catches spellings that have the right value but the wrong form:
    // at width 4, "12" parses to 12, prints as "0012" and fails. At width 1, "007" and "-0" fail
    // the same way.
    require(padded(parsed_number(value), width) == value, "a number in its printed form", value);
}

// Line feeds need no test here because Lines has already split on them.
bool is_one_line(std::string_view value) {
    return value.find('\r') == std::string_view::npos && value.find('\0') == std::string_view::npos;
}

// In envelope mode the content is XML text: no control byte but tab, no markup characters,
// and an ampersand only as the start of one of the five entities.
bool is_xml_text(std::string_view value) {
    constexpr std::string_view ENTITIES[] = {"&amp;", "&lt;", "&gt;", "&quot;", "&apos;"};
    for (std::size_t at = 0; at < value.size(); ++at) {
        const char c = value[at];
        // A NUL passes this test; check_value refuses it beforehand through is_one_line. Bytes
        // from 0x80 up pass whether char is signed or not.
        if ((c >= '\x01' && c <= '\x1F' && c != '\t') || c == '<' || c == '>' || c == '"' ||
            c == '\'') {
            return false;
        }
        if (c == '&') {
            bool entity = false;
            for (std::string_view e : ENTITIES) {
                // substr stops at the end of the value, so a cut-off "&am" matches no entity.
                // After a match the loop simply goes on through the entity's letters, which are
                // ordinary characters.
                entity = entity || value.substr(at, e.size()) == e;
            }
            if (!entity) {
                return false;
            }
        }
    }
    return true;
}

void check_value(const Key& key, std::string_view value, bool envelope) {
    switch (key.form) {
    case ValueForm::integer:
        check_number(value, 1);
        break;
    case ValueForm::field_number:
        check_number(value, 4);
        break;
    case ValueForm::page_number:
        check_number(value, 2);
        break;
    case ValueForm::arrow_letter:
        require(value == "R" || value == "L" || value == "D" || value == "U", "an arrow letter",
                value);
        break;
    case ValueForm::fixed:
        require(value == key.fixed, "the fixed value of the key", value);
        break;
    case ValueForm::style:
        require(is_one_line(value), "a style on one line", value);
        if (envelope) {
            require(is_xml_text(value), "a style escaped for XML", value);
        }
        break;
    case ValueForm::content:
        require(is_one_line(value), "content on one line", value);
        if (envelope) {
            require(is_xml_text(value), "content escaped for XML", value);
        } else {
            require(value.find(',') == std::string_view::npos, "no comma in plain content", value);
        }
        break;
    }
}

// The space after the key is required even when the value is empty, so ".E " is a valid line with
// empty content and ".E" is not.
bool is_property_line(std::string_view line, char key) {
    return line.size() >= 3 && line[0] == '.' && line[1] == key && line[2] == ' ';
}

// Reads a document line by line; every line must end in a line feed.
class Lines {
  public:
    explicit Lines(std::string_view text) : text_(text) {}

    bool done() const { return at_ == text_.size(); }

    // Looks at the next line without consuming it, which lets read_elements test for an optional
    // key. Calling it when done() is true finds no line feed and aborts, so callers test done()
    // first.
    std::string_view peek() const {
        const std::size_t end = text_.find('\n', at_);
        require(end != std::string_view::npos, "every line ends in a line feed", text_.substr(at_));
        return text_.substr(at_, end - at_);
    }

    std::string_view next() {
        const std::string_view line = peek();
        // The extra one skips the line feed. peek has proved it is there, so at_ never passes the
        // end of the text and done() can compare for equality.
        at_ += line.size() + 1;
        return line;
    }

  private:
    std::string_view text_;
    std::size_t at_ = 0;
};

} // namespace

void contract_violated(std::string_view rule, std::string_view detail) {
    std::string shown;
    // Only the first 200 bytes of the detail are shown, which bounds the message for long
    // documents.
    for (char byte : detail.substr(0, 200)) {
        // The unsigned value keeps the shift and mask below within HEX: byte 0xE9 gives indexes 14
        // and 9, printed as \xE9.
        const auto c = static_cast<unsigned char>(byte);
        if (c >= 0x20 && c < 0x7F) {
            shown += byte;
        } else {
            constexpr char HEX[] = "0123456789ABCDEF";
            shown += {'\\', 'x', HEX[c >> 4], HEX[c & 15]};
        }
    }
    // A string_view need not end in a NUL, so the rule is printed with an explicit length.
    std::fprintf(stderr, "document contract broken: expected %.*s; got \"%s\"\n",
                 static_cast<int>(rule.size()), rule.data(), shown.c_str());
    std::abort();
}

std::string_view Element::value(char key) const {
    for (const Property& property : properties) {
        if (property.key == key) {
            return property.value;
        }
    }
    contract_violated("a block with this key", std::string_view(&key, 1));
}

// Aborts if the key is missing or its value is not a number, such as the letter under an arrow's
// O.
int32_t Element::number(char key) const {
    return parsed_number(value(key));
}

// An empty document gives an empty vector. The envelope flag changes only the checks on style and
// content values.
std::vector<Element> read_elements(std::string_view document, bool envelope) {
    std::vector<Element> elements;
    Lines lines(document);
    while (!lines.done()) {
        const std::string_view keyword = lines.next();
        const Schema* schema = schema_of(keyword);
        require(schema != nullptr, "the keyword line of a PAGE, BOX, LINE, ARROW or TEXT block",
                keyword);
        Element element{keyword, {}};
        for (const Key& key : schema->keys) {
            // A missing optional line is left unread for the next key. At the end of the document
            // the key is skipped too, and the next required key then reports the incomplete block.
            if (key.optional && (lines.done() || !is_property_line(lines.peek(), key.key))) {
                continue;
            }
            require(!lines.done(), "the rest of the block", keyword);
            const std::string_view line = lines.next();
            require(is_property_line(line, key.key), "the block's next property line", line);
            const std::string_view value = line.substr(3);
            check_value(key, value, envelope);
            element.properties.push_back({key.key, value});
        }
        // A surplus property line is not caught inside the block; the next round reads it as a
        // keyword and fails there.
        elements.push_back(std::move(element));
    }
    return elements;
}

CapturedStream::CapturedStream() : stream_(open_memstream(&buffer_, &size_)) {
    require(stream_ != nullptr, "a memory stream to capture the output");
}

CapturedStream::~CapturedStream() {
    // Closing comes first because fclose still writes to the buffer and updates buffer_ and size_.
    // The memory from open_memstream belongs to the caller, hence the free.
    std::fclose(stream_);
    std::free(buffer_);
}

std::string_view CapturedStream::text() {
    // open_memstream brings buffer_ and size_ up to date only on a flush or close. The view
    // returned holds until the next write to the stream or its destruction, since the buffer may
    // move as it grows.
    std::fflush(stream_);
    return {buffer_, size_};
}

} // namespace kwo_fuzz
