// What a library call writes to a FILE*, kept as text: the library writes only to streams,
// and preview, view and richtext want the text itself.
#pragma once

#include <cstdio>
#include <functional>
#include <string>

namespace kworender::io {

// Runs write on a temporary stream and returns all it wrote. Throws ToolError "the library's
// output: ..." when the stream cannot be made, written or read back.
std::string capture_output(const std::function<void(std::FILE*)>& write);

} // namespace kworender::io
