// The simulator's own checks: what each store, booking, box and customer should hold from
// what the users did, and the rules a person would state about the shop whatever its
// ledgers say (nobody posts into a store he may not use, no ledger month outside the
// Gregorian calendar, no return gives back more than its sale took).
#include <algorithm>
#include <cmath>
#include <set>
#include <string_view>
#include <tuple>

#include "platform/db/QueryBatch.h"
#include "simulation/ReturnRests.h"
#include "simulation/ShopWorld.h"

namespace tallyra::simulation {

namespace {

using TKey = std::pair<int32_t, std::string>;

std::string KeyText(const TKey& k) { return "store " + std::to_string(k.first) + " item " + k.second; }

// Rows of queries as "name value, ..." lines (each row a breach), the queries sent together.
// The shop's database holds the whole schema, so every table they read is there.
std::vector<std::string> RowsOf(db::Connection& db, const std::vector<std::string>& queries) {
    db::QueryBatch batch(db);
    for (const std::string& sql : queries) batch.Add(sql);
    batch.Run();
    std::vector<std::string> out;
    for (size_t q = 0; q < queries.size(); ++q) {
        const db::RecordSet& rs = batch.Rows(q);
        for (size_t r = 0; r < rs.RowCount(); ++r) {
            std::string line;
            for (int c = 0; c < rs.FieldCount(); ++c) {
                std::string name = rs.Field(c).name;
                for (char& ch : name) ch = char(std::tolower(static_cast<unsigned char>(ch)));
                line += (c ? ", " : "") + name + " " + rs.Value(r, c).AsString();
            }
            out.push_back(line);
        }
    }
    return out;
}

std::vector<std::string> Rows(db::Connection& db, const std::string& sql) { return RowsOf(db, {sql}); }

std::map<TKey, Currency> StockOf(db::Connection& db, const std::string& column) {
    std::map<TKey, Currency> held;
    const db::RecordSet rs =
        db.Query("Select Store_id, Item_id, Sum(" + column + ") From Items_stock Group By Store_id, Item_id");
    for (size_t r = 0; r < rs.RowCount(); ++r)
        held[{rs.Value(r, 0).AsInt(), rs.Value(r, 1).AsString()}] =
            rs.Value(r, 2).IsNothing() ? Currency() : rs.Value(r, 2).AsCurrency();
    return held;
}

// Every key of either map whose values differ (a missing key is zero).
std::vector<std::string> Differences(const std::map<TKey, Currency>& expected, const std::map<TKey, Currency>& held,
                                     const char* what) {
    std::set<TKey> keys;
    for (const auto& [k, v] : expected) keys.insert(k);
    for (const auto& [k, v] : held) keys.insert(k);
    std::vector<std::string> out;
    for (const TKey& k : keys) {
        const auto e = expected.find(k), h = held.find(k);
        const Currency want = e == expected.end() ? Currency() : e->second;
        const Currency got = h == held.end() ? Currency() : h->second;
        if (want != got)
            out.push_back(KeyText(k) + " should " + what + " " + want.ToString() + ", the shop says " + got.ToString());
    }
    return out;
}

std::vector<std::string> StockModel(db::Connection& db, const TModel& model) {
    return Differences(model.stock, StockOf(db, "Qty_in - Qty_out"), "hold");
}

std::vector<std::string> BookingModel(db::Connection& db, const TModel& model) {
    std::map<TKey, Currency> booked;
    for (const auto& [number, b] : model.bookings)
        if (b.holds) booked[{b.store, b.item}] += b.qty;
    for (const auto& [key, order] : model.webOrders)
        if (order.holds)
            for (const auto& [item, qty] : order.lines) booked[{order.store, item}] += qty;
    return Differences(booked, StockOf(db, "Qty_book"), "have booked");
}

// Each store's item ledger moves in each month what the model moved in it: every document's
// stock lies in the month of its header's date. The ledger files a kit's lines under the kit,
// whose stock its parts hold: its months count as their parts by the recipe, which stays
// what it was while any line of the kit is stored.
std::vector<std::string> StockMonths(db::Connection& db, const TModel& model) {
    using TMonthKey = std::tuple<int32_t, std::string, int32_t>;
    std::map<TMonthKey, Currency> booked;
    const db::RecordSet rs =
        db.Query("Select Store_id, Item_id, Year_id * 100 + Month_id, Sum(Qty_in - Qty_out) From Items_ledger Group By "
                 "Store_id, Item_id, Year_id, Month_id");
    for (size_t r = 0; r < rs.RowCount(); ++r) {
        const std::string item = rs.Value(r, 1).AsString();
        const auto kit = model.kits.find(item);
        for (const auto& [part, qty] : kit == model.kits.end()
                                           ? std::map<std::string, Currency>{{item, Amount(rs.Value(r, 3))}}
                                           : Moved(item, Amount(rs.Value(r, 3)), kit->second))
            booked[{rs.Value(r, 0).AsInt(), part, rs.Value(r, 2).AsInt()}] += qty;
    }
    // Lines of a kit took each its own rounded share of a part: their month counts the parts
    // they took, not what the recipe makes of the kits the ledger files.
    for (const auto& [key, lines] : model.kitLineMonths) {
        const auto& [store, kit, month] = key;
        const auto recipe = model.kits.find(kit);
        if (recipe == model.kits.end()) continue;
        for (const auto& [part, qty] : Moved(kit, lines.kits, recipe->second)) booked[{store, part, month}] -= qty;
        for (const auto& [part, qty] : lines.parts) booked[{store, part, month}] += qty;
    }
    std::set<TMonthKey> keys;
    for (const auto& [k, v] : model.stockMonths) keys.insert(k);
    for (const auto& [k, v] : booked) keys.insert(k);
    std::vector<std::string> out;
    for (const TMonthKey& k : keys) {
        const auto w = model.stockMonths.find(k);
        const auto g = booked.find(k);
        const Currency want = w == model.stockMonths.end() ? Currency() : w->second;
        const Currency got = g == booked.end() ? Currency() : g->second;
        if (want != got)
            out.push_back(KeyText({std::get<0>(k), std::get<1>(k)}) + " should move " + want.ToString() + " in " +
                          std::to_string(std::get<2>(k)) + ", its ledger says " + got.ToString());
    }
    return out;
}

// A document's live lines carry its header's date: a re-dated document takes its lines along.
std::vector<std::string> LineDates(db::Connection& db, const TModel&) {
    return RowsOf(
        db, {"Select a.Trans_type As type, a.Store_id As store, a.Trans_ID As number, a.Trans_date As header, b.Row_id "
             "As line, b.Trans_date As dated From Trans_a a Join Trans_b b On b.Store_id = a.Store_id And "
             "b.Trans_type = a.Trans_type And b.Trans_id = a.Trans_ID Where a.Deleted = 0 And b.Deleted = 0 And "
             "b.Trans_date <> a.Trans_date",
             "Select a.Trans_type As till_type, a.Store_id As store, a.Trans_id As number, a.Trans_date As header, "
             "b.Row_id As line, b.Trans_date As dated From Trans_pos_a a Join Trans_pos_b b On b.Store_id = "
             "a.Store_id And b.Trans_type = a.Trans_type And b.Trans_id = a.Trans_id And b.Cashier_id = a.Cashier_id "
             "Where a.Deleted = 0 And b.Deleted = 0 And b.Trans_date <> a.Trans_date"});
}

// Documents and lines appear only in the stores the acting user may use.
std::vector<std::string> StoreRights(db::Connection& db, const TModel& model) {
    std::vector<std::string> out;
    for (const auto& [store, count] : DocumentsPerStore(db)) {
        if (std::find(model.allowedStores.begin(), model.allowedStores.end(), store) != model.allowedStores.end())
            continue;
        const auto before = model.documentsBefore.find(store);
        const int64_t was = before == model.documentsBefore.end() ? 0 : before->second;
        if (count > was)
            out.push_back("store " + std::to_string(store) + " gained " + std::to_string(count - was) +
                          " document rows from a user who may not use it");
    }
    return out;
}

// Every stored date and ledger month is Gregorian.
std::vector<std::string> GregorianDates(db::Connection& db, const TModel&) {
    std::vector<std::string> queries;
    for (const char* ledger : {"Items_ledger", "Cash_ledger", "Cust_ledger", "Vendors_ledger", "POS_Cash_ledger",
                               "cCash_ledger", "cCust_ledger"})
        queries.push_back(std::string("Select '") + ledger + "' As ledger, Year_id, Month_id From " + ledger +
                          " Where Year_id < 1900 Or Year_id > 2200");
    for (const auto& [table, column] : std::vector<std::pair<std::string, std::string>>{{"Trans_a", "Trans_date"},
                                                                                        {"Trans_b", "Trans_date"},
                                                                                        {"Vouchers", "Trans_date"},
                                                                                        {"Trans_pos_a", "Trans_date"},
                                                                                        {"Stock_a", "Trans_date"}})
        queries.push_back("Select '" + table + "' As tbl, " + column + " From " + table + " Where " + column +
                          " <> 0 And (" + column + " < 19000101 Or " + column + " > 22001231)");
    return RowsOf(db, queries);
}

// No cash box, till box or custody box closes a month below zero.
std::vector<std::string> BoxesCovered(db::Connection& db, const TModel&) {
    std::vector<std::string> queries;
    for (const auto& [ledger, key] : std::vector<std::pair<std::string, std::string>>{
             {"Cash_ledger", "0"}, {"POS_Cash_ledger", "POS_id"}, {"cCash_ledger", "0"}})
        queries.push_back("Select '" + ledger + "' As box, " + key +
                          " As account, Year_id, Month_id, End_debits - "
                          "End_credits As closes From " +
                          ledger + " Where Round(End_debits - End_credits, 4) < 0");
    return RowsOf(db, queries);
}

// A sales invoice's live returns credit at most what it charged, a purchase invoice's take
// back at most what it cost; a till sale's returns give back at most what it took in, and
// never leave its cash or card amount negative.
std::vector<std::string> ReturnsWithinSale(db::Connection& db, const TModel&) {
    std::vector<std::string> queries;
    for (const auto& [invoice, ret] : std::vector<std::pair<int, int>>{{7, 8}, {5, 6}})
        queries.push_back(
            "Select a.Trans_type As type, a.Store_id As store, a.Trans_ID As invoice, a.Net_cost As charged, "
            "Sum(r.Net_cost) As returned From Trans_a a Join Trans_a r On r.Trans_type = " +
            std::to_string(ret) + " And r.Deleted = 0 And r.Serial_id = a.Trans_ID" +
            (invoice == 5 ? " And r.Store_id = a.Store_id" : "") + " Where a.Trans_type = " + std::to_string(invoice) +
            " And a.Deleted = 0 Group By a.Trans_type, a.Store_id, a.Trans_ID, a.Net_cost Having "
            "Round(Sum(r.Net_cost) - a.Net_cost, 4) > 0");
    // The till refunds in cash what a sale took in by card as well: a sale's cash may go below
    // zero, never its cash and card together.
    queries.push_back(
        "Select Trans_id As sale, Net_cost, Amount_Cash, Amount_Credit, AmountRejected From Trans_pos_a Where "
        "Trans_type = 7 And Deleted = 0 And (Round(Amount_Cash + Amount_Credit, 4) < 0 Or Round(Amount_Credit, 4) < "
        "0 Or Round(AmountRejected - Net_cost, 4) > 0)");
    return RowsOf(db, queries);
}

// A purchase invoice's paid amount is what its live vouchers paid plus what its live
// returns took back, whoever its vendor (the general vendor 0 too).
std::vector<std::string> PurchasePaid(db::Connection& db, const TModel&) {
    return Rows(db,
                "Select a.Store_id As store, a.Trans_ID As invoice, a.Vendor_id As vendor, a.Amount As paid, (Select "
                "Coalesce(Sum(v.Debits - v.Credits), 0) From Vouchers v Where v.Deleted = 0 And v.Source_id = "
                "a.Trans_ID And v.Trans_type In (5, 6, 7)) As vouchers, (Select Coalesce(Sum(r.Net_cost), 0) From "
                "Trans_a r Where r.Trans_type = 6 And r.Deleted = 0 And r.Serial_id = a.Trans_ID) As returned From "
                "Trans_a a Where a.Trans_type = 5 And a.Deleted = 0 And Round(a.Amount - (Select Coalesce(Sum("
                "v.Debits - v.Credits), 0) From Vouchers v Where v.Deleted = 0 And v.Source_id = a.Trans_ID And "
                "v.Trans_type In (5, 6, 7)) - (Select Coalesce(Sum(r.Net_cost), 0) From Trans_a r Where r.Trans_type "
                "= 6 And r.Deleted = 0 And r.Serial_id = a.Trans_ID), 4) <> 0");
}

// After a step that raised a customer's debt, the debt stays within the limit.
std::vector<std::string> CreditLimit(db::Connection& db, const TModel& model) {
    if (!model.raisesDebt) return {};
    return Rows(db,
                "Select Cust_id, Max_credits, Debits - Credits As debt From Customers Where Max_credits > 0 And "
                "Round(Debits - Credits - Max_credits, 4) > 0");
}

// Each customer, vendor and box holds what the money the users moved says.
std::vector<std::string> MoneyModel(db::Connection& db, const TModel& model) {
    const TMoneyModel engine = EngineMoney(db);
    std::vector<std::string> out;
    const auto compare = [&](const char* what, const std::map<int32_t, Currency>& want,
                             const std::map<int32_t, Currency>& got) {
        std::set<int32_t> keys;
        for (const auto& [k, v] : want) keys.insert(k);
        for (const auto& [k, v] : got) keys.insert(k);
        for (int32_t k : keys) {
            const auto w = want.find(k), g = got.find(k);
            const Currency a = w == want.end() ? Currency() : w->second, b = g == got.end() ? Currency() : g->second;
            if (a != b)
                out.push_back(std::string(what) + " " + std::to_string(k) + " should hold " + a.ToString() +
                              ", the shop says " + b.ToString());
        }
    };
    compare("customer", model.money.customers, engine.customers);
    compare("vendor", model.money.vendors, engine.vendors);
    compare("till", model.money.tills, engine.tills);
    if (model.money.cashBox != engine.cashBox)
        out.push_back("the cash box should hold " + model.money.cashBox.ToString() + ", the shop says " +
                      engine.cashBox.ToString());
    if (model.money.custodyBox != engine.custodyBox)
        out.push_back("the custody box should hold " + model.money.custodyBox.ToString() + ", the shop says " +
                      engine.custodyBox.ToString());
    return out;
}

// Each live invoice's header holds what its lines charge by the simulator's own arithmetic
// (see OwnCharges), and no line of an item without VAT carries tax.
std::vector<std::string> DocumentArithmetic(db::Connection& db, const TModel& model) {
    std::vector<std::string> out;
    for (const TChargedKind& k : ChargedKinds()) {
        const bool returns = k.key[0] == 0 && (k.type == 6 || k.type == 8);
        const auto rests = returns ? SettlingRests(db, k.type) : std::map<std::pair<int32_t, int32_t>, Currency>{};
        for (auto [key, c] : OwnCharges(db, k, &out)) {
            // The return that brought back its invoice's last paid unit also took what the
            // cut of each unit's value left of the invoice's goods charge.
            if (const auto rest = rests.find({std::get<0>(key), std::get<1>(key)});
                rest != rests.end() && c.itemsSaid == c.items + rest->second)
                c.items += rest->second;
            const std::string what = std::string(k.header) + " " + std::to_string(k.type) + " " +
                                     std::to_string(std::get<0>(key)) + "/" + std::to_string(std::get<1>(key));
            // A return's total is rounded with its invoice's other returns: what that rounding
            // added, as the model figured it when the return was saved.
            if (const auto kept = model.returnCredits.find({k.type, std::get<0>(key), std::get<1>(key), 0});
                returns && kept != model.returnCredits.end() && !kept->second.shape.empty())
                c.extra += kept->second.credit - kept->second.value;
            if (c.itemsSaid != c.items)
                out.push_back(what + " should cost " + c.items.ToString() + " for its items, the shop says " +
                              c.itemsSaid.ToString());
            else if (k.net && c.netSaid != c.Net())
                out.push_back(what + " should come to " + c.Net().ToString() + " net, the shop says " +
                              c.netSaid.ToString());
        }
    }
    return out;
}

// Two users on one thing at once: the first one's change stands, the second is refused
// with a message, nothing is half-written.
std::vector<std::string> RaceRefused(db::Connection&, const TModel& model) { return model.raceBreaches; }

// What no rule of the shop refuses is taken (a deposit of whole units into a box).
std::vector<std::string> SoundTaken(db::Connection&, const TModel& model) { return model.soundRefused; }

// What the user was shown is what the model says it should be.
std::vector<std::string> ShownAsModelled(db::Connection&, const TModel& model) { return model.shownWrong; }
// What the operations saw of the rules the model figures itself holds (see rulesBroken).
std::vector<std::string> RulesKept(db::Connection&, const TModel& model) { return model.rulesBroken; }

// The adjustment a stocktaking's adaptation made takes in the surplus and out the
// shortage the model figured from what was counted, each as it is, never as the other
// turned negative.
std::vector<std::string> AdaptationLines(db::Connection& db, const TModel& model) {
    std::vector<std::string> out;
    for (const auto& [key, want] : model.adaptations) {
        const db::RecordSet moved = db.Query(
            "Select Round(Coalesce(Sum(Qty_in), 0), 4), Round(Coalesce(Sum(Qty_out), 0), 4) From Trans_b Where "
            "Trans_type = 3 And Store_id = ? And Trans_id = ? And Item_id = ? And Deleted = 0",
            {key.first, key.second, want.item});
        const Currency in = moved.Value(0, 0).AsCurrency(), taken = moved.Value(0, 1).AsCurrency();
        if (in != want.in || taken != want.out)
            out.push_back("the adaptation's adjustment " + std::to_string(key.second) + " of store " +
                          std::to_string(key.first) + " should take in " + want.in.ToString() + " and out " +
                          want.out.ToString() + " of " + want.item + ", it takes in " + in.ToString() + " and out " +
                          taken.ToString());
    }
    return out;
}

}  // namespace

// A money product as the shop rounds it, figured here on the raw four-decimal values: once,
// halves to even.
Currency Product(Currency a, Currency b) {
    const __int128 whole = __int128(a.Raw()) * b.Raw();
    const __int128 scale = 10000;
    __int128 q = whole / scale, rest = whole % scale;
    if (rest < 0) rest = -rest;
    const bool up = rest * 2 > scale || (rest * 2 == scale && q % 2 != 0);
    if (up) q += whole < 0 ? -1 : 1;
    return Currency::FromRaw(int64_t(q));
}

namespace {

// whole / by on raw values, rounded once, halves to even (by above 0).
int64_t RoundedQuotient(__int128 whole, __int128 by) {
    __int128 q = whole / by, rest = whole % by;
    if (rest < 0) rest = -rest;
    if (rest * 2 > by || (rest * 2 == by && q % 2 != 0)) q += whole < 0 ? -1 : 1;
    return int64_t(q);
}

}  // namespace

Currency LineCharge(const TChargedLine& line) {
    const __int128 qty = line.qty.Raw(), amount = line.amount.Raw(), discount = line.discount.Raw(),
                   percent = line.percent.Raw();
    // 4-place raw x 4-place raw percent / 100 leaves a quotient over 10,000 x 100.
    constexpr __int128 kPercentScale = __int128(10000) * 100;
    const bool byPercent = percent > 0 && amount > 0 &&
                           RoundedQuotient(amount * percent, kPercentScale) == discount &&
                           RoundedQuotient(discount * kPercentScale, amount) != percent;
    const Currency goods = Product(line.qty, line.amount);
    const Currency net = byPercent
                             ? goods - Currency::FromRaw(RoundedQuotient(__int128(goods.Raw()) * percent, kPercentScale))
                             : Product(line.qty, line.amount - line.discount);
    // The unit's tax to eight places, then times the units: one rounding to money.
    const __int128 taxEighths = __int128(std::nearbyint(line.unitTax * 1e8));
    return net + Currency::FromRaw(RoundedQuotient(qty * taxEighths, __int128(100000000)));
}

const std::vector<TChargedKind>& ChargedKinds() {
    static const std::vector<TChargedKind> kinds{
        {"Trans_a", "Trans_b", "Cost", "Vendor_id", "", 5, true, true},
        {"Trans_a", "Trans_b", "Price", "Cust_id", "", 7, true, true},
        {"Trans_pos_a", "Trans_pos_b", "Price", "Cashier_id", " And b.Cashier_id = a.Cashier_id", 7, false, false},
        {"Trans_a", "Trans_b", "Cost", "Vendor_id", "", 6, true, true},
        {"Trans_a", "Trans_b", "Price", "Cust_id", "", 8, true, true},
        {"Trans_pos_a", "Trans_pos_b", "Price", "Cashier_id", " And b.Cashier_id = a.Cashier_id", 8, false, false}};
    return kinds;
}

std::map<std::tuple<int, int, int>, TOwnCharge> OwnCharges(db::Connection& db, const TChargedKind& k,
                                                           std::vector<std::string>* breaches) {
    std::map<std::tuple<int, int, int>, TOwnCharge> charges;
    const bool tills = k.key[0] != 0;
    const std::string type = std::to_string(k.type);
    const auto money = [](const db::RecordSet& rs, size_t r, int c) {
        return rs.Value(r, c).IsNothing() ? Currency() : rs.Value(r, c).AsCurrency();
    };
    // The headers and their lines read together.
    db::QueryBatch reads(db);
    const size_t headerRows =
        reads.Add(std::string("Select Store_id, Trans_ID, ") + (tills ? "Cashier_id" : "0") + ", " + k.party +
                  ", Items_cost, Extra_cost, Disc_a, Net_cost, " + (tills ? "0" : "Amount") + ", Trans_date From " +
                  k.header + " Where Trans_type = " + type + " And Deleted = 0");
    const size_t lineRows = reads.Add(
        std::string("Select a.Store_id, a.Trans_ID, ") + (tills ? "a.Cashier_id" : "0") + ", b.Qty, b." + k.amount +
        ", b.Disc_a, b.TaxAmount, i.Has_VAT, b.Item_id, b.Unit_qty, b.Disc_b From " + k.header + " a Join " + k.lines +
        " b On b.Store_id = a.Store_id And b.Trans_type = a.Trans_type And b.Trans_id = a.Trans_ID" + k.key +
        " Left Join Items i On i.Item_id = b.Item_id Where a.Trans_type = " + type + " And a.Deleted = 0");
    // A sales invoice made from an offer or a booking carries the tax its source's lines
    // booked, whatever its items' VAT: each source line's tax a base unit, by the store, the
    // invoice its source names and the item.
    const bool converts = !tills && k.type == 7;
    const size_t sourceRows =
        converts
            ? reads.Add(
                  "Select h.Store_id, h.Serial_id, b.Item_id, b.TaxAmount, b.Unit_qty From Trans_a h Join "
                  "Trans_b b On b.Store_id = h.Store_id And b.Trans_type = 9 And b.Trans_id = h.Trans_ID Where "
                  "h.Trans_type = 9 And h.Posted <> 0 And h.Serial_id > 0 And b.Deleted = 0 Union All Select "
                  "h.Store_id, h.Invoice_id, b.Item_id, b.TaxAmount, b.Unit_qty From Offers_a h Join Offers_b b "
                  "On b.Store_id = h.Store_id And b.Trans_id = h.Trans_id Where h.Posted <> 0 And h.Invoice_id > 0")
            : 0;
    reads.Run();
    const auto perBaseUnit = [](const db::RecordSet& rs, size_t r, int taxAt) {
        const Currency tax =
            rs.Value(r, taxAt).IsNothing() ? Currency() : Currency::FromDouble(rs.Value(r, taxAt).AsFloat());
        const Currency factor = rs.Value(r, taxAt + 1).IsNothing() ? Currency() : rs.Value(r, taxAt + 1).AsCurrency();
        return factor > Currency() ? tax / factor : tax;
    };
    std::map<std::tuple<int, int, std::string>, std::vector<Currency>> sourceTax;
    if (converts) {
        const db::RecordSet& rs = reads.Rows(sourceRows);
        for (size_t r = 0; r < rs.RowCount(); ++r)
            sourceTax[{rs.Value(r, 0).AsInt(), rs.Value(r, 1).AsInt(), rs.Value(r, 2).AsString()}].push_back(
                perBaseUnit(rs, r, 3));
    }
    // Its source booked that tax, a base unit's within the ten-thousandth a piece's share may
    // differ by.
    const auto booked = [&](int store, int invoice, const std::string& item, Currency each) {
        const auto at = sourceTax.find({store, invoice, item});
        if (at == sourceTax.end()) return false;
        return std::any_of(at->second.begin(), at->second.end(), [&](Currency s) {
            const Currency apart = s > each ? s - each : each - s;
            return apart <= Currency::FromRaw(1);
        });
    };
    const db::RecordSet& headers = reads.Rows(headerRows);
    for (size_t r = 0; r < headers.RowCount(); ++r) {
        TOwnCharge& c =
            charges[{headers.Value(r, 0).AsInt(), headers.Value(r, 1).AsInt(), headers.Value(r, 2).AsInt()}];
        c.party = headers.Value(r, 3).IsNothing() ? 0 : headers.Value(r, 3).AsInt();
        c.itemsSaid = money(headers, r, 4);
        c.extra = money(headers, r, 5);
        c.discount = money(headers, r, 6);
        c.netSaid = money(headers, r, 7);
        c.paid = money(headers, r, 8);
        c.date = headers.Value(r, 9).IsNothing() ? 0 : headers.Value(r, 9).AsInt();
    }
    const db::RecordSet& lines = reads.Rows(lineRows);
    for (size_t r = 0; r < lines.RowCount(); ++r) {
        const Currency tax =
            lines.Value(r, 6).IsNothing() ? Currency() : Currency::FromDouble(lines.Value(r, 6).AsFloat());
        const bool vat = !lines.Value(r, 7).IsNothing() && lines.Value(r, 7).AsInt() != 0;
        if (!vat && tax != Currency() && breaches &&
            !booked(lines.Value(r, 0).AsInt(), lines.Value(r, 1).AsInt(), lines.Value(r, 8).AsString(),
                    perBaseUnit(lines, r, 6)))
            breaches->push_back(std::string(k.lines) + " of " + lines.Value(r, 0).AsString() + "/" +
                                lines.Value(r, 1).AsString() + ": a line of an item without VAT carries tax " +
                                tax.ToString());
        charges[{lines.Value(r, 0).AsInt(), lines.Value(r, 1).AsInt(), lines.Value(r, 2).AsInt()}].items +=
            LineCharge({.qty = money(lines, r, 3),
                        .amount = money(lines, r, 4),
                        .discount = money(lines, r, 5),
                        .percent = money(lines, r, 10),
                        .unitTax = k.tax && !lines.Value(r, 6).IsNothing() ? lines.Value(r, 6).AsFloat() : 0.0});
    }
    // A credit sale's or a purchase's total is written under the firm's rounding; the cash
    // customer's invoices (customer 0) are paid as they come and never rounded.
    if (const TModel* m = ModelInUse(); m && !tills && (k.type == 5 || k.type == 7))
        for (auto& [key, c] : charges)
            if (k.type == 5 || c.party != 0)
                c.rounding = RoundingOf(*m, k.type, std::get<0>(key), std::get<1>(key), c.items + c.extra - c.discount);
    return charges;
}

TOwnCharge OwnCharge(db::Connection& db, const char* header, int type, const std::tuple<int, int, int>& key) {
    for (const TChargedKind& k : ChargedKinds())
        if (std::string_view(k.header) == header && k.type == type) {
            const auto charges = OwnCharges(db, k, nullptr);
            const auto at = charges.find(key);
            if (at != charges.end()) return at->second;
        }
    return {};
}

TMoneyModel EngineMoney(db::Connection& db) {
    TMoneyModel m;
    db::QueryBatch reads(db);
    const size_t customers = reads.Add("Select Cust_id, Debits - Credits From Customers");
    const size_t vendors = reads.Add("Select Vendor_id, Debits - Credits From Vendors");
    const size_t tills =
        reads.Add("Select POS_id, Sum(Trans_debits - Trans_credits) From POS_Cash_ledger Group By POS_id");
    const size_t cashBox = reads.Add("Select Sum(Trans_debits - Trans_credits) From Cash_ledger");
    const size_t custodyBox = reads.Add("Select Sum(Trans_debits - Trans_credits) From cCash_ledger");
    reads.Run();
    const auto byKey = [&](size_t query, std::map<int32_t, Currency>& into) {
        const db::RecordSet& rs = reads.Rows(query);
        for (size_t r = 0; r < rs.RowCount(); ++r)
            if (!rs.Value(r, 1).IsNothing() && rs.Value(r, 1).AsCurrency() != Currency())
                into[rs.Value(r, 0).AsInt()] += rs.Value(r, 1).AsCurrency();
    };
    const auto sum = [&](size_t query) {
        const Variant v = reads.Scalar(query);
        return v.IsNothing() ? Currency() : v.AsCurrency();
    };
    byKey(customers, m.customers);
    byKey(vendors, m.vendors);
    byKey(tills, m.tills);
    m.cashBox = sum(cashBox);
    m.custodyBox = sum(custodyBox);
    return m;
}

void MoveBySums(std::map<int32_t, Currency>& balances, const std::map<int32_t, Currency>& before,
                const std::map<int32_t, Currency>& after, int sign) {
    std::map<int32_t, Currency> change = after;
    for (const auto& [k, v] : before) change[k] -= v;
    for (const auto& [k, v] : change)
        if (v != Currency()) balances[k] += sign > 0 ? v : -v;
}

TInvoiceMoney InvoiceMoney(db::Connection& db) {
    TInvoiceMoney m;
    for (const TChargedKind& k : ChargedKinds()) {
        if (std::string_view(k.header) != "Trans_a" || (k.type != 5 && k.type != 7)) continue;
        const bool sale = k.type == 7;
        for (const auto& [key, c] : OwnCharges(db, k, nullptr)) {
            (sale ? m.customers : m.vendors)[c.party] += c.Net() - c.paid;
            (sale ? m.salesPaid : m.purchasesPaid) += c.paid;
        }
    }
    return m;
}

std::map<int32_t, TInvoiceMoney> InvoiceMoneyByDay(db::Connection& db) {
    std::map<int32_t, TInvoiceMoney> days;
    for (const TChargedKind& k : ChargedKinds()) {
        if (std::string_view(k.header) != "Trans_a" || (k.type != 5 && k.type != 7)) continue;
        const bool sale = k.type == 7;
        for (const auto& [key, c] : OwnCharges(db, k, nullptr)) {
            TInvoiceMoney& m = days[c.date];
            (sale ? m.customers : m.vendors)[c.party] += c.Net() - c.paid;
            (sale ? m.salesPaid : m.purchasesPaid) += c.paid;
        }
    }
    return days;
}

void MoveStockOn(TModel& model, int32_t store, const std::string& item, Currency qty, int32_t date) {
    const auto kit = model.kits.find(item);
    for (const auto& [part, base] : kit == model.kits.end() ? std::map<std::string, Currency>{{item, qty}}
                                                            : Moved(item, qty, kit->second)) {
        model.stock[{store, part}] += base;
        model.stockMonths[{store, part, MonthOf(date)}] += base;
        model.stockDays[{store, part, date}] += base;
        model.stockDatedThisStep[{store, part}] += base;
    }
}

void DateTheStock(TModel& model, const std::map<std::pair<int32_t, std::string>, Currency>& before,
                  int32_t documentDate) {
    std::map<std::pair<int32_t, std::string>, Currency> rest = model.stock;
    for (const auto& [k, v] : before) rest[k] -= v;
    for (const auto& [k, v] : model.stockDatedThisStep) rest[k] -= v;
    const int32_t day = model.stockDate ? model.stockDate : documentDate ? documentDate : ModelToday();
    for (const auto& [k, v] : rest)
        if (v != Currency()) {
            model.stockMonths[{k.first, k.second, MonthOf(day)}] += v;
            model.stockDays[{k.first, k.second, day}] += v;
            model.stockDatedThisStep[k] += v;
        }
}

void AddMoney(TMoneyModel& into, const TMoneyModel& moved, int sign) {
    const auto add = [sign](std::map<int32_t, Currency>& to, const std::map<int32_t, Currency>& from) {
        for (const auto& [k, v] : from) to[k] += sign > 0 ? v : -v;
    };
    add(into.customers, moved.customers);
    add(into.vendors, moved.vendors);
    into.cashBox += sign > 0 ? moved.cashBox : -moved.cashBox;
}

void MoveDated(TModel& model, int32_t date, const std::function<void(TMoneyModel&)>& move) {
    TMoneyModel moved;
    move(moved);
    // The tills and the custody box keep their own dates.
    for (const auto& [till, v] : moved.tills) {
        model.money.tills[till] += v;
        model.tillDays[till][date] += v;
        model.datedThisStep.tills[till] += v;
    }
    model.money.custodyBox += moved.custodyBox;
    AddMoney(model.money, moved, 1);
    AddMoney(model.months[MonthOf(date)], moved, 1);
    AddMoney(model.stepMonths[MonthOf(date)], moved, 1);
    AddMoney(model.datedThisStep, moved, 1);
    if (moved.cashBox != Currency()) model.cashDays[date] += moved.cashBox;
}

namespace {

// Each month (yyyymm) or day (yyyymmdd) either figures name, with its figure before and
// after (empty where missing), moved into that month or day of the model.
template <class T>
void MoveMonths(TModel& model, const std::map<int32_t, T>& before, const std::map<int32_t, T>& after,
                const std::function<void(TMoneyModel&, const T&, const T&)>& move, bool byDay = false) {
    std::set<int32_t> months;
    for (const auto& [m, v] : before) months.insert(m);
    for (const auto& [m, v] : after) months.insert(m);
    for (int32_t m : months) {
        const auto was = before.find(m), now = after.find(m);
        MoveDated(model, byDay ? m : m * 100 + 1, [&](TMoneyModel& moved) {
            move(moved, was == before.end() ? T{} : was->second, now == after.end() ? T{} : now->second);
        });
    }
}

}  // namespace

void FollowInvoiceDays(TModel& model, const std::map<int32_t, TInvoiceMoney>& before,
                       const std::map<int32_t, TInvoiceMoney>& after, bool purchasesInCashBox) {
    MoveMonths<TInvoiceMoney>(
        model, before, after,
        [&](TMoneyModel& moved, const TInvoiceMoney& was, const TInvoiceMoney& now) {
            FollowInvoices(moved, was, now, purchasesInCashBox);
        },
        true);
}

void FollowCredits(TModel& model, const std::map<int32_t, std::map<int32_t, Currency>>& before,
                   const std::map<int32_t, std::map<int32_t, Currency>>& after,
                   std::map<int32_t, Currency> TMoneyModel::*field, int sign) {
    using TByParty = std::map<int32_t, Currency>;
    MoveMonths<TByParty>(model, before, after, [&](TMoneyModel& moved, const TByParty& was, const TByParty& now) {
        MoveBySums(moved.*field, was, now, sign);
    });
}

namespace {

// What the step moved of the tills beyond what it dated itself lies on the step's date, or
// today's: a till sells, takes back and closes its day on the day it is used.
void DateTheTills(TModel& model, const TMoneyModel& before) {
    std::map<int32_t, Currency> rest = model.money.tills;
    for (const auto& [till, v] : before.tills) rest[till] -= v;
    for (const auto& [till, v] : model.datedThisStep.tills) rest[till] -= v;
    const int32_t day = model.stepDate ? model.stepDate : ModelToday();
    for (const auto& [till, v] : rest)
        if (v != Currency()) model.tillDays[till][day] += v;
}

}  // namespace

Currency TModel::TillMayPay(int32_t till, int32_t day) const {
    const auto box = money.tills.find(till);
    const Currency held = box == money.tills.end() ? Currency() : box->second;
    const auto days = tillDays.find(till);
    if (days == tillDays.end()) return held;
    // A till's ledger closes by the month (yyyymm): what it pays out on a day must still be
    // there at the close of that day's month and of every later one.
    std::map<int32_t, Currency> months;
    Currency dated;
    for (const auto& [at, v] : days->second) {
        months[at / 100] += v;
        dated += v;
    }
    Currency closing;
    for (const auto& [month, v] : months)
        if (month <= day / 100) closing += v;
    Currency lowest = closing;
    for (auto at = months.upper_bound(day / 100); at != months.end(); ++at)
        lowest = std::min(lowest, closing += at->second);
    return lowest + held - dated;
}

bool DateTheRest(TModel& model, const TMoneyModel& before) {
    DateTheTills(model, before);
    TMoneyModel rest;
    AddMoney(rest, model.money, 1);
    AddMoney(rest, before, -1);
    AddMoney(rest, model.datedThisStep, -1);
    const auto none = [](const std::map<int32_t, Currency>& m) {
        for (const auto& [k, v] : m)
            if (v != Currency()) return false;
        return true;
    };
    if (none(rest.customers) && none(rest.vendors) && rest.cashBox == Currency()) return true;
    if (!model.stepDate) return false;
    AddMoney(model.months[MonthOf(model.stepDate)], rest, 1);
    AddMoney(model.stepMonths[MonthOf(model.stepDate)], rest, 1);
    if (rest.cashBox != Currency()) model.cashDays[model.stepDate] += rest.cashBox;
    return true;
}

bool MakesInvoices(const std::string& kind) {
    static const std::set<std::string> kinds{
        "sales-invoice", "cash-sales-invoice", "purchase-invoice", "sales-offer", "offer-conversion", "booking",
        "booking-change", "purchase-order", "order-conversion", "race-convert-booking", "race-edit-invoice",
        "purchase-invoice-change", "sales-invoice-change", "offer-across-batches", "converted-invoice-delete",
        "edge-sale", "edge-purchase-paid", "reprice-returned-invoice",
        "allow-sell-changed-under-sale", "item-terms-changed-under-sale", "keys-with-cell-open",
        "converted-invoice-line-edit"};
    return kinds.count(kind) > 0;
}

void FollowInvoices(TMoneyModel& money, const TInvoiceMoney& before, const TInvoiceMoney& after,
                    bool purchasesInCashBox) {
    MoveBySums(money.customers, before.customers, after.customers, 1);
    MoveBySums(money.vendors, before.vendors, after.vendors, -1);
    money.cashBox += after.salesPaid - before.salesPaid;
    if (purchasesInCashBox) money.cashBox -= after.purchasesPaid - before.purchasesPaid;
}

std::vector<std::string> OfferedFigures(db::Connection&, const TModel& model) { return model.offeredWrong; }

const std::vector<TModelCheck>& ModelChecks() {
    static const std::vector<TModelCheck> checks{
        {"stock-model", StockModel},
        {"booking-model", BookingModel},
        {"store-rights", StoreRights},
        {"gregorian-dates", GregorianDates},
        {"boxes-covered", BoxesCovered},
        {"returns-within-sale", ReturnsWithinSale},
        {"credit-limit", CreditLimit},
        {"purchase-paid", PurchasePaid},
        {"race-refused", RaceRefused},
        {"money-model", MoneyModel},
        {"document-arithmetic", DocumentArithmetic},
        {"sound-taken", SoundTaken},
        {"offered-figures", OfferedFigures},
        {"sold-terms", SoldTerms},
        {"shown-as-modelled", ShownAsModelled},
        {"adaptation-lines", AdaptationLines},
        {"rules-kept", RulesKept},
        {"custody-ledger-months", CustodyLedgerMonths},
        {"asset-schedules", AssetSchedules},
        {"stock-months", StockMonths},
        {"line-dates", LineDates},
    };
    return checks;
}

}  // namespace tallyra::simulation
