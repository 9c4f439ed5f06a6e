/*
 * Carries one cash voucher into the ledgers: its amounts go to its party, to the cash box and to
 * the invoice it settles, or come back out with their signs turned. One flag chooses between the
 * fields' old values and their present ones, so both directions share the same path.
 * CashBoxStaysCovered works the outcome out in advance from the months as they stand, so it
 * belongs before the postings. A refusal leaves earlier steps written, for the caller's unit to
 * undo.
 */
#include "payments/VoucherPostings.h"

#include <algorithm>
#include <stdexcept>

#include "common/FieldConversions.h"
#include "common/Messages.h"
#include "common/RowClaim.h"
#include "engine/CashLedgerTexts.h"
#include "engine/CashLedgerss.h"
#include "engine/CashVoucherRules.h"
#include "engine/LedgerFieldWrappers.h"
#include "engine/LedgerMonths.h"
#include "lib/IntDates.h"
#include "lib/Tx11AdoConnection.h"
#include "lib/Tx60ADODataSet.h"

namespace tallyra {

int16_t SettledInvoiceType(int32_t voucherType) { return SettledInvoiceType(voucherType, Variant()); }

bool IsVendorVoucherType(int32_t voucherType) { return VoucherParty(voucherType) == TVoucherParty::Vendor; }

bool HasPartyLedger(int32_t voucherType) { return VoucherParty(voucherType) != TVoucherParty::None; }

void LockInvoice(db::Connection& db, int16_t invoiceType, int32_t invoiceId) {
    ClaimRows(db, "Trans_a", "Trans_type = ? And Trans_ID = ?", {int(invoiceType), invoiceId});
}

std::optional<std::string> AddToInvoicePaid(db::Connection& db, int16_t invoiceType, int32_t invoiceId,
                                            Currency delta) {
    if (delta == Currency()) return std::nullopt;
    const std::string where = " Where Trans_type = ? And Trans_ID = ?";
    try {
        // A trial sum in Currency, made before the row is touched, so that an overflow becomes a
        // refusal and not a failed or oversized update. With no matching row Scalar gives an empty
        // Variant, counted as zero; the update then changes nothing and no refusal is given.
        const Variant paid = db.Scalar("Select Amount From Trans_a" + where, {int(invoiceType), invoiceId});
        (void)((paid.IsNothing() ? Currency() : paid.AsCurrency()) + delta);  // throws past the money range
    } catch (const std::overflow_error&) {
        const TBiText text = ledger::AmountTooLargeText();
        return EngineBiText(text.arabic, text.english);
    }
    // The database adds to the Amount the row holds at that moment; the value read above serves
    // the range test alone and is not written back.
    db.Execute("Update Trans_a Set Amount = Round(Amount + ?, 4)" + where, {delta, int(invoiceType), invoiceId});
    return std::nullopt;
}

bool CashBoxStaysCovered(TCashLedger& cash, Tx60ADODataSet& voucher, bool deleting) {
    auto field = [&](const char* name) -> TField& { return voucher.FieldByName(name); };
    const bool purchases = cash.PurchaseAffectCashBox();
    // What the voucher as stored (or as it stands) puts into the box from its month on.
    struct TEffect {
        // While this is false the date, period and net keep their zeros and must not be used as a
        // month or a day.
        bool moves = false;
        int32_t date = 0;
        int32_t period = 0;
        Currency net;
    };
    auto effectOf = [&](bool stored) {
        TEffect e;
        const Variant& mode = stored ? field("Pay_mode").OldValue() : field("Pay_mode").Value();
        const int32_t date = FieldAsInt(field("Trans_date"), stored);
        if (!IsValidIntDate(date) || !VoucherMovesCashBox(FieldAsInt(field("Trans_type"), stored),
                                                          mode.IsNothing() || mode.AsInt() == 0, purchases))
            return e;
        e.moves = true;
        e.date = date;
        e.period = ledger::MonthOfDate(date).Period();
        e.net = FieldAsCurr(field("Credits"), stored) - FieldAsCurr(field("Debits"), stored);
        return e;
    };
    // A row being inserted has no stored version to take out, and a deletion leaves no new one to
    // put in.
    const TEffect before = voucher.State() == TDataSetState::dsInsert ? TEffect{} : effectOf(true);
    const TEffect after = deleting ? TEffect{} : effectOf(false);
    if (!before.moves && !after.moves) return true;
    // The earliest month either version touches. A voucher moved from 202405 to 202403 is tested
    // from 202403, since both months and all between them change.
    const int32_t from = !before.moves  ? after.period
                         : !after.moves ? before.period
                                        : std::min(before.period, after.period);
    const ledger::TLedgerAccount box = ledger::CashBoxAccount();
    const SqlCondition months = ledger::MonthsWhere(box, ">=", from);
    const db::RecordSet rs = cash.DBCashConn->Db().Query(
        "Select Year_id * 100 + Month_id, End_debits, End_credits From " + box.table + " Where " + months.text,
        months.params);
    try {
        for (size_t r = 0; r < rs.RowCount(); ++r) {
            const int32_t period = rs.Value(r, 0).AsInt();
            Currency net = rs.Value(r, 1).AsCurrency() - rs.Value(r, 2).AsCurrency();
            // The ledger rows still include the stored version, so it is taken out as the new one
            // is added. Changing a deposit of 100 in 202403 into 60 in 202404 lowers March's
            // closing by 100 and that of April and later months by 40.
            if (after.moves && period >= after.period) net = net + after.net;
            if (before.moves && period >= before.period) net = net - before.net;
            if (net < Currency()) return false;
        }
    } catch (const std::overflow_error&) {
        // A balance beyond the money range cannot be shown to be covered, so it is refused like an
        // overdrawn one.
        return false;
    }
    // Every later day too, not its months' ends alone.
    return CashBoxCoversEveryDay(cash, before.moves ? before.date : 0, before.net, after.moves ? after.date : 0,
                                 after.net);
}

// Posts in the order party, cash box, invoice and stops at the first refusal. For an edit, the
// stored effects are taken back before the dataset is posted, while the old values can still be
// read.
std::optional<std::string> PostVoucherEffects(TCashLedger& cash, Tx60ADODataSet& voucher, bool stored,
                                              bool raiseInvoicePaid) {
    auto field = [&](const char* name) -> TField& { return voucher.FieldByName(name); };
    const int32_t type = FieldAsInt(field("Trans_type"), stored);
    const bool vendor = IsVendorVoucherType(type);
    // Taking back is posting the negated amounts to the stored party, date and invoice.
    Currency debits = FieldAsCurr(field("Debits"), stored), credits = FieldAsCurr(field("Credits"), stored);
    if (stored) {
        // A stored customer receipt with Credits 100 becomes -100 from here on, which lowers the
        // party's credits, the box's intake and the invoice's paid Amount by 100 without a
        // separate path for reversal.
        debits = -debits;
        credits = -credits;
    }
    if (HasPartyLedger(type)) {
        const bool party =
            vendor ? PostVendorLedgerFromFields(cash, field("Vendor_id"), field("Trans_date"), stored, debits, credits)
                   : PostCustLedgerFromFields(cash, field("Cust_id"), field("Trans_date"), stored, debits, credits);
        if (!party) return cash.ErrorMessage();
    }
    const Variant& payMode = stored ? field("Pay_mode").OldValue() : field("Pay_mode").Value();
    const bool paidInCash = payMode.IsNothing() || payMode.AsInt() == 0;
    // Credits come before Debits here, the reverse of the party's call: what the voucher credits
    // to the party is money coming into the box.
    if (VoucherMovesCashBox(type, paidInCash, cash.PurchaseAffectCashBox()) &&
        !PostCashLedgerFromField(cash, field("Trans_date"), stored, credits, debits))
        return cash.ErrorMessage();
    const int32_t invoice = FieldAsInt(field("Source_id"), stored);
    if (invoice <= 0 || !raiseInvoicePaid) return std::nullopt;
    const TField& sourceType = field("Source_type");
    // Taking back goes by the old Source_type and Source_id, so the money leaves the invoice it
    // was put on even when the edit names another.
    return AddToInvoicePaid(cash.DBCashConn->Db(),
                            SettledInvoiceType(type, stored ? sourceType.OldValue() : sourceType.Value()), invoice,
                            vendor ? debits - credits : credits - debits);
}

}  // namespace tallyra
