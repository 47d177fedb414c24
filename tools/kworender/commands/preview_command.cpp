#include "preview_command.hpp"

#include "commands.hpp"
#include "document/document_check.hpp"
#include "document/document_reader.hpp"
#include "document/read_errors.hpp"
#include "document_input.hpp"
#include "io/atomic_output.hpp"
#include "io/counted.hpp"
#include "io/input.hpp"
#include "io/line_input.hpp"
#include "io/tool_error.hpp"
#include "pages/svg_page.hpp"

#include <cstdio>
#include <limits>
#include <memory>
#include <optional>

namespace kworender {
namespace {

// What a preview keeps of a document: the one page it draws, and the count of pages for the
// message when there is no such page.
struct ChosenPage {
    document::ReadResult read; // the header and the error, without pages
    std::size_t page_count = 0;
    std::optional<document::Page> page;
    bool on_chosen = false; // while the reader is on the page
};

// Keeps page number of those the reader hands over in chosen.
document::DocumentVisitor keep_page(ChosenPage& chosen, int number) {
    const auto page = [&chosen, number](std::optional<int32_t> page_number) {
        ++chosen.page_count;
        chosen.on_chosen = number >= 1 && chosen.page_count == static_cast<std::size_t>(number);
        if (chosen.on_chosen) {
            chosen.page = document::Page{page_number, {}};
        }
    };
    const auto element = [&chosen](document::Element&& read) {
        if (chosen.on_chosen) {
            chosen.page->elements.push_back(std::move(read));
        }
    };
    return {page, element};
}

// The requested page of the document to draw, as read.
ChosenPage source_page(const PreviewRequest& request) {
    ChosenPage chosen;
    if (!request.document.empty()) {
        io::LineInput input(request.document);
        chosen.read = document::visit_document(input.source(), keep_page(chosen, request.page));
    } else {
        visit_rendered_document(request.form_file, {request.form_name},
                                keep_page(chosen, request.page));
    }
    return chosen;
}

// The requested page, read whole and found well-formed; throws ToolError naming the file and
// what is wrong.
document::Page checked_page(const PreviewRequest& request) {
    ChosenPage chosen = source_page(request);
    const std::string name =
        io::input_name(request.document.empty() ? request.form_file : request.document);
    if (chosen.read.error) {
        throw io::ToolError(document::read_error_message(name, *chosen.read.error));
    }
    if (!chosen.page) {
        throw io::ToolError(name + ": no page " + std::to_string(request.page) +
                            " (the document has " +
                            io::counted(chosen.page_count, "page", "pages") + ")");
    }
    return std::move(*chosen.page);
}

} // namespace

void run_preview(const PreviewRequest& request) {
    io::refuse_output_over_inputs(request.output, {request.form_file, request.document});
    const document::Page page = checked_page(request);
    // Drawn straight into the output, a piece at a time, so that a page of any size is
    // never held as one string of SVG.
    write_page_output(request.output, [&page](pages::TextSink& svg) {
        pages::write_svg_page(svg, page, pages::SvgMarks{});
    });
}

void add_preview_command(CLI::App& app) {
    auto request = std::make_shared<PreviewRequest>();
    CLI::App* preview = app.add_subcommand(
        "preview", "Draw one page of a form or a description document as SVG: FILE FORM "
                   "renders the form through the library first, --document draws a document.");
    set_usage(*preview, "(FILE FORM | --document DOCUMENT) [-o OUT] [--page N]");
    CLI::Option* file =
        preview->add_option("FILE", request->form_file, "Form file (.vxo; - for standard input)");
    CLI::Option* form = preview->add_option("FORM", request->form_name, "Form name in the file");
    preview
        ->add_option("--document", request->document,
                     "Description document to draw (- for standard input)")
        ->type_name("DOCUMENT")
        ->excludes(file)
        ->excludes(form);
    file->needs(form);
    preview
        ->add_option("-o,--output", request->output,
                     "SVG file to write (default or '-': standard output)")
        ->type_name("OUT");
    preview->add_option("--page", request->page, "Page to draw, counted from 1")
        ->type_name("N")
        ->check(CLI::Validator(CLI::Range(1, std::numeric_limits<int>::max())).description(""));
    preview->callback([request] {
        if (request->document.empty() && request->form_name.empty()) {
            throw CLI::RequiredError("FILE FORM or --document");
        }
        run_preview(*request);
    });
}

} // namespace kworender
