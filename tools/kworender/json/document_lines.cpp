#include "document_lines.hpp"

#include "json_strings.hpp"

#include <nlohmann/json.hpp>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace kworender::json {

using nlohmann::ordered_json;

document::ReadResult write_document_lines(io::LineSource& lines, const LinesOutput& out,
                                          const JsonOptions& options) {
    ElementJsonWriter element_json;
    std::size_t pages = 0;
    std::size_t elements = 0;
    std::string page_member; // ",\"page\":I" for the elements of the page at hand
    document::DocumentVisitor visitor{
        [&](std::optional<int32_t> number) {
            ++pages;
            page_member = ",\"page\":" + std::to_string(pages);
            out.write("{\"page\":{\"index\":" + std::to_string(pages) +
                      ",\"number\":" + (number ? std::to_string(*number) : "null") + "}}\n");
        },
        [&](document::Element&& element) {
            ++elements;
            out.write("{\"element\":");
            element_json.write(element, out.write, page_member);
            out.write("}\n");
        }};
    visitor.header = [&](const document::Document& header) {
        out.write("{\"document\":" + header_json(header, options) + "}\n");
        out.header_written();
    };
    visitor.whole_only = true;
    // The lines stop at the first error: what follows it is not known to be the document.
    document::ReadResult result = document::visit_document(lines, visitor, 1);
    if (!result.error) {
        out.write("{\"end\":{\"pages\":" + std::to_string(pages) +
                  ",\"elements\":" + std::to_string(elements) + "}}\n");
    }
    return result;
}

std::string error_line(std::string_view message) {
    // A file name or a byte quoted from the document need not be UTF-8.
    const std::string quoted = ordered_json(std::string(message))
                                   .dump(-1, ' ', false, ordered_json::error_handler_t::replace);
    return "{\"error\":{\"message\":" + quoted + "}}\n";
}

} // namespace kworender::json
