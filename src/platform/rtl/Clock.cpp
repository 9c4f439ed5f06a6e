#include "platform/rtl/Clock.h"

#include <atomic>
#include <cmath>
#include <limits>

namespace tallyra {

namespace {

// NaN: no day fixed. One atomic word, so a reader never sees half a change.
std::atomic<double>& Fixed() {
    static std::atomic<double> day{std::numeric_limits<double>::quiet_NaN()};
    return day;
}

}  // namespace

void FixToday(TDateTime day) { Fixed().store(std::trunc(day)); }

void UnfixToday() { Fixed().store(std::numeric_limits<double>::quiet_NaN()); }

std::optional<TDateTime> FixedToday() {
    const double day = Fixed().load();
    if (std::isnan(day)) return std::nullopt;
    return day;
}

TFixedTodayScope::TFixedTodayScope(TDateTime day) : before_(FixedToday()) { FixToday(day); }

TFixedTodayScope::~TFixedTodayScope() {
    if (before_)
        FixToday(*before_);
    else
        UnfixToday();
}

}  // namespace tallyra
