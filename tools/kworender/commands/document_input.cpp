/*
 * Gives the document commands their input and their page output. A document is read and checked in
 * one step and paired with its display name for messages; a page streams through a sink into an
 * output that is committed last.
 */
#include "document_input.hpp"

#include "document/read_errors.hpp"
#include "io/atomic_output.hpp"
#include "io/line_input.hpp"
#include "io/tool_error.hpp"

namespace kworender {

NamedDocument load_document(const std::string& path) {
    io::LineInput input(path);
    document::Document document = document::read_checked_document(input.source(), input.name());
    return {input.name(), std::move(document)};
}

void write_page_output(const std::string& path,
                       const std::function<void(pages::TextSink&)>& write) {
    const std::string target = path.empty() ? "-" : path;
    io::AtomicOutput output(target);
    pages::TextSink sink =
        pages::TextSink::into(output.stream(), target == "-" ? std::string("standard output")
                                                             : target + ": cannot write");
    write(sink);
    // Must come before commit, so that text still held in the sink is part of what is committed.
    sink.flush();
    output.commit();
}

} // namespace kworender
