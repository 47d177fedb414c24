/*
 * Reads a description document in full, then returns its summary or throws a ToolError with the
 * file's name and the read error. The subcommand prints that summary with a line feed added.
 */
#include "check_command.hpp"

#include "commands.hpp"
#include "document/document_check.hpp"
#include "document/document_reader.hpp"
#include "io/line_input.hpp"
#include "io/tool_error.hpp"
#include "io/write_stdout.hpp"

#include <memory>

namespace kworender {

std::string check_document(const std::string& path) {
    LineInput input(path);
    const ReadResult result = read_document(input.source());
    if (result.error) {
        throw ToolError(input.name() + ": " + describe(*result.error));
    }
    return check_summary(result.document);
}

void add_check_command(CLI::App& app) {
    auto path = std::make_shared<std::string>();
    CLI::App* check =
        app.add_subcommand("check", "Check that a file is a well-formed description document.");
    check->add_option("DOCUMENT", *path, "The description document, plain or in its envelope")
        ->required();
    // Holds the path by shared pointer, since parsing happens after this function returns.
    check->callback([path] { write_stdout(check_document(*path) + '\n'); });
}

} // namespace kworender
