// Documents written by the library from a form file, the way any host writes them: the one
// place where the tool hands forms to KWO_VOXL_Render.
#pragma once

#include "form_file_reader.hpp"

#include "io/form_file_input.hpp"

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace kworender::formfile {

// What the header of a document carries.
struct DocumentFrame {
    bool envelope = false;
    std::string title;
    std::string language;
    std::string user_guid;
    std::string password_guid;
};

// Writes the header, one page per form (numbered from 1, each page's elements from 0001) and
// the end to out. Throws ToolError "NAME: form F: the library could not render it" at the
// first form the library refuses, after calling on_refusal (when given), which may throw
// an error of its own that says more.
void write_form_document(std::FILE* out, const io::FormFileInput& input,
                         const std::vector<const FormDirEntry*>& forms, const DocumentFrame& frame,
                         const std::function<void()>& on_refusal = {});

// The same document, as text.
std::string form_document_text(const io::FormFileInput& input,
                               const std::vector<const FormDirEntry*>& forms,
                               const DocumentFrame& frame);

} // namespace kworender::formfile
