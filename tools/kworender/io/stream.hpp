// A FILE* that closes itself: the one closer for every stream the tool, the tests and the
// benchmarks open and only read or throw away (an output whose close must be checked is
// closed by hand, as AtomicOutput does). Standard input, which the tool reads as "-", is
// never closed.
#pragma once

#include <cstdio>
#include <memory>

namespace kworender::io {

struct StreamCloser {
    void operator()(std::FILE* file) const noexcept {
        if (file != stdin) {
            std::fclose(file);
        }
    }
};
using Stream = std::unique_ptr<std::FILE, StreamCloser>;

} // namespace kworender::io
