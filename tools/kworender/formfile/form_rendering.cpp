#include "formfile/form_rendering.hpp"

#include "io/input.hpp"
#include "io/stream.hpp"

#include "KWORenderMgmt.h"

namespace kworender {

std::optional<std::size_t> write_form_document(std::FILE* out, const std::string& form_file,
                                               const std::vector<std::string>& form_names,
                                               const DocumentFrame& frame) {
    const int envelope = frame.envelope ? 1 : 0;
    KWO_WriteHeader(envelope, out, static_cast<int>(form_names.size()), frame.title.c_str(),
                    frame.language.c_str(), frame.user_guid.c_str(), frame.password_guid.c_str());
    for (std::size_t index = 0; index < form_names.size(); ++index) {
        KWO_Render_InitFieldNum(0); // each page's elements are numbered from 0001
        if (KWO_VOXL_Render(envelope, out, static_cast<int>(index + 1), form_file.c_str(),
                            form_names[index].c_str()) != 0) {
            return index;
        }
    }
    KWO_WriteEnd(envelope, out);
    return std::nullopt;
}

std::optional<std::string> render_form_document(const std::string& form_file,
                                                const std::string& form_name) {
    const Stream out(std::tmpfile());
    if (!out) {
        return std::nullopt;
    }
    const DocumentFrame frame{false, form_name, "", "", ""};
    if (write_form_document(out.get(), form_file, {form_name}, frame) ||
        std::fflush(out.get()) != 0 || std::fseek(out.get(), 0, SEEK_SET) != 0) {
        return std::nullopt;
    }
    const auto bytes = read_stream_bytes(out.get(), "the rendered document");
    return std::string(bytes.begin(), bytes.end());
}

} // namespace kworender
