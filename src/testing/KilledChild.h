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

#include <filesystem>
#include <functional>
#include <memory>
#include <string_view>

#include "platform/db/StatementWatch.h"
#include "testing/ChildProcess.h"

namespace tallyra::testing {

enum class TKillEnd {
    Killed,  // stopped at the n-th writing statement
    Ended,   // the work returned before it wrote that many
    Failed,  // the work threw, or was silent for two minutes after its arming
};

using TArmKill = std::function<void(const std::filesystem::path& programFolder)>;

inline TKillEnd KilledAtWrite(int n, const std::function<void(const TArmKill& arm)>& work) {
    const TChildEnd end = RunChild([&](const TTell& tell) {
        int seen = 0;
        std::unique_ptr<db::StatementWatch> watch;
        work([&](const std::filesystem::path& folder) {
            tell(folder.string());
            watch = std::make_unique<db::StatementWatch>([&](db::Connection&, std::string_view) {
                if (++seen == n) ::raise(SIGKILL);
            });
        });
    });
    if (!end.told.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(end.told, ignored);
    }
    if (end.Killed()) return TKillEnd::Killed;
    return end.EndedWell() ? TKillEnd::Ended : TKillEnd::Failed;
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
