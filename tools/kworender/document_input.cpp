/*
 * Loads a document from a path, turning a read error into a ToolError headed by the input's name,
 * and sends finished text to standard output or a file.
 */
#include "document_input.hpp"

#include "commands.hpp"
#include "document/document_check.hpp"
#include "document/document_reader.hpp"
#include "io/atomic_output.hpp"
#include "io/line_input.hpp"
#include "io/tool_error.hpp"
#include "io/write_stdout.hpp"

namespace kworender {

NamedDocument load_document(const std::string& path) {
    LineInput input(path);
    ReadResult result = read_document(input.source());
    if (result.error) {
        throw ToolError(input.name() + ": " + describe(*result.error));
    }
    return {input.name(), std::move(result.document)};
}

void write_output(const std::string& path, const std::string& text) {
    // A file whose name really is "-" can still be reached as "./-".
    if (path.empty() || path == "-") {
        write_stdout(text);
        return;
    }
    write_file_atomically(path, {reinterpret_cast<const uint8_t*>(text.data()), text.size()});
}

} // namespace kworender
