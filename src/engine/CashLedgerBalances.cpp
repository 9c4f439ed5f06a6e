// Balances of the vendors, the customers and the cash box, and the customers' credit limit.
#include "common/AppLog.h"
#include "engine/CashLedgerTexts.h"
#include "engine/CashLedgerss.h"
#include "engine/LedgerMonths.h"
#include "lib/Tx11AdoConnection.h"
#include "platform/db/Transaction.h"

namespace tallyra {

using namespace ledger;

namespace {

// A read whose failure counts as 0.
Currency ReadAmount(db::Connection& conn, std::string_view what, const std::string& sql, const db::Params& params) {
    Currency value;
    // The amount starts at zero and is set only inside the quiet read, so a failed query leaves
    // that zero for the caller, who can't tell it from a real zero balance.
    ReadQuietly(conn, what, [&] { value = conn.Scalar(sql, params).AsCurrency(); });
    return value;
}

// Closing debits minus closing credits of the month (both given) or of the account's
// latest month (both 0); 0 when there is no such row.
Currency MonthBalance(db::Connection& conn, std::string_view what, const TLedgerAccount& account, int16_t year,
                      int16_t month) {
    SqlCondition where;
    AppendCriteria(account.rows, where, true);
    // The year alone decides between the given month and the latest one. Callers must therefore
    // turn away a half-given period first, or a month passed with year 0 would be ignored.
    if (year != 0) AppendCriteria({"Year_id = ? AND Month_id = ?", {year, month}}, where, true);
    // Newest month first with a limit of one: rows for months 2 and 4 of 2024 give month 4 when no
    // period is asked for.
    const std::string sql = "SELECT End_debits - End_credits FROM " + account.table +
                            (where.IsBlank() ? "" : " WHERE " + where.text) +
                            " ORDER BY Year_id DESC, Month_id DESC LIMIT 1";
    return ReadAmount(conn, what, sql, where.params);
}

}  // namespace

// The ledger difference is debits minus credits, so it is negated to make what is owed to the
// vendor positive: closing debits 0 and credits 1200 give -1200, returned as 1200.
Currency TCashLedger::VendorBalance(int16_t Vendor_id, bool Isright, int16_t Year_id, int16_t Month_id) {
    // True when exactly one of the two is zero: 2024 with 0 is refused, while 0 with 0 and 2024
    // with 3 pass. The refusal returns zero, so the message left by Refuse is what tells it from
    // an empty account.
    if ((Year_id == 0) != (Month_id == 0)) {
        Refuse(YearAndMonthText("[VendorBalance]"), Isright);
        return {};
    }
    return -(MonthBalance(Db(), "VendorBalance", VendorAccount(Vendor_id), Year_id, Month_id));
}

Currency TCashLedger::CustBalance(int16_t Cust_id, bool isright, int16_t Year_id, int16_t Month_id) {
    if ((Year_id == 0) != (Month_id == 0)) {
        Refuse(YearAndMonthText("[CustBalance]"), isright);
        return {};
    }
    return (MonthBalance(Db(), "CustBalance", CustomerAccount(Cust_id), Year_id, Month_id));
}

Currency TCashLedger::CashBalance(bool IsRight, int16_t Year_id, int16_t Month_id) {
    if ((Year_id == 0) != (Month_id == 0)) {
        Refuse(YearAndMonthText("[CashBalance]"), IsRight);
        return {};
    }
    return (MonthBalance(Db(), "CashBalance", CashBoxAccount(), Year_id, Month_id));
}

// Keeps a voucher unless an invoice of the given type, found by the voucher's Source_id, fails the
// documents condition. A voucher that matches no such invoice stays in. With "Store_id = 1", one
// settling an invoice of store 2 drops out. A blank condition gives a blank result, so nothing is
// filtered.
SqlCondition VouchersFollowingDocuments(int invoiceType, const SqlCondition& documents) {
    if (documents.IsBlank()) return {};
    SqlCondition following{
        "NOT EXISTS (SELECT 1 FROM Trans_a WHERE Trans_a.Trans_type = ? AND Trans_a.Trans_ID = Vouchers.Source_id AND "
        "NOT (" +
            documents.text + "))",
        {invoiceType}};
    // The invoice type's placeholder comes first in the text, so the documents' values must follow
    // it in the same order.
    following.params.insert(following.params.end(), documents.params.begin(), documents.params.end());
    return following;
}

namespace {

// (documents of the first type + voucher side) - (documents of the second type + other
// side), all dated before the day and not deleted. Postponed documents are left out: they
// move no account until they are completed. Documents is a further condition on Trans_a;
// the vouchers follow the invoices they settle.
Currency BalanceBefore(db::Connection& conn, const std::string& partyColumn, int32_t partyId, int32_t date, int docType,
                       int returnType, bool owedOnDebits, const SqlCondition& documents) {
    // Values are bound by position: party, type and date, then those of the extra condition. Its
    // text is put in parentheses so that an OR inside it can't escape the other tests.
    auto docs = [&](int type) {
        db::Params params{partyId, type, date};
        params.insert(params.end(), documents.params.begin(), documents.params.end());
        return ReadAmount(conn, "BalanceBefore",
                          "SELECT SUM(Net_cost) FROM Trans_a WHERE " + partyColumn +
                              " = ? AND Trans_type = ? AND Deleted = 0 AND Postponed = 0 AND Trans_date < ?" +
                              (documents.IsBlank() ? std::string() : " AND (" + documents.text + ")"),
                          params);
    };
    // Built from the first type only, and applied to both voucher sums below.
    const SqlCondition following = VouchersFollowingDocuments(docType, documents);
    auto vouchers = [&](const char* column) {
        db::Params params{partyId, date};
        params.insert(params.end(), following.params.begin(), following.params.end());
        return ReadAmount(conn, "BalanceBefore",
                          "SELECT SUM(" + std::string(column) + ") FROM Vouchers WHERE " + partyColumn +
                              " = ? AND Deleted = 0 AND Trans_date < ?" +
                              (following.IsBlank() ? std::string() : " AND " + following.text),
                          params);
    };
    const Currency owed = docs(docType) + vouchers(owedOnDebits ? "Debits" : "Credits");
    const Currency settled = docs(returnType) + vouchers(owedOnDebits ? "Credits" : "Debits");
    return owed - settled;
}

}  // namespace

// Type 5 and voucher credits raise what the vendor is owed; type 6 and voucher debits lower it.
// The day itself is left out.
Currency TCashLedger::VendorBalanceBefore(int32_t Vendor_id, int32_t ADate, const SqlCondition& documents) {
    return BalanceBefore(Db(), "Vendor_id", Vendor_id, ADate, 5, 6, false, documents);
}

// The mirror of the vendor's: type 7 and voucher debits raise the balance, type 8 and voucher
// credits lower it.
Currency TCashLedger::CustBalanceBefore(int32_t Cust_id, int32_t ADate, const SqlCondition& documents) {
    return BalanceBefore(Db(), "Cust_id", Cust_id, ADate, 7, 8, true, documents);
}

// Returns -1 for no limit, otherwise the room left and never less than zero, so the two answers
// can't be confused. A customer without a row reads as limit zero and so also gets -1.
Currency TCashLedger::CreditsAvail(int16_t Cust_id, bool IsRight) {
    const Currency limit =
        ReadAmount(Db(), "CreditsAvail", "SELECT Max_credits FROM Customers WHERE Cust_id = ?", {int(Cust_id)});
    if (limit == Currency()) return Currency(-1);
    const Currency balance = CustBalance(Cust_id, IsRight, 0, 0);
    // A balance in the customer's favour is negative and widens the room: limit 1000 and balance
    // -50 give 1050. A balance at or above the limit gives zero.
    return limit > balance ? limit - balance : Currency();
}

}  // namespace tallyra
