#pragma once
// The custody cash engine of one session: the petty cash that the firm's custody box
// hands to employees (custodians) and takes back, kept as rows of cVouchers.
//
//  - Balances of the box by pay method (cash, cheque, card), before a day, on a day or up
//    to a day, for every user or one: Credits minus Debits over the live vouchers of the
//    pay method whose kind counts for it (cash 0, 1, 3, 4; cheque also 9; card also 10).
//    Never stored; read from cVouchers on demand.
//  - Two monthly ledgers: the box's cCash_ledger (money into the box on its debit side) and
//    each custodian's cCust_ledger (a voucher's Debits and Credits as they are), posted as
//    the money ledgers are (ledger::PostMonth). A posting itself may close a month below
//    zero (an edit reverses before it posts again); a save asks ClosingsSound once all of
//    its postings are in. After a custodian's posting Employees.Debits and Credits hold
//    the custodian's latest closing.
//  - The deletion of an adjustment voucher, reversing its custodian posting once.
//
// Every posting and the deletion is one unit of work: a savepoint of the caller's unit
// when one is open on the connection, its own unit otherwise. A failure undoes exactly its
// own writes and answers false. Locks, held until the caller's unit ends, are always taken
// in one order: the voucher number (GetNextID inside the unit), the box, the custodian.
// A voucher's save therefore calls LockForVoucher before it posts, whatever order it then
// posts in:
//
//     db::TransactionGuard unit(conn.Db());
//     const int32_t id = conn.GetNextID("cVouchers", "Voucher_id", "Voucher_type = ?", {0}).AsInt();
//     if (!custody.LockForVoucher(true, custodian)) return;   // LastError says why
//     ... insert the cVouchers row ...
//     if (custody.UpdateCustLedger(user, day, custodian, 0, amount) &&
//         custody.UpdateCashLedger(user, day, amount, 0))
//         unit.Commit();
//
// No operation raises to its caller: a failure leaves its text in the session's LastError
// and one line in the application log, after the operation's name ("CashAmount:", ...).
// Refusals are worded in the session's language.
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/ConnectionSettings.h"
#include "platform/db/Connection.h"
#include "platform/rtl/Currency.h"
#include "platform/rtl/Variant.h"

namespace tallyra {

class Tx11AdoConnection;

// The custody box's pay methods (PayMethods).
enum class TCustodyPay { Cash = 0, Cheque = 1, Card = 2 };
// The vouchers a balance takes, by Voucher_date against the day.
enum class TCustodyDays { Before, On, UpTo };

struct TCustodySums {
    Currency credits;
    Currency debits;
    Currency Balance() const { return credits - debits; }
};

// The box's sums over the live vouchers of the pay method and its kinds; user nullopt
// takes every user's vouchers. Throws db::DbError.
TCustodySums CustodyBoxSums(db::Connection& conn, TCustodyPay pay, TCustodyDays days, int32_t day,
                            std::optional<int32_t> user);

class TCustodyCash {
public:
    // lastError is the session's LastError; configFiles names the configured database's
    // files (for GetConnectionType2).
    TCustodyCash(Tx11AdoConnection& conn, std::string& lastError, std::function<TConfigFiles()> configFiles = {});

    // Balances: credits minus debits; 0 on failure. CashAmount takes the user first and
    // filters by user only above 0; the others filter by the user they are given (user 0
    // gives the vouchers recorded with user 0).
    Currency CashAmount(int32_t user, int32_t day);
    Currency PreviousCashAmount(int32_t day);
    Currency PreviousCashAmountUser(int32_t day, int32_t user);
    Currency CheckAmount(int32_t day, int32_t user);
    Currency PreviousCheckAmount(int32_t day);
    Currency PreviousCheckAmountUser(int32_t day, int32_t user);
    Currency CreditCardAmount(int32_t day, int32_t user);
    Currency PreviousCreditCardAmount(int32_t day);
    Currency PreviousCreditCardAmountUser(int32_t day, int32_t user);
    // The day's credits and debits; on failure both stay as the caller set them.
    void CurrentCashAmount(int32_t day, Currency& credits, Currency& debits);
    void CurrentCashAmountUser(int32_t day, int32_t user, Currency& credits, Currency& debits);
    void CurrentCheckAmount(int32_t day, Currency& credits, Currency& debits);
    void CurrentCheckAmountUser(int32_t day, int32_t user, Currency& credits, Currency& debits);
    void CurrentCreditCardAmount(int32_t day, Currency& credits, Currency& debits);
    void CurrentCreditCardAmountUser(int32_t day, int32_t user, Currency& credits, Currency& debits);

    // Postings into the month of the day (yyyymmdd), shifting every later month. The user
    // is the caller's and stored nowhere: the ledgers have no user column. A reversal posts
    // the amounts negated. Refused: a day that names no date ("Invalid date."), a
    // custodian that is no whole number from -32768 to 32767, amounts past the money range.
    bool UpdateCashLedger(int32_t user, int32_t day, Currency moneyIn, Currency moneyOut);
    bool UpdateCustLedger(int32_t user, int32_t day, Currency custodian, Currency debits, Currency credits);

    // The box never hands out cash it does not hold, nor does a custodian hand back or
    // settle more than he was given: a save reads the monthly closings of the box (when
    // box) and of the custodian (when not 0) from the day's month on before it posts, and
    // asks after its postings (its reversals included) whether they are still sound. Not
    // sound: a month from then on closes below zero and lower than it did before; the
    // refusal names the month.
    //
    // Nor does a custodian hand back or settle, on any day, more than he held on it: what he
    // holds is his collects', outlays' and adjustments' Debits less their Credits up to the
    // day, whatever the pay method; a save that leaves a day from its own on below zero (and
    // below what it was) is refused naming the day, and so is the deletion of an adjustment.
    //
    // Nor does the box hand a user more of a pay method than he put into it, on any day:
    // what a user holds of a pay method is the balance above (his vouchers that count for
    // it) up to the day. The save names the holdings its stored and its new row touch;
    // they are read from the day on, and not sound when a day from then on (the save's own
    // or any later one) leaves one below zero and lower than it was; the refusal names the
    // pay method and the day. Every voucher that counts for a holding takes the box's lock,
    // so the holdings read under it stay as read until the unit ends.
    //
    // False from either, with LastError, when refused or unread.
    struct THolder {
        int32_t user = 0;
        TCustodyPay pay = TCustodyPay::Cash;
        bool operator==(const THolder&) const = default;
    };
    struct TClosingsBefore {
        int32_t period = 0;
        bool box = false;
        int16_t custodian = 0;
        std::map<int32_t, Currency> boxMonths, custodianMonths;
        int32_t day = 0;
        // What the custodian held at the end of the day and of every later day it changes.
        std::map<int32_t, Currency> custodianDays;
        // Each holder's holding at the end of the day and of every later day it changes.
        std::vector<std::pair<THolder, std::map<int32_t, Currency>>> holdings;
    };
    bool ReadClosings(int32_t day, bool box, Currency custodian, TClosingsBefore& before,
                      const std::vector<THolder>& holders = {});
    bool ClosingsSound(const TClosingsBefore& before);

    // Deletes adjustment voucher (kind 2) number voucherId: marks it deleted and reverses
    // its custodian posting from the stored row, once, in one unit. A voucher already
    // deleted, or none of that number, is refused, and so is a deletion that would leave
    // the custodian holding less than nothing in a month.
    bool DeleteVoucher(int32_t voucherType, int32_t voucherId);

    // Inside the caller's unit: the box's lock (when box) and then the custodian's (when
    // custodian is not 0), held until the unit ends. False when a lock could not be had.
    bool LockForVoucher(bool box, Currency custodian);

    // Runs a ";"-separated text statement by statement (values bound to its "?" in order)
    // as one unit; the first failing statement stops the run and undoes the rest.
    bool Exec_1(std::string_view statements, const db::Params& params = {});
    // value := the sum of the expression over the table's rows that meet the criteria,
    // "0" when there is none; on failure value is left as it was.
    void DSum(std::string_view table, std::string_view expression, Variant& value, std::string_view criteria,
              const db::Params& params = {});
    // Whether a database is configured. The engine type itself belongs to each
    // connection, so nothing process-wide is rewritten.
    bool GetConnectionType2();
    // The server's date (yyyymmdd) and time (hhmm), from one reading of the clock.
    void GetServerDateTime(int32_t& day, int32_t& time);

private:
    db::Connection& Db();
    // One failure: LastError := text, one log line "Operation:" + text.
    void Fail(std::string_view operation, const std::string& text);
    // A failure's own words to the log; the user reads the plain failure text.
    void Fail(std::string_view operation, const std::exception& error);
    Currency Balance(std::string_view operation, TCustodyPay pay, TCustodyDays days, int32_t day,
                     std::optional<int32_t> user);
    void DaySums(std::string_view operation, TCustodyPay pay, int32_t day, std::optional<int32_t> user,
                 Currency& credits, Currency& debits);
    // Runs work as one ledger unit (ledger::RunLedgerUnit); false with the failure recorded.
    bool InUnit(std::string_view operation, const std::function<bool(db::Connection&)>& work);

    Tx11AdoConnection& conn_;
    std::string& lastError_;
    std::function<TConfigFiles()> configFiles_;
};

}  // namespace tallyra
