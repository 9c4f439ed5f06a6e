#pragma once
// Two users at once: two actions, each on its own thread (the first on the caller's),
// released together by a barrier. Race hands back both answers; an exception in either
// fails the test with its text.
//
//     const auto [mine, theirs] = Race([&] { return a.Post() > 0; }, [&] { return b.Post() > 0; });
//     RunTogether([&] { Ui().Click(f.btnSave); }, [&] { Other().Ui().Click(g.btnSave); });
#include <gtest/gtest.h>

#include <barrier>
#include <functional>
#include <string>
#include <thread>
#include <utility>

namespace tallyra::testing {

inline std::pair<bool, bool> Race(const std::function<bool()>& first, const std::function<bool()>& second) {
    std::barrier sync(2);
    bool r1 = false, r2 = false;
    std::string e1, e2;
    const auto run = [&](const std::function<bool()>& f, bool& result, std::string& error) {
        sync.arrive_and_wait();
        try {
            result = f();
        } catch (const std::exception& e) {
            error = e.what();
        }
    };
    std::thread t([&] { run(second, r2, e2); });
    run(first, r1, e1);
    t.join();
    EXPECT_EQ(e1, "");
    EXPECT_EQ(e2, "");
    return {r1, r2};
}

// The same for two actions without an answer.
inline void RunTogether(const std::function<void()>& first, const std::function<void()>& second) {
    Race(
        [&] {
            first();
            return true;
        },
        [&] {
            second();
            return true;
        });
}

}  // namespace tallyra::testing
