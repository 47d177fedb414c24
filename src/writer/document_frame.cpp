#include "document_frame.hpp"

#include "block_writer.hpp"
#include "export_guard.hpp"
#include "parameter_values.hpp"

#include "KWORenderMgmt.h"

#include <string_view>

namespace kwo {
namespace {

std::string_view or_empty(const char* s) noexcept {
    return s ? std::string_view(s) : std::string_view();
}

// Caller strings become XML text in envelope mode, so they are escaped there.
void caller_string(BlockWriter& block, std::string_view value, bool envelope) {
    if (envelope) {
        block.append_string(value, CALLER_XML);
    } else {
        block.append_string(value, CALLER_PLAIN);
    }
}

void envelope_element(BlockWriter& block, std::string_view name, std::string_view value) {
    block.append("\t<");
    block.append(name);
    block.append('>');
    block.append_string(value, CALLER_XML);
    block.append("</");
    block.append(name);
    block.append(">\n");
}

// The characters written from last_start to the end of the block, or -1 when the stream did
// not take the block or is in error from an earlier write. The stream is flushed: a buffered
// stream reports a failed write only when its buffer goes out, and the header and the end,
// once per document, are the calls that can tell the host.
int write_result(const BlockWriter& block, std::FILE* out, std::size_t last_start) {
    if (!block.write_to(out) || std::fflush(out) != 0 || std::ferror(out)) {
        return -1;
    }
    return static_cast<int>(block.size() - last_start);
}

int write_header(int xml_envelope, std::FILE* out, int p, const char* s, const char* l,
                 const char* user_guid, const char* password_guid) {
    const bool envelope = envelope_on(xml_envelope);
    BlockWriter block;
    if (envelope) {
        block.append("<KWOFILE>\n");
        envelope_element(block, "userGUID", or_empty(user_guid));
        envelope_element(block, "passwordGUID", or_empty(password_guid));
        block.append("\t<DATA>\n");
    }
    block.append("FORMINFORMATION\n");
    block.append(".S ");
    caller_string(block, or_empty(s), envelope);
    block.append("\n.L ");
    caller_string(block, or_empty(l), envelope);
    block.append("\n.F FD1040\n.V 1.25\n.R 1\n.N 1\n.C 1\n.T 2001\n.D 7\n"
                 "FORMSDESIGNERINFORMATION\n.V 2.20\n"
                 "HEADER\n.H 1\n.M 1\n.V 8\n.A 1\n.L 66\n.T 0\n.X 66\n.F 0\n.E 0\n.U 360\n");
    const std::size_t last_line = block.size();
    LineWriter(block, 1).number('P', p);
    return write_result(block, out, last_line);
}

int write_end(int xml_envelope, std::FILE* out) {
    // The result counts the last group of lines: the end lines (18), or the envelope
    // closing after them (20).
    BlockWriter block;
    block.append("ASCIIDATAAPPR\nEND\n");
    std::size_t last_group = 0;
    if (envelope_on(xml_envelope)) {
        last_group = block.size();
        block.append("\t</DATA>\n</KWOFILE>\n");
    }
    return write_result(block, out, last_group);
}

} // namespace

void write_page_block(CallOutput& out, int32_t page) {
    BlockWriter& block = out.block();
    LineWriter(block, 2).keyword("PAGE").number('P', page, 2);
    block.append(".O 0\n.M 0\n.F L\n.2 0\n");
    out.end_element();
}

} // namespace kwo

extern "C" KWO_API int KWO_CALL KWO_WriteHeader(int xml_envelope, FILE* out, int p, const char* s,
                                                const char* l, const char* user_guid,
                                                const char* password_guid) KWO_NOEXCEPT {
    if (!out) {
        return -1;
    }
    return kwo::call_guarded(-1, [&] {
        return kwo::write_header(xml_envelope, out, p, s, l, user_guid, password_guid);
    });
}

extern "C" KWO_API int KWO_CALL KWO_WriteEnd(int xml_envelope, FILE* out) KWO_NOEXCEPT {
    if (!out) {
        return -1;
    }
    return kwo::call_guarded(-1, [&] { return kwo::write_end(xml_envelope, out); });
}
