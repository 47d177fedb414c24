// kworender diff OLD NEW [--ignore-numbers] [--html OUT]: the differences between two
// documents, one line each, then a summary; exit status 0 same, 1 different, 2 trouble.
#include "commands.hpp"
#include "document/document_diff.hpp"
#include "document_input.hpp"
#include "exit_status.hpp"
#include "io/atomic_output.hpp"
#include "io/output.hpp"
#include "io/tool_error.hpp"
#include "pages/diff_page.hpp"

#include <cstdio>
#include <memory>
#include <new>

namespace kworender {
namespace {

constexpr int SAME = exit_status::SUCCESS;
constexpr int DIFFERENT = exit_status::FAILURE;
constexpr int TROUBLE = exit_status::DIFF_TROUBLE;

// Filled in by the command line parser. Either path may be "-" for standard input, and an empty
// html means no page.
struct DiffRequest {
    std::string old_path;
    std::string new_path;
    document::DiffOptions options;
    std::string html; // "-": the page goes to stdout in place of the report
};

// Returns SAME or DIFFERENT; trouble leaves as an exception, which the command's callback turns
// into TROUBLE.
int run_diff(const DiffRequest& request) {
    // Standard input can be read through just once, so the second document would find it used up.
    if (request.old_path == "-" && request.new_path == "-") {
        throw io::ToolError("OLD and NEW cannot both be standard input");
    }
    // Checked before either document is loaded, so a page that would replace its own input is
    // refused early.
    io::refuse_output_over_inputs(request.html, {request.old_path, request.new_path});
    const NamedDocument old_document = load_document(request.old_path);
    const NamedDocument new_document = load_document(request.new_path);
    const document::DocumentDifference difference =
        document::diff_documents(old_document.document, new_document.document, request.options);
    const std::string summary = document::difference_summary(difference, new_document.document);
    if (!request.html.empty()) {
        const pages::DiffSides sides{old_document.document, new_document.document,
                                     old_document.name, new_document.name};
        // The page comes before the report: if writing it throws, no report is printed.
        write_page_output(request.html, [&](pages::TextSink& out) {
            pages::write_diff_page(out, sides, difference, summary);
        });
    }
    if (request.html != "-") {
        io::write_stdout(document::difference_lines(difference) + summary + '\n');
    }
    return difference.same() ? SAME : DIFFERENT;
}

} // namespace

void add_diff_command(CLI::App& app) {
    // The options below write into this object and the callback reads it after this function has
    // returned, so the callback's copy of the pointer keeps it alive.
    auto request = std::make_shared<DiffRequest>();
    CLI::App* diff = app.add_subcommand(
        "diff", "Compare two description documents element by element, page by page: one line "
                "per difference, then a summary. Exit status 0: the same, 1: different, 2: "
                "trouble.");
    set_usage(*diff, "OLD NEW [--ignore-numbers [--minimal]] [--html OUT]");
    diff->add_option("OLD", request->old_path,
                     "The document to compare from (- for standard input)")
        ->required()
        ->type_name("");
    diff->add_option("NEW", request->new_path, "The document to compare to (- for standard input)")
        ->required()
        ->type_name("");
    diff->add_flag("--ignore-numbers", request->options.ignore_numbers,
                   "Match elements by kind, position and content, not by number");
    diff->add_flag("--minimal", request->options.minimal,
                   "With --ignore-numbers, list the fewest differences however long that takes "
                   "(the square of a page's elements at worst)")
        ->needs("--ignore-numbers");
    diff->add_option("--html", request->html,
                     "Also write a visual diff as a standalone HTML page (- for stdout, in place "
                     "of the report)")
        ->type_name("OUT");
    diff->callback([request] {
        // Holds 2 until run_diff returns, so an exception cannot end as 1, which would read as
        // "different".
        int status = TROUBLE;
        try {
            status = run_diff(*request);
        } catch (...) {
            io::report_current_exception(); // any trouble, and the status stays diff's
        }
        // A callback returns nothing, so a nonzero status leaves as an exception. It is thrown
        // outside the try block, where catch (...) would take it for trouble.
        if (status != SAME) {
            throw CLI::RuntimeError(status);
        }
    });
}

} // namespace kworender
