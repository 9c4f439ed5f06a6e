/*
 * Turns integer dates, clock times and day numbers into text or weekday numbers inside SQL
 * queries. The SQL-callable functions read their arguments through Arg, which keeps NULL apart
 * from 0, and most answer through ResultText. Both time functions share TimeText, both functions
 * that find a date's weekday share DayNumber, and day names come from NameOfDay.
 * RegisterSqliteDateFunctions binds them to a connection and has to run before a statement that
 * calls them is prepared there.
 */
#include "platform/db/sqlite/SqliteDateFunctions.h"

#include <sqlite3.h>

#include <cstdint>
#include <optional>
#include <string>

#include "platform/rtl/DateTime.h"

namespace tallyra::db {
namespace {

// SQLite converts the value itself, so numeric text works like a number, and text that does not
// start with a number reads as 0.
std::optional<int64_t> Arg(sqlite3_value* v) {
    if (sqlite3_value_type(v) == SQLITE_NULL) return std::nullopt;
    return sqlite3_value_int64(v);
}

void ResultText(sqlite3_context* ctx, const std::string& text) {
    // SQLITE_TRANSIENT makes SQLite take its own copy, which is needed because the text is often a
    // temporary that is gone once the function returns.
    sqlite3_result_text(ctx, text.c_str(), int(text.size()), SQLITE_TRANSIENT);
}

std::string TwoDigits(int64_t n) { return (n >= 0 && n < 10 ? "0" : "") + std::to_string(n); }

// dd/mm/yyyy (0) or yyyy/mm/dd (1); anything that is not eight characters long, or another
// direction, comes back as its digits.
void IntToDateStr(sqlite3_context* ctx, int, sqlite3_value** argv) {
    const auto date = Arg(argv[0]);
    if (!date) return sqlite3_result_null(ctx);
    const std::string s = std::to_string(*date);
    if (s.size() != 8) return ResultText(ctx, s);
    const auto dir = Arg(argv[1]);
    // 20240315 gives 15/03/2024. A NULL direction equals neither 0 nor 1, so it falls through to
    // the plain digits.
    if (dir == 0) return ResultText(ctx, s.substr(6, 2) + "/" + s.substr(4, 2) + "/" + s.substr(0, 4));
    if (dir == 1) return ResultText(ctx, s.substr(0, 4) + "/" + s.substr(4, 2) + "/" + s.substr(6, 2));
    ResultText(ctx, s);
}

// hh:mm, on a twelve-hour clock with a/p (ص/م for right to left) when ShowAM is 1.
void TimeText(sqlite3_context* ctx, sqlite3_value** argv, int64_t perHour) {
    const auto value = Arg(argv[0]);
    // NULL, zero and negative values give empty text, not NULL.
    if (!value || *value <= 0) return ResultText(ctx, "");
    // With perHour 100 the value 1430 is 14:30; with perHour 60, a count of minutes, 870 is also
    // 14:30.
    int64_t h = *value / perHour, m = *value % perHour;
    std::string suffix;
    if (Arg(argv[1]) == 1) {
        const bool rtl = Arg(argv[2]) == 1;
        // The suffix must be chosen before the hour is reduced: 14 gives "p" and then becomes 2,
        // so 1430 reads 02:30p. Hour 12 stays 12 with "p".
        suffix = h > 11 ? (rtl ? "م" : "p") : (rtl ? "ص" : "a");
        if (h > 12) h -= 12;
    }
    ResultText(ctx, TwoDigits(h) + ":" + TwoDigits(m) + suffix);
}
void IntToTimeStr(sqlite3_context* ctx, int, sqlite3_value** argv) { TimeText(ctx, argv, 100); }
void MinIndexToTimeStr(sqlite3_context* ctx, int, sqlite3_value** argv) { TimeText(ctx, argv, 60); }

std::string NameOfDay(std::optional<int64_t> day, std::optional<int64_t> rightLeft) {
    static const char* const arabic[] = {"السبت", "الاحد", "الاثنين", "الثلاثاء", "الاربعاء", "الخميس", "الجمعة"};
    static const char* const english[] = {"Saturday", "Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday"};
    // This check keeps the array index below within 0 to 6; a missing or out-of-range day has an
    // empty name.
    if (!day || *day < 1 || *day > 7) return "";
    return (rightLeft == 1 ? arabic : english)[*day - 1];
}
void DayName(sqlite3_context* ctx, int, sqlite3_value** argv) {
    ResultText(ctx, NameOfDay(Arg(argv[0]), Arg(argv[1])));
}

// Saturday 1 to Friday 7; a Hijri date through the tabular calendar the program keeps
// (day count of 1 March 2000 = 730182). No date, or a day its month lacks: none.
std::optional<int64_t> DayNumber(std::optional<int64_t> date, std::optional<int64_t> hijri) {
    if (!date) return std::nullopt;
    // The date is packed as yyyymmdd: 20240315 splits into 2024, 3 and 15.
    const int64_t y = *date / 10000, m = *date / 100 % 100, d = *date % 100;
    if (m < 1 || m > 12 || d < 1 || y < 1) return std::nullopt;
    std::optional<TDateTime> day;
    if (hijri == 1) {
        if (d > 30) return std::nullopt;
        // Thirty years hold 10631 days, and months alternate 30 and 29 days, so month 2 starts
        // after 30 days and month 3 after 59. For 14450901 the sum is 511705 + 1 + 236 + 227015 =
        // 738957, which is 8775 days after 1 March 2000: a Sunday, returned as 2.
        const int64_t count = ((y - 1) * 10631 + 14) / 30 + d + ((m - 1) * 59 + 1) / 2 + 227015;
        day = *EncodeDate(2000, 3, 1) + double(count - 730182);
    } else {
        // Tested before the cast to int, which could turn a huge year into a plausible one.
        if (y > 9999) return std::nullopt;
        day = EncodeDate(int(y), int(m), int(d));
        if (!day) return std::nullopt;
    }
    return DayOfWeek(*day) % 7 + 1;  // Sunday 1 ... Saturday 7 becomes Saturday 1 ... Friday 7
}
void DateDayNo(sqlite3_context* ctx, int, sqlite3_value** argv) {
    const auto day = DayNumber(Arg(argv[0]), Arg(argv[1]));
    if (!day) return sqlite3_result_null(ctx);
    sqlite3_result_int64(ctx, *day);
}
void DateDayName(sqlite3_context* ctx, int, sqlite3_value** argv) {
    // A date without a weekday gives empty text here, where DateDayNo gives NULL.
    ResultText(ctx, NameOfDay(DayNumber(Arg(argv[0]), Arg(argv[1])), Arg(argv[2])));
}

}  // namespace

bool RegisterSqliteDateFunctions(sqlite3* db) {
    struct Function {
        const char* name;
        int args;
        void (*fn)(sqlite3_context*, int, sqlite3_value**);
    };
    const Function functions[] = {
        {"IntToDateStr", 2, IntToDateStr},
        {"sp_IntToTimeStr", 3, IntToTimeStr},
        {"sp_MinIndexToTimeStr", 3, MinIndexToTimeStr},
        {"DayName", 2, DayName},
        {"DateDayNo", 2, DateDayNo},
        {"DateDayName", 3, DateDayName},
    };
    for (const Function& f : functions) {
        // SQLITE_DETERMINISTIC lets SQLite reuse a result for equal arguments, so a function
        // listed here must depend on its arguments alone.
        if (sqlite3_create_function_v2(db, f.name, f.args, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, f.fn, nullptr,
                                       nullptr, nullptr) != SQLITE_OK)
            return false;
    }
    return true;
}

}  // namespace tallyra::db
