// A FILE* that closes itself: the one closer for every stream the tool, the tests and the
// benchmarks open and only read or throw away (an output whose close must be checked is
// closed by hand, as AtomicOutput does).
#pragma once

#include <cstdio>
#include <memory>

namespace kworender {

struct FileCloser {
    void operator()(std::FILE* file) const noexcept { std::fclose(file); }
};
using UniqueFile = std::unique_ptr<std::FILE, FileCloser>;

} // namespace kworender
