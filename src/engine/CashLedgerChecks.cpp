// The cash checks of the voucher screens and the point-of-sale cash ledger.
#include <algorithm>
#include <climits>
#include <functional>
#include <map>
#include <optional>
#include <stdexcept>
#include <vector>

#include "common/AppLog.h"
#include "common/StoredDates.h"
#include "engine/CashLedgerTexts.h"
#include "engine/CashLedgerss.h"
#include "engine/CashVoucherRules.h"
#include "engine/LedgerMonths.h"
#include "lib/Tx11AdoConnection.h"
#include "platform/db/Conflict.h"
#include "platform/db/Transaction.h"
#include "platform/rtl/Text.h"

namespace tallyra {

using namespace ledger;

namespace {

Currency SumOf(db::Connection& conn, const std::string& column, const std::string& table, const SqlCondition& where) {
    Currency sum;
    ReadQuietly(conn, "CashAmount", [&] {
        sum =
            conn.Scalar("SELECT SUM(" + column + ") FROM " + table + " WHERE " + where.text, where.params).AsCurrency();
    });
    return sum;
}

// Cash vouchers dated up to the day, not deleted, of the given types.
SqlCondition CashVouchersUpTo(int32_t date, const std::string& types, const SqlCondition& terminal) {
    SqlCondition where{
        "Trans_date <= ? AND (Pay_mode = 0 OR Pay_mode IS NULL) AND Deleted = 0 AND Trans_type IN (" + types + ")",
        {date}};
    AppendCriteria(terminal, where, true);
    return where;
}

// The closing pair of the latest month up to the period; nullopt when there is none or it
// cannot be read.
std::optional<TPair> ClosingUpTo(db::Connection& conn, const TLedgerAccount& account, int32_t period) {
    std::optional<TPair> found;
    ReadQuietly(conn, "ValidateCashLedger", [&] {
        const SqlCondition where = MonthsWhere(account, "<=", period);
        db::RecordSet rs = conn.Query("SELECT End_debits, End_credits FROM " + account.table + " WHERE " + where.text +
                                          " ORDER BY Year_id DESC, Month_id DESC LIMIT 1",
                                      where.params);
        if (!rs.Empty()) found = TPair{rs.Value(0, 0).AsCurrency(), rs.Value(0, 1).AsCurrency()};
    });
    return found;
}

// Whether a voucher keeps the cash box at or above zero: the closing pair of the latest
// month up to the voucher's, plus the voucher (minus its earlier version).
bool KeepsCashPositive(const std::optional<TPair>& closing, bool paysOut, Currency credits, Currency debits,
                       Currency cOld, Currency dOld, bool useOld) {
    if (!closing) return !paysOut;
    try {
        Currency d = closing->debits + credits;
        Currency c = closing->credits + debits;
        if (useOld) {
            d -= cOld;
            c -= dOld;
        }
        return d >= Currency() && d >= c;
    } catch (const std::overflow_error&) {
        return false;
    }
}

// What one voucher's replacement changes the box by at the end of a day: storedNet out from
// storedDate on, newNet in from newDate on (a date of 0: no such effect).
struct TReplacement {
    int32_t storedDate = 0, newDate = 0;
    Currency storedNet, newNet;
    Currency On(int32_t day) const {
        Currency change;
        if (storedDate != 0 && day >= storedDate) change -= storedNet;
        if (newDate != 0 && day >= newDate) change += newNet;
        return change;
    }
    // The voucher's dates, in order: the change is the same from one to the next.
    std::vector<int32_t> Dates() const {
        std::vector<int32_t> dates;
        for (int32_t d : {storedDate, newDate})
            if (d != 0 && std::find(dates.begin(), dates.end(), d) == dates.end()) dates.push_back(d);
        std::sort(dates.begin(), dates.end());
        return dates;
    }
    // The first of its dates from which the change lowers the cash; none where it leaves
    // every day as it was or raises it, and then it blocks nothing.
    std::optional<int32_t> FirstLowered() const {
        for (int32_t d : Dates())
            if (On(d) < Currency()) return d;
        return std::nullopt;
    }
};

// A month of the box as its ledger row keeps it: the cash at its start and at its end, and
// what its vouchers took out.
struct TBoxMonth {
    int32_t period = 0;
    Currency start, end, out;
};

std::vector<TBoxMonth> BoxMonthsFrom(db::Connection& conn, int32_t period) {
    const TLedgerAccount box = CashBoxAccount();
    const SqlCondition where = MonthsWhere(box, ">=", period);
    const db::RecordSet rs = conn.Query(
        "SELECT Year_id * 100 + Month_id, Start_debits, Start_credits, End_debits, End_credits, "
        "Trans_credits FROM " +
            box.table + " WHERE " + where.text + " ORDER BY Year_id, Month_id",
        where.params);
    std::vector<TBoxMonth> months;
    for (size_t r = 0; r < rs.RowCount(); ++r) {
        auto money = [&](size_t c) { return rs.Value(r, c).AsCurrency(); };
        months.push_back({rs.Value(r, 0).AsInt(), money(1) - money(2), money(3) - money(4), money(5)});
    }
    return months;
}

}  // namespace

void TCashLedger::LockCashBox() { Db().LockForUnit(CashBoxAccount().lockKey); }

// Taken on the server as the unit's next statement starts, in that statement's round trip:
// a wait that runs out fails that statement, and with it the unit.
void TCashLedger::LockPOSCashBox(int16_t POS_id) { Db().LockForUnitLater(TerminalAccount({}, POS_id).lockKey); }

void TCashLedger::LockCustomer(int16_t Cust_id) {
    LockCashBox();
    Db().LockForUnit(CustomerAccount(Cust_id).lockKey);
}

bool TCashLedger::PurchaseAffectCashBox() {
    // An installation setting; a missing row means the purchases move the cash box.
    bool affects = true;
    ReadQuietly(Db(), "PurchaseAffectCashBox", [&] {
        const Variant v = Db().Scalar(
            "SELECT Setting_value FROM Settings WHERE Setting_id = 186 AND Dept_ID = 0 ORDER BY User_ID LIMIT 1");
        const std::string text = TrimCopy(v.IsNothing() ? std::string() : v.AsString());
        if (SameText(text, "True"))
            affects = true;
        else if (SameText(text, "False"))
            affects = false;
        else if (auto n = Currency::Parse(text))
            affects = n->Raw() != 0;
    });
    return affects;
}

Currency TCashLedger::CashAmount(int32_t ADate) {
    const bool purchases = PurchaseAffectCashBox();
    const std::string in = purchases ? "0,3,5" : "0,3", out = purchases ? "1,4,6,8" : "1,4,8";
    // One pass over the vouchers up to the day: what came in less what went out.
    return SumOf(Db(), "CASE WHEN Trans_type IN (" + in + ") THEN Credits ELSE -Debits END", "Vouchers",
                 CashVouchersUpTo(ADate, in + "," + out, {}));
}

bool TCashLedger::ValidateCashLedger(Currency Credits, Currency Debits, Currency Cold, Currency DOld,
                                     int32_t Trans_date, bool UseOld, int32_t Transtype) {
    // Leveling vouchers that pay money out count as outlays.
    if (Transtype == 7 && Debits > Currency()) Transtype = 6;
    if (Transtype == 2 && Debits > Currency()) Transtype = 1;
    const bool paysOut = Transtype == 1 || Transtype == 4 || Transtype == 6 || Transtype == 8;
    const auto closing = ClosingUpTo(Db(), CashBoxAccount(), MonthOfDate(Trans_date).Period());
    return KeepsCashPositive(closing, paysOut, Credits, Debits, Cold, DOld, UseOld);
}

// The box's ledger gives the cash at the start and end of each month, and what went out in
// it: a day's cash lies at or above the month's start less all it paid out. So only the
// days after the voucher's own in its month are read (back from the month's end), and a
// later month only when that bound leaves it in doubt; nothing before the voucher's month.
// Every voucher path posts a cash voucher and its month together, with amounts of zero or
// more, in the unit that asks this before either is written.
bool CashBoxCoversEveryDay(TCashLedger& box, int32_t storedDate, Currency storedNet, int32_t newDate, Currency newNet) {
    const TReplacement change{StoredIntDate(storedDate), StoredIntDate(newDate), storedNet, newNet};
    const std::vector<int32_t> dates = change.Dates();
    try {
        const std::optional<int32_t> lowered = change.FirstLowered();
        if (!lowered) return true;
        const int32_t from = *lowered;
        auto covered = [&](int32_t day, Currency held) {
            const Currency c = change.On(day);
            return c >= Currency() || held + c >= Currency();
        };
        // The types VoucherMovesCashBox names, paid in cash.
        const std::string types = box.PurchaseAffectCashBox() ? "0,1,3,4,5,6,8" : "0,1,3,4,8";
        const std::string cash =
            " AND (Pay_mode = 0 OR Pay_mode IS NULL) AND Deleted = 0 AND Trans_type IN (" + types + ")";
        db::Connection& conn = box.DBCashConn->Db();
        // What each day after `after` up to `until` changes the box by, with the voucher's
        // dates among them, where the change to the box may step down.
        auto daysOf = [&](int32_t after, int32_t until) {
            std::map<int32_t, Currency> days;
            for (int32_t d : dates)
                if (d > after && d <= until) days.try_emplace(d);
            const db::RecordSet rs = conn.Query(
                "SELECT Trans_date, SUM(Credits - Debits) FROM Vouchers WHERE Trans_date > ? AND Trans_date <= ?" +
                    cash + " GROUP BY Trans_date",
                {after, until});
            for (size_t r = 0; r < rs.RowCount(); ++r) days[rs.Value(r, 0).AsInt()] += rs.Value(r, 1).AsCurrency();
            return days;
        };
        const int32_t firstMonth = MonthOfDate(from).Period();
        const std::vector<TBoxMonth> months = BoxMonthsFrom(conn, firstMonth);
        auto month = months.begin();
        // The voucher's own month, back from its end: the cash at the end of the voucher's day
        // is the month's closing less what the later days of the month moved.
        Currency held;
        if (month != months.end() && month->period == firstMonth)
            held = (month++)->end;
        else
            held = ClosingBefore(conn, CashBoxAccount(), firstMonth);
        std::map<int32_t, Currency> days = daysOf(from, firstMonth * 100 + 31);
        for (const auto& [day, moved] : days) held -= moved;
        if (!covered(from, held)) return false;
        for (const auto& [day, moved] : days)
            if (!covered(day, held += moved)) return false;
        // Each later month: its start less all it paid out, at the lowest change the
        // voucher's dates make in it, or else day by day. A voucher's date in a month with no
        // row is a day of the cash the month before it closed at.
        int32_t passed = firstMonth;
        auto gapsBefore = [&](int32_t period) {
            for (int32_t d : dates) {
                const int32_t at = MonthOfDate(d).Period();
                if (at > passed && at < period && !covered(d, held)) return false;
            }
            return true;
        };
        for (; month != months.end(); ++month) {
            if (!gapsBefore(month->period)) return false;
            const int32_t firstDay = month->period * 100 + 1, lastDay = month->period * 100 + 31;
            Currency lowest = change.On(firstDay);
            for (int32_t d : dates)
                if (d > firstDay && d <= lastDay) lowest = std::min(lowest, change.On(d));
            if (lowest < Currency() && month->start - month->out + lowest < Currency()) {
                held = month->start;
                for (const auto& [day, moved] : daysOf(firstDay - 1, lastDay))
                    if (!covered(day, held += moved)) return false;
            }
            held = month->end;
            passed = month->period;
        }
        if (!gapsBefore(INT32_MAX)) return false;
    } catch (const std::overflow_error&) {
        return false;
    }
    return true;
}

Currency TCashLedger::POSCashAmount(int32_t ADate, const SqlCondition& POS_Cri) {
    db::Connection& conn = Db();
    return SumOf(conn, "Credits", "POS_Vouchers", CashVouchersUpTo(ADate, "0,3", POS_Cri)) -
           SumOf(conn, "Debits", "POS_Vouchers", CashVouchersUpTo(ADate, "1,4", POS_Cri));
}

bool TCashLedger::POSValidateCashLedger(Currency Credits, Currency Debits, Currency Cold, Currency DOld,
                                        int32_t Trans_date, bool UseOld, int32_t Transtype,
                                        const SqlCondition& POS_Cri) {
    if (Transtype == 2 && Debits > Currency()) Transtype = 1;
    const bool paysOut = Transtype == 1 || Transtype == 4;
    const auto closing = ClosingUpTo(Db(), TerminalAccount(POS_Cri, 0), MonthOfDate(Trans_date).Period());
    if (!KeepsCashPositive(closing, paysOut, Credits, Debits, Cold, DOld, UseOld)) return false;
    try {
        return TillCoversEveryDay(*this, POS_Cri, UseOld ? Trans_date : 0, UseOld ? Cold - DOld : Currency(),
                                  Trans_date, Credits - Debits);
    } catch (const std::overflow_error&) {
        return false;
    }
}

// A month's closing says nothing of its days: a till emptied on the 12th and filled again on
// the 25th closes its month above nothing, yet a refund dated the 15th would pay out cash it
// did not hold. So the till's cash vouchers are read day by day from the earlier of the
// voucher's dates on, each day's cash with the replacement in place.
bool TillCoversEveryDay(TCashLedger& cash, const SqlCondition& till, int32_t storedDate, Currency storedNet,
                        int32_t newDate, Currency newNet) {
    const TReplacement change{StoredIntDate(storedDate), StoredIntDate(newDate), storedNet, newNet};
    const std::vector<int32_t> dates = change.Dates();
    try {
        const std::optional<int32_t> lowered = change.FirstLowered();
        if (!lowered) return true;
        const int32_t from = *lowered;
        db::Connection& conn = cash.DBCashConn->Db();
        const std::string moves =
            " AND (Pay_mode = 0 OR Pay_mode IS NULL) AND Deleted = 0 AND Trans_type IN (0, 1, 3, 4)";
        SqlCondition before{"Trans_date < ?" + moves, {from}};
        AppendCriteria(till, before, true);
        Currency held = SumOf(conn, "Credits - Debits", "POS_Vouchers", before);
        SqlCondition after{"Trans_date >= ?" + moves, {from}};
        AppendCriteria(till, after, true);
        const db::RecordSet rs = conn.Query(
            "SELECT Trans_date, SUM(Credits - Debits) FROM POS_Vouchers WHERE " + after.text + " GROUP BY Trans_date",
            after.params);
        // Each day the till's cash or the replacement changes on ends with the cash its vouchers
        // leave, the replacement in place.
        std::map<int32_t, Currency> days;
        for (int32_t d : dates)
            if (d >= from) days.try_emplace(d);
        for (size_t r = 0; r < rs.RowCount(); ++r) days[rs.Value(r, 0).AsInt()] += rs.Value(r, 1).AsCurrency();
        for (const auto& [day, moved] : days) {
            held += moved;
            const Currency c = change.On(day);
            if (c < Currency() && held + c < Currency()) return false;
        }
    } catch (const std::overflow_error&) {
        return false;
    }
    return true;
}

bool TCashLedger::POSDoUpdateCashLedger(int16_t Year_id, int16_t Month_id, Currency Debits, Currency Credits,
                                        bool Isright, const SqlCondition& POS_Cri, int16_t gPOS_id) {
    if (const auto refusal = MonthRefusal("[POSUpdateCashLedger]", {Year_id, Month_id})) {
        Refuse(*refusal, Isright);
        return false;
    }
    return InUnit("POS UpdateAccLedger: ", Isright, [&](db::Connection& conn) {
        const TLedgerAccount terminal = TerminalAccount(POS_Cri, gPOS_id);
        conn.LockForUnit(terminal.lockKey);
        // A till's every change posts once (a refund, a draw, a sale's cash by its difference):
        // what it takes out must still be there in every later month.
        if (PostMonth(conn, terminal, {Year_id, Month_id}, Debits, Credits, true, true) == TPostResult::Posted)
            return true;
        Refuse(NegativeCashText(), Isright);
        return false;
    });
}

bool TCashLedger::POSUpdateCashLedger(int32_t Trans_date, int32_t Trans_dateOldValue, bool IsRight, Currency Debits,
                                      Currency Credits, int16_t gPOS_id, const SqlCondition& POS_Cri,
                                      bool UseOldValues) {
    const int32_t date = UseOldValues ? Trans_dateOldValue : Trans_date;
    if (const auto refusal = DateRefusal("[POSUpdateCashLedger]", date)) {
        Refuse(*refusal, IsRight);
        return false;
    }
    const TMonth month = MonthOfDate(date);
    return POSDoUpdateCashLedger(month.year, month.month, Debits, Credits, IsRight, POS_Cri, gPOS_id);
}

}  // namespace tallyra
