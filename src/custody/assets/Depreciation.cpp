#include "custody/assets/Depreciation.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "common/DateTexts.h"
#include "lib/IntDates.h"
#include "platform/db/Transaction.h"
#include "platform/rtl/BiTextError.h"

namespace tallyra {

namespace {

constexpr const char* kInsertRow =
    "Insert Into Trans_1 (Asset_id, Trans_id, Trans_date, Amount, Total, Cur_Val, Posted) Values (?, ?, ?, ?, ?, ?, 0)";

Currency Whole(int64_t n) { return Currency::FromInt64(n); }

[[noreturn]] void Refuse(const char* arabic, const char* english) { throw TBiTextError({arabic, english}); }

void CheckCodes(const TScheduleAsset& a) {
    if (a.Dep_method < 0 || a.Dep_method > 3)
        Refuse("طريقة الإهلاك غير صحيحة.", "The depreciation method is not valid.");
    if (a.Life_unit < 0 || a.Life_unit > 3) Refuse("وحدة العمر غير صحيحة.", "The life unit is not valid.");
}

// The asset's fields as stored; a schedule of an asset without a service date counts from
// its purchase date, or from today when it has none either.
TScheduleAsset ReadAsset(db::Connection& conn, int32_t assetId, Currency* qty = nullptr) {
    db::RecordSet rs = conn.Query(
        "Select Value_start, Value_salvage, Dep_percent, Life_count, Life_unit, Dep_method, Dep_date, Purchase_date, "
        "Qty From Assets Where Asset_id = ?",
        {assetId});
    if (rs.Empty()) Refuse("الأصل غير موجود.", "The asset does not exist.");
    TScheduleAsset a;
    a.Value_start = rs.Value(0, 0).AsCurrency();
    a.Value_salvage = rs.Value(0, 1).AsCurrency();
    a.Dep_percent = rs.Value(0, 2).AsCurrency();
    a.Life_count = rs.Value(0, 3).AsInt();
    a.Life_unit = rs.Value(0, 4).AsInt();
    a.Dep_method = rs.Value(0, 5).AsInt();
    a.Dep_date = rs.Value(0, 6).AsInt();
    if (a.Dep_date == 0) a.Dep_date = rs.Value(0, 7).AsInt();
    if (!IsCalendarIntDate(a.Dep_date)) a.Dep_date = TodayIntDate();
    if (qty) *qty = rs.Value(0, 8).AsCurrency();
    return a;
}

void InsertRows(db::Connection& conn, int32_t assetId, const std::vector<TScheduleRow>& rows) {
    for (const TScheduleRow& r : rows)
        conn.Execute(kInsertRow, {assetId, r.Trans_id, r.Trans_date, r.Amount, r.Total, r.Cur_Val});
}

}  // namespace

bool IsCalendarIntDate(int64_t date) {
    if (date < 1 || date > 99991231) return false;
    const int32_t day = int32_t(date);
    return IsValidIntDate(day) && IntDateDay(day) <= DaysInIntDateMonth(day);
}

TPercentPlan NormalisePercent(Currency valueStart, Currency percent) {
    TPercentPlan plan;
    plan.Dep_percent = percent < Whole(1) ? Whole(1) : percent > Whole(99) ? Whole(99) : percent;
    const int64_t rounded = plan.Dep_percent.Round();  // 2.5 -> 2, 3.5 -> 4
    plan.Life_count = int(100 / rounded);
    // Whole periods must not depreciate more than the value: then as many whole
    // percentages as fit into 100.
    if (__int128(plan.Dep_percent.Raw()) * plan.Life_count > __int128(100) * Currency::Scale)
        plan.Life_count = int(100 * Currency::Scale / plan.Dep_percent.Raw());
    const Currency left = Whole(100) - Currency::FromRaw(plan.Dep_percent.Raw() * plan.Life_count);
    plan.Value_salvage = MulDiv(valueStart, left, Whole(100));
    return plan;
}

int32_t NextScheduleDate(int32_t date, int unit) {
    switch (unit) {
        case kDay:
            return IncIntDateDays(date, 1);
        case kWeek:
            return IncIntDateDays(date, 7);
        case kMonth:
            return IncIntDateMonths(date, 1);
        case kYear:
            return IncIntDateMonths(date, 12);
        default:
            return 0;
    }
}

bool ScheduleFitsCalendar(int32_t depDate, int unit, int life) {
    int32_t date = depDate;
    for (int n = 0; n < life; ++n)
        if ((date = NextScheduleDate(date, unit)) == 0) return false;
    return true;
}

Currency StraightLineAmount(Currency cost, Currency salvage, int life) {
    if (life < 1) return Currency();
    return MulDiv(cost - salvage, Whole(1), Whole(life));
}

Currency DecliningBalanceAmount(Currency cost, Currency salvage, int life, int period) {
    if (period < 1 || period > life || life < 1 || salvage >= cost) return Currency();
    if (life <= 2) return period == 1 ? cost - salvage : Currency();
    const long double c = (long double)cost.Raw() / Currency::Scale;
    const long double s = (long double)salvage.Raw() / Currency::Scale;
    const long double f = 2.0L / life;
    const long double left = c * powl(1.0L - f, (long double)(period - 1));
    long double amount = f * left;
    if (amount > left - s) amount = left - s;
    if (amount < 0) amount = 0;
    return Currency::FromRaw((int64_t)nearbyintl(amount * Currency::Scale));
}

Currency YearsDigitsAmount(Currency cost, Currency salvage, int life, int period) {
    if (period < 1 || period > life || cost <= salvage) return Currency();
    const int64_t digits = int64_t(life) * (life + 1);
    return MulDiv(cost - salvage, Whole(2 * int64_t(life - period + 1)), Whole(digits));
}

namespace {

// The amount of period n of a schedule of cost and salvage over life periods; once is the
// amount the constant methods compute a single time.
Currency PeriodAmount(const TScheduleAsset& a, Currency cost, Currency salvage, Currency once, int life, int n) {
    switch (a.Dep_method) {
        case kDecliningBalance:
            return DecliningBalanceAmount(cost, salvage, life, n);
        case kYearsDigits:
            return YearsDigitsAmount(cost, salvage, life, n);
        default:
            return once;
    }
}

// A period never takes the booked value below the salvage value: periods rounded one by one
// (a declining balance's, worked out from the exact balance) may add up to more than the
// booked value holds, and a schedule then stops at the salvage instead of climbing back.
Currency WithinSalvage(Currency amount, Currency bookedLeft, Currency salvage) {
    const Currency room = std::max(bookedLeft - salvage, Currency());
    return std::min(amount, room);
}

Currency OnceAmount(const TScheduleAsset& a, Currency cost, Currency salvage, int life) {
    if (a.Dep_method == kConstantPercent) return MulDiv(cost, a.Dep_percent, Whole(100));
    if (a.Dep_method == kStraightLine) return StraightLineAmount(cost, salvage, life);
    return Currency();
}

}  // namespace

std::vector<TScheduleRow> ScheduleRows(const TScheduleAsset& a) {
    std::vector<TScheduleRow> rows;
    if (a.Dep_method < 0 || a.Dep_method > 3 || a.Life_count < 1) return rows;
    rows.reserve(size_t(a.Life_count));
    const Currency once = OnceAmount(a, a.Value_start, a.Value_salvage, a.Life_count);
    Currency total;
    int32_t date = NextScheduleDate(a.Dep_date, a.Life_unit);
    for (int n = 1; n <= a.Life_count; ++n) {
        // The last period takes what is left, so the schedule ends at the salvage value
        // whatever the rounding of the periods before it.
        const Currency amount = n == a.Life_count
                                    ? a.Value_start - a.Value_salvage - total
                                    : WithinSalvage(PeriodAmount(a, a.Value_start, a.Value_salvage, once,
                                                                 a.Life_count, n),
                                                    a.Value_start - total, a.Value_salvage);
        total += amount;
        rows.push_back({n, date, amount, total, a.Value_start - total});
        date = NextScheduleDate(date, a.Life_unit);
    }
    return rows;
}

int ReplanPosition(const std::vector<TScheduleRow>& rows, int32_t removalDate) {
    int j = 0;
    for (const TScheduleRow& r : rows) {
        if (r.Trans_date > removalDate) break;
        j = r.Trans_id;
    }
    return j;
}

TReplan ReplanRows(const TScheduleAsset& a, const std::vector<TScheduleRow>& rows, int j, Currency currentQty,
                   Currency removedQty, Currency posFlag) {
    TReplan plan;
    plan.J = j;
    plan.Pos_Flag = posFlag;
    const Currency left = currentQty - removedQty;
    // The asset's salvage value describes its current quantity; row j's value describes
    // that quantity and what was removed earlier at the same position. Each share is
    // applied unrounded and the result rounded once (2 of 3 of 30,000 is 20,000).
    if (currentQty > Currency()) plan.Vsalv = MulDiv(a.Value_salvage, left, currentQty);
    const TScheduleRow* at = nullptr;
    for (const TScheduleRow& r : rows)
        if (r.Trans_id == j) at = &r;
    if (!at || int(rows.size()) <= j || currentQty + posFlag <= Currency()) return plan;
    plan.Replanned = true;
    plan.RmPer = MulDiv(left, Whole(1), currentQty + posFlag);
    plan.Vstart = MulDiv(at->Cur_Val, left, currentQty + posFlag);
    // The remainder is spread over the periods left, not the whole life again, and the
    // last of them ends at the remainder's salvage value. A constant percentage of the
    // remainder's cost is the same even amount as a straight line over the periods left.
    const int periodsLeft = a.Life_count - j;
    TScheduleAsset remainder = a;
    if (remainder.Dep_method == kConstantPercent) remainder.Dep_method = kStraightLine;
    const Currency once = OnceAmount(remainder, plan.Vstart, plan.Vsalv, periodsLeft);
    Currency total = at->Total, spent;
    int32_t date = NextScheduleDate(at->Trans_date, a.Life_unit);
    for (int n = j + 1; n <= a.Life_count; ++n) {
        const Currency amount = n == a.Life_count
                                    ? plan.Vstart - plan.Vsalv - spent
                                    : WithinSalvage(PeriodAmount(remainder, plan.Vstart, plan.Vsalv, once,
                                                                 periodsLeft, n - j),
                                                    plan.Vstart - spent, plan.Vsalv);
        total += amount;
        spent += amount;
        plan.Rows.push_back({n, date, amount, total, plan.Vstart - spent});
        date = NextScheduleDate(date, a.Life_unit);
    }
    return plan;
}

void BuildDepreciationSchedule(db::Connection& conn, int32_t assetId) {
    db::TransactionGuard unit(conn);
    const TScheduleAsset asset = ReadAsset(conn, assetId);
    CheckCodes(asset);
    conn.Execute("Delete From Trans_1 Where Asset_id = ?", {assetId});
    InsertRows(conn, assetId, ScheduleRows(asset));
    unit.Commit();
}

TReplan ReplanDepreciationSchedule(db::Connection& conn, int32_t assetId, TAssetRemoval& removal) {
    db::TransactionGuard unit(conn);
    Currency qty;
    const TScheduleAsset asset = ReadAsset(conn, assetId, &qty);
    CheckCodes(asset);
    std::vector<TScheduleRow> rows;
    db::RecordSet rs = conn.Query(
        "Select Trans_id, Trans_date, Amount, Total, Cur_Val From Trans_1 Where Asset_id = ? Order By Trans_id",
        {assetId});
    for (size_t r = 0; r < rs.RowCount(); ++r)
        rows.push_back({rs.Value(r, 0).AsInt(), rs.Value(r, 1).AsInt(), rs.Value(r, 2).AsCurrency(),
                        rs.Value(r, 3).AsCurrency(), rs.Value(r, 4).AsCurrency()});
    removal.Locked = true;
    removal.Trans_Pos = 0;
    const int j = ReplanPosition(rows, removal.Trans_date);
    Currency posFlag;
    if (int(rows.size()) > j)
        posFlag = conn.Scalar(
                          "Select Sum(Removed_Qty) From Trans_4 Where Asset_id = ? And Trans_Pos = ? And "
                          "Trans_id <> ?",
                          {assetId, j, removal.Trans_id})
                      .AsCurrency();
    TReplan plan = ReplanRows(asset, rows, j, qty, removal.Removed_Qty, posFlag);
    if (plan.Replanned) {
        conn.Execute("Delete From Trans_1 Where Asset_id = ? And Trans_id > ?", {assetId, j});
        InsertRows(conn, assetId, plan.Rows);
        removal.Trans_Pos = j;
    }
    // The pieces that go take their share of the salvage value with them, also when the
    // schedule has already run out.
    conn.Execute("Update Assets Set Locked = 1, Qty = ?, Value_salvage = ? Where Asset_id = ?",
                 {qty - removal.Removed_Qty, plan.Vsalv, assetId});
    unit.Commit();
    return plan;
}

}  // namespace tallyra
