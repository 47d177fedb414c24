// Writes the fuzz targets' seed corpora from readable data: the rich text strings and form
// files the unit tests are built on, each with the parameter bytes its target reads first.
// Usage: kwo_make_seeds OUTPUT_DIR [EXAMPLE.vxo...]
#include "form_file_builder.hpp"
#include "form_fixtures.hpp"
#include "rich_text_builder.hpp"

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using namespace kwo_test;

// Builds two lists of named byte strings, one per fuzz target, and writes each string to a file
// named after its seed. Small helpers put a target's parameters in front of the text or form file,
// so their field order must stay in step with what that target reads. Damaged inputs are made by
// changing valid ones or by building records with wrong sizes. The main function writes the rich
// text list first, then adds any example files to the form list and writes that.
struct Seed {
    std::string name;
    std::string bytes;
};

// Parameters of KWO_Render_RTF_String, in the rich text target's input order.
struct RichTextCall {
    int length_change = 0; // added to the text's size to give length
    int size = 8;
    int size_switch = 0;
    bool envelope = false;
};

// Puts 15 bytes before the text: a 4-byte length, five 2-byte values and the options byte. The
// order must match read_call in the rich text target, or every later field shifts.
std::string rich_text_seed(const std::string& text, RichTextCall call = {}) {
    std::string bytes;
    // The size becomes an int before the change is added, so the sum can go below zero: a change
    // of -size - 5 gives -5, stored as 0xFFFFFFFB and read back by the target as -5.
    put_u32(bytes, static_cast<uint32_t>(static_cast<int>(text.size()) + call.length_change));
    for (int v : {1000, 2000, 3, call.size, call.size_switch}) {
        put_u16(bytes, static_cast<uint32_t>(v));
    }
    bytes += static_cast<char>(call.envelope ? 1 : 0);
    return bytes + text;
}

// The form file target's options byte.
constexpr char ENVELOPE = 1;
// Bit 1 of the options byte, so it can be combined with ENVELOPE, which is bit 0.
constexpr char FIND_BY_NAME = 2;

// Options, page and NUL-terminated form name, in the form file target's input order.
std::string form_file_seed(const std::string& name, const std::string& file, char options = 0) {
    // The braces make a string of this one character, even when options is 0.
    std::string bytes{options};
    put_u16(bytes, 1);
    // The NUL ends the name for the target's until_nul, which consumes it. Without it, the leading
    // 0 of a valid form file would be taken as the terminator and the file would lose its first
    // byte.
    return bytes + name + '\0' + file;
}

std::vector<Seed> rich_text_seeds() {
    const std::string two_lines = rich_text({{a(0x40) + l(1), "Hello"}, {a(0x41) + l(2), "World"}});
    // The count byte says 40 stops, more than the 32 the library keeps, so the codes after the
    // 32nd stop are exercised too.
    std::string forty_stops = a(0x40) + l(1) + "s" + static_cast<char>(40);
    for (int k = 1; k <= 40; ++k) {
        // Each offset is two bytes, high byte first: k = 3 gives 300, written 0x01 0x2C. The list
        // form appends both bytes even when the high one is 0, as for k = 1.
        forty_stops += {static_cast<char>((k * 100) >> 8), static_cast<char>(k * 100)};
    }
    // In "label" the literal is split after \x0E because a hex escape takes in every hex digit
    // that follows, and the 1 and 2 would join it.
    return {
        {"one-block", rich_text({{a(0x40) + l(1) + p(8), "Hello"}})},
        {"marks",
         rich_text({{a(0x40) + l(1), "Hello, "}, {a(0x41), "World"}, {a(0x40), " again"}})},
        {"lines", rich_text({{a(0x40) + l(5), "first"}, {l(3), "up"}, {l(5), "back"}})},
        {"tab-stops", rich_text({{a(0x40) + l(1) + p(7) + tab_stops({800, 1280}), "12a\t"},
                                 {"", "Text after tab\t"},
                                 {"", "second tab\t"},
                                 {"", "third"},
                                 {l(2), "next line"}})},
        {"default-tab", rich_text({{a(0x40) + l(1), "one\t"}, {"", "two"}})},
        {"mark-before-tab", rich_text({{a(0x40) + l(1), "x"}, {a(0x41), "\t"}, {"", "y"}})},
        {"forty-stops", rich_text({{forty_stops, "t\t"}, {"", "t\t"}, {"", "end"}})},
        {"size-18", rich_text({{a(0x40) + l(1) + p(18), "eighteen"}, {"", "more"}, {l(2), "x"}})},
        {"size-9-10", rich_text({{a(0x40) + l(1) + p(9), "nine"}, {p(10) + l(3), "ten"}})},
        {"size-switch", rich_text_seed(rich_text({{a(0x40) + l(1) + p(7), "Hello"}, {l(2), "W"}}),
                                       {0, 8, 3, false})},
        {"one-byte-runs",
         rich_text_seed(rich_text({{a(0x41) + l(0), "A"}, {l(1), "B"}}), {0, 7, 3, false})},
        {"empty-blocks", rich_text({{a(0x40) + l(1), "abc"}, {a(0x41), ""}, {a(0x40), "def"}})},
        {"no-attribute", rich_text({{l(1), "Hello"}})},
        {"blank-run", rich_text({{a(0x40) + l(1), "   "}, {l(2), "two"}})},
        {"label", rich_text({{a(0x40) + l(1), "12a"},
                             {l(2), "\x0E"
                                    "12\x0E"}})},
        {"envelope", rich_text_seed(rich_text({{a(0x40) + l(1), "A, <b> & \"x\" 'y'"},
                                               {a(0x41), "\x95\x96\x97\xD7\n\r"}}),
                                    {0, 8, 0, true})},
        {"operand-0C", rich_text({{p(0x0C) + a(0x0C) + "bqXe\x0C", "codes"}})},
        {"length-short", rich_text_seed(two_lines, {-3})},
        {"length-long", rich_text_seed(two_lines, {+40})},
        {"length-negative", rich_text_seed(two_lines, {-static_cast<int>(two_lines.size()) - 5})},
        {"not-a-block", "x" + rich_text({{a(0x40) + l(1), "Hello"}})},
    };
}

std::vector<Seed> form_file_seeds() {
    const std::string& two_forms = TWO_FORMS;
    std::string revision_2 = two_forms;
    // Byte 1 of the header must be 1 for the file to open, so this copy is refused before its
    // directory is used.
    revision_2[1] = 2;
    std::string far_offset = two_forms;
    // Byte 6 + 36 + 3 = 45 is the top byte of the first entry's offset: 6 header bytes, then the
    // little-endian offset at 36 in the entry. With 0xFF there the offset is at least 0xFF000000,
    // far past the end, while the directory itself still passes its checks.
    far_offset[6 + 36 + 3] = '\xFF';
    const std::string line = rect_record(100, 200, 500, 205, 10, 0, 0);
    // The text stops after "Hel" with no closing NUL, so the record's end has to stop the read.
    const std::string cut_text = "\x0C" + a(0x40) + l(1) + "\x0CHel";
    const std::string cut_record = form_file({{"F", {line, record(6, "abcdefgh")}}});
    // The sizes sit just outside the limits: 50 bytes cannot hold the 6 + 40 * 2 = 86 that two
    // directory entries need, and a 32-character name fills its field with no room for a NUL.
    return {
        {"two-forms", form_file_seed("FORMA", two_forms)},
        {"second-form", form_file_seed("formb", two_forms)},
        {"unknown-name", form_file_seed("nothere", two_forms)},
        {"envelope", form_file_seed("FORMA", two_forms, ENVELOPE)},
        {"found-by-name", form_file_seed("FormB", two_forms, FIND_BY_NAME)},
        {"revision-2", form_file_seed("FORMA", revision_2)},
        {"offset-beyond", form_file_seed("FORMA", far_offset)},
        {"short-directory", form_file_seed("FORMA", two_forms.substr(0, 50))},
        {"name-32",
         form_file_seed("ABCDEFGHIJKLMNOPQRSTUVWXYZ012345",
                        form_file({{"FIRST", {end_record()}},
                                   {"ABCDEFGHIJKLMNOPQRSTUVWXYZ012345", {line, end_record()}}}))},
        {"cut-text",
         form_file_seed(
             "F", form_file({{"F", {text_record(1000, 2000, 0, 8, 0, cut_text), end_record()}}}))},
        {"short-rect",
         form_file_seed("F", form_file({{"F", {line, record(2, std::string(27, 0))}}}))},
        {"zero-length",
         form_file_seed("F", form_file({{"F", {line, std::string("\4\1\0\0", 4)}}}))},
        {"past-the-end", form_file_seed("F", cut_record.substr(0, cut_record.size() - 4))},
        {"arrows", form_file_seed("F", form_file({{"F",
                                                   {arrow_record(100, 200, 0, 401, 3),
                                                    arrow_record(100, 200, 0, 401, 7),
                                                    record(0, "\1\0"), line}}}))},
    };
}

std::string read_bytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        throw std::runtime_error("cannot read " + path.string());
    }
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Replaces the directory's files with the seeds, so a seed taken out does not linger.
void write_seeds(const std::filesystem::path& dir, const std::vector<Seed>& seeds) {
    // This deletes everything below dir, including inputs a fuzzing run has added, so dir must be
    // a directory kept for seeds alone.
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    for (const Seed& seed : seeds) {
        // Seed names must differ within a list, since a later seed of the same name replaces the
        // earlier file.
        std::ofstream out(dir / seed.name, std::ios::binary | std::ios::trunc);
        out.write(seed.bytes.data(), static_cast<std::streamsize>(seed.bytes.size()));
        if (!out) {
            throw std::runtime_error("cannot write " + (dir / seed.name).string());
        }
    }
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s OUTPUT_DIR [EXAMPLE.vxo...]\n", argv[0]);
        return 2;
    }
    try {
        const std::filesystem::path out = argv[1];
        write_seeds(out / "rich_text", rich_text_seeds());
        std::vector<Seed> forms = form_file_seeds();
        // Example form files join the corpus as they are, rendered by their first form.
        for (int k = 2; k < argc; ++k) {
            // The prefix keeps example names apart from the built-in seeds' names.
            forms.push_back({"example-" + std::filesystem::path(argv[k]).filename().string(),
                             form_file_seed("", read_bytes(argv[k]))});
        }
        // Runs only after every example has been read, so an unreadable one leaves the old
        // form_file directory in place, though rich_text has already been replaced.
        write_seeds(out / "form_file", forms);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
    return 0;
}
