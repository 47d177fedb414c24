// Runs the kworender binary as a process, for what only a process shows: exit statuses and
// signals, standard output that fails, files replaced or written in place.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace kworender_test {

struct ToolRun {
    int status = -1;        // the exit status, or -1 when a signal ended the process
    int signal = 0;         // the signal that ended it
    bool timed_out = false; // still running after ToolOptions::timeout_ms, and killed
    std::string out;
    std::string err;
};

struct ToolOptions {
    std::string directory = ".";          // where the tool runs
    std::string stdout_file;              // when not empty, standard output goes there
    std::vector<std::string> environment; // NAME=VALUE added to the tool's environment
    std::string tool = KWORENDER_PATH;    // the binary to run
    // Run in the child just before the tool starts, after its descriptors are set up: to
    // close one, set a limit.
    std::function<void()> in_child;
    int timeout_ms = -1; // when not -1, a run still going after this long is killed
};

// A started kworender process with its standard output and error on pipes.
class ToolProcess {
  public:
    ToolProcess(const std::vector<std::string>& args, const ToolOptions& options) {
        int out_pipe[2];
        int err_pipe[2];
        if (::pipe(out_pipe) != 0 || ::pipe(err_pipe) != 0) {
            throw std::runtime_error("cannot make a pipe");
        }
        pid_ = ::fork();
        if (pid_ < 0) {
            throw std::runtime_error("cannot fork");
        }
        if (pid_ == 0) {
            run_child(args, options, out_pipe[1], err_pipe[1]);
        }
        ::close(out_pipe[1]);
        ::close(err_pipe[1]);
        out_fd_ = out_pipe[0];
        err_fd_ = err_pipe[0];
        timeout_ms_ = options.timeout_ms;
    }
    ~ToolProcess() {
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            wait();
        }
    }
    ToolProcess(const ToolProcess&) = delete;
    ToolProcess& operator=(const ToolProcess&) = delete;

    pid_t pid() const { return pid_; }

    // Reads standard error (output) until it holds text (or the process closes it, or is
    // silent for ToolOptions::timeout_ms).
    bool wait_for_stderr(const std::string& text) { return wait_for(err_fd_, run_.err, text); }
    bool wait_for_stdout(const std::string& text) { return wait_for(out_fd_, run_.out, text); }

    // Reads both pipes to their ends and waits for the process.
    ToolRun wait() {
        pollfd fds[2] = {{out_fd_, POLLIN, 0}, {err_fd_, POLLIN, 0}};
        std::string* texts[2] = {&run_.out, &run_.err};
        int open = 2;
        const auto deadline = std::chrono::steady_clock::now() +
                              std::chrono::milliseconds(timeout_ms_ < 0 ? 0 : timeout_ms_);
        while (open > 0) {
            int wait_ms = -1;
            if (timeout_ms_ >= 0 && !run_.timed_out) {
                const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                    deadline - std::chrono::steady_clock::now());
                wait_ms = static_cast<int>(std::max<long long>(left.count(), 0));
            }
            const int ready = ::poll(fds, 2, wait_ms);
            if (ready == 0) {
                run_.timed_out = true;
                ::kill(pid_, SIGKILL);
                continue;
            }
            if (ready < 0 && errno != EINTR) {
                break;
            }
            for (int i = 0; i < 2; ++i) {
                if (fds[i].fd >= 0 && fds[i].revents != 0 && !read_some(fds[i].fd, *texts[i])) {
                    ::close(fds[i].fd);
                    fds[i].fd = -1;
                    --open;
                }
            }
        }
        int status = 0;
        while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
        }
        pid_ = -1;
        if (WIFEXITED(status)) {
            run_.status = WEXITSTATUS(status);
        } else if (WIFSIGNALED(status)) {
            run_.signal = WTERMSIG(status);
        }
        return run_;
    }

  private:
    // Gives up, too, when nothing comes for ToolOptions::timeout_ms.
    bool wait_for(int fd, std::string& read, const std::string& text) const {
        while (read.find(text) == std::string::npos) {
            pollfd ready = {fd, POLLIN, 0};
            if (::poll(&ready, 1, timeout_ms_) == 0 || !read_some(fd, read)) {
                return false;
            }
        }
        return true;
    }

    [[noreturn]] static void run_child(const std::vector<std::string>& args,
                                       const ToolOptions& options, int out_fd, int err_fd) {
        if (::chdir(options.directory.c_str()) != 0) {
            ::_exit(126);
        }
        if (!options.stdout_file.empty()) {
            out_fd = ::open(options.stdout_file.c_str(), O_WRONLY);
        }
        ::dup2(out_fd, STDOUT_FILENO);
        ::dup2(err_fd, STDERR_FILENO);
        const int null_fd = ::open("/dev/null", O_RDONLY);
        ::dup2(null_fd, STDIN_FILENO);
        // Whatever the test runner ignores or blocks, the tool starts as from a shell.
        for (const int signal_number : {SIGINT, SIGTERM, SIGHUP, SIGPIPE}) {
            ::signal(signal_number, SIG_DFL);
        }
        sigset_t none;
        sigemptyset(&none);
        ::sigprocmask(SIG_SETMASK, &none, nullptr);
        for (const std::string& variable : options.environment) {
            ::putenv(const_cast<char*>(variable.c_str()));
        }
        if (options.in_child) {
            options.in_child();
        }
        std::vector<char*> argv;
        std::string tool = options.tool;
        argv.push_back(tool.data());
        for (const std::string& arg : args) {
            argv.push_back(const_cast<char*>(arg.c_str()));
        }
        argv.push_back(nullptr);
        ::execv(tool.c_str(), argv.data());
        ::_exit(127);
    }

    static bool read_some(int fd, std::string& text) {
        char buffer[4096];
        ssize_t got;
        while ((got = ::read(fd, buffer, sizeof buffer)) < 0 && errno == EINTR) {
        }
        if (got <= 0) {
            return false;
        }
        text.append(buffer, static_cast<std::size_t>(got));
        return true;
    }

    pid_t pid_ = -1;
    int out_fd_ = -1;
    int err_fd_ = -1;
    int timeout_ms_ = -1;
    ToolRun run_;
};

inline ToolRun run_tool(const std::vector<std::string>& args, const ToolOptions& options = {}) {
    return ToolProcess(args, options).wait();
}

} // namespace kworender_test
