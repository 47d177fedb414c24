// Linked into a test build of the tool alone: it stops at its last moment, the output
// written to its temporary file and the target not yet replaced, until a signal comes; after
// SIGCONT it goes on.
#include "io/atomic_output.hpp"

#include <csignal>
#include <cstdio>

#include <unistd.h>

namespace {

extern "C" void go_on(int) {}

// SIGCONT stays blocked until the wait starts, so that one sent as soon as the line is read
// cannot come before it and be lost.
void hold() {
    sigset_t go_on_signal;
    sigset_t before;
    sigemptyset(&go_on_signal);
    sigaddset(&go_on_signal, SIGCONT);
    ::sigprocmask(SIG_BLOCK, &go_on_signal, &before);
    struct sigaction action {};
    action.sa_handler = go_on;
    ::sigaction(SIGCONT, &action, nullptr);
    std::fputs("kworender: holding before the rename\n", stderr);
    sigset_t waiting = before;
    sigdelset(&waiting, SIGCONT);
    ::sigsuspend(&waiting);
    ::sigprocmask(SIG_SETMASK, &before, nullptr);
}

const bool installed = (kworender::io::set_before_replace_hook(hold), true);

} // namespace
