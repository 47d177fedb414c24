// Standard output as the tool writes it: whole texts, with a failure reported.
#pragma once

#include <string>

namespace kworender {

// Writes text to stdout; throws ToolError when stdout cannot take it.
void write_stdout(const std::string& text);

} // namespace kworender
