// The purchase invoice's own payment: the amount paid at once kept as one vendor outlay
// voucher (type 6) of the invoice, made, changed and removed inside the header's save, and
// the two buttons that open and print it.
#include "common/AppSettings.h"
#include "common/FieldConversions.h"
#include "engine/CashLedgerss.h"
#include "lib/Tx11AdoConnection.h"
#include "payments/Payments.h"
#include "payments/VoucherPostings.h"
#include "purchasing/Purchase_Invoice.h"

namespace tallyra {

Tx60ADODataSet& TPurchaseInvoice::OwnVoucher(int32_t voucherId) {
    if (!voucher_) voucher_ = std::make_unique<Tx60ADODataSet>(&Conn());
    Tx60ADODataSet& v = *voucher_;
    v.Close();
    v.UpdateTable = "Vouchers";
    v.KeyFields = "Trans_type;Trans_id";
    v.CommandText =
        "Select * From Vouchers Where Trans_type = 6 And Trans_id = ? And Source_type = ? And Source_id = ? And "
        "Deleted = 0";
    v.Parameters = {voucherId, FieldAsInt(F1("Trans_type"), true), FieldAsInt(F1("Trans_ID"), true)};
    v.Open();
    return v;
}

// Returns against the invoice raise its Amount by their net cost: that part is settled by
// the returned goods, not by the invoice's own payment.
Currency TPurchaseInvoice::VoucherShare(Currency amount) {
    const Variant returned =
        Conn().Db().Scalar("Select Sum(Net_cost) From Trans_a Where Trans_type = 6 And Deleted = 0 And Serial_id = ?",
                           {FieldAsInt(F1("Trans_ID"))});
    const Currency share = amount - (returned.IsNothing() ? Currency() : returned.AsCurrency());
    return share > Currency() ? share : Currency();
}

// The paid amount is the invoice's own outlay: made when first paid (after the cash box's
// check), changed with the amount, removed at 0. The vendor is debited and, when purchases
// move the cash box, the box credited, all in the header save's unit; the voucher's number
// is taken there under the numbering lock.
void TPurchaseInvoice::UpdatePayVoucher() {
    if (db1.State() == TDataSetState::dsInsert) return;
    const Currency share = VoucherShare(FieldAsCurr(F1("Amount")));
    const int32_t voucherId = FieldAsInt(F1("Voucher_Id"));
    if (voucherId == 0 && share <= Currency()) return;  // nothing paid, nothing to keep
    TCashLedger& cash = Cash();
    const bool moveCash = cash.PurchaseAffectCashBox();
    const int32_t date = FieldAsInt(F1("Trans_date"));
    Tx60ADODataSet& v = OwnVoucher(voucherId);
    if (v.IsEmpty()) {
        F1("Voucher_Id").SetValue(0);
        if (share <= Currency()) return;
        if (moveCash && !cash.ValidateCashLedger(Currency(), share, Currency(), Currency(), date, false, 6))
            Refuse(127);
        const Variant next = Conn().GetNextID("Vouchers", "Trans_id", "Trans_type = 6", {});
        const int32_t number = next.IsNothing() ? 1 : int32_t(next.AsFloat());
        v.Append();
        for (const auto& [column, value] :
             std::initializer_list<std::pair<const char*, Variant>>{{"Trans_type", 6},
                                                                    {"Trans_id", number},
                                                                    {"Trans_date", date},
                                                                    {"Source_type", F1("Trans_type").Value()},
                                                                    {"Source_id", F1("Trans_ID").Value()},
                                                                    {"Pay_mode", 0},
                                                                    {"Vendor_ID", F1("Vendor_id").Value()},
                                                                    {"Cust_ID", -1},
                                                                    {"Debits", share},
                                                                    {"Credits", 0},
                                                                    {"User_id", UserId()},
                                                                    {"Deleted", 0},
                                                                    {"Posted", 0}})
            v.FieldByName(column).SetValue(value);
        // Nor may the payment empty a later month of the box.
        if (!CashBoxStaysCovered(cash, v, false)) Refuse(127);
        v.Post();
        // The invoice's Amount is written by its own save, with the rest of its row.
        if (const auto refused = PostVoucherEffects(cash, v, false, false)) ErrorAbort(*refused);
        F1("Voucher_Id").SetValue(number);
        return;
    }
    const Currency paid = FieldAsCurr(v.FieldByName("Debits"));
    if (share == paid) return;
    if (moveCash &&
        !cash.ValidateCashLedger(Currency(), share, Currency(), paid, FieldAsInt(v.FieldByName("Trans_date")), true, 6))
        Refuse(127);
    v.Edit();
    v.FieldByName("Debits").SetValue(share);
    if (!CashBoxStaysCovered(cash, v, share == Currency())) Refuse(127);
    if (const auto refused = PostVoucherEffects(cash, v, true, false)) ErrorAbort(*refused);
    if (share == Currency()) {
        v.Cancel();
        v.Delete();
        F1("Voucher_Id").SetValue(0);
        return;
    }
    v.Post();
    if (const auto refused = PostVoucherEffects(cash, v, false, false)) ErrorAbort(*refused);
}

// The own voucher and its postings removed (closing on an invoice left without lines).
void TPurchaseInvoice::RemoveOwnVoucher() {
    Tx60ADODataSet& v = OwnVoucher(FieldAsInt(F1("Voucher_Id"), true));
    if (v.IsEmpty()) return;
    v.Edit();
    if (const auto refused = PostVoucherEffects(Cash(), v, true, false)) ErrorAbort(*refused);
    v.Cancel();
    v.Delete();
}

bool TPurchaseInvoice::OtherVouchers(bool ownToo) {
    std::string where = "Source_type = ? And Source_id = ? And Deleted = 0 And ";
    db::Params values{FieldAsInt(F1("Trans_type"), true), FieldAsInt(F1("Trans_ID"), true)};
    if (ownToo) {
        where += "Trans_type In (5, 6, 7)";
    } else {
        where += "(Trans_type In (5, 7) Or (Trans_type = 6 And Trans_id <> ?))";
        values.push_back(FieldAsInt(F1("Voucher_Id"), true));
    }
    return Conn().DCount("Vouchers", where, values) > 0;
}

// Once another voucher settles the invoice (a collecting slip, a leveling, another outlay),
// it is frozen.
bool TPurchaseInvoice::HasOnlyOwnVoucher() { return !HasHeader() || !OtherVouchers(false); }

void TPurchaseInvoice::UpdatePayButtons() {
    const bool shown = db2.Active() && HasHeader() && !Editing(db1) && FieldAsInt(F1("Voucher_Id")) > 0 &&
                       HasOnlyOwnVoucher() && !AnyLineReturned();
    btnPay.Visible = shown;
    btnPrintVoucher.Visible = shown;
}

void TPurchaseInvoice::EditPayVoucher() {
    if (!HasHeader() || FieldAsInt(F1("Voucher_Id")) <= 0 || !HasOnlyOwnVoucher()) return;
    OpenVendorOutlayVoucher(FieldAsInt(F1("Voucher_Id")));
}

void TPurchaseInvoice::PrintPayVoucher() {
    if (!HasHeader() || FieldAsInt(F1("Voucher_Id")) <= 0 || !HasOnlyOwnVoucher()) return;
    PrintRep414(FieldAsInt(F1("Voucher_Id")), 6);
}

}  // namespace tallyra
