#pragma once
// Work run in a child process and killed with SIGKILL just before its n-th writing
// statement, as kill -9 or a power cut stops the program: nothing of the child is cleaned
// up, its open unit is left to the database. The child calls arm(folder) where the counted
// part of its work starts (after its login and the screens it opens), naming the program
// folder its session made, which the parent removes once the child is gone.
//
//     const int kills = KilledUntilDone([&](const TArmKill& arm) { ...; arm(folder); ... },
//                                       [&] { ... what a kill may leave, checked ... });
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

#include "platform/db/StatementWatch.h"

namespace tallyra::testing {

enum class TKillEnd {
    Killed,  // stopped at the n-th writing statement
    Ended,   // the work returned before it wrote that many
    Failed,  // the work threw, or took longer than two minutes
};

using TArmKill = std::function<void(const std::filesystem::path& programFolder)>;

inline TKillEnd KilledAtWrite(int n, const std::function<void(const TArmKill& arm)>& work) {
    int fds[2];
    if (::pipe(fds) != 0) throw std::runtime_error("no pipe to the killed child");
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    if (pid < 0) throw std::runtime_error("no child process for the kill");
    if (pid == 0) {
        ::close(fds[0]);
        ::alarm(120);
        int code = 0;
        try {
            int seen = 0;
            std::unique_ptr<db::StatementWatch> watch;
            work([&](const std::filesystem::path& folder) {
                const std::string text = folder.string();
                if (::write(fds[1], text.data(), text.size()) < 0) ::_exit(4);
                ::close(fds[1]);
                watch = std::make_unique<db::StatementWatch>([&](db::Connection&, std::string_view) {
                    if (++seen == n) ::raise(SIGKILL);
                });
            });
        } catch (...) {
            code = 3;
        }
        ::_exit(code);
    }
    ::close(fds[1]);
    std::string folder;
    char buffer[256];
    for (ssize_t got; (got = ::read(fds[0], buffer, sizeof buffer)) != 0;) {
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) break;
        folder.append(buffer, size_t(got));
    }
    ::close(fds[0]);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (!folder.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }
    if (WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) return TKillEnd::Killed;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? TKillEnd::Ended : TKillEnd::Failed;
}

// Tries made one after another, the n-th killed before its n-th writing statement, until one
// ends by itself; afterEach runs after every try. The kills it took; a try that failed, or
// none ending within limit tries, fails the test.
inline int KilledUntilDone(const std::function<void(const TArmKill& arm)>& work, const std::function<void()>& afterEach,
                           int limit = 200) {
    for (int n = 1; n <= limit; ++n) {
        const TKillEnd end = KilledAtWrite(n, work);
        afterEach();
        if (end == TKillEnd::Killed) continue;
        EXPECT_EQ(end, TKillEnd::Ended) << "the try after " << n - 1 << " kills";
        return n - 1;
    }
    ADD_FAILURE() << "no try ended within " << limit;
    return limit;
}

}  // namespace tallyra::testing
