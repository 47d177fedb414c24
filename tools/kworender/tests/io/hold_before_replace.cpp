// Linked into a test build of the tool alone: it stops at its last moment, the output
// written to its temporary file and the target not yet replaced, until a signal comes.
#include "io/atomic_output.hpp"

#include <cstdio>

#include <unistd.h>

namespace {

void hold() {
    std::fputs("kworender: holding before the rename\n", stderr);
    ::pause();
}

const bool installed = (kworender::io::set_before_replace_hook(hold), true);

} // namespace
