/*
 * Measures the peak memory of a render by running this same program again as a child. The parent
 * connects the child's standard output to a pipe, reads it to the end, then collects the exit
 * status; the child renders to /dev/null and prints one number. Nothing else may reach the child's
 * standard output before that number, since the parent parses the text from its start.
 */
#include "peak_rss.hpp"

#include "KWORenderMgmt.h"

#include <cstdio>
#include <fstream>
#include <spawn.h>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace kwo_bench {
namespace {

// VmHWM, the high-water mark of this process's own memory map. getrusage's ru_maxrss would
// not do: Linux carries it over exec, so a child started from a large parent reports the
// parent's size.
long own_peak_rss_kib() {
    std::ifstream status("/proc/self/status");
    std::string field;
    long kib = 0;
    while (status >> field) {
        // The file is read word by word, so the number that follows the "VmHWM:" label is the next
        // value in the stream.
        if (field == "VmHWM:" && status >> kib) {
            return kib;
        }
    }
    throw std::runtime_error("no VmHWM in /proc/self/status");
}

struct Pipe {
    int ends[2] = {-1, -1};
    Pipe() {
        if (pipe(ends) != 0) {
            throw std::runtime_error("cannot make a pipe");
        }
    }
    ~Pipe() {
        close_end(0);
        close_end(1);
    }
    // A copy would close the same descriptors a second time.
    Pipe(const Pipe&) = delete;
    Pipe& operator=(const Pipe&) = delete;
    void close_end(int end) {
        if (ends[end] >= 0) {
            close(ends[end]);
            // Marks the end as closed, so the destructor skips an end that was closed early.
            ends[end] = -1;
        }
    }
};

} // namespace

long peak_rss_kib_of_render(const std::string& path) {
    std::string program = "/proc/self/exe";
    std::string option = RENDER_ONCE_OPTION;
    std::string argument = path;
    char* argv[] = {program.data(), option.data(), argument.data(), nullptr};

    Pipe report;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, report.ends[1], STDOUT_FILENO);
    pid_t child = 0;
    const int spawned = posix_spawn(&child, program.c_str(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        throw std::runtime_error("cannot start " + program);
    }
    // While the parent holds a write end, read would never report end of file and the loop below
    // would hang.
    report.close_end(1);

    std::string reported;
    char chunk[64];
    ssize_t got = 0;
    while ((got = read(report.ends[0], chunk, sizeof chunk)) > 0) {
        reported.append(chunk, static_cast<std::size_t>(got));
    }
    int status = 0;
    // A number alone is not enough: the child prints its peak even after a failed render, and only
    // the exit code shows the failure.
    if (waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0 ||
        reported.empty()) {
        throw std::runtime_error("the render child failed for '" + path + "'");
    }
    return std::stol(reported);
}

int render_once(const std::string& path) {
    std::FILE* out = std::fopen("/dev/null", "wb");
    if (!out) {
        return 2;
    }
    const int result = path.empty() ? 0 : KWO_VOXL_Render(0, out, 1, path.c_str(), "FORMA");
    std::fclose(out);
    std::printf("%ld\n", own_peak_rss_kib());
    return result;
}

} // namespace kwo_bench
