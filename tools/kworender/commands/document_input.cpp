/*
 * Reads documents for the commands that show or compare them, and writes their pages. A document
 * comes from a file or standard input, or is rendered from a form file and read back.
 */
#include "document_input.hpp"

#include "document/read_errors.hpp"
#include "formfile/form_rendering.hpp"
#include "io/atomic_output.hpp"
#include "io/input.hpp"
#include "io/line_input.hpp"
#include "io/tool_error.hpp"

namespace kworender {

NamedDocument load_document(const std::string& path) {
    io::LineInput input(path);
    document::Document document = document::read_checked_document(input.source(), input.name());
    return {input.name(), std::move(document)};
}

void visit_rendered_document(const std::string& path, const std::vector<std::string>& forms,
                             const document::DocumentVisitor& visitor) {
    const std::string text = formfile::rendered_form_document(path, forms);
    // Reading back and visiting are one pass, so what visitor received counts only once this
    // function returns.
    if (document::visit_document(io::lines_of(text), visitor).error) {
        throw io::ToolError(io::input_name(path) +
                            ": the library wrote a document that does not read back");
    }
}

void write_page_output(const std::string& path,
                       const std::function<void(pages::TextSink&)>& write) {
    io::AtomicOutput output(path);
    // Tested in place of path, which may be empty for standard output.
    const std::string& target = output.target();
    pages::TextSink sink =
        pages::TextSink::into(output.stream(), target == "-" ? std::string("standard output")
                                                             : target + ": cannot write");
    write(sink);
    // Text still in the sink must reach the stream before the commit, which an exception from
    // write skips.
    sink.flush();
    output.commit();
}

} // namespace kworender
