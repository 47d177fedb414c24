// kworender view's page: every page of a document drawn as preview draws it, a list of the
// pages to jump to, and each element's kind, number and fields on hover.
#pragma once

#include "document/document.hpp"

#include <string>
#include <string_view>

namespace kworender::pages {

// name says where the document came from, for the title.
std::string view_page(const document::Document& document, std::string_view name);

} // namespace kworender::pages
