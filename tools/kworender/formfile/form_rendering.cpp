/*
 * Has the library write a document around the chosen forms: the header, one render call per form
 * and the end, in that order on one stream. The text variant runs the same steps into a captured
 * stream.
 */
#include "form_rendering.hpp"

#include "io/captured_output.hpp"
#include "io/tool_error.hpp"

#include "KWORenderMgmt.h"

namespace kworender::formfile {

void write_form_document(std::FILE* out, const io::FormFileInput& input,
                         const std::vector<const FormDirEntry*>& forms, const DocumentFrame& frame,
                         const std::function<void()>& on_refusal) {
    const int envelope = frame.envelope ? 1 : 0;
    // The header takes the number of forms, so the list must be complete before the first page.
    KWO_WriteHeader(envelope, out, static_cast<int>(forms.size()), frame.title.c_str(),
                    frame.language.c_str(), frame.user_guid.c_str(), frame.password_guid.c_str());
    for (std::size_t index = 0; index < forms.size(); ++index) {
        KWO_Render_InitFieldNum(0); // each page's elements are numbered from 0001
        if (KWO_VOXL_Render(envelope, out, static_cast<int>(index + 1), input.path().c_str(),
                            forms[index]->name.c_str()) != 0) {
            // on_refusal runs first, so an error it throws replaces the general one below. Either
            // way KWO_WriteEnd is not reached, and out keeps what was written so far.
            if (on_refusal) {
                on_refusal();
            }
            throw io::ToolError(input.name() + ": form " + display_name(*forms[index]) +
                                ": the library could not render it");
        }
    }
    KWO_WriteEnd(envelope, out);
}

std::string form_document_text(const io::FormFileInput& input,
                               const std::vector<const FormDirEntry*>& forms,
                               const DocumentFrame& frame) {
    return io::capture_output(
        [&](std::FILE* out) { write_form_document(out, input, forms, frame); });
}

} // namespace kworender::formfile
