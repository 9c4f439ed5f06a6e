// Prices set on the item's screen, and the till that charges them. A clerk reprices one of
// an item's units (a price below nothing is refused); a cashier then sells lines whose price
// he leaves alone, at times typing the tax of a taxed item per unit. The model says from the
// prices the seeding and the clerks set what each line must charge: the list price, the tax
// as typed beside it (the till's net leaves the tax out), and what the till's box takes when
// the sale is paid in cash. Sales on terms made before a repricing are given back at what
// they were charged (ReturnOperations.cpp). A cash invoice left unpaid, given back in part
// and then paid takes in what it charged less what the return credited. The web shop's page
// and an item's page show the web price the seeding gave an item, else its list price, and the
// tax the shared settings add to it.
#include <algorithm>

#include "masterdata/Item_Edit.h"
#include "pos/Pos_Invoice.h"
#include "pos/Sales_POS_Reject.h"
#include "sales/Sales_Cash_Invoice.h"
#include "sales/Sales_Reject.h"
#include "simulation/ShopWorld.h"
#include "webshop/DynamicUnit.h"
#include "webshop/Item_WebDetails.h"

namespace tallyra::simulation {

const std::map<std::string, std::string>& SeededWebPrices() {
    static const std::map<std::string, std::string> prices{{"A1", "3.3333"}, {"A2", "1.0001"}, {"A4", "0.0001"}};
    return prices;
}

std::map<std::pair<std::string, int>, Currency> SeededPrices() {
    std::map<std::pair<std::string, int>, Currency> prices{
        {{"A1", 1}, Currency(3)}, {{"A1", 2}, Currency(36)}, {{"A1", 3}, Currency(18)}};
    for (const char* item : {"A2", "A3", "A4", "A5", "A6"}) prices[{item, 1}] = Currency(2);
    return prices;
}

namespace {

using ui::TUiTester;

// The units grid's price column.
inline constexpr int kPriceColumn = 4;

Currency StoredPrice(db::Connection& db, const std::string& item, int unit) {
    return Amount(db.Scalar("Select Price From Items_units Where Item_id = ? And Unit_id = ?", {item, unit}));
}


// A till line as the cashier typed it and the model prices it.
struct TListLine {
    std::string item;
    Currency qty, price, tax;
};

// The sale's stored lines and header against what the model says they hold.
void CompareSale(TModel& m, db::Connection& db, int32_t store, int32_t sale, int32_t till,
                 const std::vector<TListLine>& kept) {
    const std::string what = "till " + std::to_string(till) + "'s sale " + std::to_string(sale);
    const db::RecordSet lines = db.Query(
        "Select Item_id, Qty, Price, TaxAmount From Trans_pos_b Where Store_id = ? And Trans_type = 7 And "
        "Trans_id = ? And Cashier_id = ? Order By Row_id",
        {store, sale, till});
    Currency items, tax;
    for (size_t l = 0; l < kept.size(); ++l) {
        const TListLine& want = kept[l];
        items += Product(want.qty, want.price);
        tax += Product(want.qty, want.tax);
        if (l >= lines.RowCount()) {
            m.termBreaches.push_back(what + " lacks its line of " + want.item);
            continue;
        }
        const Currency qty = FloatAmount(lines.Value(l, 1)), price = FloatAmount(lines.Value(l, 2)),
                       lineTax = FloatAmount(lines.Value(l, 3));
        if (lines.Value(l, 0).AsString() != want.item || qty != want.qty || price != want.price || lineTax != want.tax)
            m.termBreaches.push_back(what + " line " + std::to_string(l + 1) + " should be " + want.qty.ToString() +
                                     " " + want.item + " at the list price " + want.price.ToString() + " tax " +
                                     want.tax.ToString() + ", the shop says " + qty.ToString() + " " +
                                     lines.Value(l, 0).AsString() + " at " + price.ToString() + " tax " +
                                     lineTax.ToString());
    }
    const db::RecordSet header = db.Query(
        "Select Items_cost, TaxAmount, Net_cost, Amount_Cash From Trans_pos_a Where Store_id = ? And Trans_type = 7 "
        "And Trans_id = ? And Cashier_id = ?",
        {store, sale, till});
    if (header.Empty()) {
        m.termBreaches.push_back(what + " is not stored");
        return;
    }
    const Currency saidItems = FloatAmount(header.Value(0, 0)), saidTax = FloatAmount(header.Value(0, 1)),
                   saidNet = FloatAmount(header.Value(0, 2)), cash = FloatAmount(header.Value(0, 3));
    if (saidItems != items || saidTax != tax || saidNet != items || cash != items)
        m.termBreaches.push_back(what + " should charge " + items.ToString() + " for its items, tax " + tax.ToString() +
                                 " beside them, and take its net " + items.ToString() + " in cash; the shop says " +
                                 saidItems.ToString() + ", tax " + saidTax.ToString() + ", net " + saidNet.ToString() +
                                 ", cash " + cash.ToString());
}

// The last row of a sales document's lines.
int32_t LastSalesRow(db::Connection& db, int32_t store, int type, int32_t number) {
    const Variant v =
        db.Scalar("Select Max(Row_id) From Trans_b Where Store_id = ? And Trans_type = ? And Trans_id = ?",
                  {store, type, number});
    return v.IsNothing() ? 0 : v.AsInt();
}

}  // namespace

Currency WebPrice(TModel& m, const std::string& item) {
    if (const auto saved = m.webPriceSaved.find(item); saved != m.webPriceSaved.end()) return saved->second;
    const auto web = SeededWebPrices().find(item);
    return web != SeededWebPrices().end() ? Qty(web->second) : m.listPrices[{item, 1}];
}

// The shop taxes an item that carries the sales tax alone.
Currency WebTaxOf(const TModel& m, const std::string& item, Currency price) {
    return TaxedNow(m, item) ? Product(price, m.webTax / Currency(100)) : Currency();
}

// On the item's screen, a unit's price retyped: taken unless below nothing.
TOutcome Reprice(TShop& shop, TActor& a, TDraw& d) {
    TOutcome out;
    TModel& m = shop.Model();
    db::Connection& db = shop.Db();
    TUiTester& ui = a.session->Ui();
    static const std::vector<std::pair<std::string, int>> units{{"A4", 1}, {"A4", 1}, {"A1", 1}, {"A1", 2}, {"A6", 1}};
    const std::pair<std::string, int> choice = d.Of(units);
    const std::string item = choice.first;
    const int unit = choice.second;
    const std::string price = d.Of(std::vector<std::string>{"2.5", "7.5", "3.3333", "0.0001", "10", "-1"});
    const Currency had = m.listPrices[{item, unit}];
    out.text = "reprices " + item + "'s unit " + std::to_string(unit) + " from " + had.ToString() + " to " + price;
    TItemEdit* screen = OpenItemScreen(a, m, item, out);
    if (!screen) return out;
    TItemEdit& f = *screen;
    ui.ChooseTab(f.pc, f.tsUnits);
    ui.Run([&] { f.db2.ds.Locate("Unit_id", Variant(int32_t(unit))); });
    ui.EditCell(f.db2.grid, f.db2.grid.Row(), kPriceColumn, price);
    ui.Click(f.db2.btnSave);
    TakeMessages(ui, out);
    if (f.db2.Editing()) ui.Click(f.db2.btnCancel);
    CloseIfShown(ui, f, out.messages);
    const Currency want = Qty(price) >= Currency() ? Qty(price) : had, kept = StoredPrice(db, item, unit);
    out.accepted = kept != had;
    out.text += out.accepted ? "" : " refused";
    if (kept != want)
        m.termBreaches.push_back(out.text + ": the price should be " + want.ToString() + ", the shop keeps " +
                                 kept.ToString());
    else
        m.listPrices[{item, unit}] = want;
    return out;
}

// One or two lines typed at the till with their price left alone (the taxed item's tax now
// and then typed per unit), paid in full in cash. A line is taken when the store holds its
// units.
TOutcome TillSaleAtListPrice(TShop& shop, TActor& a, TDraw& d) { return TillSellAtListPrice(shop, a, d, {}); }

TOutcome TillSellAtListPrice(TShop& shop, TActor& a, TDraw& d, const std::function<void(TOutcome&)>& midway) {
    TOutcome out;
    TModel& m = shop.Model();
    db::Connection& db = shop.Db();
    TUiTester& ui = a.session->Ui();
    auto& f = a.session->Open<TPosInvoice>();
    TakeMessages(ui, out);
    const int32_t store = StoreOf(f), till = a.spec->till;
    out.text = "sells at the list price at till " + std::to_string(till) + ":";
    if (midway) midway(out);
    std::vector<TListLine> kept;
    const int lines = 1 + d.Below(2);
    for (int l = 0; l < lines; ++l) {
        TListLine line{d.Of(std::vector<std::string>{"A4", "A4", "A1"}),
                       Qty(d.Of(std::vector<std::string>{"1", "2", "3"})), Currency(), Currency()};
        line.price = m.listPrices[{line.item, 1}];
        const std::string tax =
            TaxedItem(line.item) && d.Chance(60) ? d.Of(std::vector<std::string>{"0.25", "1", "0.0001", "0.3333"}) : "";
        line.tax = Qty(tax);
        const int64_t before = Count(db, "Trans_pos_b");
        if (f.db2.State() != TDataSetState::dsInsert) ui.Click(f.btnAdd2);
        TakeMessages(ui, out);
        TypeCell(ui, f, "Item_id", line.item);
        TypeCell(ui, f, "Qty", line.qty.ToString());
        if (!tax.empty()) TypeCell(ui, f, "TaxAmount", tax);
        ui.Key(f.G, "F12");
        TakeMessages(ui, out);
        if (Editing(f.db2)) ui.Key(f.G, "z", false, true);
        TakeMessages(ui, out);
        const bool taken = Count(db, "Trans_pos_b") > before, held = line.qty <= m.Stock(store, line.item);
        out.text += " " + line.qty.ToString() + " " + line.item + (tax.empty() ? "" : " tax " + tax) +
                    (taken ? ";" : " refused;");
        if (taken != held)
            m.termBreaches.push_back(
                "till " + std::to_string(till) + " " + line.qty.ToString() + " " + line.item +
                (taken ? " taken though the store lacks the units" : " refused though the store holds them"));
        if (!taken) continue;
        m.stock[{store, line.item}] -= line.qty;
        kept.push_back(line);
    }
    const int32_t sale = f.CurrentNumber();
    if (!kept.empty()) {
        out.accepted = true;
        if (Editing(f.db2)) ui.Key(f.G, "z", false, true);
        ui.Key(f.G, "F11");
        TakeMessages(ui, out);
        Currency net;
        for (const TListLine& l : kept) net += Product(l.qty, l.price);
        out.text += " paid " + net.ToString() + " in cash";
        if (net > Currency()) m.money.tills[till] += net;
    }
    Leave(ui, f, out);
    if (kept.empty()) return out;
    CompareSale(m, db, store, sale, till, kept);
    const db::RecordSet rows = db.Query(
        "Select Row_id From Trans_pos_b Where Store_id = ? And Trans_type = 7 And Trans_id = ? And Cashier_id = ? "
        "Order By Row_id",
        {store, sale, till});
    for (size_t l = 0; l < kept.size() && l < rows.RowCount(); ++l)
        m.tillSold[{store, till, sale, rows.Value(l, 0).AsInt()}] = {kept[l].item, kept[l].qty, kept[l].price,
                                                                     kept[l].tax, Currency()};
    return out;
}

// A line the till sold at the list price given back at the same till: one unit, what is
// left of it, or one more. Taken exactly within what is left; the return pays back what
// the units were charged, their tax left out as the sale's net left it out, from the till's
// box, which must hold it. A sale another return or user changed since is no longer followed.
TOutcome TillReturnAtListPrice(TShop& shop, TActor& a, TDraw& d) {
    TOutcome out;
    TModel& m = shop.Model();
    db::Connection& db = shop.Db();
    const int32_t till = a.spec->till;
    using TKey = std::tuple<int32_t, int32_t, int32_t, int32_t>;
    std::vector<TKey> keys;
    for (const auto& [k, line] : m.tillSold)
        if (std::get<1>(k) == till) keys.push_back(k);
    out.text = "takes back at the list price at till " + std::to_string(till);
    if (keys.empty()) {
        out.text += ": nothing sold at the list price yet";
        return out;
    }
    const TKey key = d.Of(keys);
    const auto [store, sameTill, sale, row] = key;
    TModel::TTillSold& line = m.tillSold[key];
    out.text += " from sale " + std::to_string(sale) + " row " + std::to_string(row);
    Currency refunded;
    for (const auto& [k, l] : m.tillSold)
        if (std::get<0>(k) == store && std::get<1>(k) == till && std::get<2>(k) == sale)
            refunded += Product(l.returned, l.price);
    const db::RecordSet now = db.Query(
        "Select b.Qty_in, a.AmountRejected From Trans_pos_b b Join Trans_pos_a a On a.Store_id = b.Store_id And "
        "a.Trans_type = b.Trans_type And a.Cashier_id = b.Cashier_id And a.Trans_id = b.Trans_id Where a.Deleted = 0 "
        "And b.Store_id = ? And b.Trans_type = 7 And b.Cashier_id = ? And b.Trans_id = ? And b.Row_id = ?",
        {store, till, sale, row});
    if (now.Empty() || FloatAmount(now.Value(0, 0)) != line.returned || FloatAmount(now.Value(0, 1)) != refunded) {
        out.text += ": changed since by another user, no longer followed";
        m.tillSold.erase(key);
        return out;
    }
    const Currency left = line.qty - line.returned;
    const std::string qty =
        d.Of(std::vector<std::string>{"1", std::to_string(left.Trunc()), std::to_string((left + Currency(1)).Trunc())});
    TUiTester& ui = a.session->Ui();
    auto& f = a.session->Open<TPOSReject>();
    const std::optional<bool> saved = ReturnSoldUnits(m, ui, db, f, f.xRej_Trans_id, sale, "SalesSelectPOSItem", row,
                                                      "Trans_pos_b", qty, left, left.ToString(), out);
    if (!saved) return out;
    const bool taken = *saved;
    const int32_t number = f.CurrentNumber(), into = StoreOf(f);
    Leave(ui, f, out);
    const Currency q = Qty(qty);
    out.text += ": " + qty + " of " + line.item + " with " + left.ToString() + " left" + (taken ? "" : " refused");
    // Rightly refused too when the till's box holds less than the refund (its end of day took the cash).
    const Currency refund = Product(q, line.price);
    const bool within = q >= Currency(1) && q <= left, covered = m.TillMayPay(till, ModelToday()) >= refund;
    if (taken ? !within : within && covered)
        m.termBreaches.push_back(out.text +
                                 (taken ? ", taken though more than is left" : ", though nothing refuses it"));
    if (!taken) return out;
    out.accepted = true;
    const db::RecordSet header = db.Query(
        "Select Items_cost, Net_cost From Trans_pos_a Where Store_id = ? And Trans_type = 8 And Cashier_id = ? And "
        "Trans_id = ?",
        {into, till, number});
    if (header.Empty() || FloatAmount(header.Value(0, 0)) != refund || FloatAmount(header.Value(0, 1)) != refund)
        m.termBreaches.push_back(out.text + ": the return should pay back " + refund.ToString() + ", the shop says " +
                                 (header.Empty() ? std::string("nothing")
                                                 : FloatAmount(header.Value(0, 0)).ToString() + " for its items and " +
                                                       FloatAmount(header.Value(0, 1)).ToString() + " net"));
    m.stock[{into, line.item}] += q;
    m.money.tills[till] -= refund;
    line.returned += q;
    return out;
}

// A cash invoice of whole units at typed prices (no tax, the taxed item too) left unpaid;
// one unit of its first line given back, then the invoice paid. The return credits what the
// unit was charged; the receipt takes the rest, so the cash customer owes nothing and the
// cash box holds what was kept of the sale. Nothing left to pay is rightly refused.
TOutcome CashPaidAfterReturn(TShop& shop, TActor& a, TDraw& d) {
    TOutcome out;
    TModel& m = shop.Model();
    db::Connection& db = shop.Db();
    TUiTester& ui = a.session->Ui();
    auto& f = a.session->Open<TSalesCashInvoice>();
    out.text = "sells for cash, paid after a return:";
    if (!SaveNewHeader(ui, f, out, nullptr)) return out;
    const int32_t store = StoreOf(f), number = f.CurrentNumber();
    // The cash customer is the one number of the header the screen chooses.
    const int32_t cust = f.db1.FieldByName("Cust_id").AsInteger();
    Currency charged, firstValue;
    std::string firstItem;
    int32_t firstRow = 0;
    const int lines = 1 + d.Below(2);
    for (int l = 0; l < lines; ++l) {
        const std::string item = d.Of(std::vector<std::string>{"A1", "A4", "A4"});
        const std::string qty = d.Of(std::vector<std::string>{"1", "2", "3"});
        const std::string price = d.Of(std::vector<std::string>{"10", "3.3333", "7.5", "250"});
        const TLineSaved line =
            SaveNewLine(ui, db, f, {item.c_str(), 1, 1}, qty, out, [&] { TypeCell(ui, f, "Price", price); });
        out.text += " " + qty + " " + item + " at " + price + (line.taken ? ";" : " refused;");
        if (!line.taken) continue;
        if (Qty(qty) > m.Stock(store, item))
            m.termBreaches.push_back(out.text + " taken though the store lacks the units");
        m.stock[{store, item}] -= Qty(qty);
        // A cash invoice carries no tax: a unit is charged its price.
        const Currency value = Qty(price);
        charged += Product(Qty(qty), value);
        if (firstRow == 0) {
            firstRow = LastSalesRow(db, store, 7, number);
            firstValue = value;
            firstItem = item;
        }
    }
    Leave(ui, f, out);
    if (firstRow == 0) return out;
    out.accepted = true;
    const Variant date = db.Scalar(
        "Select Trans_date From Trans_a Where Store_id = ? And Trans_type = 7 And Trans_ID = ?", {store, number});
    m.stepDate = date.IsNothing() ? 0 : date.AsInt();
    m.money.customers[cust] += charged;
    // One unit of the first line given back.
    auto& r = a.session->Open<TSalesReject>();
    bool returned = false;
    if (PickSoldLine(ui, r, r.xSerial_id, number, "SalesSelectItem", firstRow, out)) {
        TakeMessages(ui, out);
        const int64_t before = Count(db, "Trans_b");
        TypeCell(ui, r, "Qty", "1");
        ui.Click(r.btnSave2);
        TakeMessages(ui, out);
        returned = Count(db, "Trans_b") > before;
    }
    const int32_t returnStore = StoreOf(r);
    Leave(ui, r, out);
    out.text += returned ? " 1 " + firstItem + " given back;" : " its return refused;";
    Currency credit;
    if (returned) {
        // The cash invoice is not rounded; its return is, as every return is under the
        // firm's rounding of totals (the invoice's only one, so rounded alone), but never
        // to more than the invoice charged: a unit of 7.5 given back from an invoice of 7.5
        // credits 7.5 under whole-unit rounding, not 8.
        credit = std::min(RoundTotal(m.totalsRounding, firstValue), charged);
        m.stock[{returnStore, firstItem}] += Currency(1);
        m.money.customers[cust] -= credit;
    } else {
        m.soundRefused.push_back(out.text);
    }
    // Paid for what was kept.
    auto& p = OpenOnNumber<TSalesCashInvoice>(a, number, out);
    if (p.CurrentNumber() != number) {
        out.text += " the invoice not found again";
        m.termBreaches.push_back(out.text);
        Leave(ui, p, out);
        return out;
    }
    const auto receipts = [&] {
        return db
            .Scalar("Select Count(*) From Vouchers Where Trans_type = 0 And Source_id = ? And Deleted = 0", {number})
            .AsInt64();
    };
    const int64_t before = receipts();
    ui.Click(p.btnPay);
    TakeMessages(ui, out);
    Leave(ui, p, out);
    const Currency owed = charged - credit;
    const bool paid = receipts() > before;
    out.text += " owing " + owed.ToString() + (paid ? ", paid" : ", payment refused");
    if (paid != (owed > Currency()))
        m.termBreaches.push_back(out.text + (paid ? " though nothing is owed" : " though it owes the rest"));
    if (paid) {
        m.money.customers[cust] -= owed;
        m.money.cashBox += owed;
    }
    return out;
}

// The web customer reads the shop's page: it offers the items the shop shows on the web, no
// kit among them, each card at the price the model says; then one item's page, which shows
// that price and no tax.
TOutcome WebItemPage(TShop& shop, TActor& a, TDraw& d) {
    TOutcome out;
    TModel& m = shop.Model();
    TUiTester& ui = a.session->Ui();
    out.text = "reads the shop's page";
    TMasterLayOut* page = ShopPage(a, out);
    if (!page) {
        m.shownWrong.push_back("the shop shows no page");
        return out;
    }
    out.accepted = true;
    std::set<std::string> offered;
    for (const TMasterLayOut::TCard& card : page->Cards()) {
        offered.insert(card.ItemId);
        const Currency price = WebPrice(m, card.ItemId);
        const Currency want = price + WebTaxOf(m, card.ItemId, price);
        const std::string caption = card.Price ? card.Price->Caption() : std::string();
        if (card.UnitPrice + card.Tax != want || caption.find(" : " + want.ToString() + "  ") == std::string::npos)
            m.shownWrong.push_back("the shop's card of " + card.ItemId + " shows \"" + caption + "\", the model says " +
                                   want.ToString());
    }
    // A2 is not allowed for sale, and the kits are not offered.
    const std::set<std::string> shown{"A1", "A4", "A6"};
    if (page->Page() == 0 && !page->HasNextPage() && offered != shown) {
        std::string items;
        for (const std::string& item : offered) items += " " + item;
        m.shownWrong.push_back("the shop's page offers" + items + ", the model says A1 A4 A6");
    }
    const std::string item = d.Of(std::vector<std::string>(shown.begin(), shown.end()));
    out.text += " and the page of " + item;
    TItemWebEdit* itemPage = nullptr;
    ui.Run([&] {
        ShowItemPage(item);
        itemPage = ItemWebEdit();
    });
    TakeMessages(ui, out);
    if (!itemPage) {
        m.shownWrong.push_back(out.text + ": no item page");
        return out;
    }
    const std::string caption = itemPage->Price_.Caption();
    const Currency want = WebPrice(m, item), tax = WebTaxOf(m, item, want);
    if (caption.find(" " + want.ToString() + " : ") == std::string::npos ||
        caption.find(" " + tax.ToString() + "   ") == std::string::npos)
        m.shownWrong.push_back("the page of " + item + " shows \"" + caption + "\", the model says " + want.ToString() +
                               " and a tax of " + tax.ToString());
    CloseIfShown(ui, *itemPage, out.messages);
    return out;
}

}  // namespace tallyra::simulation
