#include "form_source_builder.hpp"

#include "formsource/rich_text_blocks.hpp"
#include "io/file_kinds.hpp"
#include "io/quoted_bytes.hpp"
#include "source_lexer.hpp"
#include "source_numbers.hpp"

#include <algorithm>
#include <map>
#include <optional>
#include <span>
#include <unordered_set>
#include <utility>
#include <vector>

namespace kworender::formsource {

namespace form_format = kwo::form_format;
namespace {

// The record a source line's first word names: rect, text, end or arrow.
const form_format::RecordLayout* layout_for_keyword(std::string_view keyword) {
    for (const form_format::RecordLayout& layout : form_format::STREAM_LAYOUTS) {
        if (layout.name == keyword) {
            return &layout;
        }
    }
    // Null also covers the words record and bytes, which add_line handles before it asks here.
    return nullptr;
}

constexpr int64_t U16_MAX = 0xFFFF;
constexpr int64_t U32_MAX = 0xFFFFFFFF;

// Signed and unsigned values both fit a field: -1 and 0xFFFF are the same 16 bits.
int64_t field_min(std::size_t size) {
    return -(int64_t{1} << (8 * size - 1));
}
// For a 2-byte field the two bounds are -32768 and 65535. int64_t leaves room for the upper bound
// of a 4-byte field, 4294967295, next to negative values.
int64_t field_max(std::size_t size) {
    return (int64_t{1} << (8 * size)) - 1;
}

// Type, revision and length of a record, as a source line gives them or its layout has them.
struct RecordHeaderValues {
    uint8_t type = 0;
    uint8_t revision = form_format::REVISION;
    uint16_t length = 0;
};

constexpr RecordHeaderValues layout_header(const form_format::RecordLayout& layout) {
    return {layout.type, form_format::REVISION, static_cast<uint16_t>(layout.smallest_length)};
}

// Type, revision and length, where the record header holds them.
void append_record_header(formfile::Bytes& bytes, const RecordHeaderValues& values) {
    const std::size_t start = bytes.size();
    bytes.resize(start + form_format::record_header::SIZE);
    const std::span<uint8_t> header = std::span(bytes).subspan(start);
    const uint32_t in_order[] = {values.type, values.revision, values.length};
    static_assert(std::size(in_order) == form_format::record_header::FIELDS.size());
    for (std::size_t i = 0; i < std::size(in_order); ++i) {
        const form_format::Field& field = form_format::record_header::FIELDS[i];
        form_format::store_le(header, field.offset, field.width, in_order[i]);
    }
}

// "type, revision, length": the names of fields, as a line's message lists them.
std::string field_names(std::span<const form_format::Field> fields) {
    std::string names;
    for (const form_format::Field& field : fields) {
        names += (names.empty() ? "" : ", ") + std::string(field.name);
    }
    return names;
}

formfile::Bytes to_bytes(std::string_view text) {
    return formfile::Bytes(text.begin(), text.end());
}

// The key=value tokens of a line, taken one by one; whatever is left over is an error.
class KeyValues {
  public:
    KeyValues(std::string_view item, std::vector<Token> tokens) : item_(item) {
        // A set of the keys seen, so that a line of many fields takes time in proportion to
        // its length, not to its square.
        std::unordered_set<std::string_view> keys;
        // The set holds views into the tokens' own strings, so the tokens are moved to the member
        // only after the loop.
        keys.reserve(tokens.size());
        for (const Token& token : tokens) {
            if (token.key.empty()) {
                throw io::FormatError(item_ + " takes key=value fields here, not " +
                                      io::quote_bytes(token.value));
            }
            if (!keys.insert(token.key).second) {
                throw io::FormatError(item_ + " has " + io::escape_bytes(token.key) + "= twice");
            }
        }
        tokens_ = std::move(tokens);
    }

    // Taking a token removes it, which is how finish() can tell the fields nobody asked for.
    std::optional<Token> take(std::string_view key) {
        const auto found = std::find_if(tokens_.begin(), tokens_.end(),
                                        [&](const Token& t) { return t.key == key; });
        if (found == tokens_.end()) {
            return std::nullopt;
        }
        Token token = std::move(*found);
        tokens_.erase(found);
        return token;
    }

    // An absent key gives nullopt, so that callers can supply their default; a value that is
    // present but of the wrong kind throws.
    std::optional<int64_t> take_number(std::string_view key, int64_t min, int64_t max) {
        const std::optional<Token> token = take(key);
        if (!token) {
            return std::nullopt;
        }
        if (token->quoted) {
            throw io::FormatError(std::string(key) + " must be a number, not a string");
        }
        return parse_source_number(token->value, min, max, key);
    }

    std::optional<formfile::Bytes> take_bytes(std::string_view key) {
        const std::optional<Token> token = take(key);
        if (!token) {
            return std::nullopt;
        }
        if (!token->quoted) {
            throw io::FormatError(std::string(key) + " must be a quoted string");
        }
        return to_bytes(token->value);
    }

    // A field of the record header, a header or an entry: a number in its width's unsigned
    // range.
    std::optional<int64_t> take_unsigned(const form_format::Field& field) {
        return take_number(field.name, 0, field_max(field.width));
    }

    // The record header's fields as given, else those of layout.
    RecordHeaderValues take_record_header(const form_format::RecordLayout& layout) {
        namespace header = form_format::record_header;
        const RecordHeaderValues otherwise = layout_header(layout);
        return {static_cast<uint8_t>(take_unsigned(header::type).value_or(otherwise.type)),
                static_cast<uint8_t>(take_unsigned(header::revision).value_or(otherwise.revision)),
                static_cast<uint16_t>(take_unsigned(header::length).value_or(otherwise.length))};
    }

    // Fails on the first field nobody took, listing the fields the item has.
    void finish(std::string_view fields) const {
        if (!tokens_.empty()) {
            throw io::FormatError(item_ + " has no field " + io::quote_bytes(tokens_.front().key) +
                                  " (fields: " + std::string(fields) + ")");
        }
    }

  private:
    std::string item_;
    std::vector<Token> tokens_;
};

struct HeaderFields {
    RecordHeaderValues header = layout_header(form_format::header::LAYOUT);
    std::optional<uint16_t> count;
};

struct EntryLine {
    std::size_t line = 0;
    formfile::Bytes name;
    std::string label;
    std::optional<uint32_t> offset;
    RecordHeaderValues header = layout_header(form_format::directory_entry::LAYOUT);
};

// The record whose bytes are still growing at the end of body_. start is where its header begins
// in body_, length is set only by an explicit length= and then replaces the measured one, and
// blocks counts block lines but not tail lines.
struct OpenRecord {
    std::size_t line = 0;
    std::size_t start = 0;
    std::optional<uint16_t> length;
    bool takes_blocks = false;
    std::size_t blocks = 0;
};

struct Label {
    std::size_t line = 0;
    std::size_t position = 0; // within the bytes after the directory
};

class FormFileBuilder {
  public:
    // warnings may be null, in which case warnings are dropped.
    explicit FormFileBuilder(std::vector<SourceWarning>* warnings) : warnings_(warnings) {}
    void add_line(std::size_t line, std::vector<Token> tokens);
    // Fails as soon as the file would pass 4 GiB, before the memory for more is taken.
    void check_size() const;
    formfile::Bytes finish();

  private:
    // The order matters: enter() compares these values, and the section only moves forward.
    enum class Section { header, directory, body };

    void add_header(std::vector<Token> tokens);
    void add_entry(std::size_t line, std::vector<Token> tokens);
    void add_form(std::size_t line, const std::vector<Token>& tokens);
    void add_record(std::size_t line, const form_format::RecordLayout* layout,
                    std::vector<Token> tokens);
    void add_block(std::size_t line, const std::vector<Token>& tokens);
    void add_raw_bytes(const std::vector<Token>& tokens, std::string_view keyword);
    void close_record();
    void enter(Section section);

    Section section_ = Section::header;
    HeaderFields header_;
    std::vector<EntryLine> entries_;
    formfile::Bytes body_;
    std::map<std::string, Label> labels_;
    // Holds a value from add_record until close_record, for records of any kind and not just text.
    std::optional<OpenRecord> open_;
    std::vector<SourceWarning>* warnings_;
};

void FormFileBuilder::enter(Section section) {
    // Staying in the same section is allowed. The body comes last and so is never refused, which
    // is why two messages are enough.
    if (section < section_) {
        throw io::FormatError(section == Section::header
                                  ? "the header line comes before everything else"
                                  : "entry lines come before the first form, record or bytes");
    }
    section_ = section;
}

void FormFileBuilder::add_line(std::size_t line, std::vector<Token> tokens) {
    // There must be at least one token; the reading loop skips lines without any.
    const Token keyword = tokens.front();
    tokens.erase(tokens.begin());
    if (!keyword.key.empty() || keyword.quoted) {
        throw io::FormatError(
            "a line starts with a word such as rect or entry, not " +
            io::quote_bytes(keyword.key.empty() ? keyword.value : keyword.key + "="));
    }
    const std::string& word = keyword.value;
    if (word == "block" || word == "tail") {
        // Handled before the section change and close_record below, because these lines extend the
        // open record instead of ending it. Other kinds of record are open too, but do not take
        // blocks.
        if (!open_ || !open_->takes_blocks) {
            throw io::FormatError(word + " lines belong to a text record");
        }
        if (word == "block") {
            add_block(line, tokens);
        } else {
            add_raw_bytes(tokens, word);
        }
        return;
    }
    if (word == "header") {
        enter(Section::header);
        section_ = Section::directory; // one header at most
        add_header(std::move(tokens));
        return;
    }
    if (word == "entry") {
        // A header line is optional: an entry may come first, and the header then keeps its
        // defaults.
        enter(Section::directory);
        add_entry(line, std::move(tokens));
        return;
    }
    enter(Section::body);
    // The previous record must be closed before the new line adds anything, because its length is
    // measured up to the current end of body_.
    close_record();
    if (word == "form") {
        add_form(line, tokens);
    } else if (word == "bytes") {
        add_raw_bytes(tokens, word);
    } else if (word == "record") {
        add_record(line, nullptr, std::move(tokens));
    } else if (const form_format::RecordLayout* layout = layout_for_keyword(word)) {
        add_record(line, layout, std::move(tokens));
    } else {
        throw io::FormatError("unknown line " + io::quote_bytes(word) +
                              " (header, entry, form, rect, text, block, tail, arrow, end, record, "
                              "bytes)");
    }
}

void FormFileBuilder::add_header(std::vector<Token> tokens) {
    const form_format::RecordLayout& layout = form_format::header::LAYOUT;
    KeyValues fields(std::string(layout.name), std::move(tokens));
    header_.header = fields.take_record_header(layout);
    if (auto count = fields.take_unsigned(form_format::header::entry_count)) {
        header_.count = static_cast<uint16_t>(*count);
    }
    fields.finish(field_names(form_format::record_header::FIELDS) + ", " +
                  field_names(layout.fields));
}

void FormFileBuilder::add_entry(std::size_t line, std::vector<Token> tokens) {
    if (tokens.empty() || !tokens.front().quoted || !tokens.front().key.empty()) {
        throw io::FormatError("an entry starts with the form's name in quotes: entry \"FORMA\"");
    }
    EntryLine entry;
    entry.line = line;
    entry.name = to_bytes(tokens.front().value);
    if (entry.name.size() > form_format::directory_entry::name.width) {
        throw io::FormatError("a form name holds at most 32 bytes, this one has " +
                              std::to_string(entry.name.size()));
    }
    tokens.erase(tokens.begin());
    namespace entry_fields = form_format::directory_entry;
    KeyValues fields(std::string(entry_fields::LAYOUT.name), std::move(tokens));
    const std::optional<Token> form = fields.take("form");
    if (auto offset = fields.take_unsigned(entry_fields::offset)) {
        if (form) {
            throw io::FormatError("an entry has form= or offset=, not both");
        }
        entry.offset = static_cast<uint32_t>(*offset);
    } else if (form) {
        if (form->quoted || !is_label(form->value)) {
            throw io::FormatError("form= takes a label, a word without spaces or quotes");
        }
        entry.label = form->value;
    } else if (const std::string name(entry.name.begin(), entry.name.end()); is_label(name)) {
        entry.label = name;
    } else {
        throw io::FormatError(
            "this entry needs form=LABEL or offset=N: its name cannot be a label");
    }
    entry.header = fields.take_record_header(entry_fields::LAYOUT);
    fields.finish("form, " + std::string(entry_fields::offset.name) + ", " +
                  field_names(form_format::record_header::FIELDS));
    entries_.push_back(std::move(entry));
}

void FormFileBuilder::add_form(std::size_t line, const std::vector<Token>& tokens) {
    if (tokens.size() != 1 || tokens[0].quoted || !tokens[0].key.empty() ||
        !is_label(tokens[0].value)) {
        throw io::FormatError("a form line names one label: form FORMA");
    }
    // The label marks the current end of the body, where the next bytes will go. Form lines in a
    // row therefore share one position, and one after the last record marks the end of the file.
    // try_emplace leaves an existing label as it was, so the message can give its line.
    const auto [found, added] = labels_.try_emplace(tokens[0].value, Label{line, body_.size()});
    if (!added) {
        throw io::FormatError("form " + tokens[0].value + " is already placed on line " +
                              std::to_string(found->second.line));
    }
}

void FormFileBuilder::add_record(std::size_t line, const form_format::RecordLayout* layout,
                                 std::vector<Token> tokens) {
    const std::string item = layout ? std::string(layout->name) : "record";
    KeyValues fields(item, std::move(tokens));
    OpenRecord record{line, body_.size(), std::nullopt,
                      layout && layout->type == form_format::text::LAYOUT.type, 0};

    namespace header = form_format::record_header;
    std::string names;
    uint8_t type = 0;
    if (layout) {
        type = layout->type;
    } else {
        const std::optional<int64_t> given = fields.take_unsigned(header::type);
        if (!given) {
            throw io::FormatError("a record line needs type=N");
        }
        type = static_cast<uint8_t>(*given);
        names = std::string(header::type.name) + ", ";
    }
    const auto revision = fields.take_unsigned(header::revision).value_or(form_format::REVISION);
    if (auto length = fields.take_unsigned(header::length)) {
        record.length = static_cast<uint16_t>(*length);
    }
    // The length is filled in when the record is complete.
    append_record_header(body_, {type, static_cast<uint8_t>(revision), 0});

    if (layout) {
        formfile::Bytes values(layout->smallest_length - form_format::record_header::SIZE, 0);
        for (const form_format::Field& field : layout->fields) {
            if (auto value = fields.take_number(field.name, field_min(field.width),
                                                field_max(field.width))) {
                form_format::store_le(values, field.offset - form_format::record_header::SIZE,
                                      field.width, static_cast<uint32_t>(*value));
            }
            names += std::string(field.name) + ", ";
        }
        body_.insert(body_.end(), values.begin(), values.end());
    }
    const std::string_view more = record.takes_blocks ? "" : layout ? "extra" : "payload";
    if (!more.empty()) {
        const formfile::Bytes bytes = fields.take_bytes(more).value_or(formfile::Bytes{});
        body_.insert(body_.end(), bytes.begin(), bytes.end());
        names += std::string(more) + ", ";
    }
    fields.finish(names + std::string(header::revision.name) + ", " +
                  std::string(header::length.name));
    open_ = record;
}

void FormFileBuilder::add_block(std::size_t line, const std::vector<Token>& tokens) {
    const RichTextBlock block = parse_block_line(tokens);
    // The count goes up whether or not warnings are wanted. The first block sees 0 and does not
    // warn; tab stops in the second or a later one do.
    if (open_->blocks++ > 0 && warnings_ && sets_tab_stops(block)) {
        warnings_->push_back({line, std::string(LATER_TAB_STOPS_WARNING)});
    }
    append_block(body_, block);
}

// Serves both bytes and tail lines. The difference lies in add_line: bytes closes the open record
// first, while tail leaves it open, so its bytes count towards the record's length.
void FormFileBuilder::add_raw_bytes(const std::vector<Token>& tokens, std::string_view keyword) {
    if (tokens.size() != 1 || !tokens[0].quoted || !tokens[0].key.empty()) {
        throw io::FormatError(std::string(keyword) + " takes one quoted string: " +
                              std::string(keyword) + " \"\\x00\\x00\"");
    }
    body_.insert(body_.end(), tokens[0].value.begin(), tokens[0].value.end());
}

void FormFileBuilder::close_record() {
    if (!open_) {
        return;
    }
    const std::size_t actual = body_.size() - open_->start;
    // Only a measured length can be too large, as an explicit one was limited to 65535 when it was
    // read. The error carries the record's own line, since reading has usually moved on by the
    // time it closes.
    if (!open_->length && actual > form_format::MAX_RECORD_LENGTH) {
        throw SourceError(open_->line, "the record is " + std::to_string(actual) +
                                           " bytes long, more than its length field holds (" +
                                           std::to_string(form_format::MAX_RECORD_LENGTH) + ")");
    }
    // Replaces the 0 that add_record put in the length field.
    form_format::store_le(body_, open_->start + form_format::record_header::length.offset,
                          form_format::record_header::length.width,
                          open_->length.value_or(static_cast<uint16_t>(actual)));
    open_.reset();
}

void FormFileBuilder::check_size() const {
    if (form_format::streams_begin(entries_.size()) + body_.size() > U32_MAX) {
        throw SourceError(0, "the file would be larger than 4 GiB, beyond its 32-bit offsets");
    }
}

formfile::Bytes FormFileBuilder::finish() {
    close_record();
    if (entries_.size() > U16_MAX) {
        throw SourceError(entries_.back().line, "a directory holds at most 65535 entries");
    }
    check_size();
    // At most 65535 entries: the streams begin far below what a 32-bit size_t holds.
    const auto streams_begin =
        static_cast<std::size_t>(form_format::streams_begin(entries_.size()));
    formfile::Bytes file;
    file.reserve(streams_begin + body_.size());
    append_record_header(file, header_.header);
    formfile::append_le(file, header_.count.value_or(static_cast<uint16_t>(entries_.size())),
                        form_format::header::entry_count.width);
    for (const EntryLine& entry : entries_) {
        uint32_t offset = 0;
        if (entry.offset) {
            offset = *entry.offset;
        } else if (const auto label = labels_.find(entry.label); label != labels_.end()) {
            offset = static_cast<uint32_t>(streams_begin + label->second.position);
        } else {
            throw SourceError(entry.line, "form " + entry.label +
                                              " is never placed: no line \"form " + entry.label +
                                              "\" follows");
        }
        append_record_header(file, entry.header);
        formfile::Bytes name = entry.name;
        name.resize(form_format::directory_entry::name.width, 0);
        file.insert(file.end(), name.begin(), name.end());
        formfile::append_le(file, offset, form_format::directory_entry::offset.width);
    }
    file.insert(file.end(), body_.begin(), body_.end());
    return file;
}

} // namespace

// Codes keep the order of the line. For a=0x40 "Total" the block has one code and the text Total;
// without a quoted string its text stays empty.
RichTextBlock parse_block_line(const std::vector<Token>& tokens) {
    RichTextBlock block;
    for (std::size_t i = 0; i < tokens.size(); ++i) {
        const Token& token = tokens[i];
        if (token.key.empty() && token.quoted) {
            // This also refuses a second string, as the first one is then not the last token.
            if (i + 1 != tokens.size()) {
                throw io::FormatError("a block's text comes last, after its codes");
            }
            if (token.value.find('\0') != std::string::npos) {
                throw io::FormatError("a block's text ends at its first 0x00; put the rest in "
                                      "another block or a tail");
            }
            block.text = to_bytes(token.value);
        } else if (!token.key.empty() && !token.quoted) {
            // The token was split at its equals sign, so it is put together again for parse_code.
            block.codes.push_back(parse_code(token.key + "=" + token.value));
        } else {
            throw io::FormatError("a block holds codes such as a=0x40 and then its text in quotes");
        }
    }
    return block;
}

bool sets_tab_stops(const RichTextBlock& block) {
    return std::any_of(block.codes.begin(), block.codes.end(), [](const RichTextCode& code) {
        // An s code with an empty list of tab stops does not count.
        return code.letter == 's' && !code.tab_stops.empty();
    });
}

formfile::Bytes build_form_file(std::string_view source, std::vector<SourceWarning>* warnings) {
    return build_form_file(io::lines_of(source), warnings);
}

formfile::Bytes build_form_file(io::LineSource& lines, std::vector<SourceWarning>* warnings) {
    FormFileBuilder builder(warnings);
    std::size_t line_number = 0;
    while (std::optional<std::string_view> line = lines()) {
        if (line->ends_with('\n')) {
            line->remove_suffix(1);
        }
        ++line_number;
        if (line_number == 1 && io::starts_as_form_file(*line)) {
            throw io::WrongKindOfFile(std::string(io::FORM_FILE_NOT_SOURCE));
        }
        try {
            std::vector<Token> tokens = split_source_line(*line);
            if (!tokens.empty()) {
                builder.add_line(line_number, std::move(tokens));
                builder.check_size();
            }
        } catch (const SourceError&) {
            throw;
        } catch (const io::FormatError& error) {
            throw SourceError(line_number, error.what());
        }
    }
    return builder.finish();
}

} // namespace kworender::formsource
