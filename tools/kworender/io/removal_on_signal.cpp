// The removal of an output's temporary file by a signal that ends the tool: POSIX takes over
// every such signal left at its default, Windows SIGINT and SIGTERM.
#include "removal_on_signal.hpp"

#include <atomic>
#include <csignal>
#include <cstdio>
#include <vector>

#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace kworender::io {
namespace {

// The files a signal removes; null when there is none.
std::atomic<const char*> interrupted_temporary{nullptr};
std::atomic<const char*> interrupted_created{nullptr};
std::atomic<int> interrupted_folder{-1};
static_assert(std::atomic<const char*>::is_always_lock_free);
static_assert(std::atomic<int>::is_always_lock_free);

extern "C" void remove_temporary_and_die(int signal_number) {
#ifndef _WIN32
    const int folder = interrupted_folder.load();
    if (const char* temporary = interrupted_temporary.load()) {
        ::unlinkat(folder, temporary, 0);
    }
    if (const char* created = interrupted_created.load()) {
        struct stat info {};
        if (::fstatat(folder, created, &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(info.st_mode) &&
            info.st_size == 0) {
            ::unlinkat(folder, created, 0);
        }
    }
#else
    if (const char* temporary = interrupted_temporary.load()) {
        std::remove(temporary);
    }
#endif
    // The default action ends the process with the status a shell expects for the signal.
    std::signal(signal_number, SIG_DFL);
    std::raise(signal_number);
}

#ifndef _WIN32

// Every signal whose default action ends the process and that a process may catch, but
// SIGXFSZ, which the tool ignores (report_file_size_limit_as_error).
std::vector<int> ending_signals() {
    std::vector<int> signals = {SIGHUP,  SIGINT,  SIGQUIT, SIGILL,    SIGTRAP, SIGABRT,
                                SIGBUS,  SIGFPE,  SIGSEGV, SIGUSR1,   SIGUSR2, SIGPIPE,
                                SIGALRM, SIGTERM, SIGXCPU, SIGVTALRM, SIGPROF, SIGSYS};
#ifdef SIGIO
    signals.push_back(SIGIO);
#endif
#ifdef SIGPWR
    signals.push_back(SIGPWR);
#endif
#ifdef SIGSTKFLT
    signals.push_back(SIGSTKFLT);
#endif
#ifdef SIGRTMIN
    for (int signal_number = SIGRTMIN; signal_number <= SIGRTMAX; ++signal_number) {
        signals.push_back(signal_number);
    }
#endif
    return signals;
}

const std::vector<int>& handled_signals() {
    static const std::vector<int> signals = ending_signals();
    return signals;
}

sigset_t handled_signal_set() {
    sigset_t set;
    sigemptyset(&set);
    for (const int signal_number : handled_signals()) {
        sigaddset(&set, signal_number);
    }
    return set;
}

} // namespace

BlockedSignals::BlockedSignals() {
    const sigset_t set = handled_signal_set();
    sigprocmask(SIG_BLOCK, &set, &previous_);
}

BlockedSignals::~BlockedSignals() {
    sigprocmask(SIG_SETMASK, &previous_, nullptr);
}

// Only a signal left at its default action is taken over: one the tool was started with
// ignored (nohup, a background job) stays ignored, and a sanitizer's handler stays.
void arm_removal(int folder, const char* temporary, const char* created) {
    interrupted_folder.store(folder);
    interrupted_temporary.store(temporary);
    interrupted_created.store(created);
    for (const int signal_number : handled_signals()) {
        struct sigaction action {};
        if (sigaction(signal_number, nullptr, &action) != 0 || action.sa_handler != SIG_DFL) {
            continue;
        }
        action.sa_handler = remove_temporary_and_die;
        action.sa_mask = handled_signal_set(); // one removal at a time
        action.sa_flags = 0;
        sigaction(signal_number, &action, nullptr);
    }
}

void disarm_removal() {
    interrupted_temporary.store(nullptr);
    interrupted_created.store(nullptr);
    for (const int signal_number : handled_signals()) {
        struct sigaction action {};
        sigaction(signal_number, nullptr, &action);
        if (action.sa_handler == remove_temporary_and_die) {
            action.sa_handler = SIG_DFL;
            sigaction(signal_number, &action, nullptr);
        }
    }
}

#else

} // namespace

void arm_removal(int, const char* temporary, const char*) {
    interrupted_temporary.store(temporary);
    std::signal(SIGINT, remove_temporary_and_die);
    std::signal(SIGTERM, remove_temporary_and_die);
}

void disarm_removal() {
    interrupted_temporary.store(nullptr);
    std::signal(SIGINT, SIG_DFL);
    std::signal(SIGTERM, SIG_DFL);
}

#endif

} // namespace kworender::io
