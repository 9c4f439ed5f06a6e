// Inputs drawn on purpose at the edges the shop's rules keep, each with the answer the model
// figures by its own arithmetic: all the stock a store holds issued or sold (taken) and one
// unit more (refused), a credit customer's line priced at what his limit leaves (taken) and
// a unit of money more (refused), an invoice paid its whole net (taken) and one more
// (refused; a purchase paid out of a box that holds less, refused), the cash box and a
// till's box drawn empty (taken) and a unit of money beyond (refused). Each is set up so
// that nothing else refuses it first: a draw that met another rule would never reach the
// edge it is there for. Dated today, the latest date of the shop's books, so no later day
// has a say; or dated back into an earlier day, where every later day has its say: a
// back-dated issue or cash draw may take only what each day from its own on still holds
// after what later documents already took.
#include "inventory/Stock_Out.h"
#include "payments/Cash_Draw.h"
#include "payments/PaymentsTestSupport.h"
#include "pos/POS_Cash_Draw.h"
#include "purchasing/Purchase_Invoice.h"
#include "sales/Sales_Invoice.h"
#include "simulation/ShopWorld.h"

namespace tallyra::simulation {

namespace {

using ui::TUiTester;

const Currency kTick = Currency::FromRaw(1);  // the least amount of money or stock there is

// Nothing when the step is sound, else why it must be refused.
std::optional<std::string> Unless(bool sound, const std::string& why) {
    return sound ? std::nullopt : std::optional<std::string>(why);
}

// Of the items given, the one the store holds most of (the first when it holds none).
std::string RichestItem(const TModel& m, int32_t store, const std::vector<std::string>& items) {
    std::string best = items.front();
    for (const std::string& item : items)
        if (m.Stock(store, item) > m.Stock(store, best)) best = item;
    return best;
}
// What may be issued (any item in pieces), and what sold without tax.
const std::vector<std::string> kIssued{"A1", "A2", "A4", "A6"}, kSold{"A1", "A6"};

std::string Whole(Currency c) { return std::to_string(c.Trunc()); }

// The header's stored amount paid and net cost.
std::pair<Currency, Currency> PaidAndNet(db::Connection& db, int type, int32_t store, int32_t number) {
    const db::RecordSet rs =
        db.Query("Select Amount, Net_cost From Trans_a Where Store_id = ? And Trans_type = ? And Trans_ID = ?",
                 {store, type, number});
    if (rs.Empty()) return {};
    return {Amount(rs.Value(0, 0)), Amount(rs.Value(0, 1))};
}

// The amount typed into an invoice's paid box, saved; whether the header kept it.
bool PayInvoice(TUiTester& ui, db::Connection& db, TDocumentForm& f, ui::TUniCustomEdit& box, int type,
                const std::string& amount, TOutcome& out) {
    const int32_t store = StoreOf(f), number = f.CurrentNumber();
    Type(ui, box, amount);
    ui.Click(f.btnSave);
    TakeMessages(ui, out);
    if (Editing(f.db1)) ui.Click(f.btnCancel);
    TakeMessages(ui, out);
    return PaidAndNet(db, type, store, number).first == Qty(amount);
}

// An issue voucher of one line of the item in pieces, dated as typed (today when empty),
// judged by the model's refusal (nothing when sound); whether the line was taken.
bool IssueAtEdge(TShop& shop, TActor& a, const std::string& item, Currency qty, const std::string& typed,
                 const std::string& what, const std::optional<std::string>& refuse, TOutcome& out) {
    TUiTester& ui = a.session->Ui();
    auto& f = a.session->Open<TStockOut>();
    if (!SaveNewHeader(ui, f, out, [&] {
            if (!typed.empty()) Type(ui, f.xTrans_date, typed);
        }))
        return false;
    const TLineSaved line = SaveNewLine(ui, shop.Db(), f, {item.c_str(), 1, 1}, qty.ToString(), out);
    out.accepted = line.taken;
    out.text += line.taken ? " taken" : " refused";
    JudgeAnswer(shop.Model(), what, line.taken, refuse, out);
    Leave(ui, f, out);
    return line.taken;
}

}  // namespace

// An issue voucher of all the store holds of an item, or of one unit of stock more.
TOutcome EdgeIssue(TShop& shop, TActor& a, TDraw& d) {
    TOutcome out;
    TModel& m = shop.Model();
    const int32_t store = a.spec->store;
    const std::string item = RichestItem(m, store, kIssued);
    const Currency held = m.Stock(store, item);
    const bool beyond = d.Chance(50) || held <= Currency();
    const Currency qty = beyond ? std::max(held, Currency()) + kTick : held;
    out.text = "issues " + qty.ToString() + " " + item + " from store " + std::to_string(store) + " holding " +
               held.ToString() + ":";
    const bool taken = IssueAtEdge(
        shop, a, item, qty, "", "an issue of " + qty.ToString() + " " + item + " from store " + std::to_string(store),
        Unless(qty <= held && qty >= Currency(1),
               qty < Currency(1) ? "a voucher's line holds less than one unit" : "the store holds " + held.ToString()),
        out);
    if (taken) m.stock[{store, item}] -= qty;
    return out;
}

// A credit invoice of one line at an edge: all the whole units the store holds of an item
// (sold to the customer without a limit at the price offered, which his class's discount
// stays within), or one more; one piece sold to customer 1 at what his credit limit
// leaves, or a unit of money more; one piece at a whole price within his limit, then paid
// its whole net, or one more; or one piece less a discount of all its price, or a unit of
// money more than its price.
TOutcome EdgeSale(TShop& shop, TActor& a, TDraw& d) {
    TOutcome out;
    TModel& m = shop.Model();
    TUiTester& ui = a.session->Ui();
    db::Connection& db = shop.Db();
    const int32_t store = a.spec->store;
    const std::string item = RichestItem(m, store, kSold);
    const Currency held = m.Stock(store, item);
    const int edge = d.Below(4);  // 0 stock, 1 credit, 2 paid, 3 discount
    const bool beyond = d.Chance(50);
    const int cust = edge == 0 ? 3 : 1;
    const Currency limit(500);
    const Currency room = std::max(limit - m.money.customers[1], Currency());
    Currency qty(1), price, discount;
    if (edge == 0)
        qty = Currency::FromInt64(std::max<int64_t>(held.Trunc(), 1)) + (beyond ? Currency(1) : Currency());
    else if (edge == 1)
        price = room + (beyond ? kTick : Currency());
    else if (edge == 2)
        price = Currency::FromInt64(std::min<int64_t>(room.Trunc(), 40));
    else
        price = Currency(10), discount = price + (beyond ? kTick : Currency());
    const Currency gross = Product(qty, price - std::min(discount, price));
    out.text = "sells " + qty.ToString() + " " + item + (edge ? " at " + price.ToString() : "") +
               (edge == 3 ? " less " + discount.ToString() : "") + " to customer " + std::to_string(cust) +
               " (store holding " + held.ToString() + ", credit left " + room.ToString() + "):";
    auto& f = a.session->Open<TSalesInvoice>();
    if (!SaveNewHeader(ui, f, out, [&] { Type(ui, f.xCust_id, std::to_string(cust)); })) return out;
    m.raisesDebt = true;
    const TLineSaved line = SaveNewLine(ui, db, f, {item.c_str(), 1, 1}, Whole(qty), out, [&] {
        if (edge) TypeCell(ui, f, "Price", price.ToString());
        if (edge == 3) TypeCell(ui, f, "Disc_a", discount.ToString());
    });
    // The line's save weighs its own gross against the credit left, before any rounding of
    // the invoice's total; the header's save then weighs the net, the total as the firm rounds
    // it, which the paid amount meets too. A line whose gross passes the limit is refused even
    // where the rounded net would not.
    const Currency net = RoundTotal(m.totalsRounding, gross);
    const bool sound = qty <= held && (edge == 0 || (gross <= room && net <= room)) && discount <= price;
    out.text += line.taken ? " taken" : " refused";
    JudgeAnswer(m, "a sale that " + out.text, line.taken,
                Unless(sound, qty > held         ? "the store holds less"
                              : discount > price ? "its discount exceeds its price"
                                                 : "the customer's credit is short"),
                out);
    out.accepted = line.taken;
    if (line.taken) m.stock[{store, item}] -= qty;
    if (line.taken && edge == 2) {
        const std::string paid = Whole(net + (beyond ? Currency(1) : Currency()));
        const bool kept = PayInvoice(ui, db, f, f.xAmount, 7, paid, out);
        out.text += ", paid " + paid + " of " + gross.ToString() + (kept ? "" : " refused");
        JudgeAnswer(m, "invoice " + std::to_string(f.CurrentNumber()) + " paid " + paid, kept,
                    Unless(Qty(paid) <= net, "its net is " + net.ToString()), out);
    }
    Leave(ui, f, out);
    return out;
}

namespace {
Currency LowestClosingFrom(const std::map<int32_t, Currency>& moved, int32_t from);
}  // namespace

// A purchase invoice of a few pieces at a whole cost paid its whole net at once, or one
// more; paid out of the cash box when purchases move it, which must hold it on the
// invoice's day and every later one.
TOutcome EdgePurchasePaid(TShop& shop, TActor& a, TDraw& d) {
    TOutcome out;
    TModel& m = shop.Model();
    TUiTester& ui = a.session->Ui();
    db::Connection& db = shop.Db();
    const std::string qty = d.Of(std::vector<std::string>{"1", "2", "3"});
    const std::string cost = d.Of(std::vector<std::string>{"2", "10", "40"});
    const bool beyond = d.Chance(50);
    out.text = "buys " + qty + " A2 at " + cost + " from V3:";
    auto& f = a.session->Open<TPurchaseInvoice>();
    if (!SaveNewHeader(ui, f, out, [&] { Type(ui, f.xVendor_code, "V3"); })) return out;
    const int32_t store = StoreOf(f);
    const TLineSaved line = SaveNewLine(ui, db, f, {"A2", 1, 1}, qty, out, [&] { TypeCell(ui, f, "Cost", cost); });
    if (!line.taken) {
        out.text += " line refused";
        Leave(ui, f, out);
        return out;
    }
    out.accepted = true;
    m.stock[{store, "A2"}] += Qty(qty);
    const Currency net = Product(Qty(qty), Qty(cost));
    const Currency paid = net + (beyond ? Currency(1) : Currency());
    const bool fromBox = m.purchasesInCashBox;
    const int32_t dated =
        db.Scalar("Select Trans_date From Trans_a Where Store_id = ? And Trans_type = 5 And Trans_ID = ?",
                  {store, f.CurrentNumber()})
            .AsInt();
    const Currency box = LowestClosingFrom(m.cashDays, dated);
    const bool kept = PayInvoice(ui, db, f, f.xAmount, 5, Whole(paid), out);
    const bool sound = paid <= net && (!fromBox || paid <= box);
    out.text += " paid " + Whole(paid) + " of " + net.ToString() +
                (fromBox ? " from a box holding " + box.ToString() + " from " + std::to_string(dated) + " on" : "") +
                (kept ? "" : " refused");
    JudgeAnswer(m, "a purchase of " + net.ToString() + " paid " + Whole(paid), kept,
                Unless(sound, paid > net ? "more than its net" : "more than the box holds"), out);
    Leave(ui, f, out);
    return out;
}

namespace {

// A draw of all a box holds, or a unit of money more, dated today on the screen given.
template <class F>
TOutcome EdgeDraw(TShop& shop, TActor& a, TDraw& d, bool till) {
    TOutcome out;
    TModel& m = shop.Model();
    TUiTester& ui = a.session->Ui();
    const int32_t today = ModelToday();
    // A box gives today only what it still holds on every later day.
    Currency held = till ? m.TillMayPay(a.spec->till, today) : HeldOn(m.cashDays, today);
    if (!till) {
        Currency closing = held;
        for (auto at = m.cashDays.upper_bound(today); at != m.cashDays.end(); ++at)
            held = std::min(held, closing += at->second);
    }
    const bool beyond = d.Chance(50) || held <= Currency();
    const Currency amount = beyond ? std::max(held, Currency()) + kTick : held;
    m.stepDate = today;
    testing::TVoucherDriver v(ui, a.session->Open<F>());
    const int32_t number = v.Save(today, 0, 0, amount.ToString());
    TakeMessages(ui, out);
    out.accepted = number > 0;
    out.text = "draws " + amount.ToString() + " from " +
               (till ? "till " + std::to_string(a.spec->till) : std::string("the cash box")) + " holding " +
               held.ToString() + (out.accepted ? "" : " refused");
    JudgeAnswer(m, "a step that " + out.text, out.accepted, Unless(amount <= held, "more than the box holds"), out);
    if (out.accepted) {
        VoucherMove(a, till, 4)(m.money, amount, 0, true);
        if (!till) NoteDayVoucher(m, 4, number, TypedDayVoucher(4, today, amount.ToString()));
    }
    if (v.Shown() && Editing(v.Form().db1)) ui.Click(v.Form().btnCancel);
    if (v.Shown()) CloseIfShown(ui, v.Form(), out.messages);
    return out;
}

}  // namespace

TOutcome EdgeCashDraw(TShop& shop, TActor& a, TDraw& d) { return EdgeDraw<TCashDraw>(shop, a, d, false); }
TOutcome EdgeTillDraw(TShop& shop, TActor& a, TDraw& d) { return EdgeDraw<TPOSCashDraw>(shop, a, d, true); }

namespace {

// Of what days (yyyymmdd) moved, the lowest closing from `from` on, its own among them:
// what a document dated then may take while every later one stays covered.
Currency LowestClosingFrom(const std::map<int32_t, Currency>& moved, int32_t from) {
    Currency lowest = HeldOn(moved, from), closing = lowest;
    for (const auto& [at, v] : moved)
        if (at > from) lowest = std::min(lowest, closing += v);
    return lowest;
}

// A back-dated edge drawn: among the drawn dates (and the items given), one whose days from
// its own on still hold a whole unit, mostly one where a later one already took part of
// what its own holds (the back-dated shape); nothing when no date holds one.
struct TBackDated {
    std::string item;
    int32_t date = 0;
    Currency lowest;
};
std::optional<TBackDated> DrawBackDated(TDraw& d, const std::vector<std::string>& items,
                                        const std::function<std::map<int32_t, Currency>(const std::string&)>& moves) {
    std::vector<TBackDated> held, takenLater;
    for (const std::string& item : items) {
        const std::map<int32_t, Currency> moved = moves(item);
        for (int32_t date : DrawnDates()) {
            const Currency lowest = LowestClosingFrom(moved, date);
            if (lowest < Currency(1)) continue;
            held.push_back({item, date, lowest});
            if (HeldOn(moved, date) > lowest) takenLater.push_back(held.back());
        }
    }
    if (!takenLater.empty() && d.Chance(70)) return d.Of(takenLater);
    if (!held.empty()) return d.Of(held);
    return std::nullopt;
}

}  // namespace

// An issue voucher dated back into an earlier day, of the whole units every day from its own
// on still holds of an item, or of one unit more: a later issue, sale or till sale may
// already have taken what the back-dated day holds. Whole units, as some items take no
// fraction; the model counts a kit's lines as its parts, as the shop holds them to.
TOutcome BackDatedIssue(TShop& shop, TActor& a, TDraw& d) {
    TOutcome out;
    TModel& m = shop.Model();
    const int32_t store = a.spec->store;
    const auto daysOf = [&](const std::string& item) {
        std::map<int32_t, Currency> moved;
        for (auto at = m.stockDays.lower_bound({store, item, 0});
             at != m.stockDays.end() && std::get<0>(at->first) == store && std::get<1>(at->first) == item; ++at)
            moved[std::get<2>(at->first)] += at->second;
        return moved;
    };
    const std::optional<TBackDated> drawn = DrawBackDated(d, kIssued, daysOf);
    const bool beyond = !drawn || d.Chance(50);
    const std::string item = drawn ? drawn->item : RichestItem(m, store, kIssued);
    const int32_t date = drawn ? drawn->date : d.Of(DrawnDates());
    const Currency lowest = drawn ? drawn->lowest : LowestClosingFrom(daysOf(item), date);
    const Currency qty =
        Currency::FromInt64(std::max<int64_t>(lowest.Trunc(), 0)) + (beyond ? Currency(1) : Currency());
    const std::string typed = TypedDate(shop, a, d, date);
    out.text = "issues " + qty.ToString() + " " + item + " from store " + std::to_string(store) + " dated " + typed +
               ", its days from then on holding at least " + lowest.ToString() + ":";
    if (IssueAtEdge(shop, a, item, qty, typed,
                    "a back-dated issue of " + qty.ToString() + " " + item + " from store " + std::to_string(store),
                    Unless(qty <= lowest, "a day from its own on holds " + lowest.ToString()), out))
        MoveStockOn(m, store, item, -qty, date);
    return out;
}

// A cash draw dated back into an earlier day, of all that the box closes at on the lowest
// day from its own on, or a unit of money more: a later draw may already have emptied it.
TOutcome BackDatedCashDraw(TShop& shop, TActor& a, TDraw& d) {
    TOutcome out;
    TModel& m = shop.Model();
    TUiTester& ui = a.session->Ui();
    const std::map<int32_t, Currency>& moved = m.cashDays;
    const std::optional<TBackDated> drawn = DrawBackDated(d, {"box"}, [&](const std::string&) { return moved; });
    const bool beyond = !drawn || d.Chance(50);
    const int32_t date = drawn ? drawn->date : d.Of(DrawnDates());
    const Currency lowest = drawn ? drawn->lowest : LowestClosingFrom(moved, date);
    const Currency amount = lowest + (beyond ? kTick : Currency());
    testing::TVoucherDriver v(ui, a.session->Open<TCashDraw>());
    const int32_t number = v.Save(date, 0, 0, amount.ToString());
    TakeMessages(ui, out);
    out.accepted = number > 0;
    out.text = "draws " + amount.ToString() + " from the cash box dated " + std::to_string(date) +
               ", its days from then on closing at least at " + lowest.ToString() + (out.accepted ? "" : " refused");
    JudgeAnswer(m, "a step that " + out.text, out.accepted,
                Unless(amount <= lowest, "a day from its own on closes at " + lowest.ToString()), out);
    if (out.accepted) {
        MoveDated(m, date, [&](TMoneyModel& money) { VoucherMove(a, false, 4)(money, amount, 0, true); });
        NoteDayVoucher(m, 4, number, TypedDayVoucher(4, date, amount.ToString()));
    }
    if (v.Shown() && Editing(v.Form().db1)) ui.Click(v.Form().btnCancel);
    if (v.Shown()) CloseIfShown(ui, v.Form(), out.messages);
    return out;
}

}  // namespace tallyra::simulation
