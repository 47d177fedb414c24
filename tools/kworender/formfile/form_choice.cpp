/*
 * Turns the names given to a command into directory entries, and checks that those forms can be
 * rendered. A map from lower-case name to first entry is built once and then used both to find the
 * names asked for and to spot entries hidden behind an earlier one. choose_forms runs the steps in
 * order: map, choice, stream check. The map and the chosen list hold pointers into file.directory,
 * so the file must outlive them and its directory must not change.
 */
#include "form_choice.hpp"

#include "io/tool_error.hpp"

#include <string_view>

namespace kworender::formfile {
namespace {

// Folds A to Z and leaves other bytes as they are, whatever the locale. The map's keys and each
// lookup must go through this same folding, or a name would miss its entry.
std::string lower_case(std::string_view name) {
    std::string lower(name);
    for (char& c : lower) {
        c = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    }
    return lower;
}

// The library looks forms up by name, so a later entry of the same name is out of its
// reach: its page shows the first one.
void warn_if_unreachable(const std::string& path, const FirstOfNames& first,
                         const DirectoryEntry& entry) {
    // Entries are compared by address, so entry must be the element of file.directory itself and
    // not a copy. at() throws for a name not in the map, so first must come from the same file.
    if (const DirectoryEntry* reached = first.at(lower_case(entry.name)); reached != &entry) {
        io::report(path + ": warning: entry " + std::to_string(entry.index) + " \"" +
                   display_name(entry) + "\" renders as entry " + std::to_string(reached->index) +
                   ", the first of that name");
    }
}

} // namespace

FirstOfNames first_of_names(const DecodedFormFile& file) {
    FirstOfNames first;
    first.reserve(file.directory.size());
    for (const DirectoryEntry& entry : file.directory) {
        // try_emplace leaves a key that is already there alone: with entries "Abc" and "ABC", the
        // key "abc" keeps pointing at entry 0.
        first.try_emplace(lower_case(entry.name), &entry);
    }
    return first;
}

std::vector<const DirectoryEntry*> name_forms(const std::string& path, const DecodedFormFile& file,
                                              const FirstOfNames& first,
                                              const std::vector<std::string>& names) {
    std::vector<const DirectoryEntry*> chosen;
    if (names.empty()) {
        for (const DirectoryEntry& entry : file.directory) {
            chosen.push_back(&entry);
        }
    }
    for (const std::string& name : names) {
        const auto found = first.find(lower_case(name));
        if (found == first.end()) {
            throw io::ToolError(path + ": " + missing_form_message(file, name));
        }
        chosen.push_back(found->second);
    }
    // The limit counts entries as chosen, so a name given twice counts twice: 4096 pass, 4097
    // throw.
    if (chosen.size() > MAX_PAGES_PER_RUN) {
        throw io::ToolError(path + ": " + std::to_string(chosen.size()) +
                            " forms to render, more than the " + std::to_string(MAX_PAGES_PER_RUN) +
                            " pages of one run (name the forms to render)");
    }
    return chosen;
}

void check_forms(const std::string& path, const DecodedFormFile& file, const FirstOfNames& first,
                 const std::vector<const DirectoryEntry*>& chosen) {
    // Only the streams chosen are walked, each once however many entries share it.
    std::unordered_map<uint32_t, StreamSummary> walks;
    for (const DirectoryEntry* entry : chosen) {
        auto walk = walks.find(entry->offset);
        if (walk == walks.end()) {
            // A sound stream, nearly always, is told by the lean walk; a full one says why not.
            walk = walks
                       .emplace(entry->offset, stream_reads_soundly(file, entry->offset)
                                                   ? StreamSummary{}
                                                   : walk_stream(file, entry->offset))
                       .first;
        }
        // The result is kept by offset, so a broken stream that several entries share is reported
        // under the first of them in chosen.
        if (walk->second.problem) {
            throw io::ToolError(path + ": " + walk_problem(*entry, walk->second));
        }
        warn_if_unreachable(path, first, *entry);
    }
}

void warn_unreachable_forms(const std::string& path, const FirstOfNames& first,
                            const std::vector<const DirectoryEntry*>& chosen) {
    for (const DirectoryEntry* entry : chosen) {
        warn_if_unreachable(path, first, *entry);
    }
}

std::vector<const DirectoryEntry*> choose_forms(const std::string& path,
                                                const DecodedFormFile& file,
                                                const std::vector<std::string>& names) {
    const FirstOfNames first = first_of_names(file);
    std::vector<const DirectoryEntry*> chosen = name_forms(path, file, first, names);
    check_forms(path, file, first, chosen);
    return chosen;
}

} // namespace kworender::formfile
