/*
 * Keeps month-by-month ledgers in which every row has an opening pair, the month's movements and a
 * closing pair. An account record names the table, the rows and the key, so one set of functions
 * serves cash boxes, customers, vendors, terminals and custodians. A posting changes its own month
 * and then shifts the opening and closing of each later month by the same amounts. The posting
 * opens no transaction itself; RunLedgerUnit supplies one and turns failures into a result.
 */
#include "engine/LedgerMonths.h"

#include <stdexcept>

#include "common/AppLog.h"
#include "common/StoredDates.h"
#include "engine/CashLedgerTexts.h"
#include "lib/IntDates.h"
#include "platform/db/Conflict.h"
#include "platform/db/Transaction.h"

namespace tallyra::ledger {

namespace {

// "Select ... From T Where (<account>) And (<extra>)" with the values in order.
SqlCondition AccountWhere(const TLedgerAccount& account, const std::string& extra, std::vector<Variant> values) {
    // The values are bound by position, so the account's own come first, as its condition does in
    // the text. An account that owns its whole table has no condition, and only the extra one
    // remains.
    SqlCondition where;
    AppendCriteria(account.rows, where, true);
    AppendCriteria(SqlCondition{extra, std::move(values)}, where, true);
    return where;
}

// The columns of a month row in the order RowOf reads them; the account column first
// when the table has one.
std::string RowColumns(const TLedgerAccount& account) {
    // RowOf reads by position, so a change of order here has to be made there too.
    std::string columns =
        "Year_id, Month_id, Start_debits, Start_credits, Trans_debits, Trans_credits, End_debits, End_credits";
    return account.keyColumn.empty() ? columns : account.keyColumn + ", " + columns;
}

// key stays empty for tables that hold a single account.
struct TRow {
    Variant key;
    TMonth month;
    TPair start, trans, end;
};

TRow RowOf(const db::RecordSet& rs, size_t r, bool hasKey) {
    size_t c = 0;
    TRow row;
    if (hasKey) row.key = rs.Value(r, c++);
    row.month.year = int16_t(rs.Value(r, c++).AsInt());
    row.month.month = int16_t(rs.Value(r, c++).AsInt());
    // Each call moves on one column, so the order of the assignments below is part of the logic.
    auto money = [&] { return rs.Value(r, c++).AsCurrency(); };
    row.start.debits = money();
    row.start.credits = money();
    row.trans.debits = money();
    row.trans.credits = money();
    row.end.debits = money();
    row.end.credits = money();
    return row;
}

std::vector<TRow> ReadRows(db::Connection& conn, const TLedgerAccount& account, const SqlCondition& where) {
    db::RecordSet rs = conn.Query("SELECT " + RowColumns(account) + " FROM " + account.table + " WHERE " + where.text +
                                      " ORDER BY Year_id, Month_id",
                                  where.params);
    std::vector<TRow> rows;
    for (size_t r = 0; r < rs.RowCount(); ++r) rows.push_back(RowOf(rs, r, !account.keyColumn.empty()));
    return rows;
}

// Writes a row's pairs back by its key.
void SaveRow(db::Connection& conn, const TLedgerAccount& account, const TRow& row) {
    std::string sql = "UPDATE " + account.table +
                      " SET Start_debits = ?, Start_credits = ?, Trans_debits = ?, Trans_credits = ?, "
                      "End_debits = ?, End_credits = ? WHERE Year_id = ? AND Month_id = ?";
    db::Params params{row.start.debits, row.start.credits, row.trans.debits, row.trans.credits,
                      row.end.debits,   row.end.credits,   row.month.year,   row.month.month};
    // Without this the update would overwrite the same month of every account in the table.
    if (!account.keyColumn.empty()) {
        sql += " AND " + account.keyColumn + " = ?";
        params.push_back(row.key);
    }
    conn.Execute(sql, params);
}

void InsertRow(db::Connection& conn, const TLedgerAccount& account, const TRow& row) {
    std::string columns =
        "Year_id, Month_id, Start_debits, Start_credits, Trans_debits, Trans_credits, End_debits, End_credits";
    std::string marks = "?, ?, ?, ?, ?, ?, ?, ?";
    db::Params params{row.month.year,   row.month.month,   row.start.debits, row.start.credits,
                      row.trans.debits, row.trans.credits, row.end.debits,   row.end.credits};
    if (!account.keyColumn.empty()) {
        columns += ", " + account.keyColumn;
        marks += ", ?";
        params.push_back(row.key);
    }
    conn.Execute("INSERT INTO " + account.table + " (" + columns + ") VALUES (" + marks + ")", params);
}

}  // namespace

// period is year times 100 plus month, so 201905 splits into 2019 and 5. The pair is compared year
// first, which puts 2019-12 before 2020-01. The comparison goes into the SQL as text and must be a
// fixed operator, never input.
SqlCondition MonthsWhere(const TLedgerAccount& account, const char* comparison, int32_t period) {
    return AccountWhere(account, std::string("(Year_id, Month_id) ") + comparison + " (?, ?)",
                        {Variant(period / 100), Variant(period % 100)});
}

// Leaves a balance on one side only: 30 and 50 become 0 and 20, equal amounts become 0 and 0.
// Opening and closing pairs are stored in this form.
TPair Net(Currency debits, Currency credits) {
    if (debits > credits) return {debits - credits, Currency()};
    return {Currency(), credits - debits};
}

TPair Opening(Currency balance) { return balance >= Currency() ? TPair{balance, {}} : TPair{{}, -balance}; }

// A row still holding a Hijri date (written before dates were stored as Gregorian days)
// belongs to the Gregorian month of its day, like every other posting of that day.
TMonth MonthOfDate(int32_t date) {
    const int32_t day = StoredIntDate(date);
    // 20190215 gives year 2019, then 215 / 100 = 2 for the month.
    return {int16_t(day / 10000), int16_t((day % 10000) / 100)};
}

std::optional<TBiText> DateRefusal(const std::string& tag, int32_t date) {
    if (IsValidIntDate(date)) return std::nullopt;
    return BadDateText(tag, std::to_string(date));
}

std::optional<TBiText> MonthRefusal(const std::string& tag, TMonth month) {
    if (month.Valid()) return std::nullopt;
    return BadDateText(tag, month.Text());
}

TLedgerAccount CashBoxAccount() { return {"Cash_ledger", {}, "", Variant(), "ledger:cash"}; }

TLedgerAccount CustomerAccount(int32_t custId) {
    return {"Cust_ledger",
            {"Cust_id = ?", {custId}},
            "Cust_id",
            Variant(custId),
            "ledger:cust:" + std::to_string(custId),
            "Customers",
            "Cust_id"};
}

TLedgerAccount VendorAccount(int32_t vendorId) {
    return {"Vendors_ledger",
            {"Vendor_id = ?", {vendorId}},
            "Vendor_id",
            Variant(vendorId),
            "ledger:vendor:" + std::to_string(vendorId),
            "Vendors",
            "Vendor_id"};
}

// The caller's criterion picks the rows to read, but new rows are stored under posId, so the two
// must mean the same terminal. There is no master table, so RefreshAccountTotals is not for this
// account.
TLedgerAccount TerminalAccount(const SqlCondition& criterion, int16_t posId) {
    return {"POS_Cash_ledger", criterion, "POS_id", Variant(int(posId)), "ledger:pos:" + std::to_string(posId)};
}

TLedgerAccount CustodyBoxAccount() { return {"cCash_ledger", {}, "", Variant(), "ledger:custody-box"}; }

// The ledger calls its key Cust_id, while the totals live on the Employees row found by Emp_id.
TLedgerAccount CustodianAccount(int16_t custId) {
    return {"cCust_ledger",
            {"Cust_id = ?", {int(custId)}},
            "Cust_id",
            Variant(int(custId)),
            "ledger:custodian:" + std::to_string(custId),
            "Employees",
            "Emp_id"};
}

// Refuses ids that would change when narrowed: 4 passes, 4.5 has a fraction and 40000 exceeds the
// 16-bit range. As fractions are gone by then, Trunc loses nothing.
std::optional<int16_t> AccountKey(Currency id) {
    if (id.Raw() % Currency::Scale != 0) return std::nullopt;
    const int64_t whole = id.Trunc();
    if (whole < INT16_MIN || whole > INT16_MAX) return std::nullopt;
    return int16_t(whole);
}

bool MonthExists(db::Connection& conn, const TLedgerAccount& account, TMonth month) {
    SqlCondition where = AccountWhere(account, "Year_id = ? AND Month_id = ?", {month.year, month.month});
    return !conn.Query("SELECT 1 FROM " + account.table + " WHERE " + where.text + " LIMIT 1", where.params).Empty();
}

// Takes the nearest earlier month that has a row, so gaps between months do no harm. The result is
// debits less credits, and 0 when there is no earlier month.
Currency ClosingBefore(db::Connection& conn, const TLedgerAccount& account, int32_t period) {
    SqlCondition where = MonthsWhere(account, "<", period);
    db::RecordSet rs = conn.Query("SELECT End_debits, End_credits FROM " + account.table + " WHERE " + where.text +
                                      " ORDER BY Year_id DESC, Month_id DESC LIMIT 1",
                                  where.params);
    if (rs.Empty()) return {};
    return rs.Value(0, 0).AsCurrency() - rs.Value(0, 1).AsCurrency();
}

TClosings ClosingsFrom(db::Connection& conn, const TLedgerAccount& account, int32_t period) {
    TClosings closings;
    // Key 0 holds the balance before the first month looked at. No real month has period 0, so it
    // cannot collide, and it gives SunkBelowZero something to fall back on.
    closings[0] = ClosingBefore(conn, account, period);
    const SqlCondition where = MonthsWhere(account, ">=", period);
    for (const TRow& row : ReadRows(conn, account, where))
        closings[row.month.Period()] = row.end.debits - row.end.credits;
    return closings;
}

// before must come from ClosingsFrom with the same period, taken ahead of the changes. The first
// month that is below zero and lower than it was is returned.
std::optional<TMonth> SunkBelowZero(db::Connection& conn, const TLedgerAccount& account, int32_t period,
                                    const TClosings& before) {
    for (const auto& [at, balance] : ClosingsFrom(conn, account, period)) {
        if (at == 0 || balance >= Currency()) continue;
        // A month that was not there before closed as the month before it did.
        auto was = before.upper_bound(at);
        // upper_bound gives the first entry after this month, and one step back gives the month
        // itself or the nearest earlier one. The step needs the entry at key 0. With 0 and 201901
        // in before, 201902 is compared with 201901.
        --was;
        // A month that was already negative is reported only if it got worse: from -20 to -30 yes,
        // from -20 to -10 no.
        if (balance < was->second) return TMonth{int16_t(at / 100), int16_t(at % 100)};
    }
    return std::nullopt;
}

// Works out all rows first and writes only after both checks have passed, so a refusal leaves the
// table untouched. The several writes still belong together, and the caller's transaction has to
// cover them.
TPostResult PostMonth(db::Connection& conn, const TLedgerAccount& account, TMonth month, Currency debits,
                      Currency credits, bool refuseNegative, bool laterMonthsToo) {
    const SqlCondition thisMonth = AccountWhere(account, "Year_id = ? AND Month_id = ?", {month.year, month.month});
    std::vector<TRow> found = ReadRows(conn, account, thisMonth);
    const bool isNew = found.empty();
    TRow row;
    if (isNew) {
        row.key = account.keyValue;
        row.month = month;
        // A new month opens with the previous closing. After a closing of 20 debits, a posting of
        // 50 credits ends at 0 and 30, which is refused if refuseNegative is set.
        row.start = Opening(ClosingBefore(conn, account, month.Period()));
    } else {
        row = found.front();
    }
    // Amounts may be negative, which is how an earlier posting is taken back.
    row.trans.debits += debits;
    row.trans.credits += credits;
    row.end = Net(row.start.debits + row.trans.debits, row.start.credits + row.trans.credits);
    if (refuseNegative && row.end.debits < row.end.credits) return TPostResult::CashWouldGoNegative;

    // Later months keep their movements; their opening and closing pairs move by the amounts.
    // A posting that takes money out of a box takes it from every later month too, which a
    // later payment may already have emptied: none of them may close below zero after it.
    std::vector<TRow> later;
    // With both amounts 0 the later rows would not change, so they are neither read nor written.
    if (debits != Currency() || credits != Currency()) {
        later = ReadRows(conn, account, MonthsWhere(account, ">", month.Period()));
        // Compares the two sides instead of testing credits alone, because taking back a receipt
        // of 5 arrives as debits of -5 and also removes money.
        const bool takesOut = refuseNegative && laterMonthsToo && debits < credits;
        for (TRow& next : later) {
            // Adding to the netted pair and netting again keeps the balance right when it changes
            // side: 100 and 0 with credits of 130 becomes 0 and 30.
            next.start = Net(next.start.debits + debits, next.start.credits + credits);
            next.end = Net(next.end.debits + debits, next.end.credits + credits);
            if (takesOut && next.end.debits < next.end.credits) return TPostResult::CashWouldGoNegative;
        }
    }
    if (isNew)
        InsertRow(conn, account, row);
    else
        SaveRow(conn, account, row);
    for (const TRow& next : later) SaveRow(conn, account, next);
    return TPostResult::Posted;
}

// An account without months gives no value, which is different from a closing of 0. The WHERE is
// left out for an account that owns the whole table, since an empty condition would not be valid
// SQL.
std::optional<TPair> LatestClosing(db::Connection& conn, const TLedgerAccount& account) {
    SqlCondition where = account.rows;
    const std::string whereText = where.IsBlank() ? "" : " WHERE " + where.text;
    db::RecordSet rs = conn.Query("SELECT End_debits, End_credits FROM " + account.table + whereText +
                                      " ORDER BY Year_id DESC, Month_id DESC LIMIT 1",
                                  where.params);
    if (rs.Empty()) return std::nullopt;
    return TPair{rs.Value(0, 0).AsCurrency(), rs.Value(0, 1).AsCurrency()};
}

void RefreshAccountTotals(db::Connection& conn, const TLedgerAccount& account, std::string_view what) {
    const std::optional<TPair> latest = LatestClosing(conn, account);
    // Without any month the totals on the master row stay as they are and are not set to 0.
    if (!latest) return;
    db::TransactionGuard part(conn);
    try {
        conn.Execute(
            "UPDATE " + account.masterTable + " SET Debits = ?, Credits = ? WHERE " + account.masterKey + " = ?",
            {latest->debits, latest->credits, account.keyValue});
        part.Commit();
    } catch (const db::DbError& e) {
        // A conflict has to reach the surrounding unit, which reports it as one. Other database
        // errors undo only this update and are logged, so the posting itself can still stand.
        if (db::IsConcurrencyConflict(e)) throw;
        part.Rollback();
        WriteAppLog(std::string(what) + ": " + e.what());
    }
}

// Ends in one of four ways: done, a refusal to show, a technical error text, or none of them when
// work itself returned false. In that last case the caller must know the reason.
TUnitEnd RunLedgerUnit(db::Connection& conn, const std::function<bool(db::Connection&)>& work) {
    TUnitEnd end;
    try {
        db::TransactionGuard unit(conn);
        try {
            if (!work(conn)) return end;  // the guard undoes the unit's writes
            unit.Commit();
            // Set after Commit, so a failing commit never counts as done.
            end.done = true;
        } catch (const TBiTextError& refusal) {
            // Caught inside the guard's scope and without a commit, so the writes are undone as
            // the scope ends. Database errors are handled further out, after the guard is gone.
            end.refusal = refusal.Message();
        } catch (const std::overflow_error&) {
            end.refusal = AmountTooLargeText();
        }
    } catch (const db::DbError& e) {
        if (db::IsConcurrencyConflict(e))
            end.refusal = TBiText{db::ConcurrencyConflictText(true), db::ConcurrencyConflictText(false)};
        else
            end.error = e.what();
    }
    return end;
}

bool ReadQuietly(db::Connection& conn, std::string_view what, const std::function<void()>& read) {
    try {
        // Outside a transaction the read runs directly. Inside one it gets its own nested part, so
        // that a failed read can be undone without giving up the caller's work.
        if (!conn.InTransaction()) {
            read();
            return true;
        }
        db::TransactionGuard part(conn);
        read();
        part.Commit();
        return true;
    } catch (const db::DbError& e) {
        WriteAppLog(std::string(what) + ": " + e.what());
        // On false, whatever read had filled in before the error may be incomplete and should not
        // be used.
        return false;
    }
}

}  // namespace tallyra::ledger
