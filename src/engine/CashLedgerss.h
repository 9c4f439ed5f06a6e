#pragma once
// The money-ledger engine of one session: the monthly ledgers of the cash box
// (Cash_ledger), of every customer (Cust_ledger), of every vendor (Vendors_ledger) and of
// every point-of-sale terminal (POS_Cash_ledger), the cash checks the voucher screens run
// before they save, the deletion of money vouchers and the balance queries.
//
// A ledger row is one account and one month with three pairs of amounts: the opening
// pair (Start_*), the month's movements (Trans_*, each side summed on its own) and the
// closing pair (End_*), always the netted opening plus movements. A posting adds to the
// movements of its month, creates the month (opened at the closing of the account's latest
// earlier month) when it is missing, and shifts the opening and closing pairs of every
// later month of the account.
//
// Every posting and deletion is one unit of work: a savepoint of the caller's unit when
// one is open on the connection, its own unit otherwise. A refusal or a database error
// undoes exactly its own writes, returns false with its text in ErrorMsg and leaves the
// caller's unit usable. A posting holds its ledger's lock until the unit ends, taken cash
// box first, so two sessions never lose a posting nor both draw the last cash.
//
// The flags IsRight / Isright / isright choose the language of the stored texts: true
// gives the Arabic text. ErrorMsg is never cleared; read it right after a false.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "common/Criteria.h"
#include "platform/rtl/Currency.h"
#include "platform/rtl/Variant.h"

namespace tallyra {

class TField;
struct TBiText;
class Tx11AdoConnection;

namespace db {
class Connection;
}

// The terminal criterion of the point-of-sale ledger: "(POS_ID = ?)" with the terminal's
// number bound, or the blank condition (all terminals) for a terminal number of 0 or less.
SqlCondition BuildPOSCriteria(int32_t posId);

// Whose ledger a money voucher posts to, by its type alone, the same when it is saved,
// listed and deleted: customer vouchers (0 to 2) the customer's, vendor vouchers (5 to 7)
// the vendor's, whatever the party's number (0 is a party like any other); the cash box's
// own deposits and draws (3, 4) and the sales invoices' outlays (8) none.
// The vouchers a statement limited to some documents shows: those that settle none of the
// party's invoices (of invoiceType), and those that settle one of the documents. A voucher
// follows the invoice it settles, so a hidden invoice and its payment leave the statement
// together and a settled account reads settled. A condition on Vouchers, blank when
// documents (a condition on Trans_a's columns) is.
SqlCondition VouchersFollowingDocuments(int invoiceType, const SqlCondition& documents);

enum class TVoucherParty {
    Customer,
    Vendor,
    None  // a cash-box voucher: no party and no invoice
};
TVoucherParty VoucherParty(int32_t voucherType);

// The invoice the voucher names (of table, Trans_type sourceType, Trans_id sourceId), when
// the voucher is its own (Voucher_Id), keeps it no longer: the voucher was deleted, or
// settles another invoice now. Inside the caller's unit; a failure other than another
// session's is logged, not raised.
void UnlinkOwnVoucher(db::Connection& conn, const std::string& table, const Variant& sourceType,
                      const Variant& sourceId, int32_t voucherId);

// Whether a money voucher moves the cash box: paid in cash (Pay_mode 0 or none) and of a
// type that does (customer receipts and outlays, deposits, draws, the sales invoices'
// outlays; vendor receipts and outlays only when purchases affect the cash box). Its
// Credits go into the box, its Debits out.
bool VoucherMovesCashBox(int32_t type, bool paidInCash, bool purchaseAffectCashBox);

class TCashLedger {
public:
    TCashLedger() = default;
    explicit TCashLedger(Tx11AdoConnection& conn) { CreateUser(conn); }

    // Text of the last refusal or error.
    std::string ErrorMsg;
    // Reserved; always 0.
    int32_t ErrorCode = 0;
    // The session's connection; not owned.
    Tx11AdoConnection* DBCashConn = nullptr;

    void CreateUser(Tx11AdoConnection& Conn1);
    std::string ErrorMessage() const { return ErrorMsg; }
    int32_t ErrorMessageCode() const { return ErrorCode; }

    // Posting. Acc_type 0 is a vendor (Vendors_ledger), 1 a customer (Cust_ledger).
    bool UpdateAccLedger(int16_t Acc_type, Currency Acc_id, int16_t Year_id, int16_t Month_id, Currency Debits,
                         Currency Credits);
    // With UseOldValues the old account and date are posted (a reversal passes the old
    // values and the negated old amounts); the account's totals follow its latest month.
    bool UpdateVendorLedger(int32_t Vendor_id, int32_t Vendor_idOldValue, int32_t Trans_date, int32_t Trans_dateoldVale,
                            Currency Debits, Currency Credits, bool UseOldValues);
    bool UpdateCustLedger(Currency Cust_id, Currency Cust_idoldvalue, int32_t Trans_date, int32_t Trans_dateOldValue,
                          Currency Debits, Currency Credits, bool UseOldValues);
    // Gives every account with an earlier month and without this month a row for the month
    // (for the reports), each account's posting a unit of its own (a savepoint of the
    // caller's unit, so a report prepares all accounts with one commit).
    void UpdateVendorLedgerRep(int16_t Year_id, int16_t Month_id);
    void UpdateCustLedgerRep(int16_t Year_id, int16_t Month_id);
    // The cash box; refused when the month would close below zero.
    bool UpdateCashLedger(int32_t Trans_date, int32_t Trans_dateOldValue, Currency Debits, Currency Credits,
                          bool IsRight, bool UseOldValues);
    // The delivered quantity of a purchase-order line (store, order number, item code
    // from the fields, their old values with UseOldValues), kept within 0 and the ordered
    // quantity.
    bool UpdatePurchaseOrder(const TField& Store_id, const TField& Trans_id, const TField& Item_id, Currency Qty,
                             bool Isright, bool UseOldValues);

    // Cash checks and the point-of-sale ledger.
    Currency CashAmount(int32_t ADate);
    bool ValidateCashLedger(Currency Credits, Currency Debits, Currency Cold, Currency DOld, int32_t Trans_date,
                            bool UseOld, int32_t Transtype);
    Currency POSCashAmount(int32_t ADate, const SqlCondition& POS_Cri);
    bool POSValidateCashLedger(Currency Credits, Currency Debits, Currency Cold, Currency DOld, int32_t Trans_date,
                               bool UseOld, int32_t Transtype, const SqlCondition& POS_Cri);
    // gPOS_id is the terminal of a new month row; POS_Cri selects the rows read and
    // shifted, so callers pass the criterion of the same terminal.
    bool POSDoUpdateCashLedger(int16_t Year_id, int16_t Month_id, Currency Debits, Currency Credits, bool Isright,
                               const SqlCondition& POS_Cri, int16_t gPOS_id);

    // Whether vendor receipts and outlays paid in cash move the cash box: the installation's
    // setting as stored (true when it has no row), read as the deletion reads it.
    bool PurchaseAffectCashBox();
    // Takes the cash box's lock for the caller's open unit, held until it ends. A unit that
    // locks a voucher's row and then posts takes it first, as every posting and deletion
    // takes it before anything else, so that all of them lock in one order.
    void LockCashBox();
    // The same for a point-of-sale terminal's box, the lock its postings take first.
    void LockPOSCashBox(int16_t POS_id);
    // Takes the customer's account lock for the caller's open unit (the cash box's first, as
    // every posting does), so that what the unit reads of the account (its balance against
    // its credit limit) stays so until the unit ends.
    void LockCustomer(int16_t Cust_id);

    // Voucher deletion: takes the voucher's postings back and marks it deleted, once.
    bool DeleteVoucher(int32_t Voucher_type, int32_t Trans_id, bool Isright);
    bool POSDeleteVoucher(int32_t Voucher_type, int32_t Trans_id, bool IsRight, const SqlCondition& POS_CRi,
                          int16_t gPOS_id);

    // Balances at the close of a month (both year and month 0: the latest month).
    Currency VendorBalance(int16_t Vendor_id, bool Isright, int16_t Year_id, int16_t Month_id);
    Currency CustBalance(int16_t Cust_id, bool isright, int16_t Year_id, int16_t Month_id);
    Currency CashBalance(bool IsRight, int16_t Year_id, int16_t Month_id);
    // Balances from the documents and vouchers dated before ADate (positive when the vendor
    // is owed, when the customer owes), postponed documents left out; Documents further
    // limits the documents counted (a statement's stores), and the vouchers follow the
    // invoices they settle (VouchersFollowingDocuments).
    Currency VendorBalanceBefore(int32_t Vendor_id, int32_t ADate, const SqlCondition& documents = {});
    Currency CustBalanceBefore(int32_t Cust_id, int32_t ADate, const SqlCondition& documents = {});
    // The credit left under the customer's limit; -1 when the customer has no limit.
    Currency CreditsAvail(int16_t Cust_id, bool IsRight);

private:
    // The cash-box month posting of UpdateCashLedger.
    bool DoUpdateCashLedger(int16_t Year_id, int16_t Month_id, Currency Debits, Currency Credits, bool IsRight);
    bool UpdatePurchaseOrderLine(int32_t Store_id, int32_t Trans_id, const std::string& Item_id, Currency Qty,
                                 bool Isright);
    // POSDoUpdateCashLedger for the month of a date (its old value with UseOldValues).
    bool POSUpdateCashLedger(int32_t Trans_date, int32_t Trans_dateOldValue, bool IsRight, Currency Debits,
                             Currency Credits, int16_t gPOS_id, const SqlCondition& POS_Cri, bool UseOldValues);

    // Runs work as one unit of work: a savepoint of the caller's unit when one is open,
    // its own unit otherwise. False from work, a refusal (TBiTextError), a database error
    // or a Currency overflow undo exactly its writes and give false with the text in
    // ErrorMsg: a database error after errorPrefix, a concurrency conflict as the one
    // "try again" refusal. arabic chooses the language; unset, the session's.
    bool InUnit(std::string_view errorPrefix, std::optional<bool> arabic,
                const std::function<bool(db::Connection&)>& work);
    // Sets ErrorMsg to the text of the language (unset: the session's).
    void Refuse(const TBiText& text, std::optional<bool> arabic);
    // The account totals of Customers or Vendors from the account's latest month.
    void RefreshTotals(db::Connection& conn, int16_t accType, int32_t accId);
    bool PostAccount(int16_t accType, Currency accId, int32_t transDate, Currency debits, Currency credits);
    void UpdateLedgerRep(int16_t accType, int16_t Year_id, int16_t Month_id);
    db::Connection& Db();
};

}  // namespace tallyra
