// Money between the shop and its parties taken from the lists of what they still owe: the
// unpaid sales invoices start a customer's receipt and the unpaid purchase invoices a
// vendor's outlay, each for the invoice's due amount. The clerk dates the voucher, at times
// pays only part of the due, and saves it; or two clerks with the list open pay the same
// invoice at once. The due the list offers is checked against the model's own: what the
// invoice charges by its lines less what was paid on it.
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

// A side of the shop's unpaid lists: the voucher its list starts, the list's party column,
// the voucher's and the invoices' types.
struct TUnpaidSide {
    bool sales;
    const char* party;
    int voucherType, invoiceType;
    const char* what;
};
const TUnpaidSide kUnpaidSales{true, "Cust_id", 0, 7, "receives on unpaid sales invoice"};
const TUnpaidSide kUnpaidPurchases{false, "Vendor_id", 6, 5, "pays on unpaid purchase invoice"};

// The clerk's unpaid list of the side open on an invoice (one it draws, with number 0, or
// that number), its button clicked: the voucher screen it started, and what the list showed
// of the invoice; none (the list closed) when the list has no such invoice.
template <class TList, class TVoucher, class TButton>
TVoucherForm* StartFromList(TActor& a, TDraw& d, TButton TList::*start, const char* party, int32_t number,
                            std::optional<TListedDue>& listed, TOutcome& out) {
    TUiTester& ui = a.session->Ui();
    auto& list = a.session->Open<TList>();
    if (number == 0) {
        listed = DrawDue(list.List, d, party);
    } else if (list.List.Active() && list.List.Locate("Trans_ID", Variant(number)) >= 0) {
        listed = TListedDue{list.List.Current("Store_id").AsInt(), number, list.List.Current(party).AsInt(),
                            Amount(list.List.Current("Due"))};
    }
    if (!listed) {
        CloseIfShown(ui, list, out.messages);
        return nullptr;
    }
    ui.Click(list.*start);
    TakeMessages(ui, out);
    CloseIfShown(ui, list, out.messages);
    return &a.session->Open<TVoucher>();
}

TVoucherForm* StartFromList(TActor& a, TDraw& d, const TUnpaidSide& side, int32_t number,
                            std::optional<TListedDue>& listed, TOutcome& out) {
    if (side.sales)
        return StartFromList<TNotPaiedSalesForm, TCustPay>(a, d, &TNotPaiedSalesForm::btnOk, side.party, number,
                                                           listed, out);
    // The command reads the purchase list again when its screen is open already.
    a.session->Ui().Run([] { CallRegisteredProc("SelectNotPaiedPurchaseInvoice"); });
    TakeMessages(a.session->Ui(), out);
    return StartFromList<TNotPaiedPurchaseForm, TVendorOutlay>(a, d, &TNotPaiedPurchaseForm::btnPay, side.party,
                                                               number, listed, out);
}

// What the invoice still owes by the model's own arithmetic: what its lines charge less
// what its header says was paid.
Currency OwnDue(db::Connection& db, const TUnpaidSide& side, const TListedDue& listed) {
    const TOwnCharge own = OwnCharge(db, "Trans_a", side.invoiceType, {listed.store, listed.number, 0});
    return own.Net() - own.paid;
}

// The voucher given up: what is typed cancelled, the screen closed.
void GiveUp(TActor& a, TVoucherForm& voucher, TOutcome& out) {
    TUiTester& ui = a.session->Ui();
    if (StillShown(ui, voucher) && Editing(voucher.db1)) ui.Click(voucher.btnCancel);
    CloseIfShown(ui, voucher, out.messages);
}

// A voucher started from an unpaid-invoice list on an invoice it draws, dated, at times
// lowered to part of the due, saved; `none` when the list is empty. The model moves by what
// was saved, in the month typed; the due the list offered must be the model's own.
TOutcome PayFromList(TShop& shop, TActor& a, TDraw& d, const TUnpaidSide& side, const char* none) {
    TOutcome started;
    std::optional<TListedDue> listed;
    TVoucherForm* voucher = StartFromList(a, d, side, 0, listed, started);
    if (!voucher) {
        started.text = none;
        return started;
    }
    TOutcome out;
    TUiTester& ui = a.session->Ui();
    const Currency ownDue = OwnDue(shop.Db(), side, *listed);
    out.text = std::string(side.what) + " " + std::to_string(listed->number) + " of " +
               std::to_string(listed->party) + " listed as due " + listed->due.ToString();
    if (listed->due != ownDue)
        shop.Model().offeredWrong.push_back(out.text + ", the invoice's own figures leave " + ownDue.ToString() +
                                            " due");
    // The list keeps to the clerk's stores, as the reports of the same invoices do.
    if (std::find(a.spec->stores.begin(), a.spec->stores.end(), listed->store) == a.spec->stores.end())
        shop.Model().offeredWrong.push_back(out.text + ", listed from store " + std::to_string(listed->store) +
                                            ", which " + a.spec->name + " may not use");
    testing::TVoucherDriver v(ui, *voucher);
    const int32_t date = d.Of(DrawnDates());
    shop.Model().stepDate = date;
    v.Type(voucher->xTrans_date, std::to_string(date));
    Currency amount = listed->due;
    if (d.Chance(30) && listed->due > Currency(1)) {
        amount = Currency(1);
        v.Amount("1");
    }
    out.text += ", pays " + amount.ToString() + " dated " + std::to_string(date);
    const int32_t number = v.Post();
    TakeMessages(ui, out);
    out.accepted = number > 0;
    if (out.accepted) {
        VoucherMove(a, false, side.voucherType)(shop.Model().money, amount, listed->party, true);
        NoteDayVoucher(shop.Model(), side.voucherType, number,
                       TypedDayVoucher(side.voucherType, date, amount.ToString()));
    }
    if (!out.accepted) out.text += " refused";
    GiveUp(a, *voucher, out);
    return out;
}

}  // namespace

// Two clerks with the same unpaid list open take the same invoice's due at once: both lists
// read and both vouchers started for the due before either is saved, then saved one after
// the other in the drawn order. The first settles the invoice; the second, typed on what its
// list showed before, must be refused with a message; what the invoice still owes afterwards
// is the model's own due less what the saved vouchers paid, never below nothing.
TOutcome RacePayUnpaid(TShop& shop, TActor& a, TDraw& d) {
    TOutcome out;
    TActor& other = shop.Actor(&a == &shop.Actor(0) ? 4 : 0);
    const TUnpaidSide& side = d.Chance(50) ? kUnpaidSales : kUnpaidPurchases;
    out.text = std::string(side.what) + " with " + other.spec->name + " at once";
    std::optional<TListedDue> mine, theirs;
    TVoucherForm* first = StartFromList(a, d, side, 0, mine, out);
    if (!first) {
        out.text += ": none unpaid";
        return out;
    }
    out.text += ": invoice " + std::to_string(mine->number) + " of " + std::to_string(mine->party) + " due " +
                mine->due.ToString();
    TVoucherForm* second = StartFromList(other, d, side, mine->number, theirs, out);
    if (!second) {
        out.text += ", not listed for " + std::string(other.spec->name);
        GiveUp(a, *first, out);
        return out;
    }
    db::Connection& db = shop.Db();
    const Currency ownDue = OwnDue(db, side, *mine);
    if (mine->due != ownDue || theirs->due != ownDue)
        shop.Model().offeredWrong.push_back(out.text + ", the invoice's own figures leave " + ownDue.ToString() + " due");
    const int32_t date = d.Of(DrawnDates());
    shop.Model().stepDate = date;
    out.text += ", dated " + std::to_string(date);
    // Each saves what his list offered; the model moves by what was kept.
    const auto save = [&](TActor& who, TVoucherForm& voucher, const TListedDue& listed) {
        TUiTester& ui = who.session->Ui();
        testing::TVoucherDriver v(ui, voucher);
        v.Type(voucher.xTrans_date, std::to_string(date));
        const int32_t number = v.Post();
        TakeMessages(ui, out);
        if (number > 0) {
            VoucherMove(who, false, side.voucherType)(shop.Model().money, listed.due, listed.party, true);
            NoteDayVoucher(shop.Model(), side.voucherType, number,
                           TypedDayVoucher(side.voucherType, date, listed.due.ToString()));
        }
        return number > 0;
    };
    const bool firstPaid = save(a, *first, *mine);
    const size_t seen = out.messages.size();
    const bool secondPaid = save(other, *second, *theirs);
    const bool secondTold = out.messages.size() > seen;
    GiveUp(a, *first, out);
    GiveUp(other, *second, out);
    out.accepted = firstPaid || secondPaid;
    out.text += firstPaid && secondPaid ? ", paid twice" : firstPaid || secondPaid ? ", paid once" : ", neither paid";
    const std::string what = std::string(side.sales ? "sales" : "purchase") + " invoice " +
                             std::to_string(mine->number) + " of store " + std::to_string(mine->store);
    if (firstPaid && secondPaid)
        shop.Model().raceBreaches.push_back(what + ": paid from two unpaid lists, both payments kept");
    if (firstPaid && !secondPaid && !secondTold)
        shop.Model().raceBreaches.push_back(what + ": the second payment was dropped without a word");
    const Currency paid = (firstPaid ? mine->due : Currency()) + (secondPaid ? theirs->due : Currency());
    const Currency owes = OwnDue(db, side, *mine);
    if (owes != ownDue - paid || owes < Currency())
        shop.Model().raceBreaches.push_back(what + " owes " + owes.ToString() + " after " + paid.ToString() +
                                            " was paid on " + ownDue.ToString() + " due");
    return out;
}

// A customer's receipt started from the unpaid sales invoices (OK on a drawn invoice).
TOutcome PayFromUnpaidSales(TShop& shop, TActor& a, TDraw& d) {
    return PayFromList(shop, a, d, kUnpaidSales, "finds no unpaid sales invoice");
}

// A vendor's outlay started from the unpaid purchase invoices (Pay on a drawn invoice).
TOutcome PayFromUnpaidPurchases(TShop& shop, TActor& a, TDraw& d) {
    return PayFromList(shop, a, d, kUnpaidPurchases, "finds no unpaid purchase invoice");
}

}  // namespace tallyra::simulation
