#include "check_command.hpp"

#include "commands.hpp"
#include "document/document_check.hpp"
#include "document/document_reader.hpp"
#include "io/line_input.hpp"
#include "io/output.hpp"
#include "io/tool_error.hpp"

#include <cstddef>
#include <memory>
#include <utility>

namespace kworender {

// Enough to see a pattern, few enough to read.
constexpr std::size_t MAX_REPORTED_ERRORS = 20;

namespace {

[[noreturn]] void throw_read_errors(const document::ReadResult& result, const std::string& name) {
    std::vector<std::string> messages{name + ": " + document::read_error_message(*result.error)};
    for (const document::ReadError& error : result.later_errors) {
        messages.push_back(name + ": " + document::read_error_message(error));
    }
    if (result.errors_beyond_limit > 0) {
        messages.push_back(name + ": " + std::to_string(result.errors_beyond_limit) +
                           (result.errors_beyond_limit == 1 ? " more problem" : " more problems"));
    }
    throw io::ToolError(std::move(messages));
}

} // namespace

document::Document read_checked_document(const io::LineSource& lines, const std::string& name) {
    document::ReadResult result = document::read_document(lines, MAX_REPORTED_ERRORS);
    if (result.error) {
        throw_read_errors(result, name);
    }
    return std::move(result.document);
}

CheckResult check_document(const std::string& path) {
    io::LineInput input(path);
    // Counted as read: a document of any size needs only its longest line.
    document::DocumentTally tally;
    const document::ReadResult result = document::visit_document(
        input.source(), document::tally_visitor(tally), MAX_REPORTED_ERRORS);
    const std::string& name = input.name();
    if (result.error) {
        throw_read_errors(result, name);
    }
    CheckResult checked{document::check_summary(tally), {}};
    for (const std::string& warning : document::host_mistakes(tally, result.document.page_count)) {
        checked.warnings.push_back(name + ": warning: " + warning);
    }
    return checked;
}

void add_check_command(CLI::App& app) {
    auto path = std::make_shared<std::string>();
    CLI::App* check =
        app.add_subcommand("check", "Check that a file is a well-formed description document.");
    set_usage(*check, "DOCUMENT");
    check
        ->add_option("DOCUMENT", *path,
                     "The description document, plain or in its envelope (- for standard input)")
        ->required();
    check->callback([path] {
        const CheckResult checked = check_document(*path);
        for (const std::string& warning : checked.warnings) {
            io::report(warning);
        }
        io::write_stdout(checked.summary + '\n');
    });
}

} // namespace kworender
