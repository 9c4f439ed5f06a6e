/*
 * Checks that a fixed day replaces today's date through nested scopes, and that threads reading it
 * during changes see whole days from the fixed range. The fixed day is process-wide, so each test
 * sets it through a scope that restores it.
 */
#include "platform/rtl/Clock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>
#include <vector>

using namespace tallyra;

TEST(Clock, AFixedDayIsTodayWhileTheTimeOfDayRunsOn) {
    const TDateTime yearEnd = *EncodeDate(2025, 12, 31);
    {
        TFixedTodayScope scope(yearEnd + 0.75);  // a time of day given with the day is ignored
        EXPECT_EQ(Today(), yearEnd);
        EXPECT_EQ(std::trunc(Now()), yearEnd);
        {
            TFixedTodayScope next(yearEnd + 1);
            EXPECT_EQ(Today(), *EncodeDate(2026, 1, 1));
        }
        EXPECT_EQ(Today(), yearEnd);  // the outer day comes back
        // A plain FixToday inside a scope is undone with it as well.
        FixToday(yearEnd - 30);
        EXPECT_EQ(Today(), *EncodeDate(2025, 12, 1));
    }
    EXPECT_FALSE(FixedToday());
    EXPECT_NE(Today(), *EncodeDate(2025, 12, 1));
}

TEST(Clock, ReadersOnOtherThreadsSeeOnlyDaysThatWereFixed) {
    const TDateTime first = *EncodeDate(2024, 11, 1);
    // Set before the readers start, or they could read the machine's day and report a stray.
    TFixedTodayScope scope(first);
    std::vector<std::thread> readers;
    std::atomic<bool> stray{false};
    for (int t = 0; t < 3; ++t)
        readers.emplace_back([&] {
            for (int i = 0; i < 20000; ++i) {
                const TDateTime day = Today();
                if (day < first || day > first + 400 || day != std::trunc(day)) stray = true;
            }
        });
    for (int d = 0; d <= 400; ++d) FixToday(first + d);
    for (auto& r : readers) r.join();
    EXPECT_FALSE(stray);
}
