/*
 * Judges the count store by the figures callers get back and by whether their counter functions
 * ran. Two tests work on one thread; the last holds a count open in a second thread while a third
 * asks. Each test builds its own store instead of using Process(), so no figure passes between
 * tests.
 */
#include "webshop/CatalogueCounts.h"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <thread>

namespace tallyra {
namespace {

// What a session asks at a version, and whether it counts or takes the kept figure.
TEST(CatalogueCounts, CountedOncePerVersionAndNeverReplacedByAnOlderOne) {
    TCatalogueCounts counts;
    int counted = 0;
    const auto counter = [&](int64_t figure) {
        return [&counted, figure] {
            ++counted;
            return figure;
        };
    };
    struct Case {
        const char* ask;
        int64_t version, figure;
        bool counts;
        int64_t given;
    } cases[] = {
        {"the first session", 1, 10, true, 10},
        {"the next, nothing changed", 1, 99, false, 10},
        {"after a change", 2, 11, true, 11},
        {"a session that read the version before the change", 1, 10, true, 10},
        {"the next after the change", 2, 99, false, 11},
    };
    // The cases share one store, so their order matters. The fourth asks at version 1 while 2 is
    // kept: its counter runs and gives 10, but 11 stays kept for the fifth, whose own 99 goes
    // unused.
    for (const Case& c : cases) {
        const int before = counted;
        EXPECT_EQ(counts.Count("db|all", c.version, counter(c.figure)), c.given) << c.ask;
        EXPECT_EQ(counted > before, c.counts) << c.ask;
    }
    EXPECT_EQ(counts.Count("db|group 3", 2, counter(4)), 4) << "each key its own count";
}

TEST(CatalogueCounts, AFailedCountIsNotKept) {
    TCatalogueCounts counts;
    EXPECT_THROW(counts.Count("db|all", 1, []() -> int64_t { throw std::runtime_error("connection lost"); }),
                 std::runtime_error);
    // Had the failed entry stayed, this call would raise the stored error again instead of giving
    // 7.
    EXPECT_EQ(counts.Count("db|all", 1, [] { return int64_t(7); }), 7);
}

// A session asking while another counts the same key at the same version waits for that
// count instead of counting again, whichever of the two comes first.
TEST(CatalogueCounts, ASessionAskingMeanwhileTakesTheCountUnderWay) {
    TCatalogueCounts counts;
    std::atomic<bool> counting{false}, release{false};
    int64_t first = 0;
    std::thread counter([&] {
        first = counts.Count("db|all", 5, [&] {
            counting = true;
            while (!release) std::this_thread::yield();
            return int64_t(300000);
        });
    });
    while (!counting) std::this_thread::yield();
    // Count stores its entry before running the counter, so the asker is sure to find version 5
    // there.
    std::atomic<int> second{0};
    std::thread asker([&] {
        EXPECT_EQ(counts.Count("db|all", 5,
                               [&] {
                                   ++second;
                                   return int64_t(1);
                               }),
                  300000);
    });
    release = true;
    // The thread writes first without a lock, so it is read only after this join.
    counter.join();
    asker.join();
    EXPECT_EQ(first, 300000);
    EXPECT_EQ(second, 0);
}

}  // namespace
}  // namespace tallyra
