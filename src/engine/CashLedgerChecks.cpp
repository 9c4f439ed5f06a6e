// The cash checks of the voucher screens and the point-of-sale cash ledger.
#include <algorithm>
#include <functional>
#include <map>
#include <stdexcept>

#include "common/AppLog.h"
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

bool CashBoxCoversEveryDay(TCashLedger& box, int32_t storedDate, Currency storedNet, int32_t newDate, Currency newNet) {
    const int32_t from = storedDate == 0 ? newDate : newDate == 0 ? storedDate : std::min(storedDate, newDate);
    if (from == 0) return true;
    // The types VoucherMovesCashBox names, paid in cash.
    const std::string types = box.PurchaseAffectCashBox() ? "0,1,3,4,5,6,8" : "0,1,3,4,8";
    const std::string cash = " (Pay_mode = 0 OR Pay_mode IS NULL) AND Deleted = 0 AND Trans_type IN (" + types + ")";
    db::Connection& conn = box.DBCashConn->Db();
    Currency held =
        conn.Scalar("SELECT SUM(Credits - Debits) FROM Vouchers WHERE Trans_date < ? AND" + cash, {from}).AsCurrency();
    // What each day from the first changes the box by, the two voucher dates among them.
    std::map<int32_t, Currency> days{{from, Currency()}};
    if (storedDate != 0) days.try_emplace(storedDate);
    if (newDate != 0) days.try_emplace(newDate);
    const db::RecordSet rs = conn.Query(
        "SELECT Trans_date, SUM(Credits - Debits) FROM Vouchers WHERE Trans_date >= ? "
        "AND" +
            cash + " GROUP BY Trans_date",
        {from});
    for (size_t r = 0; r < rs.RowCount(); ++r) days[rs.Value(r, 0).AsInt()] += rs.Value(r, 1).AsCurrency();
    try {
        for (const auto& [day, change] : days) {
            held += change;
            Currency replaced = held;
            if (storedDate != 0 && day >= storedDate) replaced -= storedNet;
            if (newDate != 0 && day >= newDate) replaced += newNet;
            if (replaced < Currency() && replaced < held) return false;
        }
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
    return KeepsCashPositive(closing, paysOut, Credits, Debits, Cold, DOld, UseOld);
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
