// Rendering a form file to a document: the forms chosen, the library called for each page,
// and the walk of the streams that says why it refused one.
#include "form_rendering.hpp"

#include "form_choice.hpp"
#include "form_file_reader.hpp"

#include "io/atomic_output.hpp"
#include "io/captured_output.hpp"
#include "io/form_file_input.hpp"
#include "io/tool_error.hpp"

#include "KWORenderMgmt.h"

#include <cstdio>
#include <optional>

namespace kworender::formfile {
namespace {

// The forms of a form file a document is rendered from, named and in order, not yet walked.
struct ChosenForms {
    io::FormFileInput input;
    DecodedFormFile file;
    FirstOfNames first;
    std::vector<const DirectoryEntry*> forms;

    ChosenForms(const std::string& path, const std::vector<std::string>& names)
        : input(path), file(load_form_file(input.path(), input.name())),
          first(first_of_names(file)), forms(name_forms(input.name(), file, first, names)) {}

    void walk() const { check_forms(input.name(), file, first, forms); }
};

// Writes the document to out; returns the index of the first form the library refuses, where
// it stops.
std::optional<std::size_t> write_document(std::FILE* out, const ChosenForms& chosen,
                                          const DocumentFrame& frame) {
    const int envelope = frame.envelope ? 1 : 0;
    const std::vector<const DirectoryEntry*>& forms = chosen.forms;
    KWO_WriteHeader(envelope, out, static_cast<int>(forms.size()), frame.title.c_str(),
                    frame.language.c_str(), frame.user_guid.c_str(), frame.password_guid.c_str());
    for (std::size_t index = 0; index < forms.size(); ++index) {
        KWO_Render_InitFieldNum(0); // each page's elements are numbered from 0001
        if (KWO_VOXL_Render(envelope, out, static_cast<int>(index + 1), chosen.input.path().c_str(),
                            forms[index]->name.c_str()) != 0) {
            return index;
        }
    }
    KWO_WriteEnd(envelope, out);
    return std::nullopt;
}

[[noreturn]] void refuse(const ChosenForms& chosen, std::size_t index) {
    throw io::ToolError(chosen.input.name() + ": form " + display_name(*chosen.forms[index]) +
                        ": the library could not render it");
}

} // namespace

void render_form_document(const std::string& path, const std::vector<std::string>& names,
                          const DocumentFrame& frame, const std::string& target) {
    const ChosenForms chosen(path, names);
    std::optional<io::AtomicOutput> output;
    try {
        output.emplace(target);
    } catch (const io::ToolError&) {
        chosen.walk(); // a broken stream is the first thing to say
        throw;
    }
    const bool walked_first = !output->replaces_target();
    if (walked_first) {
        chosen.walk();
    }
    output->buffer_for_large_writes();
    if (const auto refused = write_document(output->stream(), chosen, frame)) {
        if (!walked_first) {
            chosen.walk();
        }
        refuse(chosen, *refused);
    }
    if (!walked_first) {
        warn_unreachable_forms(chosen.input.name(), chosen.first, chosen.forms);
    }
    output->commit();
}

std::string rendered_form_document(const std::string& path, const std::vector<std::string>& names) {
    const ChosenForms chosen(path, names);
    chosen.walk();
    return io::capture_output([&](std::FILE* out) {
        if (const auto refused = write_document(out, chosen, {})) {
            refuse(chosen, *refused);
        }
    });
}

} // namespace kworender::formfile
