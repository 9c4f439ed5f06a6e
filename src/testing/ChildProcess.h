#pragma once
// Work run in a child process that tells its parent what it reached through a pipe: the
// killed program of the kill tests and the simulator, which dies with SIGKILL and leaves
// only what it wrote to the pipe. The child ends with _exit (nothing of the parent's run
// down); a child that writes nothing for the timeout is stuck and is killed by the parent.
//
//     const TChildEnd end = RunChild([&](const TTell& tell) { ...; tell("header 12\n"); ... });
//     if (end.Killed()) ... end.told ...
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace tallyra::testing {

struct TChildEnd {
    std::string told;    // all the child wrote to its parent
    int status = 0;      // as waitpid gave it
    bool stuck = false;  // silent for the timeout, then killed by the parent
    bool Killed() const { return !stuck && WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL; }
    bool EndedWell() const { return WIFEXITED(status) && WEXITSTATUS(status) == 0; }
};

using TTell = std::function<void(std::string_view)>;

// killAtFirstLine: the parent kills the child as soon as a whole line has come (the child
// waits for it), and told holds that line without its end.
inline TChildEnd RunChild(const std::function<void(const TTell& tell)>& work, bool killAtFirstLine = false,
                          int timeoutMs = 120000) {
    int fds[2];
    if (::pipe(fds) != 0) throw std::runtime_error("no pipe to the child process");
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    if (pid < 0) throw std::runtime_error("no child process");
    if (pid == 0) {
        ::close(fds[0]);
        int code = 0;
        try {
            work([&](std::string_view text) {
                if (::write(fds[1], text.data(), text.size()) < 0) ::_exit(4);
            });
        } catch (...) {
            code = 3;
        }
        ::_exit(code);
    }
    ::close(fds[1]);
    TChildEnd end;
    char buffer[256];
    for (pollfd ready{fds[0], POLLIN, 0};;) {
        const int polled = ::poll(&ready, 1, timeoutMs);
        if (polled < 0 && errno == EINTR) continue;
        if (polled <= 0) {
            end.stuck = true;
            ::kill(pid, SIGKILL);
            break;
        }
        const ssize_t n = ::read(fds[0], buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        end.told.append(buffer, size_t(n));
        if (const size_t line = end.told.find('\n'); killAtFirstLine && line != std::string::npos) {
            end.told.resize(line);
            ::kill(pid, SIGKILL);
            break;
        }
    }
    ::close(fds[0]);
    while (::waitpid(pid, &end.status, 0) < 0 && errno == EINTR) {
    }
    return end;
}

}  // namespace tallyra::testing
