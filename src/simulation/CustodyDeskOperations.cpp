// The custody desk beyond its plain deposits, draws, outlays and collects: expense outlays
// and expense draws, adjustments of a custodian's balance and their deletion from the
// vouchers preview, collects paid by cheque or card and the cheque and card draws they make
// possible, and saved vouchers opened again and changed. Each says by the model's own books
// what the box holds of each pay method, what each custodian holds and how their months
// close after it, and takes a refusal only where the shop's rules refuse: an amount the
// screen does not take, an outlay beyond the whole units the box holds, a cheque or card
// slip drawn beyond what the box holds of it, a collect beyond what the custodian holds,
// a month of the box or of the custodian left below zero, a day the custodian would hold
// less than nothing.
#include <optional>
#include <set>

#include "common/UniFormCalendar.h"
#include "custody/cash/Cash_Expence_Draw.h"
#include "custody/cash/Cheque_Draw.h"
#include "custody/cash/CreditCard_Draw.h"
#include "custody/cash/CustodyVoucherForm.h"
#include "custody/cash/Custody_Cash_Deposit.h"
#include "custody/cash/Custody_Cash_Draw.h"
#include "custody/cash/Voucher_Adjust.h"
#include "custody/cash/Voucher_Collect.h"
#include "custody/cash/Voucher_Expence_Outlay.h"
#include "custody/cash/Voucher_Outlay.h"
#include "custody/cash/Vouchers_Preview.h"
#include "lib/Hijri.h"
#include "masterdata/MasterDataTestSupport.h"
#include "simulation/ShopWorld.h"

namespace tallyra::simulation {

namespace {

using ui::TUiTester;

// How a screen of the desk limits its amount, as the shop's rules say.
enum class TDeskLimit {
    None,
    BoxCash,          // no more than the whole units of cash the box holds on the day
    WholePart,        // the whole part of what the box holds of the pay method stands for all of it
    WholePartCapped,  // the same, and never more than the box holds of it
    CustodianHolds    // no more than the custodian holds
};

// A screen of the custody desk as the simulator knows it: the voucher kind it writes and
// whether it names an expense type, its limit, what it takes and offers.
struct TDesk {
    const char* what;
    const char* form;  // the form's name
    int kind;
    bool expense;
    TDeskLimit limit;
    bool credits;    // the amount is money into the box (a collect, a deposit)
    bool zeroTaken;  // an amount of nothing is saved (the deposit)
    bool either;     // an adjustment: debits or credits, not both
    bool custodian;  // it belongs to a custodian
    bool pays;       // it offers the pay methods
    bool cardNeedsType;
    int pay;  // the pay method of its vouchers when it offers none
    void (*open)(int32_t number, Currency custodian);
};

// Each screen as data: kind, expense type, limit, then what it takes and offers.
// clang-format off
const TDesk kCollect{.what = "collect", .form = "VoucherCollect", .kind = 0, .expense = false,
                     .limit = TDeskLimit::CustodianHolds, .credits = true, .zeroTaken = false, .either = false,
                     .custodian = true, .pays = true, .cardNeedsType = true, .pay = 0,
                     .open = [](int32_t n, Currency c) { ShowVoucherCollect(n, c); }};
const TDesk kOutlay{.what = "outlay", .form = "VoucherOutlay", .kind = 1, .expense = false,
                    .limit = TDeskLimit::BoxCash, .credits = false, .zeroTaken = false, .either = false,
                    .custodian = true, .pays = true, .cardNeedsType = false, .pay = 0,
                    .open = [](int32_t n, Currency c) { ShowVoucherOutlay(n, c); }};
const TDesk kExpenseOutlay{.what = "expense outlay", .form = "VoucherExpenceOutlay", .kind = 1, .expense = true,
                           .limit = TDeskLimit::BoxCash, .credits = false, .zeroTaken = false, .either = false,
                           .custodian = true, .pays = true, .cardNeedsType = false, .pay = 0,
                           .open = [](int32_t n, Currency c) { ShowVoucherExpenceOutlay(n, c); }};
const TDesk kAdjustment{.what = "adjustment", .form = "VoucherAdjust", .kind = 2, .expense = false,
                        .limit = TDeskLimit::None, .credits = false, .zeroTaken = false, .either = true,
                        .custodian = true, .pays = false, .cardNeedsType = false, .pay = 0,
                        .open = [](int32_t n, Currency c) { ShowVoucherAdjust(n, c); }};
const TDesk kDeposit{.what = "deposit", .form = "CustodyCashDeposit", .kind = 3, .expense = false,
                     .limit = TDeskLimit::None, .credits = true, .zeroTaken = true, .either = false,
                     .custodian = false, .pays = false, .cardNeedsType = false, .pay = 0,
                     .open = [](int32_t n, Currency) { ShowCustodyCashDeposit(n); }};
const TDesk kDraw{.what = "draw", .form = "CustodyCashDraw", .kind = 4, .expense = false,
                  .limit = TDeskLimit::WholePart, .credits = false, .zeroTaken = false, .either = false,
                  .custodian = false, .pays = false, .cardNeedsType = false, .pay = 0,
                  .open = [](int32_t n, Currency) { ShowCustodyCashDraw(n); }};
const TDesk kExpenseDraw{.what = "expense draw", .form = "CashDrawExpences", .kind = 4, .expense = true,
                         .limit = TDeskLimit::WholePart, .credits = false, .zeroTaken = false, .either = false,
                         .custodian = false, .pays = false, .cardNeedsType = false, .pay = 0,
                         .open = [](int32_t n, Currency) { ShowCashExpenceDraw(n); }};
const TDesk kChequeDraw{.what = "cheque draw", .form = "ChequeDraw", .kind = 9, .expense = false,
                        .limit = TDeskLimit::WholePartCapped, .credits = false, .zeroTaken = false, .either = false,
                        .custodian = false, .pays = false, .cardNeedsType = false, .pay = 1,
                        .open = [](int32_t n, Currency) { ShowChequeDraw(n); }};
const TDesk kCardDraw{.what = "card draw", .form = "CreditcardDraw", .kind = 10, .expense = false,
                      .limit = TDeskLimit::WholePartCapped, .credits = false, .zeroTaken = false, .either = false,
                      .custodian = false, .pays = false, .cardNeedsType = false, .pay = 2,
                      .open = [](int32_t n, Currency) { ShowCreditCardDraw(n); }};
// clang-format on

// The desk that writes a voucher of the kind (with an expense type or not).
const TDesk& DeskOf(int kind, bool expense) {
    for (const TDesk* desk : {&kCollect, &kOutlay, &kExpenseOutlay, &kAdjustment, &kDeposit, &kDraw, &kExpenseDraw,
                              &kChequeDraw, &kCardDraw})
        if (desk->kind == kind && desk->expense == expense) return *desk;
    return kDeposit;
}

// The model's custody books: the box's movements by date of each pay method, and each
// custodian's.
struct TBooks {
    std::map<int32_t, Currency> cash, cheques, cards;
    std::map<int32_t, std::map<int32_t, Currency>> custodians;
};

TBooks BooksOf(const TModel& m) {
    return {m.custodyByDate, m.custodyChequesByDate, m.custodyCardsByDate, m.custodianByDate};
}

// The box's movements a voucher counts in: collects, outlays, deposits and draws in their
// pay method's, a cheque draw in the cheques, a card draw in the card slips; an adjustment
// moves no money.
std::map<int32_t, Currency>* BoxDays(TBooks& b, const TCustodyVoucherModel& v) {
    const bool counts =
        (v.kind >= 0 && v.kind <= 4 && v.kind != 2) || (v.kind == 9 && v.pay == 1) || (v.kind == 10 && v.pay == 2);
    if (!counts) return nullptr;
    return v.pay == 0 ? &b.cash : v.pay == 1 ? &b.cheques : v.pay == 2 ? &b.cards : nullptr;
}

// The voucher's money into the books (sign 1) or out of them (-1): the box takes its
// credit and gives its debit, the custodian holds its debit less its credit.
void Apply(TBooks& b, const TCustodyVoucherModel& v, int sign) {
    const auto signed_ = [sign](Currency x) { return sign > 0 ? x : -x; };
    if (auto* box = BoxDays(b, v)) (*box)[v.date] += signed_(v.credits - v.debits);
    if (v.kind >= 0 && v.kind <= 2 && v.custodian) b.custodians[v.custodian][v.date] += signed_(v.debits - v.credits);
}

Currency Total(const std::map<int32_t, Currency>& byDate) {
    Currency sum;
    for (const auto& [date, moved] : byDate) sum += moved;
    return sum;
}



// Each month's closing (yyyymm) from the month of `from` on, with what the months before
// it closed at under 0, from movements by date: a month is there once anything was dated in
// it, as a ledger's month row is.
std::map<int32_t, Currency> ClosingsFrom(const std::map<int32_t, Currency>& byDate, int32_t from) {
    std::map<int32_t, Currency> closings{{0, Currency()}};
    Currency running;
    for (const auto& [date, moved] : byDate) {
        running += moved;
        const int32_t month = date ? MonthOf(date) : 0;
        closings[month < MonthOf(from) ? 0 : month] = running;
    }
    return closings;
}

// The first month from `from`'s on that a change left closing below zero and lower than it
// closed before (a month new to the books closed as the month before it did).
std::optional<int32_t> SunkMonth(const std::map<int32_t, Currency>& before, const std::map<int32_t, Currency>& after,
                                 int32_t from) {
    const std::map<int32_t, Currency> was = ClosingsFrom(before, from);
    for (const auto& [month, closing] : ClosingsFrom(after, from)) {
        if (month == 0 || closing >= Currency()) continue;
        auto at = was.upper_bound(month);
        --at;
        if (closing < at->second) return month;
    }
    return std::nullopt;
}

// The first day from `from` on that a change left holding less than nothing and less than
// it held before.
std::optional<int32_t> SunkDay(const std::map<int32_t, Currency>& before, const std::map<int32_t, Currency>& after,
                               int32_t from) {
    std::set<int32_t> days{from};
    for (const auto* byDate : {&before, &after})
        for (const auto& [date, moved] : *byDate)
            if (date >= from) days.insert(date);
    for (int32_t day : days) {
        const Currency now = HeldOn(after, day);
        if (now < Currency() && now < HeldOn(before, day)) return day;
    }
    return std::nullopt;
}

// What the user gave the screen besides the amounts: whether an expense type was chosen and
// whether a cheque's or card's details were complete.
struct TGiven {
    bool expenseChosen = true;
    bool detailsComplete = true;
};

// Why the shop is right to refuse the voucher `v` of the desk (replacing `stored` when
// given), or nothing when no rule of it refuses. A draw of the whole part of what the box
// holds of its pay method on the day takes all of it: `v` says so afterwards.
std::optional<std::string> RightToRefuse(const TModel& model, const TDesk& desk, TCustodyVoucherModel& v,
                                         const TCustodyVoucherModel* stored, const TGiven& given) {
    const Currency zero;
    if (desk.either) {
        if (v.debits < zero || v.credits < zero || (v.debits > zero) == (v.credits > zero))
            return "debits " + v.debits.ToString() + " and credits " + v.credits.ToString();
    } else {
        const Currency amount = desk.credits ? v.credits : v.debits;
        if (amount < zero || (amount == zero && !desk.zeroTaken)) return "an amount of " + amount.ToString();
    }
    if (desk.expense && !given.expenseChosen) return std::string("no expense type");
    if (desk.pays && v.pay == 1 && !given.detailsComplete) return std::string("a cheque without its details");
    if (desk.cardNeedsType && v.pay == 2 && !given.detailsComplete) return std::string("a card without its type");
    // The limits leave the voucher being changed out.
    TBooks without = BooksOf(model);
    if (stored) Apply(without, *stored, -1);
    switch (desk.limit) {
        case TDeskLimit::None:
            break;
        case TDeskLimit::BoxCash: {
            const Currency whole = Currency::FromInt64(HeldOn(without.cash, v.date).Trunc());
            if (v.debits > whole) return "an outlay of " + v.debits.ToString() + " from a box of " + whole.ToString();
            break;
        }
        case TDeskLimit::WholePart:
        case TDeskLimit::WholePartCapped: {
            const auto& days = desk.pay == 1 ? without.cheques : desk.pay == 2 ? without.cards : without.cash;
            const Currency exact = HeldOn(days, v.date);
            if (v.debits == Currency::FromInt64(exact.Trunc())) v.debits = exact;
            if (desk.limit == TDeskLimit::WholePartCapped && v.debits > exact)
                return "a draw of " + v.debits.ToString() + " from a box holding " + exact.ToString();
            break;
        }
        case TDeskLimit::CustodianHolds: {
            const Currency holds = Total(without.custodians[v.custodian]);
            if (holds <= zero) return "a collect from a custodian holding " + holds.ToString();
            if (v.credits > holds)
                return "a collect of " + v.credits.ToString() + " from a custodian holding " + holds.ToString();
            break;
        }
    }
    // No month of the box or the custodian may close below zero afterwards.
    const TBooks before = BooksOf(model);
    TBooks after = without;
    Apply(after, v, 1);
    const int32_t from = stored && stored->date < v.date ? stored->date : v.date;
    if (desk.kind != 2)
        if (const auto month = SunkMonth(before.cash, after.cash, from))
            return "the box's month " + std::to_string(*month) + " below zero";
    for (const auto& [what, days] : {std::pair{"cash", &TBooks::cash}, std::pair{"cheques", &TBooks::cheques},
                                     std::pair{"card slips", &TBooks::cards}})
        if (const auto day = SunkDay(before.*days, after.*days, from))
            return std::string("the box's ") + what + " below zero on " + std::to_string(*day);
    if (v.custodian) {
        const auto none = std::map<int32_t, Currency>{};
        const auto was = before.custodians.find(v.custodian);
        if (const auto month =
                SunkMonth(was == before.custodians.end() ? none : was->second, after.custodians[v.custodian], from))
            return "custodian " + std::to_string(v.custodian) + "'s month " + std::to_string(*month) + " below zero";
        // Nor on any day: he hands back or settles no more than he holds on it.
        if (const auto day =
                SunkDay(was == before.custodians.end() ? none : was->second, after.custodians[v.custodian], from))
            return "custodian " + std::to_string(v.custodian) + " below zero on " + std::to_string(*day);
    }
    return std::nullopt;
}

// What the user types into a desk's screen: the amount (the adjustment's debit), the
// adjustment's credit, the date (0: left as it stands) picked in either calendar, the pay
// method (-1: left as it stands) with or without its details, the expense type's place in
// its list (-1: none chosen).
struct TTyped {
    std::string amount, credits;
    int32_t date = 0;
    bool hijri = false;
    int pay = -1;
    bool details = true;
    int expense = -1;
};

// What the screen made of it: whether it opened and took the save, and the amounts its
// boxes kept.
struct TSaved {
    bool opened = false, taken = false;
    bool changed = true;  // the screen held a change to save (nothing the boxes refused alone)
    std::string keptAmount, keptCredits;
};

// A day picked in the calendar a date button opens, given in the calendar asked for.
void PickWith(TUiTester& ui, ui::TUniButton& button, int32_t date, bool hijri) {
    ui.Click(button);
    TTUniFormCalendar* calendar = nullptr;
    ui.Run([&] {
        calendar = &UniFormCalendar();
        calendar->HijriMode = hijri;
        calendar->IntDate = date;
        calendar->ShowDate();
    });
    if (calendar) ui.Click(calendar->btnOk);
}

int64_t VouchersOfKind(db::Connection& db, int kind) {
    return db.Scalar("Select Count(*) From cVouchers Where Voucher_type = ?", {kind}).AsInt64();
}

// The desk's screen opened on a voucher (0: a new one of the custodian), typed, saved, left.
TSaved TypeAndSave(TShop& shop, TActor& a, const TDesk& desk, int32_t number, int32_t custodian, const TTyped& t,
                   TOutcome& out) {
    TSaved saved;
    auto& s = *a.session;
    TUiTester& ui = s.Ui();
    ui.Run([&] { desk.open(number, Currency(custodian)); });
    TakeMessages(ui, out);
    auto* f = dynamic_cast<TCustodyVoucherForm*>(testing::ShownForm(s.Module(), desk.form));
    if (!f) {
        out.text += ": the screen did not open";
        return saved;
    }
    saved.opened = true;
    if (t.date) PickVoucherDate(ui, *f, t.date, t.hijri);
    if (!t.amount.empty()) Type(ui, f->xAmount, t.amount);
    if (desk.either && !t.credits.empty()) Type(ui, f->xCredits, t.credits);
    if (t.expense >= 0) {
        ui.SetItemIndex(f->xExpenseType, t.expense);
        ui.Change(f->xExpenseType);
    }
    if (desk.pays && t.pay >= 0) {
        ui.SetItemIndex(f->xPay_method, t.pay);
        ui.Change(f->xPay_method);
        if (t.pay != 0 && t.details) {
            Type(ui, f->xCheck_id, t.pay == 1 ? "CH-17" : "4111-17");
            if (t.pay == 1) {
                PickWith(ui, f->btn_Check_date, 20250630, false);
                ui.SetItemIndex(f->xBank_id, 0);
                ui.Change(f->xBank_id);
            } else {
                ui.SetItemIndex(f->xCard_type, 0);
                ui.Change(f->xCard_type);
            }
        }
    }
    TakeMessages(ui, out);
    saved.keptAmount = f->xAmount.Text();
    saved.keptCredits = f->xCredits.Text();
    saved.changed = f->db.State() == TDataSetState::dsEdit || f->db.State() == TDataSetState::dsInsert;
    const int64_t before = VouchersOfKind(shop.Db(), desk.kind);
    ui.Click(f->btnSave_db);
    TakeMessages(ui, out);
    // A save closes the screen; a refused one keeps it with what was typed.
    saved.taken = number ? !StillShown(ui, *f) : VouchersOfKind(shop.Db(), desk.kind) > before;
    if (StillShown(ui, *f) && (f->db.State() == TDataSetState::dsEdit || f->db.State() == TDataSetState::dsInsert))
        ui.Click(f->btnCancel_db);
    CloseIfShown(ui, *f, out.messages);
    return saved;
}

Currency KeptAmount(const std::string& text) { return Currency::Parse(text).value_or(Currency()); }

// The voucher as the model takes it: each amount as typed where its box kept the text, else
// what the box still holds (a stored voucher's own amount when one is being changed), on the
// desk's side.
TCustodyVoucherModel Typed(const TDesk& desk, const TSaved& saved, const TTyped& t, int32_t date, int32_t custodian,
                           int pay, const TCustodyVoucherModel* stored) {
    TCustodyVoucherModel v{.kind = desk.kind,
                           .expense = desk.expense,
                           .date = date,
                           .debits = {},
                           .credits = {},
                           .custodian = custodian,
                           .pay = pay};
    const auto amount = [&](const std::string& typed, const std::string& kept, Currency was) {
        if (!typed.empty() && typed == kept) return KeptAmount(typed);
        return stored ? was : KeptAmount(kept);
    };
    if (desk.either) {
        v.debits = amount(t.amount, saved.keptAmount, stored ? stored->debits : Currency());
        v.credits = amount(t.credits, saved.keptCredits, stored ? stored->credits : Currency());
    } else if (desk.credits) {
        v.credits = amount(t.amount, saved.keptAmount, stored ? stored->credits : Currency());
    } else {
        v.debits = amount(t.amount, saved.keptAmount, stored ? stored->debits : Currency());
    }
    return v;
}

std::string Described(const TCustodyVoucherModel& v) {
    return (v.debits != Currency() ? "debits " + v.debits.ToString() : std::string()) +
           (v.credits != Currency()
                ? std::string(v.debits != Currency() ? " and " : "") + "credits " + v.credits.ToString()
                : std::string()) +
           (v.pay == 1   ? " by cheque"
            : v.pay == 2 ? " by card"
                         : "") +
           " dated " + std::to_string(v.date);
}

// The shop's answer set against the model's: a voucher no rule refuses must be taken, one a
// rule refuses must not be; what was taken moves the model (replacing `stored`).
void Judge(TShop& shop, const TDesk& desk, int32_t number, TCustodyVoucherModel v, const TCustodyVoucherModel* stored,
           const TGiven& given, const TSaved& saved, TOutcome& out) {
    TModel& model = shop.Model();
    const std::optional<std::string> refuse = RightToRefuse(model, desk, v, stored, given);
    const std::string what = std::string(desk.what) + " " + (number ? std::to_string(number) + " " : "") + Described(v);
    out.text += " " + Described(v) + (saved.taken ? "" : " refused") + (refuse ? " (" + *refuse + ")" : "");
    out.accepted = saved.taken;
    if (saved.taken && refuse) model.rulesBroken.push_back("the " + what + " was taken: " + *refuse);
    if (!saved.taken && !refuse)
        model.soundRefused.push_back("the " + what + " was refused" +
                                     (out.messages.empty() ? std::string() : ": " + out.messages.back()));
    if (!saved.taken) return;
    if (stored) PostCustodyVoucher(model, number, *stored, -1);
    const int32_t numberGiven =
        number ? number
               : shop.Db().Scalar("Select Max(Voucher_id) From cVouchers Where Voucher_type = ?", {desk.kind}).AsInt();
    PostCustodyVoucher(model, numberGiven, v, 1);
}

int32_t DrawnDate(TDraw& d) { return d.Of(DrawnDates()); }
bool DrawnHijri(const TShop& shop, TDraw& d) { return d.Chance(30) && shop.Model().hijriDates; }

// A new voucher of the desk for the custodian given: the amount drawn, dated, the pay
// method and the expense type as drawn.
TOutcome NewVoucher(TShop& shop, TActor& a, TDraw& d, const TDesk& desk, int32_t custodian, TTyped t,
                    const TGiven& given) {
    TOutcome out;
    out.text =
        std::string("writes a custody ") + desk.what + (custodian ? " of employee " + std::to_string(custodian) : "");
    if (!t.date) t.date = DrawnDate(d);
    t.hijri = DrawnHijri(shop, d);
    const TSaved saved = TypeAndSave(shop, a, desk, 0, custodian, t, out);
    if (!saved.opened) return out;
    const int pay = desk.pays ? (t.pay < 0 ? 0 : t.pay) : desk.pay;
    Judge(shop, desk, 0, Typed(desk, saved, t, t.date, custodian, pay, nullptr), nullptr, given, saved, out);
    return out;
}

// Mostly money the box holds in cash, on the last day the desk dates anything; whether so.
bool SteerFromBox(const TShop& shop, TDraw& d, TTyped& t) {
    if (!d.Chance(60)) return false;
    t.date = DrawnDates().back();
    const int64_t held = HeldOn(shop.Model().custodyByDate, t.date).Trunc();
    t.amount = std::to_string(held < 2 || d.Chance(50) ? std::max<int64_t>(held, 1)
                                                       : 1 + d.Below(int(std::min<int64_t>(held, 500))));
    return true;
}

const std::vector<std::string>& WholeAmounts() {
    static const std::vector<std::string> amounts{"10", "100", "130", "3.3333", "1000", "0", "-3", "1"};
    return amounts;
}

}  // namespace

Currency CustodianHolds(const TModel& m, int32_t custodian) {
    const auto at = m.custodianByDate.find(custodian);
    return at == m.custodianByDate.end() ? Currency() : Total(at->second);
}

void PickVoucherDate(TUiTester& ui, TCustodyVoucherForm& f, int32_t date, bool hijri) {
    int day = date % 100, month = date / 100 % 100, year = date / 10000;
    if (hijri) GregorianToHijri(day, month, year);
    PickWith(ui, f.btn_Voucher_date, year * 10000 + month * 100 + day, hijri);
}

void PostCustodyVoucher(TModel& model, int32_t number, const TCustodyVoucherModel& v, int sign) {
    TBooks books = BooksOf(model);
    Apply(books, v, sign);
    model.money.custodyBox += Total(books.cash) - Total(model.custodyByDate);
    model.custodyByDate = std::move(books.cash);
    model.custodyChequesByDate = std::move(books.cheques);
    model.custodyCardsByDate = std::move(books.cards);
    model.custodianByDate = std::move(books.custodians);
    TCustodyVoucherModel kept = v;
    kept.live = sign > 0;
    model.custodyVouchers[{v.kind, number}] = kept;
}

// An outlay to a custodian for a kind of expense, in cash, by cheque or by card, at times
// without its expense type or its cheque's details.
TOutcome CustodyExpenseOutlay(TShop& shop, TActor& a, TDraw& d) {
    TTyped t;
    t.amount = d.Of(WholeAmounts());
    const bool fromCash = SteerFromBox(shop, d, t);
    t.expense = d.Chance(90) ? d.Below(2) : -1;
    t.pay = fromCash ? 0 : d.Of(std::vector<int>{0, 0, 1, 2});
    t.details = d.Chance(85);
    return NewVoucher(shop, a, d, kExpenseOutlay, d.Of(std::vector<int>{7, 8}), t,
                      {.expenseChosen = t.expense >= 0, .detailsComplete = t.details});
}

// Cash drawn from the box for a kind of expense; at times the whole part of what the box
// holds on the day, which draws all of it.
TOutcome CustodyExpenseDraw(TShop& shop, TActor& a, TDraw& d) {
    TTyped t;
    t.amount = d.Of(WholeAmounts());
    t.expense = d.Chance(90) ? d.Below(2) : -1;
    if (d.Chance(25)) t.amount = std::to_string(HeldOn(shop.Model().custodyByDate, DrawnDates().back()).Trunc());
    SteerFromBox(shop, d, t);
    return NewVoucher(shop, a, d, kExpenseDraw, 0, t, {.expenseChosen = t.expense >= 0});
}

// A custodian's balance corrected by debits or by credits (at times both, or a negative
// one, which the screen refuses).
TOutcome CustodyAdjustment(TShop& shop, TActor& a, TDraw& d) {
    std::string pair =
        d.Of(std::vector<std::string>{"10/0", "0/3.3333", "0/40", "250/0", "0.0001/0", "5/5", "0/0", "-3/0", "0/1000"});
    int32_t custodian = d.Of(std::vector<int>{7, 8});
    TTyped t;
    // Mostly a credit within what the custodian holds, on the last day the desk dates anything.
    if (d.Chance(50)) {
        if (CustodianHolds(shop.Model(), 15 - custodian) > CustodianHolds(shop.Model(), custodian)) custodian = 15 - custodian;
        const int64_t held = CustodianHolds(shop.Model(), custodian).Trunc();
        pair = held >= 1 ? "0/" + std::to_string(1 + d.Below(int(std::min<int64_t>(held, 40)))) : "10/0";
        t.date = DrawnDates().back();
    }
    t.amount = pair.substr(0, pair.find('/'));
    t.credits = pair.substr(pair.find('/') + 1);
    return NewVoucher(shop, a, d, kAdjustment, custodian, t, {});
}

// A custodian hands back custody money by cheque or by card (at times without its details):
// the box then holds a cheque or a card slip. Mostly the custodian who holds the most, on
// the last day the desk dates anything, when all he was given is his.
TOutcome CustodyCollectByCheque(TShop& shop, TActor& a, TDraw& d) {
    int32_t custodian = d.Of(std::vector<int>{7, 8});
    if (d.Chance(75))
        for (int32_t other : {7, 8})
            if (CustodianHolds(shop.Model(), other) > CustodianHolds(shop.Model(), custodian)) custodian = other;
    const auto at = shop.Model().custodianByDate.find(custodian);
    // Whether the shop asks before taking money from a custodian who holds less than
    // nothing is a question the simulator leaves alone.
    if (at != shop.Model().custodianByDate.end() && Total(at->second) < Currency()) {
        TOutcome out;
        out.text = "finds employee " + std::to_string(custodian) + " holding less than nothing";
        return out;
    }
    TTyped t;
    t.amount = d.Of(std::vector<std::string>{"10", "3.3333", "40", "100", "0.0001"});
    // Now and then all he holds, fraction and all.
    if (at != shop.Model().custodianByDate.end() && d.Chance(50)) t.amount = Total(at->second).ToString();
    t.pay = d.Of(std::vector<int>{1, 2});
    t.details = d.Chance(85);
    if (d.Chance(60)) t.date = DrawnDates().back();
    return NewVoucher(shop, a, d, kCollect, custodian, t, {.detailsComplete = t.details});
}

// A cheque or a card slip drawn from the box: mostly of what the box holds, on the last day
// the desk dates anything, the whole part of what it holds of them or less; at times any
// amount on any day.
TOutcome CustodyChequeDraw(TShop& shop, TActor& a, TDraw& d) {
    const TModel& m = shop.Model();
    const int32_t last = DrawnDates().back();
    const Currency cheques = HeldOn(m.custodyChequesByDate, last), cards = HeldOn(m.custodyCardsByDate, last);
    const bool steered = d.Chance(80) && (cheques > Currency() || cards > Currency());
    const TDesk& desk = steered ? (cheques >= cards ? kChequeDraw : kCardDraw) : d.Chance(50) ? kChequeDraw : kCardDraw;
    TTyped t;
    t.amount = d.Of(std::vector<std::string>{"10", "40", "100", "3.3333", "0", "1"});
    if (steered) {
        const int64_t whole = std::max(cheques, cards).Trunc();
        t.date = last;
        t.amount = std::to_string(d.Chance(60) || whole < 2 ? whole : 1 + d.Below(int(whole - 1)));
    } else if (d.Chance(50)) {
        t.amount = std::to_string(HeldOn(desk.pay == 1 ? m.custodyChequesByDate : m.custodyCardsByDate, last).Trunc());
    }
    return NewVoucher(shop, a, d, desk, 0, t, {});
}

// A live adjustment the users made deleted from the vouchers preview, the question
// answered Yes: the custodian's balance goes back by it, unless that leaves a month of
// his below zero.
TOutcome CustodyAdjustmentDelete(TShop& shop, TActor& a, TDraw& d) {
    TOutcome out;
    TModel& model = shop.Model();
    std::vector<int32_t> live;
    for (const auto& [key, v] : model.custodyVouchers)
        if (key.first == 2 && v.live) live.push_back(key.second);
    if (live.empty()) {
        out.text = "finds no custody adjustment to delete";
        return out;
    }
    const int32_t number = d.Of(live);
    const TCustodyVoucherModel stored = model.custodyVouchers[{2, number}];
    out.text = "deletes custody adjustment " + std::to_string(number) + " of employee " +
               std::to_string(stored.custodian) + " (" + Described(stored) + ")";
    TUiTester& ui = a.session->Ui();
    auto& preview = a.session->Open<TVouchersPreview>();
    TakeMessages(ui, out);
    ui.Click(preview.btnFind);
    TakeMessages(ui, out);
    int row = -1;
    for (int r = 0; r < preview.List.RecordCount() && row < 0; ++r)
        if (preview.List.ValueOf(r, "Voucher_type").AsInt() == 2 &&
            preview.List.ValueOf(r, "Voucher_id").AsInt() == number)
            row = r;
    if (row < 0) {
        model.shownWrong.push_back("the custody vouchers preview does not list live adjustment " +
                                   std::to_string(number));
        CloseIfShown(ui, preview, out.messages);
        return out;
    }
    ui.SelectCell(preview.G, row, 0);
    ui.Click(preview.btnDelete);
    TakeMessages(ui, out);
    out.accepted =
        shop.Db().Scalar("Select Deleted From cVouchers Where Voucher_type = 2 And Voucher_id = ?", {number}).AsInt() !=
        0;
    // The deletion is refused only when it leaves a month of the custodian, or a day, below
    // zero.
    TBooks after = BooksOf(model);
    Apply(after, stored, -1);
    const auto was = model.custodianByDate.find(stored.custodian);
    const std::map<int32_t, Currency> none, &held = was == model.custodianByDate.end() ? none : was->second;
    const std::optional<int32_t> sunk = SunkMonth(held, after.custodians[stored.custodian], stored.date);
    const std::optional<int32_t> sunkDay = SunkDay(held, after.custodians[stored.custodian], stored.date);
    out.text += out.accepted ? "" : " refused";
    if (out.accepted && (sunk || sunkDay))
        model.rulesBroken.push_back(out.text + ": taken though it leaves " +
                                    (sunk ? "month " + std::to_string(*sunk) : "day " + std::to_string(*sunkDay)) +
                                    " below zero");
    if (!out.accepted && !sunk && !sunkDay)
        model.soundRefused.push_back(out.text + (out.messages.empty() ? std::string() : ": " + out.messages.back()));
    if (out.accepted) PostCustodyVoucher(model, number, stored, -1);
    CloseIfShown(ui, preview, out.messages);
    return out;
}

// A live custody voucher the users made opened again by its number: its amount, its date
// or both changed and saved. The limits leave the voucher's own amount out.
TOutcome CustodyVoucherEdit(TShop& shop, TActor& a, TDraw& d) {
    TOutcome out;
    TModel& model = shop.Model();
    std::vector<std::pair<int32_t, int32_t>> live;
    for (const auto& [key, v] : model.custodyVouchers)
        if (v.live) live.push_back(key);
    if (live.empty()) {
        out.text = "finds no custody voucher to change";
        return out;
    }
    const auto key = d.Of(live);
    const TCustodyVoucherModel stored = model.custodyVouchers[key];
    const TDesk& desk = DeskOf(stored.kind, stored.expense);
    out.text = std::string("changes custody ") + desk.what + " " + std::to_string(key.second) + " (" +
               Described(stored) + ") to";
    // Whether the shop asks before taking money from a custodian who, the voucher left out,
    // holds less than nothing is a question the simulator leaves alone.
    TBooks without = BooksOf(model);
    Apply(without, stored, -1);
    if (desk.limit == TDeskLimit::CustodianHolds && Total(without.custodians[stored.custodian]) < Currency()) {
        out.text += " nothing: its custodian would hold less than nothing";
        return out;
    }
    // Mostly an amount changed the way no limit minds: more money into the box or the
    // custodian's hands, less out of it (a collect moves both ways and is left to chance).
    const bool safe = desk.limit != TDeskLimit::CustodianHolds && d.Chance(50);
    const int change = safe ? 0 : d.Below(3);
    TTyped t;
    if (safe) {
        if (desk.either)
            t.amount = "10", t.credits = "0";
        else
            t.amount = desk.credits ? (stored.credits + Currency(10)).ToString() : "1";
    } else if (change != 1) {
        if (desk.either) {
            const std::string pair = d.Of(std::vector<std::string>{"10/0", "0/3.3333", "0/40", "5/5", "0/0"});
            t.amount = pair.substr(0, pair.find('/'));
            t.credits = pair.substr(pair.find('/') + 1);
        } else {
            t.amount = d.Of(std::vector<std::string>{"1", "40", "120", "3.3333", "0", "-3", "600"});
        }
    }
    if (change != 0) {
        t.date = DrawnDate(d);
        t.hijri = DrawnHijri(shop, d);
    }
    const TSaved saved = TypeAndSave(shop, a, desk, key.second, stored.custodian, t, out);
    if (!saved.opened) return out;
    // What the boxes refused changed nothing, and there is nothing to save.
    if (!saved.changed) {
        out.text += " nothing the screen kept";
        return out;
    }
    TCustodyVoucherModel v =
        Typed(desk, saved, t, t.date ? t.date : stored.date, stored.custodian, stored.pay, &stored);
    Judge(shop, desk, key.second, v, &stored, {}, saved, out);
    return out;
}

}  // namespace tallyra::simulation
