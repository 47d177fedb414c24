// kworender richtext SOURCE: rich text written as the block lines of a form source, printed
// as a C string literal with its length, and with --elements the TEXT elements the library
// lays it out to.
#include "commands.hpp"
#include "formsource/form_source_builder.hpp"
#include "io/captured_output.hpp"
#include "io/line_input.hpp"
#include "io/output.hpp"
#include "io/quoted_bytes.hpp"
#include "io/tool_error.hpp"

#include "KWORenderMgmt.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <memory>
#include <span>

namespace kworender {
namespace {

struct RichTextRequest {
    std::string source;
    bool elements = false;
    bool envelope = false;
    int x = 0;
    int y = 0;
    int font = 1;
    int size = KWO_SIZE_NORMAL;
    int size_switch = KWO_SIZE_SWITCH_OFF;
};

// One quoted piece per block, its bytes escaped as every message and dump escape them (which
// C reads back the same). A piece ends after an escape that a hex digit follows, since C
// would read the digit into the escape.
std::string c_literal(const formfile::Bytes& bytes, const std::vector<std::size_t>& block_starts) {
    std::string literal;
    bool open = false;
    bool after_escape = false;
    // The starts rise with the bytes (empty blocks repeat one), so one cursor finds them all.
    auto next_start = block_starts.begin();
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const uint8_t byte = bytes[i];
        while (next_start != block_starts.end() && *next_start < i) {
            ++next_start;
        }
        const bool block_start = next_start != block_starts.end() && *next_start == i;
        if (open && (block_start || (after_escape && std::isxdigit(byte)))) {
            literal += block_start ? "\"\n" : "\" ";
            open = false;
        }
        if (!open) {
            literal += '"';
            open = true;
        }
        const std::string escaped = io::escape_bytes(std::span(&bytes[i], 1));
        literal += escaped;
        after_escape = escaped.starts_with("\\x");
    }
    literal += open ? "\"\n" : "\"\"\n";
    return literal;
}

// The TEXT elements the library writes for the string, with the field number at 0 before.
std::string lay_out(const formfile::Bytes& text, const RichTextRequest& request) {
    formfile::Bytes terminated = text;
    terminated.push_back(0);
    return io::capture_output([&](std::FILE* out) {
        KWO_Render_InitFieldNum(0);
        KWO_Render_RTF_String(request.envelope ? KWO_ENVELOPE : KWO_PLAIN, out,
                              static_cast<int>(text.size()), request.x, request.y, 0, 0,
                              request.font, request.size, request.size_switch, 0,
                              reinterpret_cast<const char*>(terminated.data()));
    });
}

void run_richtext(const RichTextRequest& request) {
    io::LineInput input(request.source);
    formfile::Bytes text;
    std::vector<std::size_t> block_starts;
    std::vector<std::string> warnings;
    std::size_t line_number = 0;
    while (std::optional<std::string_view> line = input.next_line()) {
        if (line->ends_with('\n')) {
            line->remove_suffix(1);
        }
        ++line_number;
        const std::string where = input.name() + ":" + std::to_string(line_number) + ": ";
        try {
            std::vector<formsource::Token> tokens = formsource::split_source_line(*line);
            if (tokens.empty()) {
                continue;
            }
            if (tokens.front().value != "block" || !tokens.front().key.empty() ||
                tokens.front().quoted) {
                throw io::FormatError("expected a block line: block a=0x40 l=1 \"Text\"");
            }
            tokens.erase(tokens.begin());
            const formsource::RichTextBlock block = formsource::parse_block_line(tokens);
            if (!block_starts.empty() && formsource::sets_tab_stops(block)) {
                warnings.push_back(where + std::string(formsource::LATER_TAB_STOPS_WARNING));
            }
            block_starts.push_back(text.size());
            formsource::append_block(text, block);
        } catch (const io::FormatError& error) {
            throw io::ToolError(where + error.what());
        }
    }
    if (block_starts.empty()) {
        throw io::ToolError(input.name() + ": no block lines");
    }
    // The literal's own NUL ends the last block, so its final 0x00 is left out of the text.
    text.pop_back();
    std::string output = c_literal(text, block_starts);
    output += "length " + std::to_string(text.size() + 1) + "\n";
    if (request.elements) {
        output += lay_out(text, request);
    }
    io::write_stdout(output);
    for (const std::string& warning : warnings) {
        io::report("warning: " + warning);
    }
}

} // namespace

void add_richtext_command(CLI::App& app) {
    CLI::App* command = app.add_subcommand(
        "richtext", "Print rich text written as form source block lines as a C string literal. "
                    "A host that knows its text only at run time builds the same bytes with "
                    "KWORenderRichText.h. The block lines are those of docs/form-source.md.");
    set_usage(
        *command,
        "SOURCE [--elements] [-x X] [-y Y] [--size N] [--size-switch N] [--font N] [--envelope]");
    auto request = std::make_shared<RichTextRequest>();
    command->add_option("SOURCE", request->source, "Block lines (- for standard input)")
        ->required();
    command->add_flag("--elements", request->elements,
                      "Also print the TEXT elements the library lays it out to");
    command->add_flag("--envelope", request->envelope, "Lay it out in envelope mode");
    command->add_option("-x", request->x, "x in layout units (default 0)")->type_name("X");
    command->add_option("-y", request->y, "y in layout units (default 0)")->type_name("Y");
    // The header's names for the numbers (include/KWORenderMgmt.h), as a host passes them.
    command
        ->add_option("--font", request->font,
                     "The first block's font until an 'f' code: any number, kept and never "
                     "written (default 1)")
        ->type_name("N");
    command
        ->add_option("--size", request->size,
                     "The first block's size code until a 'p' code: 6 KWO_SIZE_SMALL, 7 "
                     "KWO_SIZE_SWITCHED, 8 KWO_SIZE_NORMAL, 9 KWO_SIZE_NINE, 10 "
                     "KWO_SIZE_SPACED, 18 KWO_SIZE_TITLE (default 8)")
        ->type_name("N");
    command
        ->add_option("--size-switch", request->size_switch,
                     "Whether size code 7 is written as 6 when the first block has it: 0 "
                     "KWO_SIZE_SWITCH_OFF, 3 KWO_SIZE_SWITCH_ON or more (default 0)")
        ->type_name("N");
    command->callback([request] { run_richtext(*request); });
}

} // namespace kworender
