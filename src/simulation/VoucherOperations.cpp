// The money vouchers after their save: a live voucher of the cash box, the till, a customer
// or a vendor found again by its number, then changed (a new amount, a date moved back
// across month and year ends, or both) or deleted, as a clerk mends yesterday's mistake.
// The money model moves the voucher's box and party by what the change moved.
#include "payments/Cash_Deposit.h"
#include "payments/Cash_Draw.h"
#include "payments/Cust_Pay.h"
#include "payments/PaymentsTestSupport.h"
#include "payments/Vendor_Pay.h"
#include "pos/POS_Cash_Deposit.h"
#include "pos/POS_Cash_Draw.h"
#include "simulation/ShopWorld.h"

namespace tallyra::simulation {

namespace {

using ui::TUiTester;

// A voucher screen of the shop and where its live vouchers are kept.
struct TVoucherScreen {
    const char* what;
    const char* table;  // Vouchers, or POS_Vouchers of the actor's till
    int type;
    std::function<TVoucherForm&(testing::TScreenSession&)> open;
};

const std::vector<TVoucherScreen>& Screens() {
    static const std::vector<TVoucherScreen> screens{
        {"cash deposit", "Vouchers", 3, [](auto& s) -> TVoucherForm& { return s.template Open<TCashDeposit>(); }},
        {"cash draw", "Vouchers", 4, [](auto& s) -> TVoucherForm& { return s.template Open<TCashDraw>(); }},
        {"customer receipt", "Vouchers", 0, [](auto& s) -> TVoucherForm& { return s.template Open<TCustPay>(); }},
        {"vendor payment", "Vouchers", 5, [](auto& s) -> TVoucherForm& { return s.template Open<TVendorPay>(); }},
        {"till deposit", "POS_Vouchers", 3,
         [](auto& s) -> TVoucherForm& { return s.template Open<TPOSCashDeposit>(); }},
        {"till draw", "POS_Vouchers", 4, [](auto& s) -> TVoucherForm& { return s.template Open<TPOSCashDraw>(); }},
    };
    return screens;
}

// The screens an actor may use: the cashiers their till's, the others the office's.
const TVoucherScreen& DrawScreen(const TActor& a, TDraw& d) {
    const std::vector<TVoucherScreen>& all = Screens();
    return a.spec->till ? all[size_t(4 + d.Below(2))] : all[size_t(d.Below(4))];
}

std::string LiveVouchers(const TVoucherScreen& v, const TActor& a) {
    std::string sql = std::string("Select Trans_id From ") + v.table +
                      " Where Deleted = 0 And Trans_type = " + std::to_string(v.type);
    if (a.spec->till) sql += " And POS_id = " + std::to_string(a.spec->till);
    return sql + " Order By Trans_id";
}

int64_t LiveCount(db::Connection& db, const TVoucherScreen& v, const TActor& a) {
    return db.Query(LiveVouchers(v, a)).RowCount();
}

// The screen on a drawn live voucher of its kind, found by its number through Go-to; null
// (the outcome says why) when there is none or the screen does not reach it.
TVoucherForm* OnLiveVoucher(TShop& shop, TActor& a, TDraw& d, const TVoucherScreen& v, TOutcome& out) {
    const int32_t number = DrawNumber(shop.Db(), d, LiveVouchers(v, a));
    out.text += std::string(v.what) + " " + std::to_string(number);
    if (!number) {
        out.text += ": none yet";
        return nullptr;
    }
    TUiTester& ui = a.session->Ui();
    TVoucherForm& f = v.open(*a.session);
    TakeMessages(ui, out);
    if (Editing(f.db1)) ui.Click(f.btnCancel);
    if (StillShown(ui, f) && !f.Member().Goto.empty())
        ui.Run([&] { f.GotoText(f.Member().Goto.front(), std::to_string(number)); });
    TakeMessages(ui, out);
    if (!StillShown(ui, f) || f.CurrentNumber() != number) {
        out.text += ": not reached";
        Leave(ui, f, out);
        return nullptr;
    }
    return &f;
}

// What the voucher on the screen holds as its number finds it in its table: its amount and
// the customer or vendor it carries.
struct TStoredVoucher {
    Currency amount;
    int32_t party = 0;
    bool cash = true;
    int32_t date = 0;
};
TStoredVoucher Stored(db::Connection& db, const TVoucherScreen& v, const TActor& a, int32_t number) {
    const char* party = a.spec->till ? "0" : v.type == 0 ? "Cust_id" : v.type == 5 ? "Vendor_id" : "0";
    std::string sql = std::string("Select Debits + Credits, ") + party + ", " +
                      (a.spec->till ? "0" : "Coalesce(Pay_mode, 0)") + ", Trans_date From " + v.table +
                      " Where Deleted = 0 And Trans_type = ? And Trans_id = ?";
    if (a.spec->till) sql += " And POS_id = " + std::to_string(a.spec->till);
    const db::RecordSet rs = db.Query(sql, {v.type, number});
    if (rs.Empty()) return {};
    const Variant& partyId = rs.Value(0, 1);
    return {rs.Value(0, 0).AsCurrency(), partyId.IsNothing() ? 0 : partyId.AsInt(), rs.Value(0, 2).AsInt() == 0,
            rs.Value(0, 3).AsInt()};
}

TMoneyMove MoveOf(TActor& a, const TVoucherScreen& v) { return VoucherMove(a, a.spec->till != 0, v.type); }

}  // namespace

// A live voucher's amount, date or both changed and saved.
TOutcome VoucherEdit(TShop& shop, TActor& a, TDraw& d) {
    TOutcome out;
    out.text = "changes ";
    const TVoucherScreen& v = DrawScreen(a, d);
    TVoucherForm* f = OnLiveVoucher(shop, a, d, v, out);
    if (!f) return out;
    TUiTester& ui = a.session->Ui();
    const TStoredVoucher was = Stored(shop.Db(), v, a, f->CurrentNumber());
    testing::TVoucherDriver driver(ui, *f);
    const int change = d.Below(3);
    Currency amountNow = was.amount;
    int32_t dateNow = was.date;
    std::string amount;
    if (change != 1) {
        amount = d.Of(std::vector<std::string>{"1", "3.3333", "40", "600", "0.0001", "-3", "0"});
        driver.Amount(amount);
        amountNow = Qty(amount);
        out.text += " to " + amount;
    }
    if (change != 0) {
        const int32_t date = d.Of(DrawnDates());
        driver.Type(f->xTrans_date, std::to_string(date));
        dateNow = date;
        out.text += " dated " + std::to_string(date);
    }
    TakeMessages(ui, out);
    const size_t seen = out.messages.size();
    out.accepted = Editing(f->db1) && driver.Post() > 0 && out.messages.size() == seen && !Editing(f->db1);
    TakeMessages(ui, out);
    if (!out.accepted) out.text += " refused";
    // The voucher's box and party move by the difference of its amounts: its old amount
    // leaves its old month, its new amount joins the month of its new date.
    if (out.accepted) {
        const TMoneyMove move = MoveOf(a, v);
        MoveDated(shop.Model(), was.date, [&](TMoneyModel& m) { move(m, -was.amount, was.party, was.cash); });
        MoveDated(shop.Model(), dateNow, [&](TMoneyModel& m) { move(m, amountNow, was.party, was.cash); });
        // A voucher the users typed is listed in the day book as changed.
        const auto typed = shop.Model().dayVouchers.find({v.type, f->CurrentNumber()});
        if (std::string_view(v.table) == "Vouchers" && typed != shop.Model().dayVouchers.end()) {
            TDayVoucher now = amount.empty() ? typed->second : TypedDayVoucher(v.type, dateNow, amount);
            now.date = dateNow;
            NoteDayVoucher(shop.Model(), v.type, f->CurrentNumber(), now);
        }
    }
    Leave(ui, *f, out);
    return out;
}

// A live voucher deleted, the question answered Yes.
TOutcome VoucherDelete(TShop& shop, TActor& a, TDraw& d) {
    TOutcome out;
    out.text = "deletes ";
    const TVoucherScreen& v = DrawScreen(a, d);
    TVoucherForm* f = OnLiveVoucher(shop, a, d, v, out);
    if (!f) return out;
    TUiTester& ui = a.session->Ui();
    const int32_t number = f->CurrentNumber();
    const TStoredVoucher was = Stored(shop.Db(), v, a, number);
    const int64_t before = LiveCount(shop.Db(), v, a);
    testing::TVoucherDriver(ui, *f).Delete();
    TakeMessages(ui, out);
    out.accepted = LiveCount(shop.Db(), v, a) < before;
    if (!out.accepted) out.text += " refused";
    // What the voucher moved is taken back.
    if (out.accepted)
        MoveDated(shop.Model(), was.date, [&](TMoneyModel& m) { MoveOf(a, v)(m, -was.amount, was.party, was.cash); });
    const auto typed = shop.Model().dayVouchers.find({v.type, number});
    if (out.accepted && std::string_view(v.table) == "Vouchers" && typed != shop.Model().dayVouchers.end()) {
        TDayVoucher gone = typed->second;
        gone.live = false;
        NoteDayVoucher(shop.Model(), v.type, number, gone);
    }
    Leave(ui, *f, out);
    return out;
}

}  // namespace tallyra::simulation
