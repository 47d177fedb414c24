// The forms a command renders through the library, checked first: the library would quietly
// render the first form for an unknown name and stop short at a broken record, so each of
// those is an error here before anything is written.
#pragma once

#include "form_file_reader.hpp"

#include <cstddef>
#include <string>
#include <vector>

namespace kworender::formfile {

// The library reads a file's whole directory again for every page it renders, so a run
// costs its pages times the file's entries: a run renders at most this many pages.
inline constexpr std::size_t MAX_PAGES_PER_RUN = 4096;

// The entries named (every entry when names is empty), in that order. Throws ToolError,
// prefixed with path, for a name the file lacks or a stream that breaks; warns on stderr for
// an entry the library cannot reach because an earlier one has its name. More than
// MAX_PAGES_PER_RUN entries is an error too.
std::vector<const FormDirEntry*> choose_forms(const std::string& path, const CheckedFormFile& file,
                                              const std::vector<std::string>& names);

} // namespace kworender::formfile
