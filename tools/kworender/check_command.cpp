#include "check_command.hpp"

#include "document/document_check.hpp"
#include "document/document_reader.hpp"
#include "io/line_input.hpp"
#include "io/tool_error.hpp"

#include <CLI/CLI.hpp>

#include <iostream>
#include <memory>

namespace kworender {

int run_check(const std::string& path, std::ostream& out, std::ostream& err) {
    try {
        LineInput input(path);
        const ReadResult result = read_document(input.source());
        if (result.error) {
            err << input.name() << ": " << describe(*result.error) << '\n';
            return 1;
        }
        out << check_summary(result.document) << '\n';
        return 0;
    } catch (const ToolError& error) {
        err << error.what() << '\n';
        return 1;
    }
}

} // namespace kworender

void add_check_command(CLI::App& app) {
    auto path = std::make_shared<std::string>();
    CLI::App* check =
        app.add_subcommand("check", "Check that a file is a well-formed description document");
    check->add_option("document", *path, "The description document, plain or in its envelope")
        ->required();
    check->callback([path] {
        if (const int status = kworender::run_check(*path, std::cout, std::cerr)) {
            throw CLI::RuntimeError(status);
        }
    });
}
