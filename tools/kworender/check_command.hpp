// kworender check DOCUMENT: the first line that does not belong to the format, or "ok" with
// the count of pages and elements.
#pragma once

#include <iosfwd>
#include <string>

namespace CLI {
class App;
}

void add_check_command(CLI::App& app);

namespace kworender {

// Prints the summary to out and returns 0, or the bad line to err and returns 1.
int run_check(const std::string& path, std::ostream& out, std::ostream& err);

} // namespace kworender
