// The forms a command renders through the library, checked first: the library would quietly
// render the first form for an unknown name and stop short at a broken record, so each of
// those is an error here before anything is written.
#pragma once

#include "form_file_reader.hpp"

#include <cstddef>
#include <string>
#include <unordered_map>
#include <vector>

namespace kworender::formfile {

// The library reads a file's whole directory again for every page it renders, so a run
// costs its pages times the file's entries: a run renders at most this many pages.
inline constexpr std::size_t MAX_PAGES_PER_RUN = 4096;

// The first entry of each name, as the library finds it: keyed by the name in lower case.
using FirstOfNames = std::unordered_map<std::string, const DirectoryEntry*>;
FirstOfNames first_of_names(const DecodedFormFile& file);

// The entries named (every entry when names is empty), in that order, without walking their
// streams. Throws ToolError, prefixed with path, for a name the file lacks and for more than
// MAX_PAGES_PER_RUN entries.
std::vector<const DirectoryEntry*> name_forms(const std::string& path, const DecodedFormFile& file,
                                              const FirstOfNames& first,
                                              const std::vector<std::string>& names);

// Walks each chosen stream once, in the order chosen: throws ToolError, prefixed with path,
// for the first that breaks; before it, warns on stderr for each entry the library cannot
// reach because an earlier one has its name.
void check_forms(const std::string& path, const DecodedFormFile& file, const FirstOfNames& first,
                 const std::vector<const DirectoryEntry*>& chosen);

// The warnings of check_forms alone, for streams the library has rendered whole.
void warn_unreachable_forms(const std::string& path, const FirstOfNames& first,
                            const std::vector<const DirectoryEntry*>& chosen);

// name_forms, then check_forms.
std::vector<const DirectoryEntry*> choose_forms(const std::string& path,
                                                const DecodedFormFile& file,
                                                const std::vector<std::string>& names);

} // namespace kworender::formfile
