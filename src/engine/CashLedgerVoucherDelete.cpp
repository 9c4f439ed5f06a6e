// Deleting a money voucher: its postings taken back and the voucher marked deleted, once,
// in one unit of work.
#include <algorithm>

#include "common/AppLog.h"
#include "common/Messages.h"
#include "engine/CashLedgerTexts.h"
#include "engine/CashLedgerss.h"
#include "engine/CashVoucherRules.h"
#include "engine/CreditLimit.h"
#include "engine/LedgerMonths.h"
#include "lib/Tx11AdoConnection.h"
#include "platform/db/Conflict.h"
#include "platform/db/Transaction.h"

namespace tallyra {

using namespace ledger;

namespace {

struct TVoucher {
    int32_t type = 0;
    int32_t id = 0;
    int32_t date = 0;
    Variant custId, vendorId;
    Currency debits, credits;
    bool cash = false;  // Pay_mode 0 or Null
    Variant sourceType, sourceId;
};

enum class TClaim { Claimed, AlreadyDeleted, Unknown };

// Claims the voucher for deletion: of two sessions deleting it, one claims it and the
// other finds it already deleted. A point-of-sale voucher number repeats from terminal to
// terminal: the terminal's criterion picks the terminal's row (without one, the first
// live row of any terminal).
TClaim ClaimVoucher(db::Connection& conn, const std::string& table, int32_t type, int32_t id,
                    const SqlCondition& terminal, TVoucher& v) {
    const bool pos = table == "POS_Vouchers";
    SqlCondition where{"Trans_type = ? AND Trans_id = ?", {type, id}};
    AppendCriteria(terminal, where, true);
    db::RecordSet rs =
        conn.Query(std::string("SELECT ") + (pos ? "POS_id" : "0") + ", Trans_date, Cust_id, " +
                       (pos ? "NULL" : "Vendor_id") + ", Debits, Credits, Pay_mode, Source_type, Source_id FROM " +
                       table + " WHERE " + where.text + " ORDER BY Deleted, 1 LIMIT 1",
                   where.params);
    if (rs.Empty()) return TClaim::Unknown;
    const int64_t claimed =
        pos ? conn.Execute(
                  "UPDATE POS_Vouchers SET Deleted = 1 WHERE POS_id = ? AND Trans_type = ? AND Trans_id = ? "
                  "AND Deleted = 0",
                  {rs.Value(0, 0), type, id})
            : conn.Execute("UPDATE Vouchers SET Deleted = 1 WHERE Trans_type = ? AND Trans_id = ? AND Deleted = 0",
                           {type, id});
    if (claimed == 0) return TClaim::AlreadyDeleted;
    v.type = type;
    v.id = id;
    v.date = rs.Value(0, 1).AsInt();
    v.custId = rs.Value(0, 2);
    v.vendorId = rs.Value(0, 3);
    v.debits = rs.Value(0, 4).AsCurrency();
    v.credits = rs.Value(0, 5).AsCurrency();
    v.cash = rs.Value(0, 6).IsNothing() || rs.Value(0, 6).AsInt() == 0;
    v.sourceType = rs.Value(0, 7);
    v.sourceId = rs.Value(0, 8);
    return TClaim::Claimed;
}

// The voucher's part of its invoice's paid Amount taken back (delta: what the Amount moves
// by). Taking back an outlay to the customer or a receipt from the vendor (a refund) raises
// it: that is refused, in the same statement, when the money paid towards the invoice (its
// Amount less what its returns settled) would pass its net cost.
void TakeBackFromInvoice(db::Connection& conn, int16_t invoiceType, const Variant& invoice, Currency delta) {
    if (delta == Currency()) return;
    const std::string key = " WHERE Trans_type = ? AND Trans_id = ?";
    const std::string owedSql =
        "Coalesce(Net_cost, 0) + " + SettledByReturnsSql(invoiceType, "Trans_a") + " - Coalesce(Amount, 0)";
    db::Params values{delta, int(invoiceType), invoice};
    std::string sql = "UPDATE Trans_a SET Amount = ROUND(Amount + ?, 4)" + key;
    if (delta > Currency()) {
        sql += " AND ? <= " + owedSql + " + 0.00005";
        values.push_back(delta);
    }
    if (conn.Execute(sql, values) > 0 || delta < Currency()) return;
    const db::RecordSet rs = conn.Query("SELECT " + owedSql + " FROM Trans_a" + key, {int(invoiceType), invoice});
    if (rs.Empty()) return;  // no such invoice: nothing was paid towards it
    const Currency owed = std::max(rs.Value(0, 0).AsCurrency(), Currency());
    throw TBiTextError(InvoiceOverpaidText(invoice.AsInt(), owed.ToFixed(2)));
}

}  // namespace

// The link from the paid invoice to the voucher; the outcome does not change the result.
void UnlinkOwnVoucher(db::Connection& conn, const std::string& table, const Variant& sourceType,
                      const Variant& sourceId, int32_t voucherId) {
    db::TransactionGuard part(conn);
    try {
        conn.Execute("UPDATE " + table +
                         " SET Voucher_Id = 0 WHERE Trans_type = ? AND Trans_id = ? AND Voucher_Id = ? AND Deleted = 0",
                     {sourceType, sourceId, voucherId});
        part.Commit();
    } catch (const db::DbError& e) {
        if (db::IsConcurrencyConflict(e)) throw;
        part.Rollback();
        WriteAppLog("UnlinkOwnVoucher: " + std::string(e.what()));
    }
}

TVoucherParty VoucherParty(int32_t voucherType) {
    if (voucherType >= 0 && voucherType <= 2) return TVoucherParty::Customer;
    if (voucherType >= 5 && voucherType <= 7) return TVoucherParty::Vendor;
    return TVoucherParty::None;
}

int16_t SettledInvoiceType(int32_t voucherType, const Variant& sourceType) {
    constexpr int16_t kPurchaseInvoice = 5, kPostponedPurchaseInvoice = 10, kCreditSalesInvoice = 7;
    if (VoucherParty(voucherType) != TVoucherParty::Vendor) return kCreditSalesInvoice;
    return !sourceType.IsNothing() && sourceType.AsInt() == kPostponedPurchaseInvoice ? kPostponedPurchaseInvoice
                                                                                      : kPurchaseInvoice;
}

std::string SettledByReturnsSql(int16_t invoiceType, std::string_view invoiceAlias) {
    const int returnType = invoiceType == 7 ? 8 : 6;  // sales returns, purchase returns
    const std::string invoice(invoiceAlias);
    return "Coalesce((SELECT Sum(r.Net_cost) FROM Trans_a r WHERE r.Trans_type = " + std::to_string(returnType) +
           " AND r.Deleted = 0 AND r.Serial_id = " + invoice + ".Trans_ID AND " + invoice + ".Trans_type <> 10), 0)";
}

bool VoucherMovesCashBox(int32_t type, bool paidInCash, bool purchaseAffectCashBox) {
    if (!paidInCash) return false;
    switch (type) {
        case 0:
        case 1:
        case 3:
        case 4:
        case 8:
            return true;
        case 5:
        case 6:
            return purchaseAffectCashBox;
        default:
            return false;
    }
}

bool TCashLedger::DeleteVoucher(int32_t Voucher_type, int32_t Trans_id, bool Isright) {
    const bool purchases = PurchaseAffectCashBox();
    return InUnit("DeleteVoucher: ", Isright, [&](db::Connection& conn) {
        // The cash box's lock first, as every posting takes it, before the voucher's row.
        conn.LockForUnit(CashBoxAccount().lockKey);
        TVoucher v;
        switch (ClaimVoucher(conn, "Vouchers", Voucher_type, Trans_id, {}, v)) {
            case TClaim::Claimed:
                break;
            case TClaim::AlreadyDeleted:
                Refuse(VoucherAlreadyDeletedText("DeleteVoucher"), Isright);
                return false;
            case TClaim::Unknown:
                Refuse(UnknownVoucherText("DeleteVoucher"), Isright);
                return false;
        }
        const Currency D = v.debits, C = v.credits;
        // The party the voucher was posted to, as its save chose it.
        const TVoucherParty party = VoucherParty(v.type);
        if (party == TVoucherParty::Vendor && !v.vendorId.IsNothing() && v.vendorId.AsInt() >= 0) {
            if (!UpdateVendorLedger(v.vendorId.AsInt(), 0, v.date, 0, -D, -C, false)) return false;
            TakeBackFromInvoice(conn, SettledInvoiceType(v.type, v.sourceType), v.sourceId, C - D);
        } else if (party == TVoucherParty::Customer && !v.custId.IsNothing() && v.custId.AsInt() >= 0) {
            // Taking back a receipt raises the customer's debt: held to his limit, as every
            // path that raises it is, whichever screen deletes it.
            if (!CreditCovers(*this, v.custId.AsInt(), C - D, Isright)) {
                Refuse(CreditLimitText(), Isright);
                return false;
            }
            if (!UpdateCustLedger(Currency::FromInt64(v.custId.AsInt()), {}, v.date, 0, -D, -C, false)) return false;
            TakeBackFromInvoice(conn, SettledInvoiceType(v.type, v.sourceType), v.sourceId, D - C);
        }
        // The cash box mirrors the voucher: its credits were the box's debits.
        if (VoucherMovesCashBox(v.type, v.cash, purchases) && !UpdateCashLedger(v.date, 0, -C, -D, Isright, false))
            return false;
        if (v.type == 0 || v.type == 6) UnlinkOwnVoucher(conn, "Trans_a", v.sourceType, v.sourceId, v.id);
        return true;
    });
}

bool TCashLedger::POSDeleteVoucher(int32_t Voucher_type, int32_t Trans_id, bool IsRight, const SqlCondition& POS_CRi,
                                   int16_t gPOS_id) {
    std::optional<TBiText> shown;
    const bool done = InUnit("POS DeleteVoucher: ", IsRight, [&](db::Connection& conn) {
        conn.LockForUnit(TerminalAccount(POS_CRi, gPOS_id).lockKey);
        TVoucher v;
        switch (ClaimVoucher(conn, "POS_Vouchers", Voucher_type, Trans_id, POS_CRi, v)) {
            case TClaim::Claimed:
                break;
            case TClaim::AlreadyDeleted:
                shown = VoucherAlreadyDeletedText("POS DeleteVoucher");
                Refuse(*shown, IsRight);
                return false;
            case TClaim::Unknown:
                shown = UnknownVoucherText("POS DeleteVoucher");
                return false;
        }
        const bool movesCash = v.cash && (v.type == 0 || v.type == 1 || v.type == 3 || v.type == 4);
        if (movesCash && !POSUpdateCashLedger(v.date, 0, IsRight, -v.credits, -v.debits, gPOS_id, POS_CRi, false))
            return false;
        // The point-of-sale invoices keep no link to their voucher in this schema.
        if (v.type == 0 && conn.ColumnExists("Trans_pos_a", "Voucher_Id"))
            UnlinkOwnVoucher(conn, "Trans_pos_a", v.sourceType, v.sourceId, v.id);
        return true;
    });
    if (shown) {
        ShowMsg(nullptr, SessionBiText(shown->arabic, shown->english));
    } else if (!done && ErrorMsg.starts_with("POS DeleteVoucher: ")) {
        ShowMsg(nullptr, ErrorMsg);
    }
    return done;
}

}  // namespace tallyra
