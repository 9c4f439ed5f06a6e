/*
 * Reads petty cash balances from cVouchers, posts the monthly ledgers of the custody box and its
 * custodians, and refuses changes that would push a holding below zero. That refusal rests on a
 * comparison: ReadClosings records month closings and daily holdings before a save writes, and
 * ClosingsSound reads them again afterwards and looks for a month or day that got worse.
 * DeleteVoucher makes the custodian's part of the same comparison inside its own unit. Failures
 * are caught in the methods and leave their text in the shared lastError_, so callers test the
 * returned value and then read that text.
 */
#include "engine/CustodyCash.h"

#include <algorithm>
#include <cstdio>
#include <iterator>

#include "common/AppLog.h"
#include "common/Messages.h"
#include "engine/CashLedgerTexts.h"
#include "engine/LedgerMonths.h"
#include "lib/IntDates.h"
#include "lib/Tx11AdoConnection.h"
#include "platform/db/SqlText.h"
#include "platform/db/Transaction.h"

namespace tallyra {

using namespace ledger;

namespace {

TBiText InvalidDateText() { return {"تاريخ السند غير صحيح.", "Invalid date."}; }

// The kinds of voucher each pay method's balance counts: cheque and card draws move only
// their own pay method's money.
const char* KindsOf(TCustodyPay pay) {
    // The lists go into an SQL IN clause as they stand. A new pay method needs a case here and a
    // name in HoldingOverdrawnText.
    switch (pay) {
        case TCustodyPay::Cash:
            return "0, 1, 3, 4";
        case TCustodyPay::Cheque:
            return "0, 1, 3, 4, 9";
        case TCustodyPay::Card:
            return "0, 1, 3, 4, 10";
    }
    return "";
}

const char* DayTest(TCustodyDays days) {
    // Each test holds exactly one placeholder, so the day is bound at the same position whichever
    // is chosen. Days are yyyymmdd numbers, which compare in calendar order.
    switch (days) {
        case TCustodyDays::Before:
            return "Voucher_date < ?";
        case TCustodyDays::On:
            return "Voucher_date = ?";
        case TCustodyDays::UpTo:
            return "Voucher_date <= ?";
    }
    return "";
}

// A refusal of a posting's arguments, before any unit is opened.
std::optional<TBiText> PostingRefusal(std::string_view operation, int32_t day, const Currency* custodian) {
    // A null custodian means the posting has none to check, as for the box. Callers dereference
    // AccountKey only after this test has passed.
    if (custodian && !AccountKey(*custodian)) return AccountNumberText("[" + std::string(operation) + "]");
    if (!IsValidIntDate(day)) return InvalidDateText();
    return std::nullopt;
}

// A month the postings took below zero, with the month named.
TBiText BoxOverdrawnText(TMonth month) {
    return {"لا يوجد في صندوق العهد هذا المبلغ: سيصبح رصيد شهر " + month.Text() + " بالسالب.",
            "The custody box does not hold that much cash: month " + month.Text() + " would close below zero."};
}
TBiText CustodianOverdrawnText(TMonth month) {
    return {"لا يوجد لدى الموظف هذا المبلغ من العهدة: سيصبح رصيده في شهر " + month.Text() + " بالسالب.",
            "The employee does not hold that much custody money: month " + month.Text() + " would close below zero."};
}

std::string DayText(int32_t day) {
    char date[16];
    // For 20240305 the three parts are 2024, 3 and 5, giving 2024-03-05.
    std::snprintf(date, sizeof date, "%04d-%02d-%02d", day / 10000, day / 100 % 100, day % 100);
    return date;
}

TBiText HoldingOverdrawnText(TCustodyPay pay, int32_t day) {
    // The entries stand in the order of the TCustodyPay values 0, 1 and 2, because the enum value
    // is the index.
    static const TBiText kWhat[] = {
        {"النقد", "cash"}, {"الشيكات", "cheques"}, {"مدفوعات بطاقات الإئتمان", "card payments"}};
    const TBiText& what = kWhat[int(pay)];
    const std::string date = DayText(day);
    return {"لا يوجد في صندوق العهد ما يكفي من " + what.arabic + " لهذا المستخدم: سيصبح رصيده من " + what.arabic +
                " بالسالب في " + date + ".",
            "The custody box does not hold enough " + what.english + " for this user: on " + date + " his " +
                what.english + " would fall below zero."};
}
TBiText CustodianDayOverdrawnText(int32_t day) {
    const std::string date = DayText(day);
    return {"لا يوجد لدى الموظف هذا المبلغ من العهدة في " + date + ": سيصبح ما لديه من العهدة بالسالب.",
            "The employee does not hold that much custody money on " + date + ": what he holds would fall below zero."};
}

// A running balance of the live vouchers the condition takes, at the end of the day and of
// every later day on which they change it. creditsIn: a voucher's credits raise it (what a
// user put into the box); otherwise its debits do (what the box handed a custodian).
std::map<int32_t, Currency> RunningFrom(db::Connection& conn, const std::string& condition, db::Params values,
                                        int32_t day, bool creditsIn) {
    // The same sums and condition serve both queries, so the opening balance and the daily changes
    // count the same vouchers.
    const std::string sums = "SUM(Credits), SUM(Debits) FROM cVouchers WHERE Deleted = 0 AND " + condition;
    // The day goes last because its placeholder follows the condition's in both statements.
    values.push_back(day);
    const db::RecordSet opening = conn.Query("SELECT " + sums + " AND Voucher_date < ?", values);
    const Currency sign(creditsIn ? 1 : -1);
    // With creditsIn false, earlier debits of 500 and credits of 200 give (200 - 500) * -1 = 300
    // held. A later day with credits of 350 then brings the balance to -50.
    Currency running = (opening.Value(0, 0).AsCurrency() - opening.Value(0, 1).AsCurrency()) * sign;
    // The starting day gets an entry even when no voucher falls on it. If one does, the loop
    // overwrites the opening figure with that day's closing one.
    std::map<int32_t, Currency> held{{day, running}};
    const db::RecordSet rs = conn.Query(
        "SELECT Voucher_date, " + sums + " AND Voucher_date >= ? GROUP BY Voucher_date ORDER BY Voucher_date", values);
    for (size_t r = 0; r < rs.RowCount(); ++r) {
        running += (rs.Value(r, 1).AsCurrency() - rs.Value(r, 2).AsCurrency()) * sign;
        held[rs.Value(r, 0).AsInt()] = running;
    }
    return held;
}

// A user's holding of a pay method at the end of the day and of every later day on which
// his vouchers change it.
std::map<int32_t, Currency> HoldingFrom(db::Connection& conn, const TCustodyCash::THolder& holder, int32_t day) {
    // The values follow the order of the placeholders: the pay method first, then the user. The
    // kinds are part of the text and bind nothing.
    return RunningFrom(conn,
                       std::string("Pay_method = ? AND Voucher_type IN (") + KindsOf(holder.pay) + ") AND User_id = ?",
                       {int(holder.pay), holder.user}, day, true);
}

// What a custodian holds, whatever the pay method, at the end of the day and of every later
// day on which his collects, outlays and adjustments change it.
std::map<int32_t, Currency> CustodianHeldFrom(db::Connection& conn, int16_t custodian, int32_t day) {
    // Kind 2 counts here although no list in KindsOf has it: an adjustment changes what the
    // custodian holds, not the box's balance.
    return RunningFrom(conn, "Voucher_type IN (0, 1, 2) AND Cust_id = ?", {int(custodian)}, day, false);
}

// The holding on a day: as it stood after the last day at or before it that changed it.
Currency HeldOn(const std::map<int32_t, Currency>& held, int32_t day) {
    // With entries of 300 on 20240110 and -50 on 20240115, the 12th finds the entry of the 15th
    // and steps back to 300. A day before the first entry gives zero.
    auto at = held.upper_bound(day);
    return at == held.begin() ? Currency() : std::prev(at)->second;
}

// The first day of either reading on which the holding after sank below zero and below
// what it was before.
std::optional<int32_t> DaySunk(const std::map<int32_t, Currency>& before, const std::map<int32_t, Currency>& after) {
    // Both sets of days are needed, since a save can add a day to the reading or take one away.
    // Only the keys matter here; the amounts are looked up again through HeldOn.
    std::map<int32_t, Currency> days = before;
    days.insert(after.begin(), after.end());
    for (const auto& [on, ignored] : days) {
        const Currency now = HeldOn(after, on);
        // Suppose 200 collected on the 10th and 150 settled on the 15th: before holds 200, then
        // 50. Without the collect, after holds 0, then -150, so the 10th passes and the 15th is
        // returned. A holding that rises from -100 to -50 passes too, so a correction that only
        // improves an old shortfall is not refused.
        if (now < Currency() && now < HeldOn(before, on)) return on;
    }
    return std::nullopt;
}

// Throws the refusal when a holding from the day on sank below zero and below what it was.
void RefuseHoldingSunk(db::Connection& conn, const TCustodyCash::THolder& holder, int32_t day,
                       const std::map<int32_t, Currency>& before) {
    if (const auto on = DaySunk(before, HoldingFrom(conn, holder, day)))
        throw TBiTextError(HoldingOverdrawnText(holder.pay, *on));
}
void RefuseCustodianSunk(db::Connection& conn, int16_t custodian, int32_t day,
                         const std::map<int32_t, Currency>& before) {
    if (const auto on = DaySunk(before, CustodianHeldFrom(conn, custodian, day)))
        throw TBiTextError(CustodianDayOverdrawnText(*on));
}

// Throws the refusal when the account's months from the period on sank below zero.
void RefuseSunk(db::Connection& conn, const TLedgerAccount& account, int32_t period, const TClosings& before,
                TBiText (*text)(TMonth)) {
    // The wording arrives as a function because the month is known only once SunkBelowZero has
    // found it. This lets the box and the custodians share the check.
    if (const std::optional<TMonth> month = SunkBelowZero(conn, account, period, before))
        throw TBiTextError(text(*month));
}

}  // namespace

TCustodySums CustodyBoxSums(db::Connection& conn, TCustodyPay pay, TCustodyDays days, int32_t day,
                            std::optional<int32_t> user) {
    std::string sql = std::string("SELECT SUM(Credits), SUM(Debits) FROM cVouchers WHERE ") + DayTest(days) +
                      " AND Pay_method = ? AND Deleted = 0 AND Voucher_type IN (" + KindsOf(pay) + ")";
    // The day comes before the pay method because DayTest opens the WHERE clause; the optional
    // user is appended to both the text and the values.
    db::Params params{day, int(pay)};
    if (user) {
        sql += " AND User_id = ?";
        params.push_back(*user);
    }
    // Sums without GROUP BY give one row even when no voucher matches, so row 0 is there to read.
    const db::RecordSet rs = conn.Query(sql, params);
    return {rs.Value(0, 0).AsCurrency(), rs.Value(0, 1).AsCurrency()};
}

TCustodyCash::TCustodyCash(Tx11AdoConnection& conn, std::string& lastError, std::function<TConfigFiles()> configFiles)
    : conn_(conn), lastError_(lastError), configFiles_(std::move(configFiles)) {}

db::Connection& TCustodyCash::Db() { return conn_.Db(); }

void TCustodyCash::Fail(std::string_view operation, const std::string& text) {
    lastError_ = text;
    WriteAppLogQuietly(std::string(operation) + ":" + text);
}

void TCustodyCash::Fail(std::string_view operation, const std::exception& error) {
    lastError_ = FailureShown(operation, error);
}

Currency TCustodyCash::Balance(std::string_view operation, TCustodyPay pay, TCustodyDays days, int32_t day,
                               std::optional<int32_t> user) {
    try {
        // A zero from this method can mean an empty balance or a failed read; only the failure
        // writes lastError_.
        return CustodyBoxSums(Db(), pay, days, day, user).Balance();
    } catch (const std::exception& e) {
        Fail(operation, e);
        return {};
    }
}

void TCustodyCash::DaySums(std::string_view operation, TCustodyPay pay, int32_t day, std::optional<int32_t> user,
                           Currency& credits, Currency& debits) {
    try {
        // The sums are complete before either output is assigned, which is how a failed read
        // leaves both of the caller's values untouched.
        const TCustodySums sums = CustodyBoxSums(Db(), pay, TCustodyDays::On, day, user);
        credits = sums.credits;
        debits = sums.debits;
    } catch (const std::exception& e) {
        Fail(operation, e);
    }
}

Currency TCustodyCash::CashAmount(int32_t user, int32_t day) {
    return Balance("CashAmount", TCustodyPay::Cash, TCustodyDays::UpTo, day,
                   user > 0 ? std::optional<int32_t>(user) : std::nullopt);
}
Currency TCustodyCash::PreviousCashAmount(int32_t day) {
    // Vouchers of the day itself are left out, so this figure plus the day's movement from
    // CurrentCashAmount gives CashAmount for all users. For example, 100 before the day, 50
    // credited and 20 debited on it make 130.
    return Balance("PreviousCashAmount", TCustodyPay::Cash, TCustodyDays::Before, day, std::nullopt);
}
Currency TCustodyCash::PreviousCashAmountUser(int32_t day, int32_t user) {
    return Balance("PreviousCashAmountUser", TCustodyPay::Cash, TCustodyDays::Before, day, user);
}
Currency TCustodyCash::CheckAmount(int32_t day, int32_t user) {
    // The user is passed on without the test CashAmount makes, so this call filters by User_id
    // whatever number it gets.
    return Balance("CheckAmount", TCustodyPay::Cheque, TCustodyDays::UpTo, day, user);
}
Currency TCustodyCash::PreviousCheckAmount(int32_t day) {
    return Balance("PreviousCheckAmount", TCustodyPay::Cheque, TCustodyDays::Before, day, std::nullopt);
}
Currency TCustodyCash::PreviousCheckAmountUser(int32_t day, int32_t user) {
    return Balance("PreviousCheckAmountUser", TCustodyPay::Cheque, TCustodyDays::Before, day, user);
}
Currency TCustodyCash::CreditCardAmount(int32_t day, int32_t user) {
    return Balance("CreditCardAmount", TCustodyPay::Card, TCustodyDays::UpTo, day, user);
}
Currency TCustodyCash::PreviousCreditCardAmount(int32_t day) {
    return Balance("PreviousCreditCardAmount", TCustodyPay::Card, TCustodyDays::Before, day, std::nullopt);
}
Currency TCustodyCash::PreviousCreditCardAmountUser(int32_t day, int32_t user) {
    return Balance("PreviousCreditCardAmountUser", TCustodyPay::Card, TCustodyDays::Before, day, user);
}

void TCustodyCash::CurrentCashAmount(int32_t day, Currency& credits, Currency& debits) {
    // The missing user leaves User_id out of the query, so the day's figures cover all users; the
    // User variants pass theirs on.
    DaySums("CurrentCashAmount", TCustodyPay::Cash, day, std::nullopt, credits, debits);
}
void TCustodyCash::CurrentCashAmountUser(int32_t day, int32_t user, Currency& credits, Currency& debits) {
    DaySums("CurrentCashAmountUser", TCustodyPay::Cash, day, user, credits, debits);
}
void TCustodyCash::CurrentCheckAmount(int32_t day, Currency& credits, Currency& debits) {
    DaySums("CurrentCheckAmount", TCustodyPay::Cheque, day, std::nullopt, credits, debits);
}
void TCustodyCash::CurrentCheckAmountUser(int32_t day, int32_t user, Currency& credits, Currency& debits) {
    DaySums("CurrentCheckAmountUser", TCustodyPay::Cheque, day, user, credits, debits);
}
void TCustodyCash::CurrentCreditCardAmount(int32_t day, Currency& credits, Currency& debits) {
    DaySums("CurrentCreditCardAmount", TCustodyPay::Card, day, std::nullopt, credits, debits);
}
void TCustodyCash::CurrentCreditCardAmountUser(int32_t day, int32_t user, Currency& credits, Currency& debits) {
    DaySums("CurrentCreditCardAmountUser", TCustodyPay::Card, day, user, credits, debits);
}

bool TCustodyCash::InUnit(std::string_view operation, const std::function<bool(db::Connection&)>& work) {
    TUnitEnd end;
    try {
        // The work may end in three ways: done, refused with a bilingual text, or failed with the
        // database's words. An escaping DbError is folded into the third, so the lines below
        // handle one result.
        end = RunLedgerUnit(Db(), work);
    } catch (const db::DbError& e) {  // the connection is closed
        end.error = e.what();
    }
    if (end.refusal) Fail(operation, SessionBiText(end.refusal->arabic, end.refusal->english));
    if (!end.error.empty()) {
        Fail(operation, end.error);  // the database's words to the log
        // This must follow Fail, which has just put the database's words into lastError_ as well
        // as the log. The user is left with the plain text.
        lastError_ = FailureText().Text(IsArabicSession());
    }
    return end.done;
}

bool TCustodyCash::UpdateCashLedger(int32_t, int32_t day, Currency moneyIn, Currency moneyOut) {
    if (const auto refusal = PostingRefusal("UpdateCashLedger", day, nullptr)) {
        Fail("UpdateCashLedger", SessionBiText(refusal->arabic, refusal->english));
        return false;
    }
    return InUnit("UpdateCashLedger", [&](db::Connection& conn) {
        const TLedgerAccount box = CustodyBoxAccount();
        // The lock precedes the posting, which shifts later months too; two postings to the box
        // therefore cannot interleave.
        conn.LockForUnit(box.lockKey);
        PostMonth(conn, box, MonthOfDate(day), moneyIn, moneyOut, false);
        return true;
    });
}

bool TCustodyCash::UpdateCustLedger(int32_t, int32_t day, Currency custodian, Currency debits, Currency credits) {
    if (const auto refusal = PostingRefusal("UpdateCustLedger", day, &custodian)) {
        Fail("UpdateCustLedger", SessionBiText(refusal->arabic, refusal->english));
        return false;
    }
    return InUnit("UpdateCustLedger", [&](db::Connection& conn) {
        // PostingRefusal has already turned away a custodian without an account key, so the
        // dereference has a value.
        const TLedgerAccount account = CustodianAccount(*AccountKey(custodian));
        conn.LockForUnit(account.lockKey);
        PostMonth(conn, account, MonthOfDate(day), debits, credits, false);
        // Runs after the posting so that the employee's totals take in the new closing. The box's
        // posting has no such step.
        RefreshAccountTotals(conn, account, "UpdateCustLedger");
        return true;
    });
}

bool TCustodyCash::DeleteVoucher(int32_t voucherType, int32_t voucherId) {
    return InUnit("DeleteVoucher", [&](db::Connection& conn) {
        // Only adjustments are handled here. The refusal is thrown rather than returned so that
        // InUnit can report its text.
        if (voucherType != 2) throw TBiTextError(UnknownVoucherText("[DeleteVoucher]"));
        // The custodian's lock is taken before the row is claimed, as a voucher's save takes
        // its locks before it writes its row; the row is read again under it, since an edit
        // may have changed it meanwhile, and then stays as read: every save of his vouchers
        // takes his lock.
        TLedgerAccount account;
        int16_t custodian = 0;
        // Fills the account and custodian declared above, which the rest of the deletion uses. It
        // checks the stored date and number as a posting's arguments are checked, before it takes
        // the lock.
        auto lockCustodian = [&](const db::RecordSet& row) {
            const Currency number = row.Value(0, 0).AsCurrency();
            if (const auto refusal = PostingRefusal("DeleteVoucher", row.Value(0, 1).AsInt(), &number))
                throw TBiTextError(*refusal);
            custodian = *AccountKey(number);
            account = CustodianAccount(custodian);
            conn.LockForUnit(account.lockKey);
        };
        // The Deleted column is not tested here, so a number that does not exist and a voucher
        // already deleted get different refusals.
        const std::string read =
            "SELECT Cust_id, Voucher_date, Debits, Credits FROM cVouchers WHERE Voucher_type = 2 AND Voucher_id = ?";
        db::RecordSet row = conn.Query(read, {voucherId});
        if (row.Empty()) throw TBiTextError(UnknownVoucherText("[DeleteVoucher]"));
        lockCustodian(row);
        row = conn.Query(read, {voucherId});
        // Repeated because the second read may name another custodian: the account must match the
        // row whose amounts are reversed, and that custodian's lock is needed for it.
        lockCustodian(row);
        const int32_t day = row.Value(0, 1).AsInt();
        // Must be read before the voucher is marked. The query skips deleted rows, so a later
        // reading would already lack the voucher and the comparison would find no change.
        const std::map<int32_t, Currency> heldBefore = CustodianHeldFrom(conn, custodian, day);
        // The test on Deleted makes the reversal happen once: a second deletion changes no row,
        // and the refusal comes before anything is posted.
        if (conn.Execute("UPDATE cVouchers SET Deleted = 1 WHERE Voucher_type = 2 AND Voucher_id = ? AND Deleted = 0",
                         {voucherId}) == 0)
            throw TBiTextError(VoucherAlreadyDeletedText("[DeleteVoucher]"));
        const TMonth month = MonthOfDate(day);
        // Taken before the posting for the same reason as the daily holdings: afterwards there
        // would be nothing to compare with.
        const TClosings before = ClosingsFrom(conn, account, month.Period());
        // Both amounts are negated in their own columns instead of being swapped. A voucher with
        // debits of 500 and credits of 0 posts -500 and 0, so the month's turnover shrinks as if
        // it had never been entered.
        PostMonth(conn, account, month, -row.Value(0, 2).AsCurrency(), -row.Value(0, 3).AsCurrency(), false);
        RefuseSunk(conn, account, month.Period(), before, CustodianOverdrawnText);
        // The months alone are not enough: a custodian can be below zero in mid-month and still
        // close the month above it.
        RefuseCustodianSunk(conn, custodian, day, heldBefore);
        RefreshAccountTotals(conn, account, "DeleteVoucher");
        return true;
    });
}

// Call this after LockForVoucher and before the voucher's row is written or changed, because the
// daily holdings come from cVouchers itself. After a false answer the record may be only partly
// filled and must not be used.
bool TCustodyCash::ReadClosings(int32_t day, bool box, Currency custodian, TClosingsBefore& before,
                                const std::vector<THolder>& holders) {
    if (const auto refusal = PostingRefusal("ReadClosings", day, &custodian)) {
        Fail("ReadClosings", SessionBiText(refusal->arabic, refusal->english));
        return false;
    }
    try {
        db::Connection& conn = Db();
        // Clears what an earlier save left in the record, so its holdings are not checked again.
        before = TClosingsBefore{};
        before.period = MonthOfDate(day).Period();
        before.box = box;
        before.custodian = *AccountKey(custodian);
        if (box) before.boxMonths = ClosingsFrom(conn, CustodyBoxAccount(), before.period);
        before.day = day;
        // Custodian 0 means that none takes part; ClosingsSound makes the same test and skips his
        // months and days.
        if (before.custodian != 0) {
            before.custodianMonths = ClosingsFrom(conn, CustodianAccount(before.custodian), before.period);
            before.custodianDays = CustodianHeldFrom(conn, before.custodian, day);
        }
        // The stored row and the new row of an edit may name the same user and pay method. A
        // repeated holder is skipped, so each holding is read and later checked once.
        for (const THolder& holder : holders)
            if (std::none_of(before.holdings.begin(), before.holdings.end(),
                             [&](const auto& read) { return read.first == holder; }))
                before.holdings.emplace_back(holder, HoldingFrom(conn, holder, day));
        return true;
    } catch (const db::DbError& e) {
        Fail("ReadClosings", e);
        return false;
    }
}

// Opens no unit and undoes nothing, so on false the caller must leave its own unit uncommitted.
// The first refusal ends the check, and lastError_ names that one alone.
bool TCustodyCash::ClosingsSound(const TClosingsBefore& before) {
    try {
        db::Connection& conn = Db();
        if (before.box) RefuseSunk(conn, CustodyBoxAccount(), before.period, before.boxMonths, BoxOverdrawnText);
        if (before.custodian != 0) {
            RefuseSunk(conn, CustodianAccount(before.custodian), before.period, before.custodianMonths,
                       CustodianOverdrawnText);
            RefuseCustodianSunk(conn, before.custodian, before.day, before.custodianDays);
        }
        // The holdings are read again from the day kept in the record, so both readings start at
        // the same day.
        for (const auto& [holder, held] : before.holdings) RefuseHoldingSunk(conn, holder, before.day, held);
        return true;
    } catch (const TBiTextError& refusal) {
        Fail("ClosingsSound", SessionBiText(refusal.Message().arabic, refusal.Message().english));
    } catch (const db::DbError& e) {
        Fail("ClosingsSound", e);
    }
    return false;
}

bool TCustodyCash::LockForVoucher(bool box, Currency custodian) {
    const std::optional<int16_t> key = AccountKey(custodian);
    if (!key) {
        const TBiText text = AccountNumberText("[LockForVoucher]");
        Fail("LockForVoucher", SessionBiText(text.arabic, text.english));
        return false;
    }
    try {
        db::Connection& conn = Db();
        // The box comes before the custodian in every case. Two saves taking these locks in
        // opposite orders could each wait for the other.
        if (box) conn.LockForUnit(CustodyBoxAccount().lockKey);
        if (*key != 0) conn.LockForUnit(CustodianAccount(*key).lockKey);
        return true;
    } catch (const db::DbError& e) {
        Fail("LockForVoucher", e);
        return false;
    }
}

bool TCustodyCash::Exec_1(std::string_view statements, const db::Params& params) {
    // Kept outside the unit so that the log line can name the statement that was running when the
    // failure came. It stays empty when the count of values is refused first.
    std::string current;
    TUnitEnd end;
    try {
        end = RunLedgerUnit(Db(), [&](db::Connection& conn) {
            const std::vector<std::string> pieces = db::SplitStatements(statements);
            size_t total = 0;
            for (const std::string& piece : pieces) total += size_t(db::CountPlaceholders(piece));
            // The count is checked over the whole text before the first statement runs, so a wrong
            // number of values changes nothing.
            if (total != params.size())
                throw db::DbError("The statements take " + std::to_string(total) + " values but " +
                                  std::to_string(params.size()) + " were given");
            size_t used = 0;
            for (const std::string& piece : pieces) {
                current = piece;
                const size_t count = size_t(db::CountPlaceholders(piece));
                if (count == 0) {
                    conn.ExecuteDirect(piece);
                } else {
                    // Each statement takes the next slice of the values. With two placeholders in
                    // the first and one in the second, they get values 0 to 1 and value 2.
                    conn.Execute(piece, db::Params(params.begin() + long(used), params.begin() + long(used + count)));
                    used += count;
                }
            }
            return true;
        });
    } catch (const db::DbError& e) {  // the connection is closed
        end.error = e.what();
    }
    if (end.done) return true;
    // lastError_ carries the failure's own words only until the log line is written; a refusal
    // keeps its text, since it is already worded for the user.
    lastError_ = end.refusal ? SessionBiText(end.refusal->arabic, end.refusal->english) : end.error;
    WriteAppLogQuietly("Exec_1:" + std::to_string(DateToInt(Now())) + ":" + lastError_ + ":" + current);
    if (!end.refusal) lastError_ = FailureText().Text(IsArabicSession());  // the words stay in the log
    return false;
}

void TCustodyCash::DSum(std::string_view table, std::string_view expression, Variant& value, std::string_view criteria,
                        const db::Params& params) {
    // Table, expression and criteria become part of the statement itself, while params fill the
    // question marks in them, in order.
    std::string sql = "SELECT SUM(" + std::string(expression) + ") FROM " + std::string(table);
    if (!criteria.empty()) sql += " WHERE " + std::string(criteria);
    try {
        const Variant sum = Db().Scalar(sql, params);
        // SUM over no rows gives NULL, which becomes the text "0", so the caller can go on without
        // a test for nothing. The assignment follows the query, so a failure leaves the caller's
        // value alone.
        value = sum.IsNothing() ? Variant("0") : sum;
    } catch (const std::exception& e) {
        Fail("DSum", e);
    }
}

bool TCustodyCash::GetConnectionType2() {
    // The function is optional in the constructor, and calling an empty std::function throws, so
    // its absence is answered as no configured database.
    if (!configFiles_) return false;
    try {
        // ReadCurrentDBEngine needs somewhere to put this flag; the answer here does not use it.
        bool fileDatabase = false;
        return ReadCurrentDBEngine(configFiles_(), fileDatabase);
    } catch (const std::exception& e) {
        Fail("GetConnectionType2", e);
        return false;
    }
}

void TCustodyCash::GetServerDateTime(int32_t& day, int32_t& time) {
    // With two readings around midnight, the old day could be paired with the first minute of the
    // new one.
    const TDateTime now = Now();
    day = DateToInt(now);
    time = TimeToInt(now);
}

}  // namespace tallyra
