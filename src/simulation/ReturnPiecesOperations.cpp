// Goods sold on terms given back in pieces: a fresh credit invoice of one item (pieces of A1,
// cartons of A1, the taxed A4 at an odd price) whose lines come back in several returns, in
// whole units and in fractions of the unit the line was sold in (half a carton is six
// pieces), which a line sold in whole units refuses aloud; one of the returns deleted; then
// what is left of every line given back again. The model figures each return's credit
// itself, and once every unit is back the invoice's returns together credit exactly what it
// charged, however the firm rounds totals and in whichever order the pieces came back.
#include "sales/Sales_Reject.h"
#include "simulation/ShopWorld.h"

namespace tallyra::simulation {

namespace {

using TLineKey = std::tuple<int32_t, int32_t, int32_t>;

// The customer the lines are sold on terms to.
inline constexpr int kClassCustomer = 3;

std::string Whole(Currency q) { return std::to_string(q.Trunc()); }

// The return of the store deleted on its own screen: its units leave the store again and
// its credit is taken back, unless the store no longer holds them free.
void DeleteReturn(TShop& shop, TActor& a, int32_t store, int32_t number, TOutcome& out) {
    TModel& m = shop.Model();
    db::Connection& db = shop.Db();
    const TReturnMade made = m.returnsMade.at({store, number});
    TSoldLine& line = m.soldLines.at(made.line);
    // What the return credits, as the model figured it when it was saved; without it the
    // others stay within what the units they give back were charged (WithinUnitsBack).
    const TInvoiceCredits credits = InvoiceCredits(shop, 8, store, std::get<1>(made.line));
    std::map<int32_t, Currency> back = credits.paidBackByRow;
    back[std::get<2>(made.line)] -= made.qty;
    const auto self = credits.goodsOf.find(number);
    const bool within = credits.WithinUnitsBack(
        credits.goodsCredited - (self == credits.goodsOf.end() ? Currency() : self->second), back);
    const Currency credited = m.returnCredits[{8, store, number, 0}].credit;
    const Currency base = Product(made.qty, line.factor);
    out.text += "; deletes return " + std::to_string(number);
    if (!DeleteOnItsScreen<TSalesReject>(a, number, out)) {
        m.termBreaches.push_back(out.text + ": its screen does not reach it");
        return;
    }
    const Variant deleted =
        db.Scalar("Select Deleted From Trans_a Where Store_id = ? And Trans_type = 8 And Trans_ID = ?", {store, number});
    if (deleted.IsNothing() || deleted.AsInt() == 0) {
        out.text += ": refused";
        if (base <= Free(m, store, line.item) && within)
            m.termBreaches.push_back(out.text + " though nothing refuses it");
        return;
    }
    out.text += ": deleted";
    m.stock[{store, line.item}] -= base;
    m.money.customers[kClassCustomer] += credited;
    line.returned -= made.qty;
    m.returnsMade.erase({store, number});
}

// With every paid unit of the invoice back, its live returns together credit what it
// charged: by the model's own figures, and as the shop's headers say.
void CreditedWhole(TShop& shop, int32_t store, int32_t invoice, TOutcome& out) {
    TModel& m = shop.Model();
    const TInvoiceCredits credits = InvoiceCredits(shop, 8, store, invoice);
    if (credits.bought <= Currency() || credits.paidBack < credits.bought) return;
    const Variant said = shop.Db().Scalar(
        "Select Coalesce(Sum(Net_cost), 0) From Trans_a Where Store_id = ? And Trans_type = 8 And Serial_id = ? And "
        "Deleted = 0",
        {store, invoice});
    const Currency shopSays = Amount(said);
    const std::string what = "invoice " + std::to_string(invoice) + " of store " + std::to_string(store) +
                             ", every unit back, charged " + credits.charged.ToString();
    if (credits.credited != credits.charged)
        m.termBreaches.push_back(what + ": its returns credit " + credits.credited.ToString() + " by the model");
    if (shopSays != credits.charged)
        m.termBreaches.push_back(what + ": its returns credit " + shopSays.ToString() + " as the shop says");
    out.text += "; every unit back, credited " + shopSays.ToString() + " of " + credits.charged.ToString();
}

}  // namespace

TOutcome ReturnInPieces(TShop& shop, TActor& a, TDraw& d) {
    TModel& m = shop.Model();
    static const std::vector<TItemChoice> items{{"A1", 1, 1}, {"A1", 2, 12}, {"A4", 1, 1}};
    std::set<TLineKey> before;
    for (const auto& [key, line] : m.soldLines) before.insert(key);
    TOutcome out = SellOnTerms(shop, a, d, {d.Of(items)});
    std::vector<TLineKey> sold;
    for (const auto& [key, line] : m.soldLines)
        if (!before.count(key)) sold.push_back(key);
    if (sold.empty()) {
        out.text += "; nothing sold to give back";
        return out;
    }
    const int32_t store = std::get<0>(sold.front()), invoice = std::get<1>(sold.front());
    // The pieces: a unit or two, half a unit or one and a half (six or eighteen pieces of a
    // carton), what is left of the line, or one more than that.
    std::vector<int32_t> made;
    const int pieces = 2 + d.Below(2);
    for (int p = 0; p < pieces; ++p) {
        const TLineKey key = d.Of(sold);
        const TSoldLine& line = m.soldLines.at(key);
        const Currency left = line.qty - line.returned;
        const std::string qty =
            d.Of(std::vector<std::string>{"1", "1", "2", "0.5", "1.5", Whole(left), Whole(left + Currency(1))});
        out.text += "; gives back row " + std::to_string(std::get<2>(key));
        if (const int32_t number = GiveBackOnTerms(shop, a, key, qty, out)) made.push_back(number);
    }
    if (!made.empty() && d.Chance(75)) DeleteReturn(shop, a, store, made[size_t(d.Below(int(made.size())))], out);
    // What is left of each line given back again, a line a return.
    for (const TLineKey& key : sold) {
        const TSoldLine& line = m.soldLines.at(key);
        if (line.returned >= line.qty) continue;
        out.text += "; gives back the rest of row " + std::to_string(std::get<2>(key));
        GiveBackOnTerms(shop, a, key, Whole(line.qty - line.returned), out);
    }
    CreditedWhole(shop, store, invoice, out);
    return out;
}

}  // namespace tallyra::simulation
