#include "check_command.hpp"

#include "document/document_check.hpp"
#include "document/document_reader.hpp"
#include "formfile/form_file_reader.hpp"
#include "io/tool_error.hpp"

#include <CLI/CLI.hpp>

#include <iostream>
#include <memory>

namespace kworender {

// Enough to see a pattern, few enough to read.
constexpr std::size_t MAX_REPORTED_ERRORS = 20;

int run_check(const std::string& path, std::ostream& out, std::ostream& err) {
    std::string text;
    try {
        const Bytes bytes = read_file_bytes(path);
        text.assign(bytes.begin(), bytes.end());
    } catch (const ToolError& error) {
        err << error.what() << '\n';
        return 1;
    }
    const ReadResult result = read_document(text, MAX_REPORTED_ERRORS);
    if (result.error) {
        err << path << ": " << describe(*result.error) << '\n';
        for (const ReadError& error : result.later_errors) {
            err << path << ": " << describe(error) << '\n';
        }
        if (result.errors_beyond_limit > 0) {
            err << path << ": " << result.errors_beyond_limit << " more "
                << (result.errors_beyond_limit == 1 ? "problem" : "problems") << '\n';
        }
        return 1;
    }
    for (const std::string& warning : host_mistakes(result.document)) {
        err << path << ": warning: " << warning << '\n';
    }
    out << check_summary(result.document) << '\n';
    return 0;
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
