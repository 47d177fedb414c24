/*
 * Draws one page of a document as SVG, the document being either read from a description file or
 * rendered on the spot from a form. source_document() picks the source, run_preview() checks the
 * result and the page number and writes the drawing, and add_preview_command() ties this to the
 * command line. A form is first rendered to text by render_form_document(), and that text is then
 * parsed by read_document() just as a description file is.
 */
#include "preview_command.hpp"

#include "document/document_check.hpp"
#include "document/document_reader.hpp"
#include "document/svg_page.hpp"
#include "io/atomic_output.hpp"
#include "io/form_file_input.hpp"
#include "io/input.hpp"
#include "io/line_input.hpp"
#include "io/tool_error.hpp"

#include "KWORenderMgmt.h"

#include <CLI/CLI.hpp>

#include <cstdio>
#include <iostream>
#include <memory>

namespace kworender {
namespace {

// A file from tmpfile() is removed when it is closed, so this also cleans up. unique_ptr does not
// call its deleter for a null pointer, so a failed tmpfile() is not passed to fclose.
struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using UniqueFile = std::unique_ptr<std::FILE, FileCloser>;

// The document to draw, as read, or none after telling err why there is none.
std::optional<ReadResult> source_document(const PreviewRequest& request, std::ostream& err) {
    // One handler covers opening, rendering and reading, so a ToolError from any of them becomes a
    // line on err and an empty result.
    try {
        if (!request.document.empty()) {
            LineInput input(request.document);
            return read_document(input.source());
        }
        const FormFileInput input(request.form_file);
        if (const auto bytes = render_form_document(input.path(), request.form_name)) {
            return read_document(*bytes);
        }
        err << input.name() << ": cannot render form " << request.form_name
            << " (the file cannot be opened, fails its checks or holds a record that cannot "
               "be used)\n";
    } catch (const ToolError& error) {
        err << error.what() << '\n';
    }
    return std::nullopt;
}

} // namespace

std::optional<std::string> render_form_document(const std::string& form_file,
                                                const std::string& form_name) {
    const UniqueFile out(std::tmpfile());
    if (!out) {
        return std::nullopt;
    }
    // The header goes in before the form and the end after it, even when the render fails; the
    // outcome is judged only afterwards.
    KWO_WriteHeader(0, out.get(), 1, form_name.c_str(), "", "", "");
    KWO_Render_InitFieldNum(0);
    const int failed = KWO_VOXL_Render(0, out.get(), 1, form_file.c_str(), form_name.c_str());
    KWO_WriteEnd(0, out.get());
    // The same stream is read next, so its buffered text is flushed and the position set back to
    // the start; without the seek, reading would begin at the end.
    if (failed || std::fflush(out.get()) != 0 || std::fseek(out.get(), 0, SEEK_SET) != 0) {
        return std::nullopt;
    }
    const auto bytes = read_stream_bytes(out.get(), "the rendered document");
    return std::string(bytes.begin(), bytes.end());
}

int run_preview(const PreviewRequest& request, std::ostream& out, std::ostream& err) {
    const auto read = source_document(request, err);
    if (!read) {
        return 1;
    }
    const ReadResult& result = *read;
    const std::string name =
        input_name(request.document.empty() ? request.form_file : request.document);
    if (result.error) {
        err << name << ": " << describe(*result.error) << '\n';
        return 1;
    }
    const auto& pages = result.document.pages;
    // The test against 1 comes first, so a negative number does not reach the cast, where it would
    // turn into a huge unsigned value. Passing both tests keeps the index below in range: with two
    // pages, 1 and 2 become indexes 0 and 1, and 3 is refused.
    if (request.page < 1 || static_cast<std::size_t>(request.page) > pages.size()) {
        err << name << ": no page " << request.page << " (the document has " << pages.size()
            << (pages.size() == 1 ? " page)\n" : " pages)\n");
        return 1;
    }
    const std::string svg = svg_page(pages[static_cast<std::size_t>(request.page - 1)]);
    if (request.output.empty()) {
        out << svg;
        // Text may still wait in the stream's buffer; flushing first lets a failed write show in
        // the returned status.
        out.flush();
        return out ? 0 : 1;
    }
    // Written the way render -o writes: whole or not at all.
    try {
        write_file_atomically(request.output,
                              {reinterpret_cast<const uint8_t*>(svg.data()), svg.size()});
    } catch (const ToolError& error) {
        err << error.what() << '\n';
        return 1;
    }
    return 0;
}

} // namespace kworender

void add_preview_command(CLI::App& app) {
    // The options write into the request's fields by reference, and the callback runs after this
    // function has returned; the shared copy it captures keeps the request alive until then.
    auto request = std::make_shared<kworender::PreviewRequest>();
    CLI::App* preview =
        app.add_subcommand("preview", "Draw one page of a form or a description document as SVG");
    CLI::Option* file = preview->add_option("file", request->form_file, "Form file (.vxo)");
    CLI::Option* form = preview->add_option("form", request->form_name, "Form name in the file");
    preview->add_option("--document", request->document, "Description document to draw")
        ->excludes(file)
        ->excludes(form);
    file->needs(form);
    preview->add_option("-o,--output", request->output, "SVG file to write (default: stdout)");
    preview->add_option("--page", request->page, "Page to draw, counted from 1")
        ->check(CLI::PositiveNumber);
    preview->callback([request] {
        // The positionals cannot be marked as required, since --document stands in for them, so
        // the case of neither being given is caught here.
        if (request->document.empty() && request->form_name.empty()) {
            throw CLI::RequiredError("FILE FORM or --document");
        }
        // A status other than 0 leaves the parse as an exception that carries it as the exit code;
        // 0 returns normally.
        if (const int status = kworender::run_preview(*request, std::cout, std::cerr)) {
            throw CLI::RuntimeError(status);
        }
    });
}
