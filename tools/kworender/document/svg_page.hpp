// One page of a document drawn as SVG on a US Letter sheet, in page units (1/360 inch).
#pragma once

#include "document.hpp"

#include <string>

namespace kworender {

// A complete SVG document, valid XML whatever the page's text holds.
std::string svg_page(const Page& page);

} // namespace kworender
