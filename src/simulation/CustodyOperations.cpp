// The custody desk's operations: the custody box's deposits and draws, custody handed to
// an employee and collected from him, each dated with the calendar (at times the Hijri one).
#include <functional>

#include "custody/cash/Custody_Cash_Deposit.h"
#include "custody/cash/Custody_Cash_Draw.h"
#include "custody/cash/Voucher_Collect.h"
#include "custody/cash/Voucher_Outlay.h"
#include "simulation/ShopWorld.h"

namespace tallyra::simulation {

namespace {

using ui::TUiTester;

// A custody voucher: the form its command shows, a date picked in the calendar (the
// actor's own, at times the Hijri one), an amount, saved.
template <class F>
TOutcome CustodyVoucher(TShop& shop, TActor& a, TDraw& d, const char* what, const std::function<void()>& opener,
                        int custodyBoxSign, bool wholePartEmpties = false, bool soundIsTaken = false,
                        bool boxLimited = false, bool wholeBox = false, int32_t custodian = 0) {
    TOutcome out;
    auto& s = *a.session;
    TUiTester& ui = s.Ui();
    F* f = nullptr;
    ui.Run([&] {
        opener();
        for (ui::TUniForm* shown : s.Module().ShownForms())
            if (auto* form = dynamic_cast<F*>(shown)) f = form;
    });
    TakeMessages(ui, out.messages);
    out.text = what;
    if (!f) {
        out.text += ": the screen did not open";
        return out;
    }
    // Mostly money out of what the box (or the custodian, for a collect) holds, on the last
    // day the desk dates anything, when all that came in is there.
    const bool steered = custodyBoxSign < 0 || custodian ? d.Chance(60) : false;
    const int32_t date = steered ? DrawnDates().back() : d.Of(DrawnDates());
    const bool hijri = d.Chance(30) && shop.Model().hijriDates;
    PickVoucherDate(ui, *f, date, hijri);
    TakeMessages(ui, out.messages);
    std::string amount = d.Of(std::vector<std::string>{"10", "100", "130", "3.3333", "0.0001", "1000", "-3"});
    if (steered) {
        const int64_t held = (custodyBoxSign < 0 ? shop.Model().CustodyBoxOn(date) : CustodianHolds(shop.Model(), custodian)).Trunc();
        amount = std::to_string(held < 2 || d.Chance(50) ? std::max<int64_t>(held, 1)
                                                         : 1 + d.Below(int(std::min<int64_t>(held, 500))));
    }
    // All the box holds on the day, fraction and all.
    if (wholeBox) amount = shop.Model().CustodyBoxOn(date).ToString();
    ui.SetText(f->xAmount, amount);
    ui.Change(f->xAmount);
    const std::string kept = f->xAmount.Text();
    const int64_t before = s.Conn().Db().Scalar("Select Count(*) From cVouchers").AsInt64();
    ui.Click(f->btnSave_db);
    TakeMessages(ui, out.messages);
    out.accepted = s.Conn().Db().Scalar("Select Count(*) From cVouchers").AsInt64() > before;
    // The box moves by what the amount box kept: a deposit's box takes whole units only, and
    // refuses a fraction sent to it with a message, keeping what it held. A draw of the whole
    // part of what the box holds on the voucher's day empties the box of that day.
    if (out.accepted) {
        Currency amount = Currency::Parse(kept).value_or(Currency());
        const Currency held = shop.Model().CustodyBoxOn(date);
        if (wholePartEmpties && amount == Currency::FromInt64(held.Trunc())) amount = held;
        TCustodyVoucherModel v{
            .kind = F::Description().VoucherType, .date = date, .debits = {}, .credits = {}, .custodian = custodian};
        (custodyBoxSign > 0 ? v.credits : v.debits) = amount;
        const int32_t number =
            s.Conn().Db().Scalar("Select Max(Voucher_id) From cVouchers Where Voucher_type = ?", {v.kind}).AsInt();
        PostCustodyVoucher(shop.Model(), number, v, 1);
    }
    // The box hands out only the whole units it holds on the voucher's day.
    if (boxLimited && out.accepted) {
        const Currency typed = Currency::Parse(kept).value_or(Currency());
        const Currency held = shop.Model().CustodyBoxOn(date) + typed;
        if (typed > Currency::FromInt64(held.Trunc()))
            shop.Model().rulesBroken.push_back(std::string(what) + " " + kept + " dated " + std::to_string(date) +
                                                " was taken from a box holding " + held.ToString());
    }
    // Money put into the box in whole units on a day of the calendar has nothing to refuse.
    if (soundIsTaken && !out.accepted && WholeUnits(amount))
        shop.Model().soundRefused.push_back(std::string(what) + " " + amount + " dated " + std::to_string(date) +
                                            " was refused");
    out.text += " " + amount + (kept != amount ? " (the box kept \"" + kept + "\")" : "") + " dated " +
                std::to_string(date) + (hijri ? " (picked in Hijri)" : "") +
                (out.accepted ? "" : " refused");
    if (StillShown(ui, *f) && (f->db.State() == TDataSetState::dsEdit || f->db.State() == TDataSetState::dsInsert))
        ui.Click(f->btnCancel_db);
    CloseIfShown(ui, *f, out.messages);
    return out;
}

}  // namespace

TOutcome CustodyDeposit(TShop& shop, TActor& a, TDraw& d) {
    return CustodyVoucher<TCustodyCashDeposit>(shop, a, d, "deposits into the custody box",
                                               [] { ShowCustodyCashDeposit(0); }, 1, false, true);
}
TOutcome CustodyDraw(TShop& shop, TActor& a, TDraw& d) {
    return CustodyVoucher<TCustodyCashDraw>(shop, a, d, "draws from the custody box", [] { ShowCustodyCashDraw(0); }, -1,
                                            true);
}
TOutcome CustodyOutlay(TShop& shop, TActor& a, TDraw& d) {
    const int custodian = d.Of(std::vector<int>{7, 8});
    return CustodyVoucher<TVoucherOutlay>(
        shop, a, d, custodian == 7 ? "hands custody to employee 7" : "hands custody to employee 8",
        [custodian] { ShowVoucherOutlay(0, Currency(custodian)); }, -1, false, false, true, false, custodian);
}
TOutcome CustodyOutlayOfBox(TShop& shop, TActor& a, TDraw& d) {
    const int custodian = d.Of(std::vector<int>{7, 8});
    return CustodyVoucher<TVoucherOutlay>(
        shop, a, d, custodian == 7 ? "hands all the box holds to employee 7" : "hands all the box holds to employee 8",
        [custodian] { ShowVoucherOutlay(0, Currency(custodian)); }, -1, false, false, true, true, custodian);
}
TOutcome CustodyCollect(TShop& shop, TActor& a, TDraw& d) {
    // Mostly the custodian who holds the most.
    int custodian = d.Of(std::vector<int>{7, 8});
    if (d.Chance(75) && CustodianHolds(shop.Model(), 15 - custodian) > CustodianHolds(shop.Model(), custodian))
        custodian = 15 - custodian;
    return CustodyVoucher<TVoucherCollect>(
        shop, a, d, custodian == 7 ? "collects custody of employee 7" : "collects custody of employee 8",
        [custodian] { ShowVoucherCollect(0, Currency(custodian)); }, 1, false, false, false, false, custodian);
}

}  // namespace tallyra::simulation
