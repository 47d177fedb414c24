// Documents written by the library from a form file, the way any host writes them: the one
// place where the tool hands forms to KWO_VOXL_Render.
#pragma once

#include <cstddef>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

namespace kworender {

// What the header of a document carries.
struct DocumentFrame {
    bool envelope = false;
    std::string title;
    std::string language;
    std::string user_guid;
    std::string password_guid;
};

// Writes the header, one page per form name (numbered from 1, each page's elements from
// 0001) and the end to out. Stops at the first form the library cannot render and returns
// its index in form_names; nothing when every page was written.
std::optional<std::size_t> write_form_document(std::FILE* out, const std::string& form_file,
                                               const std::vector<std::string>& form_names,
                                               const DocumentFrame& frame);

// The plain document the library writes for one form as its only page, titled with the
// form's name, or none when the library cannot render it.
std::optional<std::string> render_form_document(const std::string& form_file,
                                                const std::string& form_name);

} // namespace kworender
