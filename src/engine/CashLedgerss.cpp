// The money-ledger engine: its units of work and the monthly posting of the account and
// cash-box ledgers.
#include "engine/CashLedgerss.h"
#include "engine/RuleGate.h"

#include <stdexcept>

#include "common/AppLog.h"
#include "common/Messages.h"
#include "engine/CashLedgerTexts.h"
#include "engine/LedgerMonths.h"
#include "engine/PurchaseOrderDelivery.h"
#include "lib/Tx11AdoConnection.h"
#include "lib/Tx60ADODataSet.h"
#include "platform/db/Conflict.h"
#include "platform/db/Transaction.h"

namespace tallyra {

using namespace ledger;

namespace {

// Anything but 0 is taken as a customer, so a type from outside must be checked first, as
// UpdateAccLedger does.
TLedgerAccount AccountOfType(int16_t accType, int16_t id) {
    return accType == 0 ? VendorAccount(id) : CustomerAccount(id);
}

}  // namespace

// Zero or a negative number gives an empty condition, which leaves a query unrestricted by
// terminal instead of matching none.
SqlCondition BuildPOSCriteria(int32_t posId) {
    if (posId <= 0) return {};
    return {"(POS_ID = ?)", {Variant(posId)}};
}

// Keeps only the connection's address, so the connection must outlive its use here, and this call
// must come before anything that goes through Db().
void TCashLedger::CreateUser(Tx11AdoConnection& Conn1) {
    DBCashConn = &Conn1;
    ArmProgramConnections(Conn1);
}

db::Connection& TCashLedger::Db() { return DBCashConn->Db(); }

// Only sets ErrorMsg; the caller still has to return false. Without a language flag the session's
// language decides.
void TCashLedger::Refuse(const TBiText& text, std::optional<bool> arabic) {
    ErrorMsg = arabic ? text.Text(*arabic) : SessionBiText(text.arabic, text.english);
}

// Runs the work as one ledger unit and returns whether it was done. Work that refuses calls Refuse
// itself and returns false, and that text stays in ErrorMsg unless the unit ends with a refusal or
// error of its own. Units are also opened inside one another: PostAccount's work calls
// UpdateAccLedger, which opens its own.
bool TCashLedger::InUnit(std::string_view errorPrefix, std::optional<bool> arabic,
                         const std::function<bool(db::Connection&)>& work) {
    TUnitEnd end;
    try {
        end = RunLedgerUnit(Db(), work);
    } catch (const db::DbError& e) {  // the connection is closed
        end.error = e.what();
    }
    if (end.refusal) Refuse(*end.refusal, arabic);
    if (!end.error.empty()) {
        // The database's words go to the log; the user reads the plain failure text.
        WriteAppLogQuietly(std::string(errorPrefix) + end.error);
        Refuse(FailureText(), arabic);
        // Refuse overwrites ErrorMsg, so the prefix can only go on afterwards. POSDeleteVoucher
        // knows a failure by this prefix with its colon; its refusals have a line break there
        // instead.
        ErrorMsg = std::string(errorPrefix) + ErrorMsg;
    }
    return end.done;
}

// Type, number and month are checked before the unit opens, so bad input is refused without taking
// a lock.
bool TCashLedger::UpdateAccLedger(int16_t Acc_type, Currency Acc_id, int16_t Year_id, int16_t Month_id, Currency Debits,
                                  Currency Credits) {
    if (Acc_type != 0 && Acc_type != 1) {
        Refuse(AccountTypeText(), std::nullopt);
        return false;
    }
    // The number comes as Currency, which can hold fractions and values too large for the ledger's
    // 16-bit key; those yield no key and are refused.
    const std::optional<int16_t> id = AccountKey(Acc_id);
    if (!id) {
        Refuse(AccountNumberText("[UpdateAccLedger]"), std::nullopt);
        return false;
    }
    const TMonth month{Year_id, Month_id};
    if (const auto refusal = MonthRefusal("[UpdateAccLedger]", month)) {
        Refuse(*refusal, std::nullopt);
        return false;
    }
    return InUnit("UpdateAccLedger: ", std::nullopt, [&](db::Connection& conn) {
        const TLedgerAccount account = AccountOfType(Acc_type, *id);
        // Every unit takes the cash box's lock before an account's, as the cash postings
        // and the voucher deletion do: a voucher's save (account, then cash) and another
        // voucher's deletion (cash, then account) never hold them crosswise. A posting may
        // also have to open the cash box's month.
        conn.LockForUnit(CashBoxAccount().lockKey);
        conn.LockForUnit(account.lockKey);
        // Must precede the account's posting, which would itself make the month exist. The first
        // posting of March 2024 to a customer thus opens March for the cash box with zero amounts,
        // if the box has no such month yet.
        if (!MonthExists(conn, account, month) && !MonthExists(conn, CashBoxAccount(), month))
            PostMonth(conn, CashBoxAccount(), month, {}, {}, false);
        // Posted without the cash box's check against a negative balance, as a customer or vendor
        // may stand on either side.
        PostMonth(conn, account, month, Debits, Credits, false);
        return true;
    });
}

// The number is narrowed to 16 bits unchecked, so callers must pass one that fits; PostAccount
// passes the key it has already checked.
void TCashLedger::RefreshTotals(db::Connection& conn, int16_t accType, int32_t accId) {
    RefreshAccountTotals(conn, AccountOfType(accType, int16_t(accId)), "RefreshTotals");
}

// Joins the month's posting and the refresh of the account's totals in one unit, so that neither
// is kept without the other.
bool TCashLedger::PostAccount(int16_t accType, Currency accId, int32_t transDate, Currency debits, Currency credits) {
    const std::string tag = accType == 0 ? "[UpdateVendorLedger]" : "[UpdateCustLedger]";
    const std::optional<int16_t> id = AccountKey(accId);
    if (!id) {
        Refuse(AccountNumberText(tag), std::nullopt);
        return false;
    }
    if (const auto refusal = DateRefusal(tag, transDate)) {
        Refuse(*refusal, std::nullopt);
        return false;
    }
    return InUnit("UpdateAccLedger: ", std::nullopt, [&](db::Connection& conn) {
        const TMonth month = MonthOfDate(transDate);
        // A refusal here ends the outer unit before the totals are touched, and ErrorMsg already
        // holds the reason.
        if (!UpdateAccLedger(accType, accId, month.year, month.month, debits, credits)) return false;
        RefreshTotals(conn, accType, *id);
        return true;
    });
}

// The flag switches vendor and date together, so an edited row can be taken back from the account
// and month it was first posted to. The amounts are used as given: a caller taking something back
// passes them negated, as DeleteVoucher does.
bool TCashLedger::UpdateVendorLedger(int32_t Vendor_id, int32_t Vendor_idOldValue, int32_t Trans_date,
                                     int32_t Trans_dateoldVale, Currency Debits, Currency Credits, bool UseOldValues) {
    const int32_t vendor = UseOldValues ? Vendor_idOldValue : Vendor_id;
    return PostAccount(0, Currency::FromInt64(vendor), UseOldValues ? Trans_dateoldVale : Trans_date, Debits, Credits);
}

// The number is handed on as Currency, so a fraction or an oversized value reaches PostAccount's
// check instead of being cut off here.
bool TCashLedger::UpdateCustLedger(Currency Cust_id, Currency Cust_idoldvalue, int32_t Trans_date,
                                   int32_t Trans_dateOldValue, Currency Debits, Currency Credits, bool UseOldValues) {
    return PostAccount(1, UseOldValues ? Cust_idoldvalue : Cust_id, UseOldValues ? Trans_dateOldValue : Trans_date,
                       Debits, Credits);
}

namespace {

// Every account of the table with a month before the period and none for the period.
std::vector<int32_t> AccountsWithoutMonth(db::Connection& conn, const std::string& table, const std::string& key,
                                          TMonth month) {
    // Year and month are compared as one number, so December 2023 (202312) comes before January
    // 2024 (202401). An account whose first month is later than the period is left out.
    std::vector<int32_t> ids;
    try {
        db::RecordSet rs =
            conn.Query("SELECT DISTINCT " + key + " FROM " + table +
                           " l WHERE l.Year_id * 100 + l.Month_id < ? AND NOT EXISTS (SELECT 1 FROM " + table +
                           " m WHERE m." + key + " = l." + key + " AND m.Year_id = ? AND m.Month_id = ?) ORDER BY 1",
                       {month.Period(), month.year, month.month});
        for (size_t r = 0; r < rs.RowCount(); ++r) ids.push_back(rs.Value(r, 0).AsInt());
    } catch (const db::DbError& e) {
        // A failed query is logged and not passed on; the caller then simply finds no accounts to
        // fill in.
        WriteAppLog("UpdateLedgerRep: " + std::string(e.what()));
    }
    return ids;
}

}  // namespace

// Opens the missing month of each listed account by posting zero amounts to it. Every account has
// its own unit, so one that fails is logged and the others still get their month.
void TCashLedger::UpdateLedgerRep(int16_t accType, int16_t Year_id, int16_t Month_id) {
    const TMonth month{Year_id, Month_id};
    const bool vendors = accType == 0;
    for (int32_t id : AccountsWithoutMonth(Db(), vendors ? "Vendors_ledger" : "Cust_ledger",
                                           vendors ? "Vendor_id" : "Cust_id", month))
        if (!UpdateAccLedger(accType, Currency::FromInt64(id), Year_id, Month_id, {}, {}))
            WriteAppLog("UpdateLedgerRep(" + std::to_string(id) + "): " + ErrorMsg);
}

void TCashLedger::UpdateVendorLedgerRep(int16_t Year_id, int16_t Month_id) { UpdateLedgerRep(0, Year_id, Month_id); }

void TCashLedger::UpdateCustLedgerRep(int16_t Year_id, int16_t Month_id) { UpdateLedgerRep(1, Year_id, Month_id); }

bool TCashLedger::UpdateCashLedger(int32_t Trans_date, int32_t Trans_dateOldValue, Currency Debits, Currency Credits,
                                   bool IsRight, bool UseOldValues) {
    // The flag chooses the date alone; the amounts keep the sign the caller gave them.
    const int32_t date = UseOldValues ? Trans_dateOldValue : Trans_date;
    if (const auto refusal = DateRefusal("[UpdateCashLedger]", date)) {
        Refuse(*refusal, IsRight);
        return false;
    }
    // Comes after the date check, so only a date that names a month is split: 20240315 posts to
    // year 2024, month 3.
    const TMonth month = MonthOfDate(date);
    return DoUpdateCashLedger(month.year, month.month, Debits, Credits, IsRight);
}

// Takes the month directly and checks it again, since it can be called without going through
// UpdateCashLedger.
bool TCashLedger::DoUpdateCashLedger(int16_t Year_id, int16_t Month_id, Currency Debits, Currency Credits,
                                     bool IsRight) {
    if (const auto refusal = MonthRefusal("[UpdateCashLedger]", {Year_id, Month_id})) {
        Refuse(*refusal, IsRight);
        return false;
    }
    return InUnit("UpdateAccLedger: ", IsRight, [&](db::Connection& conn) {
        // Checked and written under the lock, so two sessions cannot both take the last cash.
        conn.LockForUnit(CashBoxAccount().lockKey);
        // The last argument asks for the balance check. With 250 in and 250 out, a further debit
        // of -250 is not posted and the negative-cash text is given.
        if (PostMonth(conn, CashBoxAccount(), {Year_id, Month_id}, Debits, Credits, true) == TPostResult::Posted)
            return true;
        Refuse(NegativeCashText(), IsRight);
        return false;
    });
}

// The flag applies to store, order and item alike, so an edited line is addressed wholly by its
// old key or wholly by its new one.
bool TCashLedger::UpdatePurchaseOrder(const TField& Store_id, const TField& Trans_id, const TField& Item_id,
                                      Currency Qty, bool Isright, bool UseOldValues) {
    auto value = [&](const TField& f) -> const Variant& { return UseOldValues ? f.OldValue() : f.Value(); };
    return UpdatePurchaseOrderLine(value(Store_id).AsInt(), value(Trans_id).AsInt(), value(Item_id).AsString(), Qty,
                                   Isright);
}

bool TCashLedger::UpdatePurchaseOrderLine(int32_t Store_id, int32_t Trans_id, const std::string& Item_id, Currency Qty,
                                          bool Isright) {
    return InUnit("[UpdatePurchaseOrder]" + kCrLf, Isright, [&](db::Connection& conn) {
        // A result of 0 means no order line took the quantity, and it is refused so that a wrong
        // key does not pass for success.
        if (AddPurchaseOrderDelivery(conn, Store_id, Trans_id, Item_id, Qty) > 0) return true;
        Refuse(PurchaseOrderLineText(), Isright);
        return false;
    });
}

}  // namespace tallyra
