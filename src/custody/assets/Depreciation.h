#pragma once
// An asset's depreciation schedule: one Trans_1 row per period of its life, each with the
// period's date, its amount, the accumulated total and the value left. The pure functions
// compute the rows; the two writers replace them inside the caller's unit of work.
//
//     db::TransactionGuard unit(conn);
//     ...                                     // the asset row written
//     BuildDepreciationSchedule(conn, assetId);
//     unit.Commit();
//
// Every computed amount is rounded once to 1/10,000, a tie to the even unit; totals and
// values left are exact sums and differences. The last period takes what is left, so a
// schedule always ends at the salvage value of what remains. The constant percentage, straight-line and
// years' digits amounts are exact fractions of the stored values; the double declining
// balance is computed in extended precision, as the books of the firm always showed it.
#include <cstdint>
#include <vector>

#include "platform/db/Connection.h"
#include "platform/rtl/Currency.h"

namespace tallyra {

// Depreciation methods (L00) and life units (L01).
enum TDepMethod { kConstantPercent = 0, kStraightLine = 1, kDecliningBalance = 2, kYearsDigits = 3 };
enum TLifeUnit { kDay = 0, kWeek = 1, kMonth = 2, kYear = 3 };

// The fields of an asset the schedule rests on.
struct TScheduleAsset {
    Currency Value_start, Value_salvage, Dep_percent;
    int Life_count = 1, Life_unit = kYear, Dep_method = kConstantPercent;
    int32_t Dep_date = 0;  // the day the periods count from
};

struct TScheduleRow {
    int Trans_id = 0;
    int32_t Trans_date = 0;
    Currency Amount, Total, Cur_Val;
    bool operator==(const TScheduleRow&) const = default;
};

// A constant-percentage asset's percentage (1 to 99), life and salvage value. The life is
// 100 divided by the percentage rounded to a whole number (a tie to even); where that many
// periods would depreciate more than the whole value (2.5 %: 50 periods, 125 %), it is the
// whole part of 100 / percentage instead, so the salvage value is never negative.
struct TPercentPlan {
    Currency Dep_percent;
    int Life_count = 1;
    Currency Value_salvage;
};
TPercentPlan NormalisePercent(Currency valueStart, Currency percent);

// The date one period later: a day, a week, a month or a year. A day lowered to the end of
// a shorter month stays lowered for the next steps (31 Jan, 28 Feb, 28 Mar). 0 for a unit
// outside 0 to 3 or a date that cannot be stepped.
int32_t NextScheduleDate(int32_t date, int unit);

// Whether every one of life periods from depDate falls on a day of the calendar: a longer
// life would date its last periods nowhere (0), before every other day.
bool ScheduleFitsCalendar(int32_t depDate, int unit, int life);

// One period's amount by method, rounded.
Currency StraightLineAmount(Currency cost, Currency salvage, int life);
Currency DecliningBalanceAmount(Currency cost, Currency salvage, int life, int period);
Currency YearsDigitsAmount(Currency cost, Currency salvage, int life, int period);

// The rows of a whole schedule: 1 to Life_count, row 1 one period after Dep_date, the last
// ending at Value_salvage. No rows for a method outside 0 to 3.
std::vector<TScheduleRow> ScheduleRows(const TScheduleAsset& asset);

// A removal of part of an asset's quantity: the schedule after the last row dated on or
// before the removal (position J) is re-planned for the share that remains.
struct TReplan {
    int J = 0;               // the last row on or before the removal date, 0 when none
    bool Replanned = false;  // false when no row follows J
    Currency Pos_Flag;       // quantity removed earlier at the same position
    Currency RmPer, Vstart, Vsalv;
    std::vector<TScheduleRow> Rows;  // the new rows J + 1 to Life_count
};
// J for the rows (in Trans_id order) and the removal date.
int ReplanPosition(const std::vector<TScheduleRow>& rows, int32_t removalDate);
// The re-plan from position j: the remainder's value is row j's value times (quantity −
// removed) / (quantity + posFlag), its salvage the asset's salvage value times (quantity −
// removed) / quantity, each rounded once. The remainder is depreciated by the asset's
// method over the periods left after j (a constant percentage as an even amount) down to
// its salvage; the new rows keep adding to row j's total. RmPer is the share, rounded,
// for display. Vsalv is set also when nothing is re-planned.
TReplan ReplanRows(const TScheduleAsset& asset, const std::vector<TScheduleRow>& rows, int j, Currency currentQty,
                   Currency removedQty, Currency posFlag);

// Replaces the asset's schedule from its stored row, inside the caller's unit (a guard of
// its own when there is none). Throws TBiTextError for a method or life unit outside 0 to
// 3 or a missing asset, DbError when a statement fails: the unit then rolls back whole.
void BuildDepreciationSchedule(db::Connection& conn, int32_t assetId);

// A removal being confirmed. Trans_id: the removal's own row when it is already in
// Trans_4 (left out of the earlier removals), else 0.
struct TAssetRemoval {
    int32_t Trans_id = 0;
    int32_t Trans_date = 0;
    Currency Removed_Qty;
    // Outputs for the removal row: its position (0 when nothing was re-planned) and lock.
    int32_t Trans_Pos = 0;
    bool Locked = false;
};
// Re-plans the schedule for the removal, sets the asset's salvage value to the share that
// remains, its quantity and its lock, inside the caller's unit. The caller has checked the removal
// (an available asset, a removed quantity below the current one). Returns the re-plan.
TReplan ReplanDepreciationSchedule(db::Connection& conn, int32_t assetId, TAssetRemoval& removal);

// Whether a typed or stored yyyymmdd date is a day of the calendar (0 is "no date" and is
// not; neither is a number past any date).
bool IsCalendarIntDate(int64_t date);

}  // namespace tallyra
