#pragma once
// The day the program takes for today: the machine's, unless a day was fixed. A run that
// lives through chosen days (the shop simulator, a test across a month or year end) fixes
// one and moves it on. Only the day is fixed: the time of day runs on with the machine's,
// so stamps and file names taken within one day still follow each other and differ. The
// fixed day is process-wide and safe to move while sessions run on other threads.
#include <optional>

#include "platform/rtl/DateTime.h"

namespace tallyra {

// The day Now() and Today() give from now on (its time of day is ignored).
void FixToday(TDateTime day);
// Back to the machine's day.
void UnfixToday();
// The day fixed, if any.
std::optional<TDateTime> FixedToday();

// Fixes the day for as long as it lives, then restores the day fixed before it (or none).
class TFixedTodayScope {
public:
    explicit TFixedTodayScope(TDateTime day);
    ~TFixedTodayScope();
    TFixedTodayScope(const TFixedTodayScope&) = delete;
    TFixedTodayScope& operator=(const TFixedTodayScope&) = delete;

private:
    std::optional<TDateTime> before_;
};

}  // namespace tallyra
