// An item's terms changed by a manager on the items screen while a sale of it is open: its
// "Has VAT", its unit's price or its web price, and now and then its "Allow sell" taken away.
// The shop's rules for a line already on screen, which the model follows on its own:
// - a clerk's credit invoice line keeps the price the clerk saw, and its tax is the item's as
//   stored when the line is saved (its price times the line's percent with VAT, none without);
// - a till line keeps the price its scan showed, its tax what the cashier typed (none here);
// - the web cart books each line at the item's figures as stored when she orders: a cart
//   whose figures changed since its window showed them is shown afresh and the press refused,
//   the next press ordering at what it shows then;
// - a line of an item taken off sale meanwhile is refused with a message, nothing written.
// The manager gives the item its seeded terms back before the step ends.
#include <cmath>

#include "masterdata/Item_Edit.h"
#include "pos/Pos_Invoice.h"
#include "sales/Sales_Invoice.h"
#include "simulation/ShopWorld.h"

namespace tallyra::simulation {

namespace {

using ui::TUiTester;

// The items screen's units grid: its price column.
inline constexpr int kUnitPriceColumn = 4;

// The seeding puts every item on sale but A2 and the kit A5.
bool SeededOnSale(const std::string& item) { return item != "A2" && item != "A5"; }

// What the manager saves on an item; a field left empty is left as it stands.
struct TTermsChange {
    std::string item;
    std::optional<bool> vat, sell;
    std::optional<std::string> unitPrice, webPrice;  // unit 1's price and the web price, as typed
    bool saved = false;
    std::string Describe() const {
        std::string said;
        const auto add = [&](const std::string& part) { said += (said.empty() ? "" : ", ") + part; };
        if (vat) add(*vat ? "puts VAT on " + item : "takes VAT off " + item);
        if (unitPrice) add("prices " + item + " at " + *unitPrice);
        if (webPrice) add("prices " + item + " on the web at " + *webPrice);
        if (sell) add(*sell ? "puts " + item + " on sale" : "takes " + item + " off sale");
        return said;
    }
};

// On the items screen of a session of his own: the change typed and saved; whether the item
// then holds every field of it.
bool SaveTerms(TActor& a, const TTermsChange& c, TOutcome& out) {
    const std::unique_ptr<testing::TScreenSession> manager = OtherUser(a);
    TUiTester& ui = manager->Ui();
    TItemEdit& f = manager->Open<TItemEdit>();
    TakeMessages(ui, out);
    bool found = false;
    ui.Run([&] { found = f.LocateItem(c.item); });
    if (found && (c.vat || c.sell || c.webPrice)) {
        if (c.vat) {
            ui.SetChecked(f.chkHas_VAT, *c.vat);
            ui.Change(f.chkHas_VAT);
        }
        if (c.sell) {
            ui.SetChecked(f.chkCan_sell, *c.sell);
            ui.Change(f.chkCan_sell);
        }
        if (c.webPrice) {
            ui.ChooseTab(f.pc, f.tsSite);
            Type(ui, f.edtSitePrice, *c.webPrice);
        }
        ui.Click(f.btnSave);
        TakeMessages(ui, out);
        if (f.Mode() != TItemEdit::TMode::Browse) ui.Click(f.btnCancel);
    }
    if (found && c.unitPrice) {
        ui.ChooseTab(f.pc, f.tsUnits);
        ui.Run([&] { f.db2.ds.Locate("Unit_id", Variant(int32_t(1))); });
        ui.EditCell(f.db2.grid, f.db2.grid.Row(), kUnitPriceColumn, *c.unitPrice);
        ui.Click(f.db2.btnSave);
        TakeMessages(ui, out);
        if (f.db2.Editing()) ui.Click(f.db2.btnCancel);
    }
    TakeMessages(ui, out);
    CloseIfShown(ui, f, out.messages);
    db::Connection& db = manager->Conn().Db();
    const db::RecordSet row = db.Query("Select Has_VAT, Can_sell, WebSitePrice From Items Where Item_id = ?", {c.item});
    if (row.Empty()) return false;
    const auto flag = [&](int column) { return !row.Value(0, column).IsNothing() && row.Value(0, column).AsInt() != 0; };
    return (!c.vat || flag(0) == *c.vat) && (!c.sell || flag(1) == *c.sell) &&
           (!c.webPrice || Amount(row.Value(0, 2)) == Qty(*c.webPrice)) &&
           (!c.unitPrice ||
            Amount(db.Scalar("Select Price From Items_units Where Item_id = ? And Unit_id = 1", {c.item})) ==
                Qty(*c.unitPrice));
}

// The manager's change saved meanwhile, the model told of it; a refusal of the items screen
// is one no rule gives.
void ChangeTerms(TShop& shop, TActor& a, TTermsChange& c, TOutcome& out) {
    TModel& m = shop.Model();
    c.saved = SaveTerms(a, c, out);
    out.text += " the manager " + c.Describe() + (c.saved ? "" : " (refused)") + " meanwhile;";
    if (!c.saved) {
        m.soundRefused.push_back("the items screen refused: " + c.Describe() +
                                 (out.messages.empty() ? "" : " (" + out.messages.back() + ")"));
        return;
    }
    if (c.vat) m.vatSaved[c.item] = *c.vat;
    if (c.webPrice) m.webPriceSaved[c.item] = Qty(*c.webPrice);
}

// The item's seeded terms given back (its unit's price the one the model holds), the model's
// notes of the change forgotten.
void GiveTermsBack(TShop& shop, TActor& a, const TTermsChange& c, TOutcome& out) {
    TModel& m = shop.Model();
    m.vatSaved.erase(c.item);
    m.webPriceSaved.erase(c.item);
    if (!c.saved) return;
    TTermsChange back;
    back.item = c.item;
    if (c.vat) back.vat = TaxedItem(c.item);
    if (c.sell) back.sell = SeededOnSale(c.item);
    if (c.unitPrice) back.unitPrice = m.listPrices[{c.item, 1}].ToString();
    if (c.webPrice) {
        const auto seeded = SeededWebPrices().find(c.item);
        back.webPrice = seeded == SeededWebPrices().end() ? std::string("0") : seeded->second;
    }
    if (!SaveTerms(a, back, out)) m.soundRefused.push_back("the items screen refused " + c.item + "'s own terms back");
}

// The change drawn for a sale of `sold`: its VAT turned over, its price retyped, or both; now
// and then it is taken off sale instead (the line must be refused). A till keeps its own tax,
// so the till's change is mostly of the price.
TTermsChange DrawChange(TDraw& d, const std::string& sold, bool web, bool till) {
    TTermsChange c;
    c.item = sold;
    if (!web && d.Chance(15)) {
        c.sell = false;
        return c;
    }
    const std::vector<std::string> prices{"2.5", "7.25", "0.3333", "4", "11.0001"};
    const bool vat = d.Chance(till ? 30 : 65);
    if (vat) c.vat = !TaxedItem(sold);
    if (!vat || d.Chance(45)) (web ? c.webPrice : c.unitPrice) = d.Of(prices);
    return c;
}

// Whether the item may be sold at the write, by the model.
bool OnSaleAtTheWrite(const TTermsChange& c) { return c.saved && c.sell ? *c.sell : SeededOnSale(c.item); }

// Whether the item carries VAT at the write, by the model.
bool TaxedAtTheWrite(const TTermsChange& c) { return c.saved && c.vat ? *c.vat : TaxedItem(c.item); }

bool Said(const std::vector<std::string>& messages, size_t from, const std::vector<std::string>& texts) {
    for (size_t m = from; m < messages.size(); ++m)
        for (const std::string& text : texts)
            if (messages[m].find(text) != std::string::npos) return true;
    return false;
}

const std::vector<std::string> kOffSale{"not allowed to sell", "غير متاح للبيع"};

// A line refused for the item's flag says why and writes nothing; one the rules allow is taken.
void JudgeSale(TModel& m, const std::string& what, bool taken, bool onSale, bool told, bool written) {
    JudgeAnswer(m, what, taken,
                onSale ? std::nullopt : std::optional<std::string>("the item is off sale as the line is saved"),
                TOutcome{});
    if (!onSale && !taken && (!told || written)) m.rulesBroken.push_back(what + ": refused without a word, or written");
}

// An item the store holds a whole piece of, free of bookings and orders, drawn from those
// given; empty when it holds none.
std::string DrawFreeItem(const TModel& m, int32_t store, TDraw& d, const std::vector<std::string>& items) {
    std::vector<std::string> held;
    for (const std::string& item : items)
        if (Free(m, store, item) >= Currency(1)) held.push_back(item);
    return held.empty() ? std::string() : d.Of(held);
}

// The shop's tax at none leaves VAT nothing to change: a clerk saves one first.
void TaxTheShop(TShop& shop, TActor& a, TOutcome& out) {
    if (shop.Model().webTax != Currency()) return;
    SaveTaxElsewhere(shop, a, Currency(15));
    out.text += " the shop's tax saved as 15%;";
}

// The newest line of a document, as stored: its price and its tax a unit.
struct TStoredLine {
    Currency price;
    double tax = 0;
};
TStoredLine NewestLine(db::Connection& db, const std::string& table, const std::string& where, const db::Params& key) {
    const db::RecordSet rs =
        db.Query("Select Price, TaxAmount From " + table + " Where " + where + " Order By Row_id Desc", key);
    if (rs.Empty()) return {};
    return {Amount(rs.Value(0, 0)), rs.Value(0, 1).IsNothing() ? 0.0 : rs.Value(0, 1).AsFloat()};
}

// The clerk's credit invoice to customer 3, a line of a piece of the item; the manager changes
// the item once the clerk typed it, before the save. VAT put on an item the seeding keeps
// without it leaves a line no check of the seeded flags expects: the clerk deletes that
// invoice once the line is judged.
TOutcome UnderInvoice(TShop& shop, TActor& a, TDraw& d) {
    TOutcome out;
    TModel& m = shop.Model();
    db::Connection& db = shop.Db();
    TUiTester& ui = a.session->Ui();
    out.text = "sells to customer 3 on credit:";
    const std::string item = DrawFreeItem(m, a.spec->store, d, {"A1", "A4", "A4"});
    if (item.empty()) {
        out.text += " nothing held to sell";
        return out;
    }
    TaxTheShop(shop, a, out);
    auto& f = a.session->Open<TSalesInvoice>();
    if (!SaveNewHeader(ui, f, out, [&] { Type(ui, f.xCust_id, "3"); })) return out;
    const int32_t store = StoreOf(f), number = f.CurrentNumber();
    const int64_t lines = Count(db, "Trans_b");
    TTermsChange change = DrawChange(d, item, false, false);
    Currency shownPrice, percent;
    size_t seen = 0;
    const TLineSaved line = SaveNewLine(ui, db, f, {item.c_str(), 1, 1}, "1", out, [&] {
        shownPrice = f.db2.FieldByName("Price").AsCurrency();
        percent = Currency::FromDouble(f.db2.FieldByName("TaxPercent").AsFloat());
        ChangeTerms(shop, a, change, out);
        seen = out.messages.size();
    });
    const bool onSale = OnSaleAtTheWrite(change);
    out.text += " 1 " + item + " at " + shownPrice.ToString() + (line.taken ? " taken" : " refused");
    const std::string what = "a credit invoice line of " + item + " saved after the manager " + change.Describe();
    JudgeSale(m, what, line.taken, onSale, Said(out.messages, seen, kOffSale), Count(db, "Trans_b") != lines);
    if (line.taken) {
        m.stock[{store, item}] -= Currency(1);
        // The price the clerk saw, the tax of the item as stored at the save.
        const TStoredLine stored =
            NewestLine(db, "Trans_b", "Store_id = ? And Trans_type = 7 And Trans_id = ? And Deleted = 0", {store, number});
        const double tax = TaxedAtTheWrite(change) ? Product(shownPrice, percent / Currency(100)).ToDouble() : 0.0;
        if (stored.price != shownPrice || std::abs(stored.tax - tax) > 0.0001)
            m.termBreaches.push_back(what + ": the line keeps " + stored.price.ToString() + " with a tax of " +
                                     std::to_string(stored.tax) + ", the model says " + shownPrice.ToString() +
                                     " with " + std::to_string(tax));
        out.text += TaxedAtTheWrite(change) ? " with VAT" : " without VAT";
    }
    out.accepted = line.taken == onSale;
    Leave(ui, f, out);
    if (line.taken && TaxedAtTheWrite(change) && !TaxedItem(item)) {
        out.text += "; the invoice deleted";
        if (DeleteOnItsScreen<TSalesInvoice>(a, number, out) &&
            db.Scalar("Select Deleted From Trans_a Where Store_id = ? And Trans_type = 7 And Trans_ID = ?", {store, number})
                .AsBool())
            m.stock[{store, item}] += Currency(1);
        else
            m.soundRefused.push_back(out.text + ": the deletion of an unpaid invoice was refused");
    }
    GiveTermsBack(shop, a, change, out);
    return out;
}

// The cashier's till sale, a line of a piece of the item scanned; the manager changes the item
// before the line is saved with F12, then the sale is paid in cash.
TOutcome UnderTillSale(TShop& shop, TActor& a, TDraw& d) {
    TOutcome out;
    TModel& m = shop.Model();
    db::Connection& db = shop.Db();
    TUiTester& ui = a.session->Ui();
    const int32_t till = a.spec->till;
    out.text = "sells at till " + std::to_string(till) + ":";
    const std::string item = DrawFreeItem(m, a.spec->store, d, {"A1", "A4"});
    if (item.empty()) {
        out.text += " nothing held to sell";
        return out;
    }
    auto& f = a.session->Open<TPosInvoice>();
    TakeMessages(ui, out);
    const int32_t store = StoreOf(f);
    const int64_t lines = Count(db, "Trans_pos_b");
    if (f.db2.State() != TDataSetState::dsInsert) ui.Click(f.btnAdd2);
    TakeMessages(ui, out);
    TypeCell(ui, f, "Item_id", item);
    TypeCell(ui, f, "Qty", "1");
    const Currency shownPrice = f.db2.FieldByName("Price").AsCurrency();
    TTermsChange change = DrawChange(d, item, false, true);
    ChangeTerms(shop, a, change, out);
    const size_t seen = out.messages.size();
    ui.Key(f.G, "F12");
    TakeMessages(ui, out);
    const bool taken = Count(db, "Trans_pos_b") > lines;
    if (!taken && Editing(f.db2)) ui.Click(f.btnCancel2);
    TakeMessages(ui, out);
    const bool onSale = OnSaleAtTheWrite(change);
    out.text += " 1 " + item + " at " + shownPrice.ToString() + (taken ? " taken" : " refused");
    const std::string what = "a till line of " + item + " saved after the manager " + change.Describe();
    JudgeSale(m, what, taken, onSale, Said(out.messages, seen, kOffSale), !taken && Count(db, "Trans_pos_b") != lines);
    if (taken) {
        m.stock[{store, item}] -= Currency(1);
        const int32_t sale = f.CurrentNumber();
        const TStoredLine stored = NewestLine(
            db, "Trans_pos_b", "Store_id = ? And Trans_type = 7 And Trans_id = ? And Cashier_id = ? And Deleted = 0",
            {store, sale, till});
        if (stored.price != shownPrice || stored.tax != 0.0)
            m.termBreaches.push_back(what + ": the till keeps " + stored.price.ToString() + " with a tax of " +
                                     std::to_string(stored.tax) + ", its scan showed " + shownPrice.ToString() +
                                     " and nobody typed a tax");
        ui.Key(f.G, "F11");
        TakeMessages(ui, out);
        const Variant paid = db.Scalar(
            "Select Amount_Cash From Trans_pos_a Where Store_id = ? And Trans_type = 7 And Trans_id = ? And "
            "Cashier_id = ? And Deleted = 0",
            {store, sale, till});
        // Paid in cash: the till's box takes the sale's line at the price the model says.
        if (!paid.IsNothing() && paid.AsCurrency() > Currency()) {
            m.money.tills[till] += shownPrice;
            out.text += " paid in cash";
        }
    }
    out.accepted = taken == onSale;
    Leave(ui, f, out);
    GiveTermsBack(shop, a, change, out);
    return out;
}

// The web customer's cart of one or two items; the manager changes one of them (now and then
// an item her cart does not hold) before her cart window opens, while it shows the cart, or
// once she went on to the checkout; then she orders. The order books the figures as stored
// when she orders (MakeOrder checks them by the model's prices and VAT, which the change
// joins); a change the window showed before it was saved is shown afresh, the press refused.
TOutcome UnderCart(TShop& shop, TActor& a, TDraw& d) {
    TOutcome out;
    TModel& m = shop.Model();
    out.text = "orders on the web:";
    TaxTheShop(shop, a, out);
    TMasterLayOut* page = ShopPage(a, out);
    std::vector<std::string> added;
    for (int p = 1 + d.Below(2); p > 0 && page; --p) {
        const std::string item = d.Of(std::vector<std::string>{"A1", "A4"});
        if (AddToWebCart(shop, a, *page, item, 1 + d.Below(2), out)) added.push_back(item);
    }
    const std::string target = !added.empty() && d.Chance(85) ? d.Of(added) : std::string(d.Chance(50) ? "A1" : "A4");
    TTermsChange change = DrawChange(d, target, true, false);
    static const char* const moments[] = {" before her cart window opens:", " while her cart window shows it:",
                                          " at her checkout:"};
    const int when = d.Below(3);
    const auto changeNow = [&] {
        out.text += moments[when];
        ChangeTerms(shop, a, change, out);
    };
    // The item's figures a piece by the model, before the change and after it: its price, its
    // tax and the tax's percent (VAT taken off a price too small to carry any still changes it).
    const auto figures = [&] {
        const Currency price = WebPrice(m, target);
        return std::tuple{price, WebTaxOf(m, target, price), TaxedNow(m, target) ? m.webTax : Currency()};
    };
    const auto shownBefore = figures();
    if (when == 0) changeNow();
    if (!OpenWebCart(shop, a, out)) {
        out.text += " no cart window";
        GiveTermsBack(shop, a, change, out);
        return out;
    }
    bool inCart = false;
    for (const auto& entry : m.cart)
        if (entry.first.second == target) inCart = true;
    if (when == 1) changeNow();
    const size_t seen = out.messages.size();
    OrderWebCart(shop, a, out, when == 2 ? std::function<void()>(changeNow) : std::function<void()>());
    // A change of a figure her cart window showed before it was saved must not be booked
    // unseen: the press after it is refused and the cart shown afresh. Nothing else is.
    const bool moved = change.saved && inCart && figures() != shownBefore;
    const bool toldChanged = Said(out.messages, seen, {"Your cart has changed since it was shown", "تغيرت عربة التسوق"});
    if (toldChanged != (when > 0 && moved))
        m.shownWrong.push_back(out.text + (toldChanged ? ": she was told her cart changed when none of its figures did"
                                                       : ": her cart's figures changed after its window showed them "
                                                         "and she was not shown it afresh"));
    GiveTermsBack(shop, a, change, out);
    return out;
}

}  // namespace

// The clerks sell on credit, the cashiers at their tills, the web customer orders from her
// cart; the manager changes the item's terms meanwhile.
TOutcome ItemTermsChangedUnderSale(TShop& shop, TActor& a, TDraw& d) {
    if (a.spec->user == 0) return UnderCart(shop, a, d);
    if (a.spec->till != 0) return UnderTillSale(shop, a, d);
    return UnderInvoice(shop, a, d);
}

}  // namespace tallyra::simulation
