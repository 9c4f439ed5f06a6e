// Money between the shop and its parties taken from the lists of what they still owe: the
// unpaid sales invoices start a customer's receipt and the unpaid purchase invoices a
// vendor's outlay, each for the invoice's due amount. The clerk dates the voucher, at times
// pays only part of the due, and saves it. The due the list offers is checked against the
// model's own: what the invoice charges by its lines less what was paid on it.
#include "common/QueryWindowSource.h"
#include "common/Registries.h"
#include "payments/Cust_Pay.h"
#include "payments/PaymentsTestSupport.h"
#include "payments/Vendor_Outlay.h"
#include "purchasing/Search_Not_Paied_purch_inv.h"
#include "sales/Search_Not_Paied_Sales_inv.h"
#include "simulation/ShopWorld.h"

namespace tallyra::simulation {

namespace {

using ui::TUiTester;

// What an unpaid list shows of its current invoice.
struct TListedDue {
    int32_t store = 0, number = 0, party = 0;
    Currency due;
};

// A row of the list drawn and made current, as the clerk clicks it; none for an empty list.
std::optional<TListedDue> DrawDue(TQueryWindowSource& list, TDraw& d, const char* party) {
    if (!list.Active() || list.RecordCount() == 0) return std::nullopt;
    const int row = d.Below(list.RecordCount());
    const int32_t number = list.ValueOf(row, "Trans_ID").AsInt();
    if (list.Locate("Trans_ID", Variant(number)) < 0) return std::nullopt;
    return TListedDue{list.Current("Store_id").AsInt(), number, list.Current(party).AsInt(),
                      Amount(list.Current("Due"))};
}

// The voucher the list opened on the invoice: dated, at times lowered to part of the due,
// saved. The model moves by what was saved, in the month typed; the due the list offered
// must be the model's own.
TOutcome PayListed(TShop& shop, TActor& a, TDraw& d, TVoucherForm& voucher, const TListedDue& listed, int type,
                   int invoiceType, const char* what) {
    TOutcome out;
    TUiTester& ui = a.session->Ui();
    const TOwnCharge own = OwnCharge(shop.Db(), "Trans_a", invoiceType, {listed.store, listed.number, 0});
    const Currency ownDue = own.Net() - own.paid;
    out.text = std::string(what) + " " + std::to_string(listed.number) + " of " + std::to_string(listed.party) +
               " listed as due " + listed.due.ToString();
    if (listed.due != ownDue)
        shop.Model().offeredWrong.push_back(out.text + ", the invoice's own figures leave " + ownDue.ToString() +
                                            " due");
    testing::TVoucherDriver v(ui, voucher);
    const int32_t date = d.Of(DrawnDates());
    shop.Model().stepDate = date;
    v.Type(voucher.xTrans_date, std::to_string(date));
    Currency amount = listed.due;
    if (d.Chance(30) && listed.due > Currency(1)) {
        amount = Currency(1);
        v.Amount("1");
    }
    out.text += ", pays " + amount.ToString() + " dated " + std::to_string(date);
    const int32_t number = v.Post();
    TakeMessages(ui, out);
    out.accepted = number > 0;
    if (out.accepted) {
        VoucherMove(a, false, type)(shop.Model().money, amount, listed.party, true);
        NoteDayVoucher(shop.Model(), type, number, TypedDayVoucher(type, date, amount.ToString()));
    }
    if (!out.accepted) out.text += " refused";
    if (StillShown(ui, voucher) && Editing(voucher.db1)) ui.Click(voucher.btnCancel);
    CloseIfShown(ui, voucher, out.messages);
    return out;
}

// A voucher started from an unpaid-invoice list: an invoice of the list drawn, the list's
// button clicked on it, the voucher screen it opens paying it; `none` when the list is empty.
template <class TVoucher, class TList, class TButton>
TOutcome PayFromList(TShop& shop, TActor& a, TDraw& d, TOutcome out, TButton TList::*start, const char* party,
                     const char* none, int voucherType, int invoiceType, const char* what) {
    TUiTester& ui = a.session->Ui();
    auto& list = a.session->Open<TList>();
    const std::optional<TListedDue> listed = DrawDue(list.List, d, party);
    if (!listed) {
        out.text = none;
        CloseIfShown(ui, list, out.messages);
        return out;
    }
    ui.Click(list.*start);
    TakeMessages(ui, out);
    CloseIfShown(ui, list, out.messages);
    return PayListed(shop, a, d, a.session->Open<TVoucher>(), *listed, voucherType, invoiceType, what);
}

}  // namespace

// A customer's receipt started from the unpaid sales invoices (OK on a drawn invoice).
TOutcome PayFromUnpaidSales(TShop& shop, TActor& a, TDraw& d) {
    return PayFromList<TCustPay>(shop, a, d, {}, &TNotPaiedSalesForm::btnOk, "Cust_id", "finds no unpaid sales invoice",
                                 0, 7, "receives on unpaid sales invoice");
}

// A vendor's outlay started from the unpaid purchase invoices (Pay on a drawn invoice).
TOutcome PayFromUnpaidPurchases(TShop& shop, TActor& a, TDraw& d) {
    TOutcome out;
    TUiTester& ui = a.session->Ui();
    ui.Run([] { CallRegisteredProc("SelectNotPaiedPurchaseInvoice"); });
    TakeMessages(ui, out);
    return PayFromList<TVendorOutlay>(shop, a, d, std::move(out), &TNotPaiedPurchaseForm::btnPay, "Vendor_id",
                                      "finds no unpaid purchase invoice", 6, 5, "pays on unpaid purchase invoice");
}

}  // namespace tallyra::simulation
