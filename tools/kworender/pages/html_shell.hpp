// The HTML shell both pages share: one standalone file, its style and script inline, no
// network, no font of its own, so it opens from a mail attachment.
#pragma once

#include "pages/text_sink.hpp"

#include <cstddef>
#include <string>
#include <string_view>

namespace kworender::pages {

// Text for an HTML element or a quoted attribute: & < > " escaped, control bytes as "?".
void append_html_text(std::string& out, std::string_view text);

// <!DOCTYPE html> to <body>, with the shared style and the page's own; then from the script
// to </html>. A page's body goes between them.
void write_html_head(TextSink& out, std::string_view title, std::string_view style);
void write_html_tail(TextSink& out, std::string_view script = {});

// <!DOCTYPE html> to </html>, with the shared style, the page's own style and script.
std::string html_document(std::string_view title, std::string_view style, std::string_view body,
                          std::string_view script = {});

// "Page 2" as an anchor id: "page-2", counted from 1.
std::string page_anchor(std::size_t page_index);

} // namespace kworender::pages
