#include "document_input.hpp"

#include "check_command.hpp"
#include "io/line_input.hpp"
#include "io/tool_error.hpp"

namespace kworender {

NamedDocument load_document(const std::string& path) {
    io::LineInput input(path);
    document::Document document = read_checked_document(input.source(), input.name());
    return {input.name(), std::move(document)};
}

} // namespace kworender
