// Linked into a test build of the tool alone: it stops at its last moment, the output
// written to its temporary file and the target not yet replaced, until a signal comes; after
// SIGCONT it goes on.
#include "io/atomic_output.hpp"

#include <csignal>
#include <cstdio>

#include <unistd.h>

namespace {

extern "C" void go_on(int) {}

void hold() {
    struct sigaction action {};
    action.sa_handler = go_on;
    ::sigaction(SIGCONT, &action, nullptr);
    std::fputs("kworender: holding before the rename\n", stderr);
    ::pause();
}

const bool installed = (kworender::io::set_before_replace_hook(hold), true);

} // namespace
