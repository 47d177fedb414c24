#include "form_choice.hpp"

#include "io/tool_error.hpp"

#include <string_view>
#include <unordered_map>

namespace kworender::formfile {
namespace {

std::string lower_case(std::string_view name) {
    std::string lower(name);
    for (char& c : lower) {
        c = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    }
    return lower;
}

} // namespace

std::vector<const FormDirEntry*> choose_forms(const std::string& path, const CheckedFormFile& file,
                                              const std::vector<std::string>& names) {
    // The first entry of each name, as the library finds it: without regard to ASCII case.
    std::unordered_map<std::string, const FormDirEntry*> first_named;
    first_named.reserve(file.directory.size());
    for (const FormDirEntry& entry : file.directory) {
        first_named.try_emplace(lower_case(entry.name), &entry);
    }
    std::vector<const FormDirEntry*> chosen;
    if (names.empty()) {
        for (const FormDirEntry& entry : file.directory) {
            chosen.push_back(&entry);
        }
    }
    for (const std::string& name : names) {
        const auto found = first_named.find(lower_case(name));
        if (found == first_named.end()) {
            throw io::ToolError(path + ": " + missing_form_message(file, name));
        }
        chosen.push_back(found->second);
    }
    if (chosen.size() > MAX_PAGES_PER_RUN) {
        throw io::ToolError(path + ": " + std::to_string(chosen.size()) +
                            " forms to render, more than the " + std::to_string(MAX_PAGES_PER_RUN) +
                            " pages of one run (name the forms to render)");
    }
    // Only the streams chosen are walked, each once however many entries share it.
    std::unordered_map<uint32_t, StreamSummary> walks;
    for (const FormDirEntry* entry : chosen) {
        auto walk = walks.find(entry->offset);
        if (walk == walks.end()) {
            // A sound stream, nearly always, is told by the lean walk; a full one says why not.
            walk = walks
                       .emplace(entry->offset, stream_reads_soundly(file, entry->offset)
                                                   ? StreamSummary{}
                                                   : walk_stream(file, entry->offset))
                       .first;
        }
        if (walk->second.problem) {
            throw io::ToolError(path + ": " + walk_problem(*entry, walk->second));
        }
        // The library looks forms up by name, so a later entry of the same name is out of
        // its reach: its page shows the first one.
        if (const FormDirEntry* first = first_named.at(lower_case(entry->name)); first != entry) {
            io::report(path + ": warning: entry " + std::to_string(entry->index) + " \"" +
                       display_name(*entry) + "\" renders as entry " +
                       std::to_string(first->index) + ", the first of that name");
        }
    }
    return chosen;
}

} // namespace kworender::formfile
