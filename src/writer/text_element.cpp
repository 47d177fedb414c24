#include "text_element.hpp"

#include "block_writer.hpp"
#include "parameter_values.hpp"
#include "text_lines.hpp"

namespace kwo {

void emit_text_element(int32_t x, int32_t y, int32_t h, int32_t attribute, int32_t n,
                       std::string_view text, std::string_view style, int xml_envelope,
                       CallOutput& out) {
    // A run with no style is written as the rich text layout writes its runs.
    if (style.empty()) {
        emit_text_run(x, y, h, attribute, n, text, xml_envelope, out);
        return;
    }
    if (!text_run_attribute(text, attribute)) {
        return;
    }
    BlockWriter& block = out.block();
    const bool envelope = envelope_on(xml_envelope);
    // Plain, the whole element takes one room check; escaped, its content may grow up to
    // MAX_ESCAPED_SIZE times and goes on in pieces.
    const std::size_t plain_size = envelope ? 0 : plain_text_lines_size(style.size(), text.size());
    char* at = put_text_head(block.room(MAX_TEXT_HEAD_SIZE + plain_size), x, y, h, attribute, n);
    if (!envelope) {
        at = put_text_line(at, 'S', style, CALLER_PLAIN);
        block.commit(put_text_line(at, 'E', text, TEXT_PLAIN));
    } else {
        block.commit(at);
        block.append(".S ");
        block.append_string(style, CALLER_XML);
        block.append('\n');
        block.append(".E ");
        block.append_string(text, TEXT_ENVELOPE);
        block.append('\n');
    }
    out.end_element();
}

} // namespace kwo
