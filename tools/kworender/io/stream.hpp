// A FILE* that closes itself, standard input aside; an output whose close must be checked
// (AtomicOutput) closes by hand.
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
