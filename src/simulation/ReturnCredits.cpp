// What a return against an invoice credits its party, by the simulator's own arithmetic: each
// paid unit given back credits what the invoice charged for it (the invoice line's gross, its
// tax in and its own discount off, sharing the invoice's goods charge, its header discount
// off, as the gross shares the items, spread over the line's paid units and cut at the
// fourth decimal so that units given back one by one never credit more than was charged);
// a free unit credits nothing; the return that brings back the invoice's last paid unit
// also takes what the cut left of the goods charge; the return's own extra cost is added
// and its discount taken off. A price the user typed on a sales return line below what the
// unit was charged is the line's price.
//
// The figures never come from what the return's lines or header store: those are what the
// model checks. A return keeps the figure the model gave it while its lines and header stay
// as they were, as the shop keeps a saved return's amounts until it is saved again.
#include <algorithm>
#include <sstream>

#include "simulation/ReturnRests.h"
#include "simulation/ShopWorld.h"

namespace tallyra::simulation {

namespace {

// What an invoice charged for each paid unit of each of its live lines, by row, and what
// settles it when every paid unit has come back.
struct TInvoiceUnits {
    std::map<int32_t, Currency> unitValue;
    Currency charge, valued, bought, extra;
    std::map<int32_t, std::pair<Currency, Currency>> gross;  // each line's paid units and gross
};

// gross x charge / (items x qty) on the raw four-decimal values, cut toward zero; without
// items to share, gross / qty.
Currency UnitShare(Currency gross, Currency qty, Currency items, Currency charge) {
    if (qty <= Currency()) return Currency();
    const bool shared = items > Currency();
    if (shared && charge <= Currency()) return Currency();
    const __int128 scale = 10000;
    const __int128 numerator = __int128(gross.Raw()) * (shared ? charge.Raw() : scale) * scale;
    const __int128 denominator = __int128(shared ? items.Raw() : scale) * qty.Raw();
    return Currency::FromRaw(int64_t(numerator / denominator));
}

// Each line's paid units and gross, by row: what each paid unit was charged, the lines
// sharing the items less the header's discount.
using TGrossLines = std::map<int32_t, std::pair<Currency, Currency>>;
std::map<int32_t, Currency> ChargedUnits(const TGrossLines& lines, Currency discount, Currency& charge) {
    Currency items;
    for (const auto& [row, line] : lines) items += line.second;
    charge = items - discount;
    std::map<int32_t, Currency> units;
    for (const auto& [row, line] : lines) units[row] = UnitShare(line.second, line.first, items, charge);
    return units;
}

// Each line's units and gross by row, from rows of (row, quantity, price, discount, its
// percent and, where taxed, the tax per unit): the tax in, the discount off (LineCharge).
TGrossLines GrossLines(const db::RecordSet& lines, bool taxed) {
    TGrossLines gross;
    for (size_t r = 0; r < lines.RowCount(); ++r) {
        const Currency qty = Amount(lines.Value(r, 1));
        const double tax = taxed && !lines.Value(r, 5).IsNothing() ? lines.Value(r, 5).AsFloat() : 0.0;
        gross[lines.Value(r, 0).AsInt()] = {qty, LineCharge({.qty = qty,
                                                             .amount = Amount(lines.Value(r, 2)),
                                                             .discount = Amount(lines.Value(r, 3)),
                                                             .percent = Amount(lines.Value(r, 4)),
                                                             .unitTax = tax})};
    }
    return gross;
}

TInvoiceUnits InvoiceUnits(db::Connection& db, int invoiceType, int32_t store, int32_t invoice) {
    TInvoiceUnits units;
    const db::RecordSet header = db.Query(
        "Select Disc_a, Extra_cost, Cust_id From Trans_a Where Store_id = ? And Trans_type = ? And Trans_ID = ? And "
        "Deleted = 0",
        {store, invoiceType, invoice});
    if (header.Empty()) return units;
    units.extra = Amount(header.Value(0, 1));
    const db::RecordSet lines = db.Query(std::string("Select Row_id, Qty, ") + (invoiceType == 5 ? "Cost" : "Price") +
                                             ", Disc_a, Disc_b, TaxAmount From Trans_b Where Store_id = ? And Trans_type = ? "
                                             "And Trans_id = ? And Deleted = 0",
                                         {store, invoiceType, invoice});
    const TGrossLines gross = GrossLines(lines, true);
    units.gross = gross;
    units.unitValue = ChargedUnits(gross, Amount(header.Value(0, 0)), units.charge);
    // The goods charge is what the invoice's total came to under the firm's rounding, less its
    // extra cost: its units share the rounding (the cash customer's invoices are not rounded).
    const bool cashCustomer = invoiceType == 7 && !header.Value(0, 2).IsNothing() && header.Value(0, 2).AsInt() == 0;
    if (const TModel* m = ModelInUse(); m && !cashCustomer) {
        const Currency total = units.charge + units.extra;
        const Currency charge = RoundTotal(RoundingOf(*m, invoiceType, store, invoice, total), total) - units.extra;
        if (charge != units.charge) {
            Currency items;
            for (const auto& [row, line] : gross) items += line.second;
            units.charge = charge;
            for (const auto& [row, line] : gross) units.unitValue[row] = UnitShare(line.second, line.first, items, charge);
        }
    }
    for (const auto& [row, line] : gross) {
        units.valued += Product(line.first, units.unitValue[row]);
        units.bought += line.first;
    }
    return units;
}

// A live return as stored: its party, date, invoice, extra cost and discount, and its lines
// (row, the invoice row it gives back, paid and free units).
struct TStoredReturn {
    int32_t party = 0, date = 0, invoice = 0;
    Currency extra, discount;
    struct TLine {
        int32_t row = 0, invoiceRow = 0;
        Currency paid, bonus;
    };
    std::vector<TLine> lines;
    std::string Shape() const {
        std::ostringstream s;
        s << party << '|' << date << '|' << invoice << '|' << extra.ToString() << '|' << discount.ToString();
        for (const TLine& l : lines)
            s << ';' << l.row << ',' << l.invoiceRow << ',' << l.paid.ToString() << ',' << l.bonus.ToString();
        return s.str();
    }
};

using TReturnKey = std::pair<int32_t, int32_t>;  // store, number

std::map<TReturnKey, TStoredReturn> StoredReturns(db::Connection& db, int type) {
    std::map<TReturnKey, TStoredReturn> returns;
    const db::RecordSet headers =
        db.Query(std::string("Select Store_id, Trans_ID, ") + (type == 6 ? "Vendor_id" : "Cust_id") +
                 ", Trans_date, Serial_id, Extra_cost, Disc_a From Trans_a Where Trans_type = ? And Deleted = 0",
                 {type});
    for (size_t r = 0; r < headers.RowCount(); ++r) {
        TStoredReturn& ret = returns[{headers.Value(r, 0).AsInt(), headers.Value(r, 1).AsInt()}];
        const auto whole = [&](int c) { return headers.Value(r, c).IsNothing() ? 0 : headers.Value(r, c).AsInt(); };
        ret.party = whole(2);
        ret.date = whole(3);
        ret.invoice = whole(4);
        ret.extra = Amount(headers.Value(r, 5));
        ret.discount = Amount(headers.Value(r, 6));
    }
    const db::RecordSet lines = db.Query(
        "Select b.Store_id, b.Trans_id, b.Row_id, b.Return_id, b.Qty, b.Bonus_Qty From Trans_b b Join Trans_a a On "
        "a.Store_id = b.Store_id And a.Trans_type = b.Trans_type And a.Trans_ID = b.Trans_id Where b.Trans_type = ? "
        "And b.Deleted = 0 And a.Deleted = 0 Order By b.Store_id, b.Trans_id, b.Row_id",
        {type});
    for (size_t r = 0; r < lines.RowCount(); ++r) {
        const auto at = returns.find({lines.Value(r, 0).AsInt(), lines.Value(r, 1).AsInt()});
        if (at == returns.end()) continue;
        at->second.lines.push_back({lines.Value(r, 2).AsInt(),
                                    lines.Value(r, 3).IsNothing() ? 0 : lines.Value(r, 3).AsInt(),
                                    Amount(lines.Value(r, 4)), Amount(lines.Value(r, 5))});
    }
    return returns;
}

// What every live return of the type credits by the model's own arithmetic, its kept figure
// brought up to date, by store and number, with the invoice each gives back to.
struct TFiguredReturn {
    int32_t invoice = 0;
    const TModel::TReturnCredit* kept = nullptr;
    Currency units;  // paid and free units its lines give back
    Currency paid;   // the paid ones
    Currency goods;  // what its lines credit (the cut's rest in), its extra cost and discount left out
    std::map<int32_t, Currency> paidByRow;  // its paid units by the invoice row they give back
};
std::map<TReturnKey, TFiguredReturn> FigureReturns(TShop& shop, int type,
                                                   std::map<TReturnKey, TInvoiceUnits>& invoices) {
    db::Connection& db = shop.Db();
    TModel& m = shop.Model();
    const int invoiceType = type == 6 ? 5 : 7;
    const auto returns = StoredReturns(db, type);
    // The paid units every live return of an invoice brought back, by store and invoice.
    std::map<TReturnKey, Currency> back;
    for (const auto& [key, ret] : returns)
        for (const auto& line : ret.lines) back[{key.first, ret.invoice}] += line.paid;
    // The returns whose figure the model kept still stand as they were saved: by invoice,
    // what they credit before the firm's rounding and after it.
    std::map<TReturnKey, std::pair<Currency, Currency>> standing;
    std::vector<TReturnKey> saved;
    // Its date is no figure of a return: moved to another day, it keeps what it credits, in
    // the month of its new date.
    const auto undated = [](const std::string& shape) {
        const size_t first = shape.find('|'), second = first == std::string::npos ? first : shape.find('|', first + 1);
        return second == std::string::npos ? shape : shape.substr(0, first) + shape.substr(second);
    };
    for (const auto& [key, ret] : returns) {
        TModel::TReturnCredit& kept = m.returnCredits[{type, key.first, key.second, 0}];
        if (!kept.shape.empty() && undated(kept.shape) == undated(ret.Shape())) {
            kept.shape = ret.Shape();
            kept.date = ret.date;
            auto& both = standing[{key.first, ret.invoice}];
            both.first += kept.value;
            both.second += kept.credit;
        } else {
            saved.push_back(key);
        }
    }
    // Each return saved since is figured afresh: its lines at what the invoice charged for
    // their units, then rounded with the invoice's other returns, taking what the rounding
    // of them all leaves beside what the others credit.
    for (const TReturnKey& key : saved) {
        const TStoredReturn& ret = returns.at(key);
        auto at = invoices.find({key.first, ret.invoice});
        if (at == invoices.end())
            at = invoices.emplace(TReturnKey{key.first, ret.invoice}, InvoiceUnits(db, invoiceType, key.first, ret.invoice))
                     .first;
        const TInvoiceUnits& units = at->second;
        Currency credit;
        for (const auto& line : ret.lines) {
            const auto value = units.unitValue.find(line.invoiceRow);
            Currency price = value == units.unitValue.end() ? Currency() : value->second;
            const auto typed = m.returnPrices.find({key.first, type, key.second, line.row});
            if (typed != m.returnPrices.end() && typed->second >= Currency() && typed->second <= price)
                price = typed->second;
            credit += Product(line.paid, price);
        }
        if (units.bought > Currency() && back[{key.first, ret.invoice}] >= units.bought && units.charge > units.valued)
            credit += units.charge - units.valued;
        const Currency value = credit + ret.extra - ret.discount;
        auto& others = standing[{key.first, ret.invoice}];
        // The rounding never lifts the returns past what the invoice charged in all (an
        // unrounded invoice's whole given back credits what it took).
        Currency together = RoundTotal(m.totalsRounding, others.first + value);
        const Currency charged = units.charge + units.extra;
        if (units.bought > Currency() && others.first + value <= charged) together = std::min(together, charged);
        const Currency net = together - others.second;
        m.returnCredits[{type, key.first, key.second, 0}] = {ret.Shape(), ret.party, ret.date, net, value};
        others.first += value;
        others.second += net;
    }
    std::map<TReturnKey, TFiguredReturn> figured;
    for (const auto& [key, ret] : returns) {
        const TModel::TReturnCredit& kept = m.returnCredits[{type, key.first, key.second, 0}];
        Currency units, paid;
        std::map<int32_t, Currency> paidByRow;
        for (const auto& line : ret.lines) {
            units += line.paid + line.bonus;
            paid += line.paid;
            paidByRow[line.invoiceRow] += line.paid;
        }
        figured[key] = {ret.invoice, &kept, units, paid, kept.value - ret.extra + ret.discount, paidByRow};
    }
    // Returns no longer live credit nothing and are forgotten.
    for (auto it = m.returnCredits.begin(); it != m.returnCredits.end();)
        if (std::get<0>(it->first) == type && !returns.count({std::get<1>(it->first), std::get<2>(it->first)}))
            it = m.returnCredits.erase(it);
        else
            ++it;
    return figured;
}

}  // namespace

std::map<std::pair<int32_t, int32_t>, Currency> SettlingRests(db::Connection& db, int type) {
    const auto returns = StoredReturns(db, type);
    std::map<TReturnKey, Currency> back;
    for (const auto& [key, ret] : returns)
        for (const auto& line : ret.lines) back[{key.first, ret.invoice}] += line.paid;
    std::map<TReturnKey, TInvoiceUnits> invoices;
    std::map<TReturnKey, Currency> rests;
    for (const auto& [key, ret] : returns) {
        const TReturnKey invoice{key.first, ret.invoice};
        auto at = invoices.find(invoice);
        if (at == invoices.end())
            at = invoices.emplace(invoice, InvoiceUnits(db, type == 6 ? 5 : 7, key.first, ret.invoice)).first;
        const TInvoiceUnits& units = at->second;
        if (units.bought > Currency() && back[invoice] >= units.bought && units.charge > units.valued)
            rests[key] = units.charge - units.valued;
    }
    return rests;
}

std::map<int32_t, std::map<int32_t, Currency>> ReturnCreditsByMonth(TShop& shop, int type) {
    std::map<TReturnKey, TInvoiceUnits> invoices;
    std::map<int32_t, std::map<int32_t, Currency>> months;
    for (const auto& [key, ret] : FigureReturns(shop, type, invoices))
        months[MonthOf(ret.kept->date)][ret.kept->party] += ret.kept->credit;
    return months;
}

TInvoiceCredits InvoiceCredits(TShop& shop, int type, int32_t store, int32_t invoice) {
    std::map<TReturnKey, TInvoiceUnits> invoices;
    TInvoiceCredits out;
    for (const auto& [key, ret] : FigureReturns(shop, type, invoices))
        if (key.first == store && ret.invoice == invoice) {
            out.credited += ret.kept->credit;
            out.valued += ret.kept->value;
            out.returned += ret.units;
            out.paidBack += ret.paid;
            out.goodsCredited += ret.goods;
            out.goodsOf[key.second] = ret.goods;
            for (const auto& [row, paid] : ret.paidByRow) out.paidBackByRow[row] += paid;
        }
    auto at = invoices.find({store, invoice});
    const TInvoiceUnits units =
        at != invoices.end() ? at->second : InvoiceUnits(shop.Db(), type == 6 ? 5 : 7, store, invoice);
    // What the invoice charged, its total as the firm's rounding left it (InvoiceUnits).
    out.charged = std::max(Currency(), units.charge + units.extra);
    out.unitValue = units.unitValue;
    out.bought = units.bought;
    out.cutLeft = std::max(Currency(), units.charge - units.valued);
    out.goodsCharge = units.charge;
    out.lineGross = units.gross;
    return out;
}

bool TInvoiceCredits::WithinUnitsBack(Currency goods, const std::map<int32_t, Currency>& back) const {
    Currency units;
    for (const auto& [row, qty] : back) units += qty;
    if (bought <= Currency() || units >= bought) return true;
    Currency items;
    for (const auto& [row, line] : lineGross) items += line.second;
    // Each unit back at its line's gross per unit, times the goods charge's share of the
    // items, uncut: the cut values' rest is owed only once every paid unit is back.
    long double charged = 0;
    for (const auto& [row, qty] : back) {
        const auto at = lineGross.find(row);
        if (at == lineGross.end() || at->second.first <= Currency()) continue;
        charged += qty.ToDouble() * (long double)at->second.second.ToDouble() / at->second.first.ToDouble();
    }
    if (items > Currency()) charged = charged * goodsCharge.ToDouble() / items.ToDouble();
    return goods.ToDouble() <= charged + 0.00005L;
}

Currency TInvoiceCredits::CreditOf(Currency paid, Currency unitValue, Currency paidBackBesides) const {
    if (paid <= Currency()) return Currency();
    const bool last = bought > Currency() && paidBackBesides + paid >= bought;
    return Product(paid, unitValue) + (last ? cutLeft : Currency());
}

}  // namespace tallyra::simulation

namespace tallyra::simulation {

namespace {

// A till's sale by store, till and number.
using TSaleKey = std::tuple<int32_t, int32_t, int32_t>;

// What a till sale charged for each unit of each of its lines, by row: the line's gross
// (its price less its discount; a till leaves the tax out) sharing the sale's items less its
// header discount, spread over the line's units and cut at the fourth decimal. Its net, when
// asked: what it charged with its extra cost, never below nothing.
std::map<int32_t, Currency> SaleUnits(db::Connection& db, const TSaleKey& sale, Currency* net = nullptr) {
    const auto [store, till, number] = sale;
    const db::RecordSet header = db.Query(
        "Select Disc_a, Extra_cost From Trans_pos_a Where Store_id = ? And Trans_type = 7 And Cashier_id = ? And "
        "Trans_id = ?",
        {store, till, number});
    if (header.Empty()) return {};
    const db::RecordSet lines = db.Query(
        "Select Row_id, Qty, Price, Disc_a, Disc_b From Trans_pos_b Where Store_id = ? And Trans_type = 7 And Cashier_id = ? "
        "And Trans_id = ?",
        {store, till, number});
    Currency charge;
    std::map<int32_t, Currency> units = ChargedUnits(GrossLines(lines, false), Amount(header.Value(0, 0)), charge);
    if (net) *net = std::max(Currency(), charge + Amount(header.Value(0, 1)));
    return units;
}

// What a till return's lines take back at what their units were charged.
Currency TakenBack(const std::vector<std::pair<int32_t, Currency>>& lines, const std::map<int32_t, Currency>& units) {
    Currency taken;
    for (const auto& [row, qty] : lines) {
        const auto value = units.find(row);
        taken += Product(qty, value == units.end() ? Currency() : value->second);
    }
    return taken;
}

}  // namespace

std::map<int32_t, Currency> TillRefunds(TShop& shop, bool before) {
    db::Connection& db = shop.Db();
    TModel& m = shop.Model();
    // What each sale took in and has not given back yet, as its cashier's payment left it
    // before the step: the cap of a refund the step makes.
    if (before) {
        m.tillSaleLeft.clear();
        const db::RecordSet sales = db.Query(
            "Select Store_id, Cashier_id, Trans_id, Amount_Cash, Amount_Credit From Trans_pos_a Where Trans_type = 7 "
            "And Deleted = 0");
        for (size_t r = 0; r < sales.RowCount(); ++r)
            m.tillSaleLeft[{sales.Value(r, 0).AsInt(), sales.Value(r, 1).AsInt(), sales.Value(r, 2).AsInt()}] =
                Amount(sales.Value(r, 3)) + Amount(sales.Value(r, 4));
    }
    const db::RecordSet headers = db.Query(
        "Select Store_id, Cashier_id, Trans_id, Rej_Store_id, Rej_Cashier_id, Rej_Trans_id, Extra_cost From "
        "Trans_pos_a Where Trans_type = 8 And Deleted = 0");
    const db::RecordSet lines = db.Query(
        "Select b.Store_id, b.Cashier_id, b.Trans_id, b.Row_id, b.Return_id, b.Qty From Trans_pos_b b Join "
        "Trans_pos_a a On a.Store_id = b.Store_id And a.Trans_type = b.Trans_type And a.Cashier_id = b.Cashier_id And "
        "a.Trans_id = b.Trans_id Where b.Trans_type = 8 And a.Deleted = 0 Order By b.Store_id, b.Cashier_id, "
        "b.Trans_id, b.Row_id");
    std::map<TSaleKey, std::pair<std::string, std::vector<std::pair<int32_t, Currency>>>> returns;
    std::map<TSaleKey, TSaleKey> saleOf;
    std::map<TSaleKey, Currency> extraOf;
    for (size_t r = 0; r < headers.RowCount(); ++r) {
        const auto whole = [&](int c) { return headers.Value(r, c).IsNothing() ? 0 : headers.Value(r, c).AsInt(); };
        const TSaleKey key{whole(0), whole(1), whole(2)};
        saleOf[key] = {whole(3), whole(4), whole(5)};
        extraOf[key] = Amount(headers.Value(r, 6));
        returns[key].first = std::to_string(whole(3)) + '|' + std::to_string(whole(4)) + '|' +
                             std::to_string(whole(5)) + '|' + extraOf[key].ToString();
    }
    for (size_t r = 0; r < lines.RowCount(); ++r) {
        const auto at = returns.find({lines.Value(r, 0).AsInt(), lines.Value(r, 1).AsInt(), lines.Value(r, 2).AsInt()});
        if (at == returns.end()) continue;
        const int32_t saleRow = lines.Value(r, 4).IsNothing() ? 0 : lines.Value(r, 4).AsInt();
        at->second.first += ';' + lines.Value(r, 3).AsString() + ',' + std::to_string(saleRow) + ',' +
                            Amount(lines.Value(r, 5)).ToString();
        at->second.second.push_back({saleRow, Amount(lines.Value(r, 5))});
    }
    std::map<int32_t, Currency> refunds;
    std::map<TSaleKey, std::pair<std::map<int32_t, Currency>, Currency>> units;
    for (const auto& [key, ret] : returns) {
        TModel::TReturnCredit& kept = m.returnCredits[{-8, std::get<0>(key), std::get<2>(key), std::get<1>(key)}];
        if (kept.shape != ret.first) {
            const TSaleKey sale = saleOf[key];
            auto at = units.find(sale);
            if (at == units.end()) {
                Currency net;
                std::map<int32_t, Currency> values = SaleUnits(db, sale, &net);
                at = units.emplace(sale, std::make_pair(std::move(values), net)).first;
            }
            const Currency asked = extraOf[key] + TakenBack(ret.second, at->second.first);
            // What the sale keeps once its live returns, this one with them, took their goods
            // back: it stays paid for that.
            Currency takenBack;
            for (const auto& [other, lines] : returns)
                if (saleOf[other] == sale) takenBack += TakenBack(lines.second, at->second.first);
            const Currency goodsKept = std::max(Currency(), at->second.second - takenBack);
            // Never more than the sale took in and has not given back, this return's own
            // refund as it stood before the step given back to it first, less what paid for
            // the goods the sale keeps.
            const auto left = m.tillSaleLeft.find(sale);
            const Currency cap = (left == m.tillSaleLeft.end() ? Currency() : left->second) +
                                 (kept.shape.empty() ? Currency() : kept.credit) - goodsKept;
            kept = {ret.first, std::get<1>(key), 0, std::max(Currency(), std::min(asked, cap))};
        }
        refunds[kept.party] += kept.credit;
    }
    for (auto it = m.returnCredits.begin(); it != m.returnCredits.end();)
        if (std::get<0>(it->first) == -8 &&
            !returns.count({std::get<1>(it->first), std::get<3>(it->first), std::get<2>(it->first)}))
            it = m.returnCredits.erase(it);
        else
            ++it;
    return refunds;
}

}  // namespace tallyra::simulation
