// The days a run lives through: the shop's clock and the model's today moved together, and
// the dates users type drawn around today as it moves.
#include <algorithm>
#include <atomic>
#include <set>

#include "platform/rtl/Clock.h"
#include "simulation/ShopSimulator.h"
#include "simulation/ShopWorld.h"

namespace tallyra::simulation {

namespace {

std::atomic<int32_t> livedToday{0};

TDateTime AsDateTime(int32_t day) { return *EncodeDate(day / 10000, day / 100 % 100, day % 100); }

int32_t FirstOfMonth(int32_t day) { return day / 100 * 100 + 1; }

int32_t LastOfMonth(int32_t day) { return AddDays(NextPeriod(FirstOfMonth(day), 2), -1); }

// The same day that many months later (earlier when negative), clipped to a shorter month.
int32_t MonthsLater(int32_t day, int months) {
    int32_t at = day;
    if (months >= 0)
        for (int m = 0; m < months; ++m) at = NextPeriod(at, 2);
    else {
        const int index = day / 10000 * 12 + (day / 100 % 100 - 1) + months, year = index / 12,
                  month = index % 12 + 1;
        at = year * 10000 + month * 100 + std::min(day % 100, LastOfMonth(year * 10000 + month * 100 + 1) % 100);
    }
    return at;
}

}  // namespace

int32_t LivedToday() { return livedToday.load(); }

TLivedDay::TLivedDay(int32_t day) { MoveTo(day); }

TLivedDay::~TLivedDay() {
    if (!moved_) return;
    UnfixToday();
    livedToday.store(0);
}

void TLivedDay::MoveTo(int32_t day) {
    if (!day) return;
    moved_ = true;
    livedToday.store(day);
    FixToday(AsDateTime(day));
}

const std::vector<int32_t>& DrawnDates() {
    // Drawn anew as today moves: today; earlier this month; the days after today and next
    // month; the months before, their ends among them; and the far earlier months the shop
    // opened in.
    // Steps that name no day keep the machine's today and the fixed days around the
    // months they were written for.
    static const std::vector<int32_t> fixed{20241130, 20241201, 20241231, 20250101, 20250131,
                                            20250201, 20250228, 20250301, 20250331, 20250415};
    if (!LivedToday()) return fixed;
    thread_local int32_t drawnFor = 0;
    thread_local std::vector<int32_t> dates;
    const int32_t today = ModelToday();
    if (drawnFor == today) return dates;
    drawnFor = today;
    const int32_t lastMonth = MonthsLater(today, -1);
    std::set<int32_t> unique{today,
                             FirstOfMonth(today),
                             AddDays(today, 1),
                             AddDays(today, 4),
                             LastOfMonth(today),
                             FirstOfMonth(NextPeriod(LastOfMonth(today), 0)),
                             MonthsLater(today, 1),
                             LastOfMonth(lastMonth),
                             FirstOfMonth(lastMonth),
                             MonthsLater(today, -3),
                             20241130,
                             20250101};
    dates.assign(unique.begin(), unique.end());
    return dates;
}

}  // namespace tallyra::simulation
