// Sales on terms the simulator knows, and their returns. A credit invoice of the customer in
// a discount class, some lines of an item that carries the sales tax: the simulator says
// by its own arithmetic what each line should charge (the price offered or typed, the
// class's percent of the price offered, the tax of the price saved) and what each unit
// given back should credit (what it was charged, its tax with it, however often the line
// comes back and however the item is priced since); a return of more than was sold and not
// yet given back is refused, and a saved return retyped or deleted moves what it moved
// back.
#include <algorithm>
#include <optional>

#include "sales/Sales_Invoice.h"
#include "sales/Sales_Reject.h"
#include "simulation/ShopWorld.h"

namespace tallyra::simulation {

bool TaxedItem(const std::string& item) { return item == "A4"; }

// What the store holds of the item that no booking or web order holds: what a document may
// take out again. The clerks' bookings count as held whether or not they moved the stock, so
// this errs low: a refusal it allows is one the shop may rightly make.
Currency Free(const TModel& m, int32_t store, const std::string& item) {
    Currency held = m.Stock(store, item);
    for (const auto& [number, b] : m.bookings)
        if (b.holds && b.store == store && b.item == item) held -= b.qty;
    for (const auto& [key, order] : m.webOrders)
        if (order.holds && order.store == store)
            if (const auto at = order.lines.find(item); at != order.lines.end()) held -= at->second;
    return held;
}

namespace {

using ui::TUiTester;
using TLineKey = std::tuple<int32_t, int32_t, int32_t>;

// The customer sold to, and the discount percent of his class as the seed made it.
inline constexpr int kClassCustomer = 3;
inline constexpr int kClassPercent = 5;

// The line's unit tax at the shop's percent, unrounded: price x percent / 100 on the raw
// values, exact in a double for the percents the simulator saves.
double ExactTaxOf(const TModel& m, Currency price) { return double(__int128(price.Raw()) * m.webTax.Raw()) / 1e10; }

// A percent of an amount as the shop rounds money: once, halves to even.
Currency PercentOf(Currency amount, int percent) { return Product(amount, Currency::FromRaw(int64_t(percent) * 100)); }


std::string Whole(Currency q) { return std::to_string(q.Trunc()); }

std::string KeyText(const TLineKey& k) {
    return "invoice " + std::to_string(std::get<1>(k)) + " of store " + std::to_string(std::get<0>(k)) + " row " +
           std::to_string(std::get<2>(k));
}

// Whether the sold line is still as the simulator sold it and gave it back: its invoice
// live and charging no more nor less than its lines, the line's terms unchanged, and its
// live returns holding the units the simulator's returns took. Another user's change of
// the invoice or a return of the line made elsewhere leaves terms the model did not follow.
bool AsSold(db::Connection& db, const TLineKey& k, const TSoldLine& line) {
    const db::RecordSet rs = db.Query(
        "Select b.Qty, b.Price, b.Disc_a, b.TaxAmount, a.Items_cost, a.Net_cost - Coalesce(a.Extra_cost, 0), (Select "
        "Coalesce(Sum(r.Qty + Coalesce(r.Bonus_Qty, 0)), 0) From Trans_b r Join Trans_a h On h.Store_id = r.Store_id "
        "And h.Trans_type = r.Trans_type And h.Trans_ID = r.Trans_id Where r.Trans_type = 8 And r.Deleted = 0 And "
        "h.Deleted = 0 And h.Store_id = a.Store_id And h.Serial_id = a.Trans_ID And r.Return_id = b.Row_id) From "
        "Trans_b b Join Trans_a a On a.Store_id = b.Store_id And a.Trans_type = b.Trans_type And a.Trans_ID = "
        "b.Trans_id Where a.Deleted = 0 And b.Deleted = 0 And b.Trans_type = 7 And b.Store_id = ? And b.Trans_id = ? "
        "And b.Row_id = ?",
        {std::get<0>(k), std::get<1>(k), std::get<2>(k)});
    if (rs.Empty()) return false;
    // Its net is its items as the firm's rounding left them when they were written.
    const Currency items = Amount(rs.Value(0, 4));
    const int rounding = ModelInUse() ? RoundingOf(*ModelInUse(), 7, std::get<0>(k), std::get<1>(k), items) : 0;
    return Amount(rs.Value(0, 0)) == line.qty && Amount(rs.Value(0, 1)) == line.price &&
           Amount(rs.Value(0, 2)) == line.disc && FloatAmount(rs.Value(0, 3)) == line.tax &&
           RoundTotal(rounding, items) == Amount(rs.Value(0, 5)) && Amount(rs.Value(0, 6)) == line.returned;
}

// The items sold on terms: the taxed item, and A1 in pieces and in cartons of 12.
const std::vector<TItemChoice>& TermItems() {
    static const std::vector<TItemChoice> items{{"A4", 1, 1}, {"A4", 1, 1}, {"A1", 1, 1}, {"A1", 2, 12}};
    return items;
}

// What the stored sales line holds against what the simulator says it should.
void CompareLine(TModel& m, db::Connection& db, const TLineKey& k, const TSoldLine& want) {
    const db::RecordSet rs = db.Query(
        "Select Qty, Price, Disc_a, TaxAmount From Trans_b Where Store_id = ? And Trans_type = 7 And Trans_id = ? And "
        "Row_id = ?",
        {std::get<0>(k), std::get<1>(k), std::get<2>(k)});
    if (rs.Empty()) return;
    const std::pair<const char*, std::pair<Currency, Currency>> fields[] = {
        {"quantity", {want.qty, Amount(rs.Value(0, 0))}},
        {"price", {want.price, Amount(rs.Value(0, 1))}},
        {"discount", {want.disc, Amount(rs.Value(0, 2))}},
        {"tax", {want.tax, FloatAmount(rs.Value(0, 3))}}};
    for (const auto& [what, values] : fields)
        if (values.first != values.second)
            m.termBreaches.push_back(KeyText(k) + " of " + want.item + ": its " + what + " should be " +
                                     values.first.ToString() + ", the shop says " + values.second.ToString());
}

// The header of a document against what the simulator says its items come to, and its net
// (the items' as the firm's rounding leaves them, when given).
void CompareNet(TModel& m, db::Connection& db, int type, int32_t store, int32_t number, Currency want,
                std::optional<Currency> rounded = std::nullopt) {
    const db::RecordSet rs = db.Query(
        "Select Items_cost, Net_cost From Trans_a Where Deleted = 0 And Store_id = ? And Trans_type = ? And "
        "Trans_ID = ?",
        {store, type, number});
    if (rs.Empty()) return;
    const std::string what =
        (type == 7 ? "invoice " : "return ") + std::to_string(number) + " of store " + std::to_string(store);
    const Currency net = rounded.value_or(want);
    if (Amount(rs.Value(0, 0)) != want || Amount(rs.Value(0, 1)) != net)
        m.termBreaches.push_back(what + " should come to " + want.ToString() + " (" + net.ToString() +
                                 " net), the shop says " +
                                 Amount(rs.Value(0, 0)).ToString() + " for its items and " +
                                 Amount(rs.Value(0, 1)).ToString() + " net");
}


// What `units` of the sold line move in its store, part by part for a kit (the parts it
// took when it was sold).
std::map<std::string, Currency> MovedBy(const TSoldLine& line, Currency units) {
    return Moved(line.item, units * line.factor, line.parts);
}

// Whether taking `units` of the line out of the store on `day` would need more of an item
// than is free now, or than the store holds on that day or any day after it (a return dated
// before today takes its units out from its own day on).
bool Short(const TModel& m, int32_t store, const TSoldLine& line, Currency units, int32_t day) {
    for (const auto& [item, base] : MovedBy(line, units))
        if (base > std::min(Free(m, store, item), LowestStockFrom(m, store, item, day))) return true;
    return false;
}

void MoveStock(TModel& m, int32_t store, const TSoldLine& line, Currency units) {
    for (const auto& [item, base] : MovedBy(line, units)) m.stock[{store, item}] += base;
}

// A line of a kit or in the pack unit, kept where the item's screen looks before it lets a
// recipe or a factor change.
void Remember(TModel& m, const TSoldLine& line, const TLineRef& ref) {
    if (!line.parts.empty()) m.kitLines[line.item].push_back(ref);
    if (line.item == kPackItem && line.unit == kPackUnit) m.pack.lines.push_back(ref);
}

// What the invoice charged for each unit of the line: its share of the invoice's total as
// the firm's rounding left it, else what the line itself charged.
Currency UnitValueOf(const TInvoiceCredits& credits, const TLineKey& key, const TSoldLine& line) {
    const auto at = credits.unitValue.find(std::get<2>(key));
    return at != credits.unitValue.end() ? at->second : line.UnitValue();
}

int32_t LastRow(db::Connection& db, int type, int32_t store, int32_t number) {
    const Variant v =
        db.Scalar("Select Max(Row_id) From Trans_b Where Store_id = ? And Trans_type = ? And Trans_id = ?",
                  {store, type, number});
    return v.IsNothing() ? 0 : v.AsInt();
}

// The date the screen gave a saved document (its user typed none): the month its money
// lies in, which the model cannot know beforehand.
int32_t DocumentDate(db::Connection& db, int type, int32_t store, int32_t number) {
    const Variant v = db.Scalar("Select Trans_date From Trans_a Where Store_id = ? And Trans_type = ? And Trans_id = ?",
                                {store, type, number});
    return v.IsNothing() ? 0 : v.AsInt();
}

}  // namespace

// A credit invoice of the class customer from the user's own store: one to three lines of
// whole units of the items given, the price the screen offers or one typed. A line is
// refused only when the store lacks the units (of a kit, the parts) or the class's discount
// of the price offered exceeds the price.
TOutcome SellOnTerms(TShop& shop, TActor& a, TDraw& d, const std::vector<TItemChoice>& items,
                     const std::function<void(TOutcome&)>& midway) {
    TOutcome out;
    TUiTester& ui = a.session->Ui();
    TModel& m = shop.Model();
    db::Connection& db = shop.Db();
    auto& f = a.session->Open<TSalesInvoice>();
    out.text = "sells on terms to customer " + std::to_string(kClassCustomer) + ":";
    if (!SaveNewHeader(ui, f, out, [&] { Type(ui, f.xCust_id, std::to_string(kClassCustomer)); })) return out;
    m.raisesDebt = true;
    const int32_t store = StoreOf(f), number = f.CurrentNumber();
    if (midway) midway(out);
    Currency charged;
    const int lines = 1 + d.Below(3);
    for (int l = 0; l < lines; ++l) {
        const TItemChoice& i = d.Of(items);
        const std::string qty = d.Of(std::vector<std::string>{"1", "2", "3", "5"});
        const std::string typed = d.Of(std::vector<std::string>{"", "", "10", "3.3333", "0.0001", "7.5"});
        const int64_t before = Count(db, "Trans_b");
        ui.Click(f.btnAdd2);
        TypeCell(ui, f, "Item_id", i.item);
        const bool unitTyped = TypeCell(ui, f, "Unit_id", std::to_string(i.unit));
        const int factor = unitTyped ? i.factor : 1;
        // The price the screen offers (an earlier sale's, else the unit's) is the one number
        // of the line the simulator does not follow; the class's discount is of that price.
        TSoldLine line{i.item,     Currency(factor),       Qty(qty), Currency(), Currency(), Currency(),
                       Currency(), unitTyped ? i.unit : 1, {}};
        if (const auto kit = m.kits.find(i.item); kit != m.kits.end()) line.parts = kit->second;
        const Currency offered = f.db2.FieldByName("Price").AsCurrency();
        line.price = typed.empty() ? offered : Qty(typed);
        line.disc = PercentOf(offered, kClassPercent);
        // The class's percent stays the line's while its price is the one offered; a typed
        // price keeps the discount's amount and sets the percent that amount is of it.
        line.percent = typed.empty() ? Currency(kClassPercent) : Currency();
        // The firm's tax as the clerks last saved it, which a new line takes as it is saved.
        line.tax = WebTaxOf(m, i.item, line.price);
        line.exactTax = TaxedItem(i.item) ? ExactTaxOf(m, line.price) : 0.0;
        if (!typed.empty()) TypeCell(ui, f, "Price", typed);
        TypeCell(ui, f, "Qty", qty);
        ui.Click(f.btnSave2);
        TakeMessages(ui, out);
        const bool taken = Count(db, "Trans_b") > before;
        if (!taken && Editing(f.db2)) ui.Click(f.btnCancel2);
        TakeMessages(ui, out);
        // Refused rightly when the store's free units fall short; taken wrongly beyond what it holds.
        bool lacking = false;
        for (const auto& [item, base] : MovedBy(line, line.qty))
            lacking = lacking || base > (taken ? m.Stock(store, item) : Free(m, store, item));
        const bool overDiscounted = line.disc > line.price;
        const std::string said = " " + Describe(i, qty) + " at " + line.price.ToString() + " less " +
                                 line.disc.ToString() + " tax " + line.tax.ToString();
        out.text += said + (taken ? ";" : " refused;");
        if (taken == (lacking || overDiscounted))
            m.termBreaches.push_back("sale of store " + std::to_string(store) + said +
                                     (taken ? " taken though " + std::string(lacking ? "the store lacks the units"
                                                                                     : "its discount exceeds its price")
                                            : " refused though nothing refuses it (" +
                                                  (out.messages.empty() ? "" : out.messages.back()) + ")"));
        if (!taken) continue;
        out.accepted = true;
        const TLineKey key{store, number, LastRow(db, 7, store, number)};
        CompareLine(m, db, key, line);
        MoveStock(m, store, line, -line.qty);
        Remember(m, line, {"Trans_b", store, 7, number, std::get<2>(key)});
        charged += line.Charge();
        m.soldLines[key] = line;
    }
    Leave(ui, f, out);
    if (!out.accepted) return out;
    const Currency net = RoundTotal(m.totalsRounding, charged);
    CompareNet(m, db, 7, store, number, charged, net);
    m.stepDate = DocumentDate(db, 7, store, number);
    m.money.customers[kClassCustomer] += net;
    return out;
}

TOutcome SaleOnTerms(TShop& shop, TActor& a, TDraw& d) { return SellOnTerms(shop, a, d, TermItems()); }

TOutcome SaleOnTermsWhile(TShop& shop, TActor& a, TDraw& d, const std::function<void(TOutcome&)>& midway) {
    return SellOnTerms(shop, a, d, TermItems(), midway);
}

// One line sold on terms given back in the user's own store: one unit, two, what is left
// of it, or one more than that. The return credits what the units were charged.
TOutcome ReturnOnTerms(TShop& shop, TActor& a, TDraw& d) {
    TOutcome out;
    TModel& m = shop.Model();
    db::Connection& db = shop.Db();
    // Mostly a line with something left to give back.
    const bool withLeft = d.Chance(80);
    std::vector<TLineKey> keys;
    for (const auto& [k, line] : m.soldLines)
        if (std::get<0>(k) == a.spec->store && (!withLeft || line.returned < line.qty)) keys.push_back(k);
    out.text = "returns on terms";
    if (keys.empty()) {
        out.text += ": nothing sold on terms yet";
        return out;
    }
    const TLineKey key = d.Of(keys);
    TSoldLine& line = m.soldLines[key];
    out.text += " from " + KeyText(key);
    if (!AsSold(db, key, line)) {
        out.text += ": changed since by another user, no longer followed";
        m.soldLines.erase(key);
        return out;
    }
    const Currency left = line.qty - line.returned;
    const std::string qty = d.Of(std::vector<std::string>{"1", "2", Whole(left), Whole(left + Currency(1))});
    out.accepted = GiveBackOnTerms(shop, a, key, qty, out) != 0;
    return out;
}

int32_t GiveBackOnTerms(TShop& shop, TActor& a, const std::tuple<int32_t, int32_t, int32_t>& key,
                        const std::string& qty, TOutcome& out) {
    TModel& m = shop.Model();
    db::Connection& db = shop.Db();
    TSoldLine& line = m.soldLines.at(key);
    const Currency left = line.qty - line.returned;
    TUiTester& ui = a.session->Ui();
    auto& f = a.session->Open<TSalesReject>();
    // Another return of the invoice may carry an extra cost: the shop refuses what would
    // credit more than the invoice charged.
    const TInvoiceCredits credits = InvoiceCredits(shop, 8, std::get<0>(key), std::get<1>(key));
    const size_t told = out.messages.size();
    const std::optional<bool> saved = ReturnSoldUnits(m, ui, db, f, f.xSerial_id, std::get<1>(key), "SalesSelectItem",
                                                      std::get<2>(key), "Trans_b", qty, left, Whole(left), out,
                                                      line.factor);
    if (!saved) return 0;
    const bool taken = *saved;
    const Currency q = Qty(qty);
    // A line sold in whole units comes back in whole units.
    const bool whole = q.Raw() % Currency(1).Raw() == 0;
    const Currency credit = credits.CreditOf(q, UnitValueOf(credits, key, line), credits.paidBack);
    const Currency net = ReturnNet(m, credits, credit);
    const bool within = whole && q >= Currency(1) && q <= left && credits.credited + net <= credits.charged;
    out.text += ": " + qty + " of " + line.item + " with " + Whole(left) + " left" + (taken ? "" : " refused");
    if (taken != within)
        m.termBreaches.push_back(out.text + (taken ? ", taken though " + std::string(whole ? "more than is left"
                                                                                           : "the line was sold whole")
                                                   : ", though nothing refuses it (" +
                                                         (out.messages.empty() ? "" : out.messages.back()) + ")"));
    // Refused aloud: the user is told why.
    if (!taken && !whole && out.messages.size() == told)
        m.termBreaches.push_back(out.text + " without telling the user why");
    if (!taken) {
        Leave(ui, f, out);
        return 0;
    }
    const int32_t store = StoreOf(f), number = f.CurrentNumber();
    Leave(ui, f, out);
    CompareNet(m, db, 8, store, number, credit, net);
    m.stepDate = DocumentDate(db, 8, store, number);
    MoveStock(m, store, line, q);
    Remember(m, line, {"Trans_b", store, 8, number, LastRow(db, 8, store, number)});
    m.money.customers[kClassCustomer] -= net;
    line.returned += q;
    m.returnsMade[{store, number}] = {key, q};
    return number;
}

namespace {

// Whether the return on terms and the line it gave back are still as the simulator made
// them: another user's change of either leaves terms the model did not follow.
bool ReturnAsMade(const TModel& m, db::Connection& db, const std::pair<int32_t, int32_t>& made) {
    const TReturnMade& r = m.returnsMade.at(made);
    const auto sold = m.soldLines.find(r.line);
    return sold != m.soldLines.end() && AsSold(db, r.line, sold->second) &&
           Kept(db, "Trans_b", "Qty",
                "Trans_type = 8 And Deleted = 0 And Store_id = " + std::to_string(made.first) +
                    " And Trans_id = " + std::to_string(made.second)) == r.qty;
}

}  // namespace

std::vector<std::pair<int32_t, int32_t>> ReturnsStillAsMade(TModel& m, db::Connection& db, int32_t store,
                                                            bool forget) {
    std::vector<std::pair<int32_t, int32_t>> made, changed;
    for (const auto& [k, r] : m.returnsMade)
        if (k.first == store) (ReturnAsMade(m, db, k) ? made : changed).push_back(k);
    if (forget)
        for (const auto& k : changed) m.returnsMade.erase(k);
    return made;
}

// A return made on terms opened again: its line retyped to another number of units (within
// what the sold line has left beside it, else refused) or the whole return deleted. Drawn
// among the returns still as made, so that another user's change does not stand in for it.
TOutcome ReturnChange(TShop& shop, TActor& a, TDraw& d) {
    TOutcome out;
    TModel& m = shop.Model();
    db::Connection& db = shop.Db();
    const std::vector<std::pair<int32_t, int32_t>> made = ReturnsStillAsMade(m, db, a.spec->store, true);
    out.text = "changes a return on terms";
    if (made.empty()) {
        out.text += ": none made yet, or all changed since by another user";
        return out;
    }
    const auto [store, number] = d.Of(made);
    TReturnMade& r = m.returnsMade[{store, number}];
    out.text += " " + std::to_string(number) + " of store " + std::to_string(store);
    TSoldLine& line = m.soldLines.at(r.line);
    TUiTester& ui = a.session->Ui();
    auto& f = OpenOnNumber<TSalesReject>(a, number, out);
    if (f.CurrentNumber() != number || StoreOf(f) != store) {
        out.text += ": not found";
        m.termBreaches.push_back(out.text);
        Leave(ui, f, out);
        return out;
    }
    const Currency room = line.qty - line.returned + r.qty;
    // Units the return brought in may since be sold or booked: taking them out again is
    // rightly refused when the store's free units fall short.
    const int32_t returned = DocumentDate(db, 8, store, number);
    const auto shortOf = [&](Currency q) { return Short(m, store, line, r.qty - q, returned); };
    const TInvoiceCredits credits = InvoiceCredits(shop, 8, store, std::get<1>(r.line));
    // What the return credits now, as the model figured it when it was saved, and what it
    // would credit with q units, beside what the invoice's other returns brought back.
    const TModel::TReturnCredit kept = m.returnCredits[{8, store, number, 0}];
    const Currency creditBefore = kept.credit;
    const auto creditWith = [&](Currency q) {
        return credits.CreditOf(q, UnitValueOf(credits, r.line, line), credits.paidBack - r.qty);
    };
    // Rounded with the invoice's other returns; a deleted return credits nothing.
    const auto netWith = [&](Currency q) {
        return q <= Currency() ? Currency() : ReturnNet(m, credits, creditWith(q), &kept);
    };
    // Within the invoice's charge, and within what the units left back were charged while
    // another return holds the cut's rest.
    const auto fits = [&](Currency q) {
        std::map<int32_t, Currency> back = credits.paidBackByRow;
        back[std::get<2>(r.line)] += q - r.qty;
        const auto self = credits.goodsOf.find(number);
        const Currency goods = credits.goodsCredited - (self == credits.goodsOf.end() ? Currency() : self->second) +
                               creditWith(q);
        return credits.credited - creditBefore + netWith(q) <= credits.charged && credits.WithinUnitsBack(goods, back);
    };
    Currency now = r.qty;
    if (d.Chance(60)) {
        // Another number than the return holds: the same one would change nothing.
        std::vector<std::string> others;
        for (const std::string& q : {std::string("1"), std::string("2"), Whole(room), Whole(room + Currency(1))})
            if (Qty(q) != r.qty) others.push_back(q);
        const std::string qty = d.Of(others);
        const Currency q = Qty(qty);
        ui.Run([&] { f.db2.First(); });
        TypeCell(ui, f, "Qty", qty);
        ui.Click(f.btnSave2);
        TakeMessages(ui, out);
        if (Editing(f.db2)) ui.Click(f.btnCancel2);
        Leave(ui, f, out);
        now = Kept(db, "Trans_b", "Qty",
                   "Trans_type = 8 And Deleted = 0 And Store_id = " + std::to_string(store) +
                       " And Trans_id = " + std::to_string(number));
        out.text += ": its line to " + qty + " with room for " + Whole(room) + (now == q ? "" : " refused");
        if ((now == q) != (q >= Currency(1) && q <= room && fits(q)) && q != r.qty && (now == q || !shortOf(q)))
            m.termBreaches.push_back(out.text +
                                     (now == q ? ", taken though more than is left" : ", though nothing refuses it"));
        if (now != q && now != r.qty) m.termBreaches.push_back(out.text + ": the line holds " + now.ToString());
    } else {
        ui.Click(f.btnDel);
        TakeMessages(ui, out);
        Leave(ui, f, out);
        const Variant deleted = db.Scalar(
            "Select Deleted From Trans_a Where Store_id = ? And Trans_type = 8 And Trans_ID = ?", {store, number});
        now = deleted.IsNothing() || deleted.AsInt() != 0 ? Currency() : r.qty;
        out.text += now == Currency() ? ": deleted" : ": its deletion refused";
        if (now != Currency() && !shortOf(Currency()) && fits(Currency()))
            m.termBreaches.push_back(out.text + " though nothing refuses it");
    }
    if (now == r.qty) return out;
    out.accepted = true;
    m.raisesDebt = true;
    m.stepDate = DocumentDate(db, 8, store, number);
    m.stockDate = m.stepDate;
    MoveStock(m, store, line, now - r.qty);
    // Figured while the return still counts its units as they were: the units the invoice's
    // other returns brought back are what decides whether this one takes the cut's rest.
    const Currency creditNow = creditWith(now), netNow = netWith(now);
    m.money.customers[kClassCustomer] -= netNow - creditBefore;
    line.returned += now - r.qty;
    if (now == Currency()) {
        m.returnsMade.erase({store, number});
        return out;
    }
    r.qty = now;
    CompareNet(m, db, 8, store, number, creditNow, netNow);
    return out;
}

Currency TSoldLine::UnitValue() const {
    if (qty <= Currency()) return Currency();
    return Currency::FromRaw(int64_t(__int128(Charge().Raw()) * 10000 / qty.Raw()));
}

std::vector<std::string> SoldTerms(db::Connection&, const TModel& model) { return model.termBreaches; }

}  // namespace tallyra::simulation
