#pragma once
// The month model shared by the monthly ledgers (cash box, customers, vendors,
// point-of-sale terminals, the custody box and the custodians): netting, the opening of a
// new month, a posting with the shift of every later month, the account totals kept in
// Customers, Vendors and Employees, and the unit of work every posting runs in. Used by
// the money-ledger and custody cash engines; the caller takes the ledger locks.
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "common/Criteria.h"
#include "lib/BiTextError.h"
#include "platform/db/Connection.h"
#include "platform/rtl/Currency.h"

namespace tallyra::ledger {

struct TPair {
    Currency debits;
    Currency credits;
    bool operator==(const TPair&) const = default;
};

// (D - C, 0) when D is greater than C, else (0, C - D): equal sides give (0, 0).
TPair Net(Currency debits, Currency credits);
// The opening pair of a balance (closing debits minus closing credits).
TPair Opening(Currency balance);

// The month of a yyyymmdd date and a month's period number Year_id * 100 + Month_id.
struct TMonth {
    int16_t year = 0;
    int16_t month = 0;
    int32_t Period() const { return int32_t(year) * 100 + month; }
    // A year above 0 and a month 1 to 12: anything else would be filed as a month nobody
    // can name (0/0, 2024/13).
    bool Valid() const { return year > 0 && month >= 1 && month <= 12; }
    // "2024/3", as the refusals name it.
    std::string Text() const { return std::to_string(year) + "/" + std::to_string(month); }
};
// The Gregorian month of a stored date; a Hijri date is filed under the month of its day.
TMonth MonthOfDate(int32_t date);
// The refusal of a posting whose date (yyyymmdd) or month names no month, after the
// operation's tag; nullopt when it names one.
std::optional<TBiText> DateRefusal(const std::string& tag, int32_t date);
std::optional<TBiText> MonthRefusal(const std::string& tag, TMonth month);

// One account of one ledger table.
struct TLedgerAccount {
    std::string table;
    SqlCondition rows;      // the account's rows; blank: every row of the table
    std::string keyColumn;  // the account column of the table's key; empty for the cash box
    Variant keyValue;       // a new row's account
    std::string lockKey;    // held until the unit ends by every posting to the account
    // The row that keeps a copy of the account's latest closing pair in its Debits and
    // Credits (Customers by Cust_id, ...); empty when there is none.
    std::string masterTable{};
    std::string masterKey{};
};
TLedgerAccount CashBoxAccount();
TLedgerAccount CustomerAccount(int32_t custId);
TLedgerAccount VendorAccount(int32_t vendorId);
// The rows of POS_Cash_ledger that the criterion selects; a new row belongs to posId.
TLedgerAccount TerminalAccount(const SqlCondition& criterion, int16_t posId);
// The custody box (cCash_ledger) and one custodian (cCust_ledger, totals in Employees).
TLedgerAccount CustodyBoxAccount();
TLedgerAccount CustodianAccount(int16_t custId);

// Account keys are SMALLINT columns: an id that is no whole number in their range would
// be cut into another account's number. nullopt for such an id.
std::optional<int16_t> AccountKey(Currency id);

bool MonthExists(db::Connection& conn, const TLedgerAccount& account, TMonth month);
// The account's months before, up to, from or after a period ("<", "<=", ">=", ">"),
// compared as (year, month) pairs, which the key's index answers by itself where a sum of
// the two is read row by row.
SqlCondition MonthsWhere(const TLedgerAccount& account, const char* comparison, int32_t period);
// The closing balance (debits minus credits) of the account's latest month before the
// period, 0 when there is none.
Currency ClosingBefore(db::Connection& conn, const TLedgerAccount& account, int32_t period);

// The closing balance (debits minus credits) of each of the account's months from the
// period on, by period; under 0 the balance carried into the period.
using TClosings = std::map<int32_t, Currency>;
TClosings ClosingsFrom(db::Connection& conn, const TLedgerAccount& account, int32_t period);
// The first of the account's months from the period on that closes below zero and lower
// than it did in before (its closings read before the postings); nullopt when none. A
// month that already closed below zero may rise, never sink further.
std::optional<TMonth> SunkBelowZero(db::Connection& conn, const TLedgerAccount& account, int32_t period,
                                    const TClosings& before);

enum class TPostResult { Posted, CashWouldGoNegative };

// Adds the amounts to the month's movements (the month created, opened at the latest
// earlier closing, when missing), nets its closing pair and shifts every later month by the
// amounts. With refuseNegative a month that would close below zero is refused before
// anything is written; with laterMonthsToo as well, so is a posting that takes money out
// while a later month would then close below zero (a back-dated payment from what a later
// one already took), for a box whose every change posts once, as the tills' do. Currency
// overflow throws std::overflow_error.
TPostResult PostMonth(db::Connection& conn, const TLedgerAccount& account, TMonth month, Currency debits,
                      Currency credits, bool refuseNegative, bool laterMonthsToo = false);

// The closing pair of the account's latest month; nullopt when it has none.
std::optional<TPair> LatestClosing(db::Connection& conn, const TLedgerAccount& account);

// Copies the latest closing pair into the account's master row. The totals are a copy of
// the ledger: a failure to write them is logged under what and does not undo the posting,
// but a conflict with another session is thrown on, so it refuses the posting.
void RefreshAccountTotals(db::Connection& conn, const TLedgerAccount& account, std::string_view what);

// How a unit of RunLedgerUnit ended.
struct TUnitEnd {
    bool done = false;
    // Why it was undone: a refusal thrown as TBiTextError, amounts out of the money range,
    // or another session's conflicting work (the one "try again").
    std::optional<TBiText> refusal;
    // Or the database's message (for the log; the user reads the plain failure text).
    std::string error;
};

// Runs work as one unit of work: a savepoint of the caller's unit when one is open on the
// connection, its own unit otherwise. False from work (which has said why), a refusal, a
// Currency overflow or a database error undo exactly its writes and leave the caller's
// unit usable.
TUnitEnd RunLedgerUnit(db::Connection& conn, const std::function<bool(db::Connection&)>& work);

// Runs a read whose failure counts as nothing found: inside the caller's unit as a
// savepoint, so a failed read leaves that unit usable; the failure is logged under what.
// True when the read ran.
bool ReadQuietly(db::Connection& conn, std::string_view what, const std::function<void()>& read);

}  // namespace tallyra::ledger
