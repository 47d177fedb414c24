#include "document_input.hpp"

#include "commands.hpp"
#include "document/document_check.hpp"
#include "document/document_reader.hpp"
#include "formfile/form_file_reader.hpp"
#include "io/atomic_output.hpp"
#include "io/tool_error.hpp"

#include <cstdio>

namespace kworender {

NamedDocument load_document(const std::string& path) {
    NamedDocument named;
    named.name = path == "-" ? "standard input" : path;
    const Bytes bytes = path == "-" ? read_stream_bytes(stdin, named.name) : read_file_bytes(path);
    ReadResult result =
        read_document(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    if (result.error) {
        throw ToolError(named.name + ": " + describe(*result.error));
    }
    named.document = std::move(result.document);
    return named;
}

void write_output(const std::string& path, const std::string& text) {
    if (path.empty() || path == "-") {
        write_stdout(text);
        return;
    }
    write_file_atomically(path, {reinterpret_cast<const uint8_t*>(text.data()), text.size()});
}

} // namespace kworender
