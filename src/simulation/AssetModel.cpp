// The model's own books of the fixed assets: what the asset screen's save keeps of what the
// clerk typed, the depreciation schedule of every method figured here from those fields,
// and a removal's re-plan of what remains. Nothing here reads the shop's schedule code:
// each amount is figured on the raw four-decimal values with its own rounding (once, halves
// to even), the double declining balance in extended precision period by period, the dates
// by the model's own calendar.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <ctime>

#include "platform/db/QueryBatch.h"
#include "simulation/ShopWorld.h"

namespace tallyra::simulation {

namespace {

// num / den rounded to a whole number, halves to even.
int64_t RoundedRatio(__int128 num, __int128 den) {
    if (den < 0) num = -num, den = -den;
    __int128 q = num / den, rest = num % den;
    if (rest < 0) rest = -rest;
    if (rest * 2 > den || (rest * 2 == den && q % 2 != 0)) q += num < 0 ? -1 : 1;
    return int64_t(q);
}

Currency Raw(__int128 num, __int128 den) { return Currency::FromRaw(RoundedRatio(num, den)); }

// ---- the calendar ------------------------------------------------------------------------

bool Leap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }
int MonthDays(int y, int m) {
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && Leap(y) ? 29 : days[m - 1];
}

// Days since 1 March of year 0 and back (the proleptic Gregorian calendar).
int64_t DayNumber(int y, int m, int d) {
    if (m <= 2) --y;
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const int64_t yoe = y - era * 400;
    const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    return era * 146097 + yoe * 365 + yoe / 4 - yoe / 100 + doy;
}
int32_t FromDayNumber(int64_t z) {
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const int64_t doe = z - era * 146097;
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const int64_t mp = (5 * doy + 2) / 153;
    const int d = int(doy - (153 * mp + 2) / 5 + 1);
    const int m = int(mp < 10 ? mp + 3 : mp - 9);
    const int y = int(yoe + era * 400 + (m <= 2 ? 1 : 0));
    return y * 10000 + m * 100 + d;
}

bool CalendarDay(int32_t date) {
    const int y = date / 10000, m = date / 100 % 100, d = date % 100;
    return date > 0 && m >= 1 && m <= 12 && d >= 1 && d <= MonthDays(y, m);
}

// ---- the amounts by method ----------------------------------------------------------------

Currency StraightLine(Currency cost, Currency salvage, int life) {
    return life < 1 ? Currency() : Raw((cost - salvage).Raw(), life);
}

Currency YearsDigits(Currency cost, Currency salvage, int life, int period) {
    if (period < 1 || period > life || cost <= salvage) return Currency();
    return Raw(__int128((cost - salvage).Raw()) * 2 * (life - period + 1), __int128(life) * (life + 1));
}

// Twice the straight-line rate of what is left: the value left after p - 1 periods is the
// cost times (1 - 2 / life) once per period, no period taking the value below the salvage.
Currency DecliningBalance(Currency cost, Currency salvage, int life, int period) {
    if (period < 1 || period > life || life < 1 || salvage >= cost) return Currency();
    if (life <= 2) return period == 1 ? cost - salvage : Currency();
    const long double rate = 2.0L / life;
    long double left = (long double)cost.Raw() / Currency::Scale;
    for (int p = 1; p < period; ++p) left -= left * rate;
    long double amount = left * rate;
    const long double room = left - (long double)salvage.Raw() / Currency::Scale;
    if (amount > room) amount = room;
    if (amount < 0) amount = 0;
    return Currency::FromRaw((int64_t)std::nearbyint(amount * Currency::Scale));
}

// Period n's amount of a schedule of cost down to salvage over life periods; the constant
// methods figure one amount for every period.
Currency PeriodAmount(int method, Currency cost, Currency salvage, Currency percent, int life, int n) {
    switch (method) {
        case 0:
            return Raw(__int128(cost.Raw()) * percent.Raw(), __int128(100) * Currency::Scale);
        case 1:
            return StraightLine(cost, salvage, life);
        case 2:
            return DecliningBalance(cost, salvage, life, n);
        default:
            return YearsDigits(cost, salvage, life, n);
    }
}

// Rows from period `first` to the life's end, from `date` one period apart: the amounts of
// cost down to salvage over the periods given (n counted from 1), the last period taking
// what is left; totals go on from `total`, values left from cost.
void PlanRows(TAssetModel& a, int first, int periods, int method, Currency cost, Currency salvage, Currency total,
              int32_t date) {
    Currency spent;
    for (int n = first; n <= a.life; ++n) {
        // A period rounded to the fourth decimal may ask for more than the value booked so
        // far holds above the salvage (a declining balance figured from the exact value
        // left): it then takes only that room, and the schedule rests at the salvage.
        const Currency room = std::max(cost - spent - salvage, Currency());
        const Currency amount =
            n == a.life ? cost - salvage - spent
                        : std::min(PeriodAmount(method, cost, salvage, a.percent, periods, n - first + 1), room);
        spent += amount;
        total += amount;
        a.rows.push_back({n, date, amount, total, cost - spent});
        date = NextPeriod(date, a.unit);
    }
}

}  // namespace

int32_t AddDays(int32_t date, int days) {
    if (!CalendarDay(date)) return 0;
    return FromDayNumber(DayNumber(date / 10000, date / 100 % 100, date % 100) + days);
}

int32_t NextPeriod(int32_t date, int unit) {
    if (!CalendarDay(date)) return 0;
    const int y = date / 10000, m = date / 100 % 100, d = date % 100;
    if (unit == 0 || unit == 1) return AddDays(date, unit == 0 ? 1 : 7);
    const int months = unit == 2 ? 1 : 12;
    const int index = y * 12 + (m - 1) + months, year = index / 12, month = index % 12 + 1;
    return year * 10000 + month * 100 + std::min(d, MonthDays(year, month));
}

int32_t ModelToday() {
    if (const int32_t lived = LivedToday()) return lived;
    const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm local{};
    localtime_r(&now, &local);
    return (local.tm_year + 1900) * 10000 + (local.tm_mon + 1) * 100 + local.tm_mday;
}

std::optional<std::string> AssetRefusal(const TAssetTyped& t) {
    const Currency start = std::max(t.start, Currency(1));
    if (t.salvage >= start) return "a salvage value of " + t.salvage.ToString() + " against a start of " + start.ToString();
    if (t.salvage < Currency()) return "a negative salvage value";
    if (t.life > 32767) return "a life of " + std::to_string(t.life);
    if (t.method < 0 || t.method > 3 || t.unit < 0 || t.unit > 3) return std::string("a method or unit not listed");
    for (int32_t date : {t.purchase, t.depDate})
        if (date != 0 && !CalendarDay(date)) return "the date " + std::to_string(date);
    return std::nullopt;
}

TAssetModel SavedAsset(const TAssetTyped& t, const TAssetModel* was) {
    TAssetModel a;
    if (was) a = *was;
    a.qty = std::max(t.qty, Currency(1));
    a.start = std::max(t.start, Currency(1));
    a.salvage = t.salvage;
    a.life = std::max(t.life, 1);
    a.unit = t.unit;
    a.method = t.method;
    a.percent = t.percent;
    if (a.method == 0) {
        // A whole percentage per period: 1 to 99, as many periods as the rounded percentage
        // goes into 100, never so many that they take more than the whole value; the
        // salvage value is what they leave.
        const int64_t scale = Currency::Scale;
        a.percent = std::clamp(t.percent, Currency(1), Currency(99));
        a.life = int(100 / RoundedRatio(a.percent.Raw(), scale));
        if (__int128(a.percent.Raw()) * a.life > __int128(100) * scale) a.life = int(100 * scale / a.percent.Raw());
        const int64_t left = 100 * scale - a.percent.Raw() * a.life;
        a.salvage = Raw(__int128(a.start.Raw()) * left, __int128(100) * scale);
    }
    a.depDate = t.depDate ? t.depDate : t.purchase ? t.purchase : ModelToday();
    a.rows.clear();
    PlanRows(a, 1, a.life, a.method, a.start, a.salvage, Currency(), NextPeriod(a.depDate, a.unit));
    return a;
}

std::optional<std::string> RemovalRefusal(const TAssetModel& a, Currency removed, int32_t date) {
    if (!CalendarDay(date)) return "the date " + std::to_string(date);
    if (a.lastRemoval > date) return "a removal dated " + std::to_string(a.lastRemoval) + " already";
    if (a.status != 0) return "the asset is not available";
    if (a.qty < Currency(2)) return "a quantity of " + a.qty.ToString();
    if (removed <= Currency() || removed >= a.qty)
        return "a removal of " + removed.ToString() + " of " + a.qty.ToString();
    if (!a.rows.empty() && a.rows.front().date > date)
        return "a date before the first period's " + std::to_string(a.rows.front().date);
    return std::nullopt;
}

void Remove(TAssetModel& a, Currency removed, int32_t date) {
    a.lastRemoval = std::max(a.lastRemoval, date);
    const Currency left = a.qty - removed;
    // The position: the last period on or before the removal; earlier removals there
    // describe the same period's value together with what is left now.
    int j = 0;
    for (const TAssetRowModel& r : a.rows) {
        if (r.date > date) break;
        j = r.n;
    }
    const Currency salvageLeft = Raw(__int128(a.salvage.Raw()) * left.Raw(), a.qty.Raw());
    const auto at = std::find_if(a.rows.begin(), a.rows.end(), [j](const TAssetRowModel& r) { return r.n == j; });
    Currency before;
    for (const auto& [position, qty] : a.removals)
        if (position == j) before += qty;
    const Currency described = a.qty + before;
    if (at != a.rows.end() && j < a.life && described > Currency()) {
        // What remains is depreciated over the periods left down to its own salvage value, a
        // constant percentage as an even amount.
        const Currency value = Raw(__int128(at->value.Raw()) * left.Raw(), described.Raw());
        const Currency total = at->total;
        const int32_t next = NextPeriod(at->date, a.unit);
        a.rows.erase(at + 1, a.rows.end());
        PlanRows(a, j + 1, a.life - j, a.method == 0 ? 1 : a.method, value, salvageLeft, total, next);
        a.removals.emplace_back(j, removed);
    }
    a.salvage = salvageLeft;
    a.qty = left;
    a.locked = true;
}

// Every asset the model follows holds the fields and the schedule the model figured.
std::vector<std::string> AssetSchedules(db::Connection& db, const TModel& model) {
    std::vector<std::string> out;
    if (model.assets.empty()) return out;
    db::QueryBatch reads(db);
    const size_t assets =
        reads.Add("Select Asset_id, Qty, Value_start, Value_salvage, Life_count, Dep_method, Locked From Assets");
    const size_t rows = reads.Add("Select Asset_id, Trans_id, Trans_date, Amount, Total, Cur_Val From Trans_1 Order By "
                                  "Asset_id, Trans_id");
    reads.Run();
    std::map<int32_t, std::vector<TAssetRowModel>> stored;
    const db::RecordSet& rs = reads.Rows(rows);
    for (size_t r = 0; r < rs.RowCount(); ++r)
        stored[rs.Value(r, 0).AsInt()].push_back({rs.Value(r, 1).AsInt(), rs.Value(r, 2).AsInt(),
                                                  Amount(rs.Value(r, 3)), Amount(rs.Value(r, 4)),
                                                  Amount(rs.Value(r, 5))});
    std::map<int32_t, std::string> fields;
    const db::RecordSet& as = reads.Rows(assets);
    for (size_t r = 0; r < as.RowCount(); ++r)
        fields[as.Value(r, 0).AsInt()] = "qty " + Amount(as.Value(r, 1)).ToString() + ", start " +
                                         Amount(as.Value(r, 2)).ToString() + ", salvage " +
                                         Amount(as.Value(r, 3)).ToString() + ", life " + as.Value(r, 4).AsString() +
                                         ", method " + as.Value(r, 5).AsString() + ", locked " +
                                         std::to_string(as.Value(r, 6).AsBool() ? 1 : 0);
    const auto rowText = [](const TAssetRowModel& r) {
        return std::to_string(r.n) + " on " + std::to_string(r.date) + ": " + r.amount.ToString() + " / " +
               r.total.ToString() + " / " + r.value.ToString();
    };
    for (const auto& [id, a] : model.assets) {
        const std::string what = "asset " + std::to_string(id) + " (method " + std::to_string(a.method) + ")";
        const std::string want = "qty " + a.qty.ToString() + ", start " + a.start.ToString() + ", salvage " +
                                 a.salvage.ToString() + ", life " + std::to_string(a.life) + ", method " +
                                 std::to_string(a.method) + ", locked " + std::to_string(a.locked ? 1 : 0);
        if (fields[id] != want) out.push_back(what + " should hold " + want + ", the shop says " + fields[id]);
        const std::vector<TAssetRowModel>& got = stored[id];
        if (got.size() != a.rows.size())
            out.push_back(what + " should have " + std::to_string(a.rows.size()) + " periods, the shop has " +
                          std::to_string(got.size()));
        for (size_t i = 0; i < got.size() && i < a.rows.size(); ++i)
            if (!(got[i] == a.rows[i])) {
                out.push_back(what + " period " + rowText(a.rows[i]) + " expected, the shop has " + rowText(got[i]));
                break;
            }
    }
    return out;
}

}  // namespace tallyra::simulation
