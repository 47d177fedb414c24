#include "check_command.hpp"

#include "commands.hpp"
#include "document/document_check.hpp"
#include "document/document_reader.hpp"
#include "formfile/form_file_reader.hpp"
#include "io/tool_error.hpp"
#include "io/write_stdout.hpp"

#include <memory>

namespace kworender {

std::string check_document(const std::string& path) {
    const Bytes bytes = read_file_bytes(path);
    const std::string text(bytes.begin(), bytes.end());
    const ReadResult result = read_document(text);
    if (result.error) {
        throw ToolError(path + ": " + describe(*result.error));
    }
    return check_summary(result.document);
}

void add_check_command(CLI::App& app) {
    auto path = std::make_shared<std::string>();
    CLI::App* check =
        app.add_subcommand("check", "Check that a file is a well-formed description document.");
    check->add_option("DOCUMENT", *path, "The description document, plain or in its envelope")
        ->required();
    check->callback([path] { write_stdout(check_document(*path) + '\n'); });
}

} // namespace kworender
