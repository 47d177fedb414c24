/*
 * Checks a description document by tallying it while it is read, then builds a summary and a list
 * of likely host mistakes from the tally. check_document only collects these; the subcommand's
 * callback does the printing.
 */
#include "check_command.hpp"

#include "commands.hpp"
#include "document/document_check.hpp"
#include "document/document_reader.hpp"
#include "document/read_errors.hpp"
#include "io/line_input.hpp"
#include "io/output.hpp"
#include "io/tool_error.hpp"

#include <cstddef>
#include <memory>
#include <utility>

namespace kworender {

CheckResult check_document(const std::string& path) {
    io::LineInput input(path);
    // Counted as read: a document of any size needs only its longest line.
    document::DocumentTally tally;
    const document::ReadResult result =
        document::tally_document(input.source(), tally, document::MAX_REPORTED_ERRORS);
    const std::string& name = input.name();
    // Must come before the summary, so that a document with read errors ends in a throw and is
    // never summed up as ok.
    document::throw_read_errors(result, name);
    CheckResult checked{document::check_summary(tally), {}};
    for (const std::string& warning : document::host_mistakes(tally, result.document.page_count)) {
        checked.warnings.push_back(name + ": warning: " + warning);
    }
    return checked;
}

void add_check_command(CLI::App& app) {
    // Shared with the callback, which runs after this function has returned.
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
        // Warnings go out ahead of the summary and do not make the command fail.
        for (const std::string& warning : checked.warnings) {
            io::report(warning);
        }
        io::write_stdout(checked.summary + '\n');
    });
}

} // namespace kworender
