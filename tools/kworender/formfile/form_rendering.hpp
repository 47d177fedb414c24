// Documents written by the library from a form file, the way any host writes them: the one
// place where the tool hands forms to KWO_VOXL_Render, and the checks around it.
#pragma once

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

// Writes the header, one page for each form named (every form, in directory order, when none
// are; numbered from 1, each page's elements from 0001) and the end of the form file at path
// ("-" for standard input) to target as -o writes (io/atomic_output.hpp). The streams are
// walked as check walks them, for the same messages and warnings: before anything is written
// to a target written in place, so that nothing of a broken stream goes out; for a target
// replaced only once all is written, only when the library refuses a form. Throws ToolError
// "NAME: form F: the library could not render it" when the walk finds nothing wrong.
void render_form_document(const std::string& path, const std::vector<std::string>& names,
                          const DocumentFrame& frame, const std::string& target);

// The same document with no envelope, title or language, as text: what view and preview
// draw. The streams are walked before it is written.
std::string rendered_form_document(const std::string& path, const std::vector<std::string>& names);

} // namespace kworender::formfile
