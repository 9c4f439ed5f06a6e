// The operations of the simulated shop: each drives the real screens of its session as a
// user does (typing into the boxes and cells, clicking, answering the boxes), with inputs
// read from the step's numbers and drawn to hurt: dates across month and year ends typed
// in either calendar, fractional quantities, awkward prices, units with factors, forged
// stores and negative quantities a browser could send. Each keeps the model of what the
// stores and bookings should hold from what the shop accepted.
#include <algorithm>
#include <functional>
#include <stdexcept>
#include <utility>

#include "common/DocumentForm.h"
#include "common/Registries.h"
#include "inventory/Stock_In.h"
#include "inventory/Stock_Out.h"
#include "inventory/Stock_Taking.h"
#include "inventory/Stock_Transfer.h"
#include "lib/Hijri.h"
#include "masterdata/Sales_Select_Item.h"
#include "masterdata/Sales_Select_POS_Item.h"
#include "payments/Cash_Deposit.h"
#include "payments/Cash_Draw.h"
#include "payments/Cust_Adjust.h"
#include "payments/Cust_Outlay.h"
#include "payments/Cust_Pay.h"
#include "payments/PaymentsTestSupport.h"
#include "payments/Vendor_Adjust.h"
#include "payments/Vendor_Outlay.h"
#include "payments/Vendor_Pay.h"
#include "pos/POS_BOX_CheckOut.h"
#include "pos/POS_Cash_Deposit.h"
#include "pos/POS_Cash_Draw.h"
#include "pos/Pos_Invoice.h"
#include "pos/Sales_POS_Reject.h"
#include "purchasing/Purchase_Invoice.h"
#include "purchasing/Purchase_Reject.h"
#include "sales/Book_Edit.h"
#include "sales/Sales_Cash_Invoice.h"
#include "sales/Sales_Invoice.h"
#include "sales/Sales_Reject.h"
#include "simulation/ShopWorld.h"

namespace tallyra::simulation {

void TakeMessages(ui::TUiTester& ui, std::vector<std::string>& messages) {
    for (int guard = 0; guard < 8 && !ui.Dialogs().empty(); ++guard) {
        const ui::TDialogInfo box = ui.Dialogs().back();
        messages.push_back(box.Text);
        const size_t before = ui.Dialogs().size();
        if (!ui.Answer(box.Buttons.empty() ? ui::mrOk : box.Buttons.front()) || ui.Dialogs().size() >= before) break;
    }
}

using ui::TUiTester;

// ---- what a user does on any screen ---------------------------------------------------

void TakeMessages(TUiTester& ui, TOutcome& out) { simulation::TakeMessages(ui, out.messages); }

void Type(TUiTester& ui, ui::TUniCustomEdit& edit, const std::string& text) {
    ui.SetText(edit, text);
    ui.Change(edit);
}

void JudgeAnswer(TModel& m, const std::string& what, bool taken, const std::optional<std::string>& refuse,
                 const TOutcome& out) {
    if (taken && refuse) m.rulesBroken.push_back(what + " was taken: " + *refuse);
    if (!taken && !refuse)
        m.soundRefused.push_back(what + " was refused" + (out.messages.empty() ? "" : ": " + out.messages.back()));
}

bool TypeCell(TUiTester& ui, TDocumentForm& f, const std::string& field, const std::string& text) {
    const auto& columns = f.G.Columns();
    auto at =
        std::find_if(columns.begin(), columns.end(), [&](const ui::TUniGridColumn& c) { return c.FieldName == field; });
    if (at == columns.end()) return false;
    // The browser keeps a cell to its filter as the keys come: it refuses the first key the
    // cell does not take (and says so), and the cell holds what was typed before it ("2.5" in
    // a cell of whole units holds 2).
    std::string kept = text;
    while (!kept.empty() && !at->KeyFilter.Accepts(kept)) kept.pop_back();
    ui.EditCell(f.G, std::max(f.db2.RecNo() - 1, 0), int(at - columns.begin()), kept);
    return true;
}

bool Editing(const Tx60ADODataSet& ds) {
    return ds.State() == TDataSetState::dsEdit || ds.State() == TDataSetState::dsInsert;
}

bool StillShown(TUiTester& ui, const ui::TUniForm& f) {
    const std::vector<ui::TUniForm*> shown = ui.SessionAs<TUniMainModule>().ShownForms();
    return std::find(shown.begin(), shown.end(), &f) != shown.end();
}

void CloseIfShown(TUiTester& ui, ui::TUniForm& f, std::vector<std::string>& messages) {
    simulation::TakeMessages(ui, messages);
    if (StillShown(ui, f)) ui.CloseForm(f);
    simulation::TakeMessages(ui, messages);
}

// The screen given up as the user leaves it: what is being typed cancelled, then closed.
void Leave(TUiTester& ui, TDocumentForm& f, TOutcome& out) {
    TakeMessages(ui, out);
    if (StillShown(ui, f) && Editing(f.db2)) ui.Click(f.btnCancel2);
    TakeMessages(ui, out);
    if (StillShown(ui, f) && Editing(f.db1)) ui.Click(f.btnCancel);
    CloseIfShown(ui, f, out.messages);
}

int64_t Count(db::Connection& db, const std::string& table) {
    return db.Scalar("Select Count(*) From " + table).AsInt64();
}

// What the lines of a table hold in their own units, as the screens kept what was typed
// (a column expression such as "Qty + Bonus_Qty"). Its change over a line's save is the one
// number of the line the simulator cannot know beforehand (a fraction typed into a screen of
// whole units is filtered there); the model takes it to base units by the unit's factor itself.
Currency Kept(db::Connection& db, const std::string& table, const std::string& column, const std::string& where) {
    const Variant v = db.Scalar("Select Sum(" + column + ") From " + table + " Where " + where);
    return v.IsNothing() ? Currency() : v.AsCurrency();
}

Currency UnitFactor(db::Connection& db, const std::string& item, int unit) {
    const Variant v = db.Scalar("Select Qty From Items_units Where Item_id = ? And Unit_id = ?", {item, unit});
    return v.IsNothing() || v.AsCurrency() <= Currency() ? Currency(1) : v.AsCurrency();
}

// ---- inputs drawn to hurt ---------------------------------------------------------------

// A1 in pieces, cartons of 12 and boxes of 6; A2 and A4 in pieces.
const std::vector<TItemChoice>& ItemChoices() {
    static const std::vector<TItemChoice> items{{"A1", 1, 1}, {"A1", 2, 12}, {"A1", 3, 6}, {"A2", 1, 1},
                                                {"A4", 1, 1}, {"A4", 1, 1},  {"A1", 1, 1}};
    return items;
}
const std::vector<std::string>& Quantities() {
    static const std::vector<std::string> q{"1", "2", "2.5", "0.4", "3.3333", "12", "0.0001", "5", "1", "3", "-3"};
    return q;
}
const std::vector<std::string>& Prices() {
    static const std::vector<std::string> p{"", "0.0001", "1.0001", "3.3333", "10", "250", "7.5"};
    return p;
}
const std::vector<int32_t>& Dates() { return DrawnDates(); }

Currency Qty(const std::string& text) { return Currency::Parse(text).value_or(Currency()); }

Currency Amount(const Variant& v) { return v.IsNothing() ? Currency() : v.AsCurrency(); }

Currency FloatAmount(const Variant& v) { return v.IsNothing() ? Currency() : Currency::FromDouble(v.AsFloat()); }

// Screens that sell or buy whole units take digits only: what else a browser sends is
// rounded or filtered by the screen, so the model takes what the line kept unless the
// typed text was a whole positive number.
bool WholeUnits(const std::string& text) {
    const Currency q = Qty(text);
    return q > Currency() && q == Currency::FromInt64(q.Trunc());
}

// The day as the actor types it: in the Hijri calendar half the time when that is the
// actor's calendar.
std::string TypedDate(const TShop& shop, const TActor& a, TDraw& d, int32_t date) {
    if (!a.spec->hijri || !d.Chance(50) || !shop.Model().hijriDates) return std::to_string(date);
    int day = date % 100, month = date / 100 % 100, year = date / 10000;
    GregorianToHijri(day, month, year);
    return std::to_string(year * 10000 + month * 100 + day);
}

// The actor's own store, or now and then one typed into the header box that the user
// may not use (a forged request).
int32_t DrawStore(const TShop& shop, const TActor& a, TDraw& d, bool& forged) {
    forged = d.Chance(12) && shop.Model().forgedStores;
    if (!forged) return a.spec->store;
    std::vector<int32_t> others;
    for (int32_t s : {1, 2, 3})
        if (std::find(a.spec->stores.begin(), a.spec->stores.end(), s) == a.spec->stores.end()) others.push_back(s);
    if (others.empty()) {
        forged = false;
        return a.spec->store;
    }
    return d.Of(others);
}

std::string Describe(const TItemChoice& i, const std::string& qty) {
    return qty + " " + i.item +
           (i.factor > 1 ? " (unit " + std::to_string(i.unit) + " of " + std::to_string(i.factor) + ")" : "");
}

// The document's store and number as the form holds them.
int32_t StoreOf(TDocumentForm& f) { return f.db1.FieldByName("Store_id").AsInteger(); }

// The number of one of the live documents a query lists, drawn; 0 when it lists none.
int32_t DrawNumber(db::Connection& db, TDraw& d, const std::string& sql) {
    const db::RecordSet rs = db.Query(sql);
    if (rs.Empty()) return 0;
    return rs.Value(size_t(d.Below(int(rs.RowCount()))), 0).AsInt();
}

// A new document: its header typed by `header`, saved. False when the shop refused it (the
// outcome says so and the screen is left).
// Whether the last message the user met says the book number is another invoice's.
bool RefusedForItsBook(const TOutcome& out) {
    return !out.messages.empty() && (out.messages.back().find("Repeated book") != std::string::npos ||
                                     out.messages.back().find("رقم الدفتر مكرر") != std::string::npos);
}

bool SaveNewHeader(TUiTester& ui, TDocumentForm& f, TOutcome& out, const std::function<void()>& header) {
    if (f.db1.State() != TDataSetState::dsInsert) ui.Click(f.btnAdd);
    TakeMessages(ui, out);
    if (header) header();
    ui.Click(f.btnSave);
    TakeMessages(ui, out);
    // A book number left to default to the invoice's own number may be one another store's
    // invoice holds (an invoice made from an offer or a booking takes its source's number as
    // its book): the clerk types a free one, as the message asks, and saves again.
    auto* book = dynamic_cast<ui::TUniEdit*>(f.FindControl("xbook_id"));
    if (!book) book = dynamic_cast<ui::TUniEdit*>(f.FindControl("xBook_Id"));
    if (book && Editing(f.db1) && RefusedForItsBook(out)) {
        const int64_t free = f.db1.Connection()->Db().Scalar("Select Coalesce(Max(book_id), 0) + 1 From Trans_a").AsInt();
        Type(ui, *book, std::to_string(free));
        ui.Click(f.btnSave);
        TakeMessages(ui, out);
    }
    if (!Editing(f.db1) && f.CurrentNumber() > 0) {
        if (const TField* date = f.db1.FindField("Trans_date")) out.documentDate = date->AsInteger();
        return true;
    }
    out.text += " header refused";
    Leave(ui, f, out);
    return false;
}

// A new line: the item, its unit where the screen has the column (else the item's own
// unit), the quantity and whatever `more` types; saved. Taken when `table` gained a line;
// a refused line is cancelled.
TLineSaved SaveNewLine(TUiTester& ui, db::Connection& db, TDocumentForm& f, const TItemChoice& i,
                       const std::string& qty, TOutcome& out, const std::function<void()>& more, const char* table) {
    const int64_t before = Count(db, table);
    ui.Click(f.btnAdd2);
    TypeCell(ui, f, "Item_id", i.item);
    TLineSaved saved;
    saved.factor = TypeCell(ui, f, "Unit_id", std::to_string(i.unit)) ? i.factor : 1;
    TypeCell(ui, f, "Qty", qty);
    if (more) more();
    ui.Click(f.btnSave2);
    TakeMessages(ui, out);
    saved.taken = Count(db, table) > before;
    if (!saved.taken && Editing(f.db2)) ui.Click(f.btnCancel2);
    TakeMessages(ui, out);
    return saved;
}

int32_t AdaptSheet(TUiTester& ui, db::Connection& db, TStockTaking& f, int32_t store, int32_t sheet, TOutcome& out) {
    ui.Click(f.btnadapt);
    if (!ui.Dialogs().empty() && ui.Dialogs().back().Text.rfind("Will post StockTaking no.", 0) == 0)
        ui.Answer(ui::mrYes);
    TakeMessages(ui, out);
    const Variant adjustment =
        db.Scalar("Select V_Serial_id From Stock_a Where Store_id = ? And Trans_id = ?", {int(store), sheet});
    return adjustment.IsNothing() || adjustment.AsInt() < 0 ? 0 : adjustment.AsInt();
}

namespace {

// ---- stock vouchers ---------------------------------------------------------------------

// A receiving or issue voucher: a header (store, date) and one to three lines.
TOutcome StockVoucher(TShop& shop, TActor& a, TDraw& d, bool receive) {
    TOutcome out;
    auto& s = *a.session;
    TUiTester& ui = s.Ui();
    TStockVoucher& f = receive ? static_cast<TStockVoucher&>(s.Open<TStockIn>()) : s.Open<TStockOut>();
    bool forged = false;
    const int32_t store = DrawStore(shop, a, d, forged);
    // An issue mostly of goods the store holds, today, when all it received is in it.
    const bool held = !receive && !forged && d.Chance(40);
    const int32_t date = held ? ModelToday() : d.Of(Dates());
    const std::string typed = TypedDate(shop, a, d, date);
    out.text = std::string(receive ? "receives into" : "issues from") + " store " + std::to_string(store) +
               (forged ? " (forged)" : "") + " dated " + typed + ":";
    if (!SaveNewHeader(ui, f, out, [&] {
            if (forged) Type(ui, f.xStore_id, std::to_string(store));
            Type(ui, f.xTrans_date, typed);
        }))
        return out;
    const int32_t docStore = StoreOf(f);
    const int lines = 1 + d.Below(3);
    for (int l = 0; l < lines; ++l) {
        TItemChoice i = d.Of(ItemChoices());
        std::string qty = d.Of(Quantities());
        if (held) {
            i = {"A2", 1, 1};
            for (const char* item : {"A1", "A2", "A4"})
                if (shop.Model().Stock(docStore, item) > shop.Model().Stock(docStore, i.item)) i = {item, 1, 1};
            const int64_t whole = shop.Model().Stock(docStore, i.item).Trunc();
            qty = std::to_string(whole < 2 ? 1 : 1 + d.Below(int(std::min<int64_t>(whole, 12))));
        }
        const TLineSaved line = SaveNewLine(ui, shop.Db(), f, i, qty, out);
        out.text += " " + Describe(i, qty) + (line.taken ? "" : " refused") + ";";
        if (line.taken) {
            out.accepted = true;
            const Currency base = Qty(qty) * Currency(line.factor);
            shop.Model().stock[{docStore, i.item}] += receive ? base : -base;
        }
    }
    Leave(ui, f, out);
    return out;
}

TOutcome Receive(TShop& shop, TActor& a, TDraw& d) { return StockVoucher(shop, a, d, true); }
TOutcome Issue(TShop& shop, TActor& a, TDraw& d) { return StockVoucher(shop, a, d, false); }

TOutcome Transfer(TShop& shop, TActor& a, TDraw& d) {
    TOutcome out;
    auto& s = *a.session;
    TUiTester& ui = s.Ui();
    auto& f = s.Open<TStockTransfer>();
    bool forged = false;
    const int32_t store = DrawStore(shop, a, d, forged);
    int32_t target = 1 + d.Below(3);
    if (target == store) target = store % 3 + 1;
    // Mostly goods the store holds, moved today when all it received is in it.
    const bool held = !forged && d.Chance(60);
    const int32_t date = held ? ModelToday() : d.Of(Dates());
    const std::string typed = TypedDate(shop, a, d, date);
    out.text = "moves from store " + std::to_string(store) + (forged ? " (forged)" : "") + " to store " +
               std::to_string(target) + " dated " + typed + ":";
    if (!SaveNewHeader(ui, f, out, [&] {
            if (forged) Type(ui, f.xStore_id, std::to_string(store));
            Type(ui, f.xTStore_id, std::to_string(target));
            Type(ui, f.xTrans_date, typed);
        }))
        return out;
    const int32_t from = StoreOf(f), to = f.db1.FieldByName("TStore_id").AsInteger();
    TItemChoice i = d.Of(ItemChoices());
    std::string qty = d.Of(Quantities());
    if (held) {
        for (const char* item : {"A1", "A2", "A4"})
            if (shop.Model().Stock(from, item) > shop.Model().Stock(from, i.item)) i = {item, 1, 1};
        i = {i.item, 1, 1};
        const int64_t whole = shop.Model().Stock(from, i.item).Trunc();
        qty = std::to_string(whole < 2 ? 1 : 1 + d.Below(int(std::min<int64_t>(whole, 40))));
    }
    const TLineSaved line = SaveNewLine(ui, shop.Db(), f, i, qty, out);
    out.text += " " + Describe(i, qty) + (line.taken ? "" : " refused");
    if (line.taken) {
        out.accepted = true;
        const Currency base = Qty(qty) * Currency(line.factor);
        shop.Model().stock[{from, i.item}] -= base;
        shop.Model().stock[{to, i.item}] += base;
    }
    Leave(ui, f, out);
    return out;
}

// A stocktaking sheet that counts one item of the store, at times exactly what the shelf
// held on the sheet's day, more often a little more or less (found or lost goods), adapted:
// the difference moves the store's stock on the sheet's day. The shelf holds what the store
// may sell and what open bookings and web orders hold aside until it leaves; documents dated
// after the sheet had not moved it yet. A count that finds goods lost is dated today, and
// is refused when the loss would leave a later day short.
TOutcome StockTake(TShop& shop, TActor& a, TDraw& d) {
    TOutcome out;
    auto& s = *a.session;
    TUiTester& ui = s.Ui();
    TModel& m = shop.Model();
    const int32_t store = a.spec->store;
    const std::string item = d.Of(std::vector<std::string>{"A1", "A2", "A4"});
    const Currency found = Qty(d.Of(std::vector<std::string>{"0", "1", "-1", "2.5", "-0.4", "3", "-2"}));
    const int32_t drawn = d.Of(Dates());
    const int32_t date = found < Currency() ? ModelToday() : drawn;
    const Currency held = ShelfOn(m, store, item, date), aside = held - HeldOn(StockDaysOf(m, store, item), date);
    const Currency counted = held + found;
    out.text = "counts " + counted.ToString() + " of " + item + " in store " + std::to_string(store) + " holding " +
               held.ToString() + " on " + std::to_string(date);
    if (counted <= aside) {
        out.text += ": nothing to count";
        return out;
    }
    auto& f = s.Open<TStockTaking>();
    if (f.HasHeader()) ui.Click(f.btnAdd);
    const std::string typed = TypedDate(shop, a, d, date);
    if (!SaveNewHeader(ui, f, out, [&] { Type(ui, f.xTrans_date, typed); })) return out;
    const int32_t sheet = f.CurrentNumber();
    const TLineSaved line = SaveNewLine(ui, shop.Db(), f, {item.c_str(), 1, 1}, counted.ToString(), out, {}, "Stock_b");
    if (!line.taken) {
        out.text += ": line refused";
        Leave(ui, f, out);
        return out;
    }
    const int32_t adjustment = AdaptSheet(ui, shop.Db(), f, store, sheet, out);
    const bool adapted = adjustment > 0;
    out.accepted = true;
    out.text += adapted ? ", adapted" : ", not adapted";
    // A sheet of one counted item in the user's own store has nothing to refuse but a loss
    // some later day cannot bear.
    const Currency lowest = LowestStockFrom(m, store, item, date);
    JudgeAnswer(m, "an adaptation of a sheet that " + out.text, adapted,
                -found <= lowest ? std::nullopt : std::optional<std::string>("a later day holds " + lowest.ToString()),
                out);
    if (adapted) {
        m.stock[{store, item}] += found;
        m.adaptations[{store, adjustment}] = {item, found > Currency() ? found : Currency(),
                                              found < Currency() ? -found : Currency()};
    }
    Leave(ui, f, out);
    return out;
}

// ---- purchasing -------------------------------------------------------------------------

TOutcome PurchaseInvoice(TShop& shop, TActor& a, TDraw& d) {
    TOutcome out;
    auto& s = *a.session;
    TUiTester& ui = s.Ui();
    auto& f = s.Open<TPurchaseInvoice>();
    bool forged = false;
    const int32_t store = DrawStore(shop, a, d, forged);
    const std::string vendor = d.Of(std::vector<std::string>{"V0", "V1", "V3", "V3"});
    out.text = "buys from " + vendor + " into store " + std::to_string(store) + (forged ? " (forged)" : "") + ":";
    if (!SaveNewHeader(ui, f, out, [&] {
            if (forged) Type(ui, f.xStore_id, std::to_string(store));
            Type(ui, f.xVendor_code, vendor);
        }))
        return out;
    const int32_t docStore = StoreOf(f);
    db::Connection& db = shop.Db();
    const int lines = 1 + d.Below(2);
    for (int l = 0; l < lines; ++l) {
        const TItemChoice& i = d.Of(ItemChoices());
        const std::string& qty = d.Of(Quantities());
        std::string cost = d.Of(Prices());
        if (cost.empty()) cost = "2";
        const std::string bonus = d.Chance(20) ? "1" : "0";
        const Currency keptBefore = Kept(db, "Trans_b", kBoughtQty, "Trans_type = 5");
        const TLineSaved line = SaveNewLine(ui, db, f, i, qty, out, [&] {
            TypeCell(ui, f, "Cost", cost);
            TypeCell(ui, f, "Bonus_Qty", bonus);
        });
        out.text += " " + Describe(i, qty) + " at " + cost + (bonus == "1" ? " +1 bonus" : "") +
                    (line.taken ? "" : " refused") + ";";
        if (line.taken) {
            out.accepted = true;
            const Currency kept = WholeUnits(qty) ? Qty(qty) + Qty(bonus)
                                                  : Kept(db, "Trans_b", kBoughtQty, "Trans_type = 5") - keptBefore;
            shop.Model().stock[{docStore, i.item}] += kept * Currency(line.factor);
        }
    }
    // Now and then paid at once, in part or more than it costs (refused).
    if (out.accepted && d.Chance(30)) {
        const std::string paid = d.Of(std::vector<std::string>{"1", "3.3333", "100", "0.0001", "100000"});
        Type(ui, f.xAmount, paid);
        ui.Click(f.btnSave);
        TakeMessages(ui, out);
        if (Editing(f.db1)) ui.Click(f.btnCancel);
        out.text += " paid " + paid + ";";
    }
    Leave(ui, f, out);
    return out;
}

// ---- sales ------------------------------------------------------------------------------

// A positive quantity the store cannot give today becomes a line of the item the store
// holds most of, in its base unit, as many whole units as were asked for and the store
// holds (at least one). Bad quantities stay as drawn, to be refused.
void FromTheShelf(const TModel& m, int32_t store, TItemChoice& i, std::string& qty) {
    const Currency asked = Qty(qty) * Currency(i.factor);
    if (asked <= Currency() || m.Stock(store, i.item) >= asked) return;
    TItemChoice best = {i.item, 1, 1};
    for (const char* item : {"A1", "A2", "A4"})
        if (m.Stock(store, item) > m.Stock(store, best.item)) best = {item, 1, 1};
    const int64_t whole = m.Stock(store, best.item).Trunc();
    if (whole < 1) return;
    i = best;
    qty = std::to_string(std::clamp<int64_t>(Qty(qty).Trunc(), 1, whole));
}

// A credit invoice of customer 1 (a credit limit of 500) or 3, with lines, at times an
// extra cost on its header and a paid amount.
TOutcome SalesInvoice(TShop& shop, TActor& a, TDraw& d) {
    TOutcome out;
    auto& s = *a.session;
    TUiTester& ui = s.Ui();
    auto& f = s.Open<TSalesInvoice>();
    bool forged = false;
    const int32_t store = DrawStore(shop, a, d, forged);
    int cust = d.Of(std::vector<int>{1, 3, 1});
    // Customer 1 owing near his limit of 500 by the model is sold to only now and then: the
    // credit limit would refuse nearly all of it.
    if (const auto owes = shop.Model().money.customers.find(1);
        cust == 1 && owes != shop.Model().money.customers.end() && owes->second >= Currency(400) && d.Chance(75))
        cust = 3;
    out.text = "sells to customer " + std::to_string(cust) + " from store " + std::to_string(store) +
               (forged ? " (forged)" : "") + ":";
    if (!SaveNewHeader(ui, f, out, [&] {
            if (forged) Type(ui, f.xStore_id, std::to_string(store));
            Type(ui, f.xCust_id, std::to_string(cust));
        }))
        return out;
    shop.Model().raisesDebt = true;
    const int32_t docStore = StoreOf(f);
    db::Connection& db = shop.Db();
    const int lines = 1 + d.Below(2);
    for (int l = 0; l < lines; ++l) {
        TItemChoice i = d.Of(ItemChoices());
        std::string qty = d.Of(Quantities());
        const std::string& price = d.Of(Prices());
        // The first line of a sale from the user's own store asks for goods the store can
        // give when the drawn ones are short; a later line keeps what was drawn, so sales
        // the stock cannot bear are still drawn. No draw is spent on it: the steps of a
        // replay keep their meaning.
        if (l == 0 && !forged) FromTheShelf(shop.Model(), docStore, i, qty);
        const Currency keptBefore = Kept(db, "Trans_b", "Qty", "Trans_type = 7");
        const TLineSaved line = SaveNewLine(ui, db, f, i, qty, out, [&] {
            if (!price.empty()) TypeCell(ui, f, "Price", price);
        });
        out.text +=
            " " + Describe(i, qty) + (price.empty() ? "" : " at " + price) + (line.taken ? "" : " refused") + ";";
        if (line.taken) {
            out.accepted = true;
            const Currency kept =
                WholeUnits(qty) ? Qty(qty) : Kept(db, "Trans_b", "Qty", "Trans_type = 7") - keptBefore;
            shop.Model().stock[{docStore, i.item}] -= kept * Currency(line.factor);
        }
    }
    if (d.Chance(40)) {
        const std::string extra = d.Of(std::vector<std::string>{"5", "500", "0.0001"});
        Type(ui, f.xExtra_cost, extra);
        ui.Click(f.btnSave);
        TakeMessages(ui, out);
        if (Editing(f.db1)) ui.Click(f.btnCancel);
        out.text += " extra cost " + extra + ";";
    }
    if (d.Chance(50)) {
        const std::string paid = d.Of(std::vector<std::string>{"1", "10", "3.3333", "100"});
        Type(ui, f.xAmount, paid);
        ui.Click(f.btnSave);
        TakeMessages(ui, out);
        if (Editing(f.db1)) ui.Click(f.btnCancel);
        out.text += " paid " + paid + ";";
    }
    Leave(ui, f, out);
    return out;
}

// A booking of customer 1 with one line; at times a delivery state chosen at once
// (cancelled by the employee or the customer among them), and at times converted.
TOutcome Booking(TShop& shop, TActor& a, TDraw& d) {
    TOutcome out;
    auto& s = *a.session;
    TUiTester& ui = s.Ui();
    auto& f = s.Open<TBookEdit>();
    if (f.db1.State() != TDataSetState::dsInsert) ui.Click(f.btnAdd);
    TakeMessages(ui, out);
    Type(ui, f.xCust_Code, "C1");
    ui.Click(f.btnSave);
    TakeMessages(ui, out);
    out.text = "books for customer 1:";
    if (Editing(f.db1) || f.CurrentNumber() <= 0) {
        out.text += " header refused";
        Leave(ui, f, out);
        return out;
    }
    const int32_t number = f.CurrentNumber(), store = StoreOf(f);
    db::Connection& db = shop.Db();
    const TItemChoice& i = d.Of(ItemChoices());
    const std::string& qty = d.Of(Quantities());
    const int64_t before = Count(db, "Trans_b");
    ui.Click(f.btnAdd2);
    TypeCell(ui, f, "Item_id", i.item);
    f.db2.FieldByName("Unit_id").SetValue(i.unit);
    TypeCell(ui, f, "Qty", qty);
    ui.Click(f.btnSave2);
    TakeMessages(ui, out);
    const bool taken = Count(db, "Trans_b") > before;
    out.text += " " + Describe(i, qty) + (taken ? "" : " refused");
    if (!taken) {
        Leave(ui, f, out);
        return out;
    }
    out.accepted = true;
    const Currency base = Qty(qty) * Currency(i.factor);
    shop.Model().stock[{store, i.item}] -= base;
    shop.Model().bookings[number] = {store, i.item, base, true};
    if (d.Chance(60)) {
        const int state = 1 + d.Below(7);
        ui.SetItemIndex(f.cbState, state - 1);
        ui.Change(f.cbState);
        ui.Click(f.btnSave);
        const size_t seen = out.messages.size();
        TakeMessages(ui, out);
        const bool saved = out.messages.size() == seen && !Editing(f.db1);
        if (Editing(f.db1)) ui.Click(f.btnCancel);
        out.text += ", state " + std::to_string(state) + (saved ? "" : " refused");
        // A cancelled booking gives its stock back.
        if (saved && (state == 1 || state == 2)) {
            shop.Model().stock[{store, i.item}] += base;
            shop.Model().bookings[number].holds = false;
        }
    }
    if (d.Chance(30)) {
        const int64_t invoices = db.Scalar("Select Count(*) From Trans_a Where Trans_type = 7").AsInt64();
        ui.Click(f.btnConvert);
        if (!ui.Dialogs().empty()) ui.Answer(ui::mrYes);
        TakeMessages(ui, out);
        const bool converted = db.Scalar("Select Count(*) From Trans_a Where Trans_type = 7").AsInt64() > invoices;
        out.text += converted ? ", converted" : ", conversion refused";
        if (converted) {
            NoteBookingConverted(shop, store, number);
            TBookingModel& b = shop.Model().bookings[number];
            // The invoice takes what the booking held; a booking that held nothing (a
            // cancelled one) has nothing to give the invoice.
            if (!b.holds) shop.Model().stock[{store, i.item}] -= base;
            b.holds = false;
            shop.Model().raisesDebt = true;
        }
    }
    Leave(ui, f, out);
    return out;
}

// ---- the till ---------------------------------------------------------------------------

// A sum over live documents by party (or till), from the documents' own headers: the query
// lists the party and the amount.
std::map<int32_t, Currency> SumsBy(db::Connection& db, const std::string& sql) {
    std::map<int32_t, Currency> sums;
    const db::RecordSet rs = db.Query(sql);
    for (size_t r = 0; r < rs.RowCount(); ++r)
        if (!rs.Value(r, 1).IsNothing())
            sums[rs.Value(r, 0).IsNothing() ? 0 : rs.Value(r, 0).AsInt()] += rs.Value(r, 1).AsCurrency();
    return sums;
}

// What each till's live sales took in cash, from their own headers.
std::map<int32_t, Currency> TillSalesCash(db::Connection& db) {
    return SumsBy(db,
                  "Select Cashier_id, Sum(Amount_Cash) From Trans_pos_a Where Trans_type = 7 And Deleted = 0 Group By "
                  "Cashier_id");
}

TOutcome TillSale(TShop& shop, TActor& a, TDraw& d) {
    TOutcome out;
    auto& s = *a.session;
    TUiTester& ui = s.Ui();
    auto& f = s.Open<TPosInvoice>();
    TakeMessages(ui, out);
    db::Connection& db = shop.Db();
    out.text = "sells at till " + std::to_string(a.spec->till) + ":";
    const int32_t store = StoreOf(f);
    const auto cashBefore = TillSalesCash(db);
    const int lines = 1 + d.Below(3);
    for (int l = 0; l < lines; ++l) {
        const std::string item = d.Of(std::vector<std::string>{"A1", "A2", "A4", "6001"});
        const std::string& qty = d.Of(Quantities());
        const std::string& price = d.Of(Prices());
        const int64_t before = Count(db, "Trans_pos_b");
        const Currency keptBefore = Kept(db, "Trans_pos_b", "Qty", "Trans_type = 7");
        // A new line, never a saved one retyped.
        if (f.db2.State() != TDataSetState::dsInsert) ui.Click(f.btnAdd2);
        TakeMessages(ui, out);
        TypeCell(ui, f, "Item_id", item);
        TypeCell(ui, f, "Qty", qty);
        if (!price.empty()) TypeCell(ui, f, "Price", price);
        ui.Key(f.G, "F12");
        TakeMessages(ui, out);
        const bool taken = Count(db, "Trans_pos_b") > before;
        if (!taken && Editing(f.db2)) ui.Click(f.btnCancel2);
        TakeMessages(ui, out);
        out.text += " " + qty + " " + item + (price.empty() ? "" : " at " + price) + (taken ? "" : " refused") + ";";
        if (taken) {
            out.accepted = true;
            shop.Model().stock[{store, item == "6001" ? "A1" : item}] -=
                WholeUnits(qty) ? Qty(qty) : Kept(db, "Trans_pos_b", "Qty", "Trans_type = 7") - keptBefore;
        }
    }
    const int32_t sale = f.CurrentNumber();
    const int pay = d.Below(4);
    if (pay == 0) {
        ui.Key(f.G, "F11");
        out.text += " paid in cash";
    } else if (pay == 1) {
        ui.Key(f.G, "F9");
        out.text += " paid by card";
    } else {
        const std::string cash = d.Of(std::vector<std::string>{"1", "5", "0.0001"});
        if (!Editing(f.db1)) ui.Run([&] { f.db1.Edit(); });
        Type(ui, f.xAmount_Cash, cash);
        if (pay == 3) Type(ui, f.xAmount_Credit, "1");
        ui.Click(f.btnSave);
        out.text += " paid " + cash + " in cash" + (pay == 3 ? " and 1 by card" : "");
    }
    TakeMessages(ui, out);
    Leave(ui, f, out);
    if (pay >= 2) {
        // The cash typed, as the shop kept it, goes into the till's box.
        MoveBySums(shop.Model().money.tills, cashBefore, TillSalesCash(db), 1);
        return out;
    }
    // Paid in full: in cash the till's box takes what the sale's lines charge by the
    // simulator's own arithmetic; by card nothing. Whether the payment was taken is what the
    // model reads back.
    const Variant taken = db.Scalar(
        "Select Amount_Cash + Amount_Credit From Trans_pos_a Where Store_id = ? And Trans_type = 7 And Trans_id = ? "
        "And Cashier_id = ? And Deleted = 0",
        {int(store), sale, a.spec->till});
    if (pay == 0 && !taken.IsNothing() && taken.AsCurrency() > Currency())
        shop.Model().money.tills[a.spec->till] += OwnCharge(db, "Trans_pos_a", 7, {store, sale, a.spec->till}).Net();
    // Paid in full by card, the sale says so: all of what its lines charge by card, no cash.
    if (pay == 1 && !taken.IsNothing() && taken.AsCurrency() > Currency()) {
        const Currency net = OwnCharge(db, "Trans_pos_a", 7, {store, sale, a.spec->till}).Net();
        const db::RecordSet paid = db.Query(
            "Select Amount_Cash, Amount_Credit From Trans_pos_a Where Store_id = ? And Trans_type = 7 And "
            "Trans_id = ? And Cashier_id = ? And Deleted = 0",
            {int(store), sale, a.spec->till});
        const Currency cash = paid.Value(0, 0).AsCurrency(), card = paid.Value(0, 1).AsCurrency();
        if (cash != Currency() || card != net)
            shop.Model().rulesBroken.push_back("till sale " + std::to_string(sale) + " paid by card " + net.ToString() +
                                               " says " + cash.ToString() + " in cash and " + card.ToString() +
                                               " by card");
    }
    return out;
}

// ---- returns ----------------------------------------------------------------------------

// What a return needs of its screen: the source document (the query listing the live
// ones, the box its number is typed into, whether the header is saved before the lines),
// the picker of its lines, the return lines' table and type, and whether the return brings
// stock back (sales) or sends it out (purchases).
struct TReturnScreen {
    const char* what;
    std::string sources;
    const char* picker;
    const char* table;
    int type;
    bool intoStock;
    bool saveHeaderFirst;
};

// A return of one line of a drawn source document: the number typed, the line picked in
// the screen's picker, its quantity typed and whatever `more` types besides (its text
// joins the line's), saved; then `after` (header amounts) once the line is taken. The
// model follows what the store took. `sound` says, from the source document, its line's row,
// the item, the unit's factor, the typed quantity and whether a free unit goes with it,
// whether nothing in the shop's rules may refuse the line.
using TSoundReturn = std::function<bool(int32_t source, int32_t row, const std::string& item, Currency factor,
                                        const std::string& qty, bool bonus)>;
TOutcome ReturnOneLine(TShop& shop, TActor& a, TDraw& d, TDocumentForm& f, ui::TUniCustomEdit& sourceBox,
                       const TReturnScreen& r, const std::function<std::string()>& more,
                       const std::function<std::string()>& after, const TSoundReturn& sound = {}) {
    TOutcome out;
    TUiTester& ui = a.session->Ui();
    db::Connection& db = shop.Db();
    const int32_t source = DrawNumber(db, d, r.sources);
    out.text = std::string(r.what) + " " + std::to_string(source);
    if (!source) {
        out.text += ": nothing to return yet";
        Leave(ui, f, out);
        return out;
    }
    if (f.db1.State() != TDataSetState::dsInsert) ui.Click(f.btnAdd);
    TakeMessages(ui, out);
    Type(ui, sourceBox, std::to_string(source));
    TakeMessages(ui, out);
    if (r.saveHeaderFirst) {
        ui.Click(f.btnSave);
        TakeMessages(ui, out);
        if (Editing(f.db1) || f.CurrentNumber() <= 0) {
            out.text += ": header refused";
            Leave(ui, f, out);
            return out;
        }
    }
    const std::string typedBefore = more ? more() : "";
    ui.Click(f.btnAdd2);
    auto* picker = dynamic_cast<TListPickerForm*>(testing::ShownForm(a.session->Module(), r.picker));
    if (!picker || picker->List.RecordCount() == 0) {
        if (picker) ui.Click(picker->btnCancel);
        TakeMessages(ui, out);
        LeaveEmptyPicker(ui, r.picker, out);
        out.text += ": no line offered";
        Leave(ui, f, out);
        return out;
    }
    picker->List.Locate("Row_id", Variant(1 + d.Below(picker->List.RecordCount())));
    ui.Click(picker->btnOk);
    TakeMessages(ui, out);
    const std::string item = f.db2.FieldByName("Item_id").AsString();
    const Currency factor = UnitFactor(db, item, f.db2.FieldByName("Unit_id").AsInteger());
    // Mostly one unit given back, which the line holds unless all of it came back already.
    const std::string qty = d.Chance(50) ? std::string("1") : d.Of(Quantities());
    const std::string where = "Trans_type = " + std::to_string(r.type);
    const int64_t before = Count(db, r.table);
    const std::string column = std::string(r.table) == "Trans_b" ? kBoughtQty : "Qty";
    const Currency keptBefore = Kept(db, r.table, column, where);
    TypeCell(ui, f, "Qty", qty);
    // A bonus unit now and then, where the screen has the column.
    const bool bonus = TypeCell(ui, f, "Bonus_Qty", d.Chance(20) ? "1" : "0") &&
                       Qty(f.db2.FieldByName("Bonus_Qty").AsString()) > Currency();
    const bool must = sound && sound(source, f.db2.FieldByName("Return_id").AsInteger(), item, factor, qty, bonus);
    ui.Click(f.btnSave2);
    TakeMessages(ui, out);
    const bool taken = Count(db, r.table) > before;
    out.text += ": " + qty + (bonus ? " +1 bonus" : "") + " of " + item + typedBefore + (taken ? "" : " refused");
    if (must && !taken)
        shop.Model().soundRefused.push_back(out.text + " though nothing refuses it (" +
                                            (out.messages.empty() ? "" : out.messages.back()) + ")");
    if (taken) {
        out.accepted = true;
        const Currency moved = (WholeUnits(qty) ? Qty(qty) + (bonus ? Currency(1) : Currency())
                                                : Kept(db, r.table, column, where) - keptBefore) *
                               factor;
        shop.Model().stock[{StoreOf(f), item}] += r.intoStock ? moved : -moved;
        if (after) out.text += after();
    }
    Leave(ui, f, out);
    return out;
}

// A cash invoice of the cash customer: lines in any quantity (fractions too), at times a
// price and a discount typed, then paid in one receipt.
TOutcome CashSalesInvoice(TShop& shop, TActor& a, TDraw& d) {
    TOutcome out;
    auto& s = *a.session;
    TUiTester& ui = s.Ui();
    auto& f = s.Open<TSalesCashInvoice>();
    out.text = "sells for cash:";
    if (!SaveNewHeader(ui, f, out, nullptr)) return out;
    const int32_t docStore = StoreOf(f);
    const int lines = 1 + d.Below(2);
    for (int l = 0; l < lines; ++l) {
        const TItemChoice& i = d.Of(ItemChoices());
        const std::string& qty = d.Of(Quantities());
        const std::string& price = d.Of(Prices());
        const std::string discount = d.Chance(30) ? d.Of(std::vector<std::string>{"1", "0.0001", "3.3333"}) : "";
        const TLineSaved line = SaveNewLine(ui, shop.Db(), f, i, qty, out, [&] {
            if (!price.empty()) TypeCell(ui, f, "Price", price);
            if (!discount.empty()) TypeCell(ui, f, "Disc_a", discount);
        });
        out.text += " " + Describe(i, qty) + (price.empty() ? "" : " at " + price) +
                    (discount.empty() ? "" : " less " + discount) + (line.taken ? "" : " refused") + ";";
        if (line.taken) {
            out.accepted = true;
            shop.Model().stock[{docStore, i.item}] -= Qty(qty) * Currency(line.factor);
        }
    }
    if (out.accepted && d.Chance(70)) {
        ui.Click(f.btnPay);
        TakeMessages(ui, out);
        out.text += " paid";
    }
    Leave(ui, f, out);
    return out;
}

// A live sales invoice (alias a) with a line that live returns have not yet taken all of,
// its free units with its paid ones.
const std::string kSaleLineLeftToReturn =
    "Exists (Select 1 From Trans_b l Where l.Store_id = a.Store_id And l.Trans_type = 7 And l.Trans_id = a.Trans_ID "
    "And l.Deleted = 0 And l.Qty + Coalesce(l.Bonus_Qty, 0) > Coalesce((Select Sum(r.Qty + Coalesce(r.Bonus_Qty, 0)) "
    "From Trans_b r Join Trans_a h On h.Store_id = r.Store_id And h.Trans_type = r.Trans_type And h.Trans_ID = "
    "r.Trans_id Where r.Trans_type = 8 And r.Deleted = 0 And h.Deleted = 0 And h.Store_id = a.Store_id And "
    "h.Serial_id = a.Trans_ID And r.Return_id = l.Row_id), 0))";

// A return of a sales invoice's line, at times at a typed price, with an extra cost after.
// The customer's debt goes down by what his returns credit. Mostly an invoice with something
// left to give back; now and then any live one, whose picker may offer nothing.
TOutcome SalesReturn(TShop& shop, TActor& a, TDraw& d) {
    auto& f = a.session->Open<TSalesReject>();
    TUiTester& ui = a.session->Ui();
    const auto before = ReturnCreditsByMonth(shop, 8);
    const std::string leftToReturn = d.Chance(75) ? " And " + kSaleLineLeftToReturn : "";
    TOutcome out = ReturnOneLine(
        shop, a, d, f, f.xSerial_id,
        {"returns from sales invoice",
         "Select a.Trans_ID From Trans_a a Where a.Trans_type = 7 And a.Deleted = 0 And a.Posted = 0 And "
         "a.Store_id = " +
             std::to_string(a.spec->store) + leftToReturn + " Order By a.Trans_ID",
         "SalesSelectItem", "Trans_b", 8, true, false},
        nullptr, [&]() -> std::string {
            std::string text;
            std::vector<std::string> seen;
            if (d.Chance(30)) {
                const std::string price = d.Of(std::vector<std::string>{"50", "0.0001", "3.3333"});
                TypeCell(ui, f, "Price", price);
                // The price the return line takes when it is no more than the unit was charged.
                shop.Model().returnPrices[{StoreOf(f), 8, f.CurrentNumber(), f.db2.FieldByName("Row_id").AsInteger()}] =
                    Qty(price);
                ui.Click(f.btnSave2);
                text += ", priced " + price;
                // A price above what the unit was charged is refused: the line stays as it was.
                simulation::TakeMessages(ui, seen);
                if (Editing(f.db2)) ui.Click(f.btnCancel2);
            }
            if (d.Chance(50)) {
                // The shop takes the extra cost while the invoice's live returns, this one
                // with it, credit no more than the invoice charged, money compared to the
                // fourth decimal (the shop's settings round no totals): both sides figured by
                // the model from what was typed, so the answer is decided either way. The box
                // takes whole amounts only: at times the whole part of the room the invoice
                // leaves (taken, at its edge when the room is whole) or one more (refused).
                simulation::TakeMessages(ui, seen);
                const size_t told = seen.size();
                const int32_t store = StoreOf(f), number = f.CurrentNumber();
                // Decided while the firm rounds no totals and never did: rounded, the
                // return's credit is settled with the invoice's other returns (return-pieces).
                const bool decided = !Editing(f.db2) && !Editing(f.db1) && shop.Model().totalsRounding == 0 &&
                                     shop.Model().roundedTotals.empty();
                const TInvoiceCredits credits =
                    InvoiceCredits(shop, 8, store, f.db1.FieldByName("Serial_id").AsInteger());
                const int64_t room = std::max<int64_t>(0, (credits.charged - credits.credited).Trunc());
                const std::string extra =
                    d.Of(std::vector<std::string>{"20", "1", std::to_string(room), std::to_string(room + 1)});
                const bool fits = credits.credited + Qty(extra) <= credits.charged;
                Type(ui, f.xExtra_cost, extra);
                ui.Click(f.btnSave);
                simulation::TakeMessages(ui, seen);
                const bool taken =
                    Amount(shop.Db().Scalar("Select Extra_cost From Trans_a Where Store_id = ? And Trans_type = 8 And "
                                            "Trans_ID = ? And Deleted = 0",
                                            {store, number})) == Qty(extra);
                const std::string said = ", extra cost " + extra + " with " + credits.credited.ToString() +
                                         " credited of " + credits.charged.ToString() + " charged" +
                                         (taken ? "" : " refused (" + (seen.size() > told ? seen.back() : "") + ")");
                text += said;
                const std::string which = "return " + std::to_string(number) + " of store " + std::to_string(store);
                if (decided && taken && !fits) shop.Model().rulesBroken.push_back(which + said + " taken");
                if (decided && !taken && fits) shop.Model().soundRefused.push_back(which + said);
            }
            simulation::TakeMessages(ui, seen);
            return text;
        });
    FollowCredits(shop.Model(), before, ReturnCreditsByMonth(shop, 8), &TMoneyModel::customers, -1);
    return out;
}

// A return of a purchase invoice's line of store 1, paid units and at times a bonus unit.
// What the vendor is owed goes down by what the returns take back.
TOutcome PurchaseReturn(TShop& shop, TActor& a, TDraw& d) {
    auto& f = a.session->Open<TPurchaseReject>();
    const auto before = ReturnCreditsByMonth(shop, 6);
    TOutcome out = ReturnOneLine(
        shop, a, d, f, f.xSerial_id,
        {"sends back from purchase invoice",
         "Select Trans_ID From Trans_a Where Trans_type = 5 And Deleted = 0 And Store_id = 1 Order By Trans_ID",
         "PurchaseSelectItem", "Trans_b", 6, false, true},
        nullptr, nullptr,
        // Whole units within what is left of the line, its paid and free units apart, that
        // the store holds free: nothing refuses sending them back.
        [&](int32_t invoice, int32_t row, const std::string& item, Currency factor, const std::string& qty,
            bool bonus) {
            db::Connection& db = shop.Db();
            const db::RecordSet line = db.Query(
                "Select Qty, Bonus_Qty From Trans_b Where Store_id = 1 And Trans_type = 5 And Trans_id = ? And "
                "Row_id = ? And Deleted = 0",
                {invoice, row});
            if (!WholeUnits(qty) || line.Empty()) return false;
            const db::RecordSet back = db.Query(
                "Select Sum(b.Qty), Sum(b.Bonus_Qty) From Trans_b b Join Trans_a a On a.Store_id = b.Store_id And "
                "a.Trans_type = b.Trans_type And a.Trans_ID = b.Trans_id Where b.Trans_type = 6 And b.Deleted = 0 "
                "And a.Deleted = 0 And a.Store_id = 1 And a.Serial_id = ? And b.Return_id = ?",
                {invoice, row});
            const Currency paid = Qty(qty), free = bonus ? Currency(1) : Currency();
            return paid + Amount(back.Value(0, 0)) <= Amount(line.Value(0, 0)) &&
                   free + Amount(back.Value(0, 1)) <= Amount(line.Value(0, 1)) &&
                   Product(paid + free, factor) <= Free(shop.Model(), 1, item);
        });
    FollowCredits(shop.Model(), before, ReturnCreditsByMonth(shop, 6), &TMoneyModel::vendors, 1);
    return out;
}

// A return of a till sale's line, at times with an extra cost typed into its header. The
// refund leaves the box of the till that takes the goods back.
TOutcome TillReturn(TShop& shop, TActor& a, TDraw& d) {
    auto& f = a.session->Open<TPOSReject>();
    TUiTester& ui = a.session->Ui();
    const auto before = TillRefunds(shop, true);
    TOutcome out = ReturnOneLine(
        shop, a, d, f, f.xRej_Trans_id,
        {"takes back from till sale",
         // The till's own sales: a return is made at the till that sold.
         "Select Trans_id From Trans_pos_a Where Trans_type = 7 And Deleted = 0 And Items_cost > 0 And Cashier_id = " +
             std::to_string(a.spec->till) + " And Store_id = " + std::to_string(a.spec->store) + " Order By Trans_id",
         "SalesSelectPOSItem", "Trans_pos_b", 8, true, false},
        [&]() -> std::string {
            if (!d.Chance(30)) return "";
            Type(ui, f.xExtra_cost, "5");
            return " with extra cost 5";
        },
        nullptr);
    MoveBySums(shop.Model().money.tills, before, TillRefunds(shop, false), -1);
    return out;
}

// ---- money vouchers ---------------------------------------------------------------------

int64_t LiveVouchers(db::Connection& db) {
    return db.Scalar("Select Count(*) From Vouchers Where Deleted = 0").AsInt64() +
           db.Scalar("Select Count(*) From POS_Vouchers Where Deleted = 0").AsInt64();
}

// A voucher of a screen: the amounts drawn, typed as one amount, or as "debits/credits" on
// an adjustment (the model moves the party by debits less credits); a party's voucher
// settles one of its live invoices and is paid in cash, by cheque or by card (only cash
// moves the box).
// A draw (`box` the money the model says its box holds) is mostly of what the box holds,
// dated today when everything it took in is in it; an adjustment mostly carries the remark
// its screen asks for.
template <class F>
TOutcome CashVoucher(TShop& shop, TActor& a, TDraw& d, const char* what, int invoiceType, const TMoneyMove& move,
                     bool adjustment = false, const Currency* box = nullptr) {
    TOutcome out;
    auto& s = *a.session;
    const bool fromBox = box && *box >= Currency(1) && d.Chance(60);
    const int32_t date = fromBox ? ModelToday() : d.Of(Dates());
    shop.Model().stepDate = date;
    std::string amount =
        adjustment ? d.Of(std::vector<std::string>{"10/0", "0/3.3333", "250/0", "0/40", "0.0001/0", "5/5", "-3/0"})
                   : d.Of(std::vector<std::string>{"10", "3.3333", "250", "1000", "0.0001", "-3"});
    if (fromBox) amount = std::to_string(d.Chance(50) ? box->Trunc() : 1 + d.Below(int(std::min<int64_t>(box->Trunc(), 500))));
    // A party's voucher mostly of a little, which the invoice it settles still owes.
    if (invoiceType && !adjustment && d.Chance(40)) amount = "1";
    const std::string remark = adjustment && d.Chance(85) ? "corrected" : "";
    const size_t slash = amount.find('/');
    const Currency moved =
        slash == std::string::npos ? Qty(amount) : Qty(amount.substr(0, slash)) - Qty(amount.substr(slash + 1));
    int32_t invoice = 0, cust = 0;
    if (invoiceType) {
        const db::RecordSet rs =
            shop.Db().Query(std::string("Select Trans_ID, ") + (invoiceType == 7 ? "Cust_id" : "Vendor_id") +
                                " From Trans_a Where Trans_type = ? And Deleted = 0 Order By Store_id, Trans_ID",
                            {invoiceType});
        if (rs.Empty()) {
            out.text = std::string(what) + ": no invoice yet";
            return out;
        }
        const size_t row = size_t(d.Below(int(rs.RowCount())));
        invoice = rs.Value(row, 0).AsInt();
        cust = rs.Value(row, 1).AsInt();
    }
    const bool party = invoiceType != 0;
    testing::TVoucherDriver v(s.Ui(), s.Open<F>());
    const int mode = party && !adjustment && v.Form().xPay_mode.Visible ? d.Of(std::vector<int>{0, 0, 1, 2}) : 0;
    // A mode the screen's list does not hold cannot be chosen (the browser may still send
    // its place): the voucher stays in cash.
    const std::vector<int>& listed = v.Form().Kind().PayModes;
    const bool cash = mode == 0 || std::find(listed.begin(), listed.end(), mode) == listed.end();
    v.StartNew();
    v.Fill(date, cust, invoice, amount, mode, remark);
    const int32_t number = v.Post();
    TakeMessages(s.Ui(), out);
    out.accepted = number > 0;
    out.text = std::string(what) + " " + amount +
               (mode == 1   ? " by cheque"
                : mode == 2 ? " by card"
                            : "") +
               (cash && mode != 0 ? " (not listed)" : "") +
               (party ? " on invoice " + std::to_string(invoice) + " of " + std::to_string(cust) : "") + " dated " +
               std::to_string(date) + (out.accepted ? "" : " refused");
    if (out.accepted) move(shop.Model().money, moved, cust, cash);
    // The day book lists the cash box's, customers' and vendors' vouchers, not the tills'.
    const bool dayBook = !v.Form().Kind().PosId;
    const int type = v.Form().Kind().Type;
    if (out.accepted && dayBook) NoteDayVoucher(shop.Model(), type, number, TypedDayVoucher(type, date, amount));
    // Now and then the voucher just saved is deleted.
    if (out.accepted && d.Chance(20)) {
        const int64_t live = LiveVouchers(shop.Db());
        v.Delete();
        TakeMessages(s.Ui(), out);
        const bool deleted = LiveVouchers(shop.Db()) < live;
        if (deleted) move(shop.Model().money, -moved, cust, cash);
        if (deleted && dayBook) {
            TDayVoucher gone = TypedDayVoucher(type, date, amount);
            gone.live = false;
            NoteDayVoucher(shop.Model(), type, number, gone);
        }
        out.text += deleted ? ", then deleted" : ", its deletion refused";
    }
    if (StillShown(s.Ui(), v.Form()) && Editing(v.Form().db1)) s.Ui().Click(v.Form().btnCancel);
    CloseIfShown(s.Ui(), v.Form(), out.messages);
    return out;
}

TOutcome CashDeposit(TShop& shop, TActor& a, TDraw& d) {
    return CashVoucher<TCashDeposit>(shop, a, d, "deposits", 0, VoucherMove(a, false, 3));
}
TOutcome CashDraw(TShop& shop, TActor& a, TDraw& d) {
    return CashVoucher<TCashDraw>(shop, a, d, "draws", 0, VoucherMove(a, false, 4), false, &shop.Model().money.cashBox);
}
TOutcome CustomerReceipt(TShop& shop, TActor& a, TDraw& d) {
    return CashVoucher<TCustPay>(shop, a, d, "receives from a customer", 7, VoucherMove(a, false, 0));
}
TOutcome CustomerOutlay(TShop& shop, TActor& a, TDraw& d) {
    return CashVoucher<TCustOutlay>(shop, a, d, "pays out to a customer", 7, VoucherMove(a, false, 1));
}
TOutcome CustomerAdjustment(TShop& shop, TActor& a, TDraw& d) {
    return CashVoucher<TCustAdjust>(shop, a, d, "adjusts a customer", 7, VoucherMove(a, false, 2), true);
}
TOutcome TillDeposit(TShop& shop, TActor& a, TDraw& d) {
    return CashVoucher<TPOSCashDeposit>(shop, a, d, "puts cash into the till", 0, VoucherMove(a, true, 3));
}
TOutcome TillDraw(TShop& shop, TActor& a, TDraw& d) {
    return CashVoucher<TPOSCashDraw>(shop, a, d, "takes cash out of the till", 0, VoucherMove(a, true, 4), false,
                                     &shop.Model().money.tills[a.spec->till]);
}
TOutcome VendorPayment(TShop& shop, TActor& a, TDraw& d) {
    return CashVoucher<TVendorPay>(shop, a, d, "receives from a vendor", 5, VoucherMove(a, false, 5));
}
// Paid out of the cash box: at times within what the box holds, which purchases that move
// the box may have emptied.
TOutcome VendorOutlay(TShop& shop, TActor& a, TDraw& d) {
    return CashVoucher<TVendorOutlay>(shop, a, d, "pays a vendor", 5, VoucherMove(a, false, 6), false,
                                      &shop.Model().money.cashBox);
}
TOutcome VendorAdjustment(TShop& shop, TActor& a, TDraw& d) {
    return CashVoucher<TVendorAdjust>(shop, a, d, "adjusts a vendor", 5, VoucherMove(a, false, 7), true);
}

// The cashier's end of day: everything in the till's box drawn and the card slips handed over.
TOutcome TillEndOfDay(TShop& shop, TActor& a, TDraw&) {
    TOutcome out;
    auto& s = *a.session;
    TUiTester& ui = s.Ui();
    ui.Run([] { CallRegisteredProc("POS_BoxCheckOut"); });
    TakeMessages(ui, out);
    auto* shown = dynamic_cast<TPOSBOXCheckOUT*>(testing::ShownForm(s.Module(), "POSBOXCheckOUT"));
    out.text = "ends the day at till " + std::to_string(a.spec->till);
    if (!shown) return out;
    TPOSBOXCheckOUT& f = *shown;
    ui.Click(f.btnFullCheckOut);
    TakeMessages(ui, out);
    out.accepted = true;
    // Whatever cash the box holds at today's close leaves it; a box at or below nothing then
    // has nothing to draw. Money dated on a later day (a deposit typed ahead) stays for it.
    TModel& m = shop.Model();
    Currency& box = m.money.tills[a.spec->till];
    Currency later;
    for (const auto& [day, moved] : m.tillDays[a.spec->till])
        if (day > ModelToday()) later += moved;
    if (box - later > Currency()) box = later;
    ui.CloseForm(f);
    TakeMessages(ui, out);
    return out;
}

struct TOperation {
    TOperationSpec spec;
    std::function<TOutcome(TShop&, TActor&, TDraw&)> run;
};

// The weighted table. Actors: 0 ali (stores 1 and 3), 1 sara (store 2, Hijri), 2 and 3
// the cashiers at tills 1 and 2, 4 the purchasing clerk, 5 the custody clerk, 6 the web
// customer.
const std::vector<TOperation>& Table() {
    static const std::vector<TOperation> table{
        // The web shop (6 the web customer) and two users on one thing at once.
        {{"web-order", 5, {6}}, WebOrder},
        {{"web-tax-change", 2, {6}}, WebOrderAcrossTaxChange},
        {{"favourite-store-changed-under-cart", 2, {6}}, FavouriteStoreChangedUnderCart},
        {{"web-cancel", 2, {6}}, WebCancel},
        {{"web-delivery", 3, {0}}, WebDelivery},
        {{"race-web-order", 2, {6, 0}}, RaceWebOrder},
        {{"race-convert-booking", 2, {0, 4}}, RaceConvertBooking},
        {{"race-last-units", 2, {6, 2}}, RaceLastUnits},
        {{"race-edit-invoice", 2, {0, 4}}, RaceEditInvoice},
        {{"receive", 10, {0, 1, 4}}, Receive},
        {{"issue", 6, {0, 1}}, Issue},
        {{"transfer", 4, {0, 1}}, Transfer},
        {{"stocktake", 3, {0, 1}}, StockTake},
        {{"purchase-invoice", 6, {4, 0}}, PurchaseInvoice},
        {{"purchase-return", 3, {4}}, PurchaseReturn},
        {{"vendor-payment", 3, {4}}, VendorPayment},
        {{"sales-invoice", 7, {0, 1}}, SalesInvoice},
        {{"cash-sales-invoice", 3, {0, 1}}, CashSalesInvoice},
        {{"sales-return", 3, {0, 1}}, SalesReturn},
        {{"booking", 4, {0, 1}}, Booking},
        {{"till-sale", 8, {2, 3}}, TillSale},
        {{"till-return", 3, {2, 3}}, TillReturn},
        {{"till-end-of-day", 1, {2, 3}}, TillEndOfDay},
        {{"till-deposit", 1, {2, 3}}, TillDeposit},
        {{"till-draw", 2, {2, 3}}, TillDraw},
        {{"cash-deposit", 2, {0}}, CashDeposit},
        {{"cash-draw", 3, {0}}, CashDraw},
        {{"customer-receipt", 3, {0}}, CustomerReceipt},
        {{"customer-outlay", 2, {0}}, CustomerOutlay},
        {{"customer-adjustment", 1, {0}}, CustomerAdjustment},
        {{"vendor-outlay", 2, {4}}, VendorOutlay},
        {{"vendor-adjustment", 1, {4}}, VendorAdjustment},
        {{"custody-deposit", 3, {5}}, CustodyDeposit},
        {{"custody-draw", 2, {5}}, CustodyDraw},
        {{"custody-outlay", 3, {5}}, CustodyOutlay},
        {{"custody-collect", 2, {5}}, CustodyCollect},
        // Money and parties: vouchers from the unpaid-invoice lists.
        {{"pay-unpaid-sales", 2, {0, 1}}, PayFromUnpaidSales},
        {{"pay-unpaid-purchases", 2, {4}}, PayFromUnpaidPurchases},
        {{"race-pay-unpaid", 2, {0, 4}}, RacePayUnpaid},
        // The custody desk's expense vouchers, adjustments, cheques and card slips, and its
        // saved vouchers changed.
        {{"custody-expense-outlay", 2, {5}}, CustodyExpenseOutlay},
        {{"custody-expense-draw", 1, {5}}, CustodyExpenseDraw},
        {{"custody-adjustment", 2, {5}}, CustodyAdjustment},
        {{"custody-adjustment-delete", 1, {5}}, CustodyAdjustmentDelete},
        {{"custody-collect-by-cheque", 1, {5}}, CustodyCollectByCheque},
        {{"custody-cheque-draw", 1, {5}}, CustodyChequeDraw},
        {{"custody-voucher-edit", 2, {5}}, CustodyVoucherEdit},
        // Documents after their first save, the purchasing chain before the invoice, offers
        // and bookings through their states, the assets.
        {{"adjust", 4, {0, 1}}, StockAdjustment},
        {{"sales-offer", 3, {0, 1}}, SalesOffer},
        {{"offer-conversion", 2, {0, 1}}, OfferConversion},
        {{"offer-across-batches", 1, {0, 1}}, OfferAcrossBatches},
        {{"converted-invoice-delete", 2, {0, 1}}, ConvertedInvoiceDelete},
        {{"booking-change", 5, {0, 1}}, BookingChange},
        {{"purchase-order", 3, {4, 0}}, PurchaseOrder},
        {{"order-conversion", 2, {4, 0}}, OrderConversion},
        {{"price-request", 2, {4}}, PriceRequest},
        {{"vendor-offer", 2, {4}}, VendorOffer},
        {{"offer-to-order", 1, {4}}, OfferToOrder},
        {{"offer-collection", 1, {4}}, OfferCollection},
        {{"voucher-edit", 3, {0, 2, 3, 4}}, VoucherEdit},
        {{"voucher-delete", 2, {0, 2, 3, 4}}, VoucherDelete},
        {{"receive-change", 3, {0, 1}}, ReceiveChange},
        {{"issue-change", 2, {0, 1}}, IssueChange},
        {{"transfer-change", 2, {0, 1}}, TransferChange},
        {{"purchase-invoice-change", 3, {4, 0}}, PurchaseInvoiceChange},
        {{"sales-invoice-change", 3, {0, 1}}, SalesInvoiceChange},
        // Sales on known terms (a class discount, a taxed item) and their returns, changed after.
        {{"sale-on-terms", 2, {0, 1}}, SaleOnTerms},
        {{"return-on-terms", 3, {0, 1}}, ReturnOnTerms},
        {{"return-change", 2, {0, 1}}, ReturnChange},
        {{"pack-unit-change", 1, {0, 1}}, PackUnitChange},
        {{"pack-receive", 2, {0, 1}}, PackReceive},
        {{"purchase-return-change", 1, {4}}, PurchaseReturnChange},
        {{"sales-return-change", 1, {0, 1}}, SalesReturnChange},
        {{"offer-deleted-collection", 1, {4}}, OfferDeletedInCollection},
        {{"asset-entry", 3, {5}}, AssetEntry},
        {{"asset-check-out", 2, {5}}, AssetCheckOut},
        {{"asset-check-in", 2, {5}}, AssetCheckIn},
        {{"asset-move", 1, {5}}, AssetMove},
        {{"asset-removal", 1, {5}}, AssetRemoval},
        {{"asset-sale", 1, {5}}, AssetSale},
        // The till's discounts and changes, the files the shop reads and sends, labels, a
        // visitor's registration.
        {{"till-discount", 3, {2, 3}}, TillDiscount},
        {{"till-line-edit", 2, {2, 3}}, TillLineEdit},
        {{"till-delete", 1, {2, 3}}, TillDelete},
        {{"collector-import", 2, {0, 1}}, CollectorImport},
        {{"exchange-file", 1, {0, 1}}, ExchangeFile},
        {{"label-print", 1, {0, 1}}, LabelPrint},
        {{"web-registration", 1, {6}}, WebRegistration},
        // Where a fault of the mutation run hid: limits at the edge of what a box holds.
        {{"custody-outlay-of-box", 1, {5}}, CustodyOutlayOfBox},
        // Kits, units and prices after documents used them: kits sold beside their parts and
        // their recipes changed, A4 sold in its pack, a unit repriced and the till charging it.
        {{"kit-sale", 2, {0, 1}}, KitSale},
        {{"kit-recipe-change", 2, {0, 1}}, KitRecipeChange},
        {{"pack-sale", 1, {0, 1}}, PackSale},
        {{"reprice", 1, {0, 1}}, Reprice},
        {{"till-sale-at-list-price", 2, {2, 3}}, TillSaleAtListPrice},
        {{"till-return-at-list-price", 2, {2, 3}}, TillReturnAtListPrice},
        {{"cash-paid-after-return", 1, {0, 1}}, CashPaidAfterReturn},
        {{"web-item-page", 1, {6}}, WebItemPage},
        // Invoices after goods came back against them: repriced, which the shop refuses.
        {{"reprice-returned-invoice", 1, {0, 1}}, RepriceReturnedInvoice},
        // Inputs at the edges of the rules, the answer decided by the model.
        {{"edge-issue", 2, {0, 1}}, EdgeIssue},
        {{"edge-sale", 3, {0, 1}}, EdgeSale},
        {{"edge-purchase-paid", 1, {4}}, EdgePurchasePaid},
        {{"edge-cash-draw", 1, {0}}, EdgeCashDraw},
        {{"edge-till-draw", 1, {2, 3}}, EdgeTillDraw},
        // The same dated back before what later documents took.
        {{"back-dated-issue", 2, {0, 1}}, BackDatedIssue},
        {{"back-dated-cash-draw", 1, {0}}, BackDatedCashDraw},
        {{"back-dated-asset-move", 2, {5}}, BackDatedAssetMove},
        // Another session's change under an open screen: a chosen row deleted, a shared
        // setting or price saved.
        {{"deleted-under-form", 2, {0, 1, 4}}, RowDeletedUnderForm},
        {{"setting-changed-under-form", 2, {0, 1, 2, 3}}, SettingChangedUnderForm},
        {{"store-withdrawn-under-form", 2, {0}}, StoreWithdrawnUnderForm},
        {{"offer-deleted-under-conversion", 2, {0}}, OfferDeletedUnderConversion},
        {{"item-deleted-under-line", 2, {0, 1, 4}}, ItemDeletedUnderLine},
        // A program killed in the middle of a unit of work.
        {{"kill-mid-save", 2, {0, 1, 4}}, KillMidSave},
        // A manager's change of an item's "Allow sell" under an open sale or cart.
        {{"allow-sell-changed-under-sale", 3, {0, 1, 2, 3, 6}}, AllowSellChangedUnderSale},
        // A right taken from a clerk while his screen is open.
        {{"right-taken-under-form", 2, {0, 1}}, RightTakenUnderForm},
        // A form saving a row another session changed or moved since it read it; a unit changed
        // under a line that chose it.
        {{"line-changed-under-form", 2, {0, 4}}, LineChangedUnderForm},
        {{"unit-changed-under-line", 2, {0, 1, 4}}, UnitChangedUnderLine},
        // The firm's settings that change the figures, saved by a manager.
        {{"firm-settings", 2, {0, 4}}, FirmSettingsChange},
        // A manager's change of an item's VAT or prices under an open sale or cart.
        {{"item-terms-changed-under-sale", 3, {0, 1, 2, 3, 6}}, ItemTermsChangedUnderSale},
        // Two tills on one sale: its payment and a return taken at its own till alone.
        {{"two-tills-on-one-sale", 2, {2, 3}}, TwoTillsOnOneSale},
        // A line sold on terms given back in pieces, one return deleted, the rest given back.
        {{"return-pieces", 2, {0, 1}}, ReturnInPieces},
        // A header's date typed in the Hijri calendar, at times a day it does not have.
        {{"hijri-typed-date", 2, {0, 1, 4, 5}}, HijriTypedDate},
        // F12 and the till's payment keys pressed while a line's cell is still being typed.
        {{"keys-with-cell-open", 2, {0, 1, 2, 3}}, KeysWithCellOpen},
        // The assets at the edges of their rules, and the lines of a converted invoice.
        {{"asset-salvage-below-nothing", 1, {5}}, AssetSalvageBelowNothing},
        {{"asset-sale-before-last-move", 1, {5}}, AssetSaleBeforeLastMove},
        {{"asset-check-out-overlapping", 1, {5}}, AssetCheckOutOverlapping},
        {{"locked-asset-edit", 1, {5}}, LockedAssetEdit},
        {{"converted-invoice-line-edit", 2, {0, 1}}, ConvertedInvoiceLineEdit},
    };
    return table;
}

// What an operation needs the shop to hold before it has anything to do, and the operation
// that brings it: while the shop lacks it, the step runs that one first (by the same user
// when he may), so that no kind is drawn again and again to find nothing to work on and be
// refused for it. The steps stay as drawn: what runs first is decided from the model as it
// stands, so a day replays alike.
struct TNeed {
    const char* kind;
    const char* first;
    std::function<bool(TShop&, const TActor&)> met;
};

using TMet = std::function<bool(TShop&, const TActor&)>;

Currency HeldByAny(const std::map<int32_t, std::map<int32_t, Currency>>& byCustodian) {
    Currency most;
    for (const auto& [custodian, days] : byCustodian) {
        Currency held;
        for (const auto& [date, moved] : days) held += moved;
        most = std::max(most, held);
    }
    return most;
}
// The model holds something of what the predicate asks.
TMet Holds(std::function<bool(const TModel&, const TActor&)> test) {
    return [test](TShop& shop, const TActor& a) { return test(shop.Model(), a); };
}
// Whether the actor's store holds a whole unit of any of the items.
TMet StoreHolds(std::vector<std::string> items) {
    return Holds([items](const TModel& m, const TActor& a) {
        for (const std::string& item : items)
            if (m.Stock(a.spec->store, item) >= Currency(1)) return true;
        return false;
    });
}
// Whether the query, given the actor's store and till, lists anything.
TMet Lists(std::string sql) {
    return [sql](TShop& shop, const TActor& a) {
        return !shop.Db().Query(sql, {a.spec->store, a.spec->till}).Empty();
    };
}
// Whether an asset is available of at least that many pieces.
TMet AnAsset(Currency pieces) {
    return Holds([pieces](const TModel& m, const TActor&) {
        for (const auto& [id, asset] : m.assets)
            if (asset.status == 0 && asset.qty >= pieces) return true;
        return false;
    });
}

// Whether an available asset came back from a check-out.
TMet AnAssetBack() {
    return Holds([](const TModel& m, const TActor&) {
        for (const auto& [id, asset] : m.assets)
            if (asset.status == 0)
                for (const auto& [wentOut, back] : asset.custody)
                    if (back > 0) return true;
        return false;
    });
}

const std::string kDocuments = "Select 1 From Trans_a Where Deleted = 0 And Posted = 0 And Store_id = ? And ? >= 0 ";

const std::vector<TNeed>& Needs() {
    static const std::vector<TNeed> needs{
        // The custody desk: money in the box, with a custodian, cheques and card slips.
        {"custody-cheque-draw", "custody-collect-by-cheque", Holds([](const TModel& m, const TActor&) {
             return HeldOn(m.custodyChequesByDate, DrawnDates().back()) >= Currency(1) ||
                    HeldOn(m.custodyCardsByDate, DrawnDates().back()) >= Currency(1);
         })},
        {"custody-collect-by-cheque", "custody-outlay",
         Holds([](const TModel& m, const TActor&) { return HeldByAny(m.custodianByDate) >= Currency(1); })},
        {"custody-collect", "custody-outlay",
         Holds([](const TModel& m, const TActor&) { return HeldByAny(m.custodianByDate) >= Currency(1); })},
        {"custody-adjustment-delete", "custody-adjustment", Holds([](const TModel& m, const TActor&) {
             for (const auto& [key, v] : m.custodyVouchers)
                 if (key.first == 2 && v.live) return true;
             return false;
         })},
        {"custody-outlay", "custody-deposit", Holds([](const TModel& m, const TActor&) { return m.money.custodyBox >= Currency(1); })},
        {"custody-expense-outlay", "custody-deposit", Holds([](const TModel& m, const TActor&) { return m.money.custodyBox >= Currency(1); })},
        {"custody-outlay-of-box", "custody-deposit", Holds([](const TModel& m, const TActor&) { return m.money.custodyBox >= Currency(1); })},
        {"custody-draw", "custody-deposit", Holds([](const TModel& m, const TActor&) { return m.money.custodyBox >= Currency(1); })},
        {"custody-expense-draw", "custody-deposit", Holds([](const TModel& m, const TActor&) { return m.money.custodyBox >= Currency(1); })},
        // Boxes with money in them.
        {"till-draw", "till-deposit", Holds([](const TModel& m, const TActor& a) {
             const auto at = m.money.tills.find(a.spec->till);
             return at != m.money.tills.end() && at->second >= Currency(1);
         })},
        {"edge-till-draw", "till-deposit", Holds([](const TModel& m, const TActor& a) {
             return m.TillMayPay(a.spec->till, ModelToday()) >= Currency(1);
         })},
        {"edge-cash-draw", "cash-deposit", Holds([](const TModel& m, const TActor&) { return m.money.cashBox >= Currency(1); })},
        {"back-dated-cash-draw", "cash-deposit", Holds([](const TModel& m, const TActor&) { return m.money.cashBox >= Currency(1); })},
        // Goods in the store to issue, sell and count.
        {"edge-issue", "receive", StoreHolds({"A1", "A2", "A4", "A6"})},
        {"back-dated-issue", "receive", StoreHolds({"A1", "A2", "A4", "A6"})},
        {"edge-sale", "receive", StoreHolds({"A1", "A6"})},
        {"sales-invoice", "receive", StoreHolds({"A1", "A4"})},
        {"booking", "receive", StoreHolds({"A1", "A2", "A4"})},
        {"sale-on-terms", "receive", StoreHolds({"A1", "A4"})},
        {"return-pieces", "receive", StoreHolds({"A1", "A4"})},
        {"kit-sale", "receive", StoreHolds({"A1", "A2"})},
        {"till-discount", "receive", StoreHolds({"A1", "A4"})},
        {"transfer", "receive", StoreHolds({"A1", "A2", "A4"})},
        // Documents to change, return, convert or pay.
        {"receive-change", "receive", Lists(kDocuments + "And Trans_type = 1")},
        {"issue-change", "issue", Lists(kDocuments + "And Trans_type = 2")},
        {"transfer-change", "transfer", Lists(kDocuments + "And Trans_type = 4")},
        {"sales-invoice-change", "sales-invoice", Lists(kDocuments + "And Trans_type = 7 And Cust_id > 0")},
        {"sales-return", "sale-on-terms",
         Lists("Select 1 From Trans_a a Where a.Deleted = 0 And a.Posted = 0 And a.Store_id = ? And ? >= 0 And "
               "a.Trans_type = 7 And " + kSaleLineLeftToReturn)},
        {"sales-return-change", "sales-return", Lists(kDocuments + "And Trans_type = 8")},
        {"purchase-return", "purchase-invoice", Lists("Select 1 From Trans_a Where Deleted = 0 And Trans_type = 5 And "
                                                      "Store_id = 1 And ? >= 0 And ? >= 0")},
        {"purchase-return-change", "purchase-return", Lists(kDocuments + "And Trans_type = 6")},
        {"return-on-terms", "sale-on-terms", Holds([](const TModel& m, const TActor& a) {
             for (const auto& [key, line] : m.soldLines)
                 if (std::get<0>(key) == a.spec->store && line.returned < line.qty) return true;
             return false;
         })},
        {"return-change", "return-on-terms",
         [](TShop& shop, const TActor& a) {
             return !ReturnsStillAsMade(shop.Model(), shop.Db(), a.spec->store, false).empty();
         }},
        // The repricing takes an invoice nothing was given back against, nor paid (one sold on
        // terms), and is refused one with returns: the first is what it needs brought.
        {"reprice-returned-invoice", "sale-on-terms",
         Lists("Select 1 From Trans_a a Where a.Trans_type = 7 And a.Deleted = 0 And a.Posted = 0 And a.Cust_id = 3 "
               "And Coalesce(a.Serial_id, 0) = 0 And Coalesce(a.Amount, 0) = 0 And a.Items_cost > 0 And a.Store_id = "
               "? And ? >= 0 And Not Exists (Select 1 From Trans_a r Where r.Store_id = a.Store_id And r.Serial_id = "
               "a.Trans_ID And r.Trans_type = 8)")},
        {"booking-change", "booking", Lists(kDocuments + "And Trans_type = 9")},
        {"offer-conversion", "sales-offer",
         Lists("Select 1 From Offers_a Where Deleted = 0 And Posted = 0 And Store_id = ? And ? >= 0")},
        {"order-conversion", "purchase-order",
         Lists("Select 1 From Purchase_a Where Deleted = 0 And Posted = 0 And Trans_Type = 1 And Store_id = ? And ? >= 0")},
        {"offer-deleted-collection", "vendor-offer",
         Lists("Select 1 From Purchase_Offers_a a Where a.Deleted = 0 And a.Posted = 0 And ? >= 0 And ? >= 0 And "
               "Exists (Select 1 From Purchase_Offers_b b Where b.Trans_id = a.Trans_id)")},
        {"till-return", "till-sale",
         Lists("Select 1 From Trans_pos_a Where Trans_type = 7 And Deleted = 0 And Items_cost > 0 And Store_id = ? And "
               "Cashier_id = ?")},
        {"till-return-at-list-price", "till-sale-at-list-price", Holds([](const TModel& m, const TActor& a) {
             for (const auto& [key, line] : m.tillSold)
                 if (std::get<1>(key) == a.spec->till && line.returned < line.qty) return true;
             return false;
         })},
        {"pack-sale", "pack-unit-change",
         Holds([](const TModel& m, const TActor&) { return m.pack.factor > Currency(); })},
        // The fixed assets: one to work on, one checked out.
        {"asset-check-out", "asset-entry", AnAsset(Currency(1))},
        {"asset-move", "asset-entry", AnAsset(Currency(1))},
        {"asset-removal", "asset-entry", AnAsset(Currency(2))},
        {"asset-sale", "asset-entry", AnAsset(Currency(1))},
        {"back-dated-asset-move", "asset-check-out", Holds([](const TModel& m, const TActor&) {
             for (const auto& [id, asset] : m.assets)
                 if (!asset.custody.empty()) return true;
             return false;
         })},
        {"asset-check-in", "asset-check-out", Holds([](const TModel& m, const TActor&) {
             for (const auto& [id, asset] : m.assets)
                 if (asset.status == 1) return true;
             return false;
         })},
        {"race-convert-booking", "booking", Holds([](const TModel& m, const TActor& a) {
             for (const auto& [number, b] : m.bookings)
                 if (b.store == a.spec->store && b.holds) return true;
             for (const auto& [key, order] : m.webOrders)
                 if (key.first == a.spec->store && order.holds) return true;
             return false;
         })},
        {"offer-deleted-under-conversion", "sales-offer",
         Lists("Select 1 From Offers_a Where Deleted = 0 And Posted = 0 And Store_id = ? And ? >= 0")},
        {"offer-to-order", "vendor-offer", Lists("Select 1 From Purchase_Offers_a Where Deleted = 0 And Posted = 0 And ? "
                                                 ">= 0 And ? >= 0")},
        {"offer-collection", "vendor-offer", Lists("Select 1 From Purchase_Offers_a Where Deleted = 0 And Posted = 0 And "
                                                   "? >= 0 And ? >= 0")},
        // The web shop's goods to order, and its orders to cancel and deliver.
        {"web-order", "receive", StoreHolds({"A1", "A2", "A4"})},
        {"web-tax-change", "receive", StoreHolds({"A1", "A2", "A4"})},
        {"favourite-store-changed-under-cart", "receive", StoreHolds({"A1", "A2", "A4"})},
        {"setting-changed-under-form", "receive", StoreHolds({"A1", "A4"})},
        {"web-cancel", "web-order", Lists("Select 1 From Trans_a Where Trans_type = 9 And Deleted = 0 And Posted = 0 "
                                          "And Cust_id = 15 And ? >= 0 And ? >= 0")},
        {"web-delivery", "web-order", Lists("Select 1 From Trans_a Where Trans_type = 9 And Deleted = 0 And Posted = 0 "
                                            "And Cust_id = 15 And ? >= 0 And ? >= 0")},
        {"allow-sell-changed-under-sale", "receive", StoreHolds({"A1", "A2", "A4"})},
        // A till that pays back what it sold at the list price needs cash in its box: its end
        // of day and its draws may have taken all of it.
        {"till-return-at-list-price", "till-deposit", Holds([](const TModel& m, const TActor& a) {
             const auto at = m.money.tills.find(a.spec->till);
             return at != m.money.tills.end() && at->second >= Currency(30);
         })},
        {"item-terms-changed-under-sale", "receive", StoreHolds({"A1", "A4"})},
        {"two-tills-on-one-sale", "receive", StoreHolds({"A1", "A4"})},
        {"keys-with-cell-open", "receive", StoreHolds({"A1", "A4"})},
        {"asset-sale-before-last-move", "asset-check-in", AnAssetBack()},
        {"asset-check-out-overlapping", "asset-check-in", AnAssetBack()},
        {"locked-asset-edit", "asset-removal", Holds([](const TModel& m, const TActor&) {
             for (const auto& [id, asset] : m.assets)
                 if (asset.status == 0 && asset.locked) return true;
             return false;
         })},
        {"converted-invoice-line-edit", "offer-conversion", Holds([](const TModel& m, const TActor& a) {
             for (const auto& [key, made] : m.converted)
                 if (std::find(a.spec->stores.begin(), a.spec->stores.end(), key.first) != a.spec->stores.end())
                     return true;
             return false;
         })},
        {"converted-invoice-line-edit", "sales-invoice",
         Lists("Select 1 From Trans_a Where Trans_type = 7 And Deleted = 0 And Posted = 0 And Cust_id > 0 And "
               "Coalesce(Serial_id, 0) = 0 And Coalesce(Amount, 0) = 0 And Store_id = ? And ? >= 0")},
    };
    return needs;
}

}  // namespace

TMoneyMove VoucherMove(TActor& a, bool till, int type) {
    if (till) {
        const int32_t box = a.spec->till;
        if (type == 3) return [box](TMoneyModel& m, Currency x, int32_t, bool) { m.tills[box] += x; };
        return [box](TMoneyModel& m, Currency x, int32_t, bool) { m.tills[box] -= x; };
    }
    // A vendor's voucher moves the cash box only when purchases affect it.
    const bool vendorBox = a.session->Module().CashLedger->PurchaseAffectCashBox();
    switch (type) {
        case 3:
            return [](TMoneyModel& m, Currency x, int32_t, bool) { m.cashBox += x; };
        case 4:
            return [](TMoneyModel& m, Currency x, int32_t, bool) { m.cashBox -= x; };
        case 0:  // the customer pays: his debt down, the box up
            return [](TMoneyModel& m, Currency x, int32_t c, bool cash) {
                m.customers[c] -= x;
                if (cash) m.cashBox += x;
            };
        case 1:  // paid out to the customer: his debt up, the box down
            return [](TMoneyModel& m, Currency x, int32_t c, bool cash) {
                m.customers[c] += x;
                if (cash) m.cashBox -= x;
            };
        case 2:  // an adjustment of debits less credits, no money moves
            return [](TMoneyModel& m, Currency x, int32_t c, bool) { m.customers[c] += x; };
        case 5:  // money the vendor gives back
            return [vendorBox](TMoneyModel& m, Currency x, int32_t v, bool cash) {
                m.vendors[v] -= x;
                if (cash && vendorBox) m.cashBox += x;
            };
        case 6:  // the vendor paid
            return [vendorBox](TMoneyModel& m, Currency x, int32_t v, bool cash) {
                m.vendors[v] += x;
                if (cash && vendorBox) m.cashBox -= x;
            };
        default:  // 7: an adjustment of the vendor's debits less credits
            return [](TMoneyModel& m, Currency x, int32_t v, bool) { m.vendors[v] += x; };
    }
}

const std::vector<TOperationSpec>& Operations() {
    static const std::vector<TOperationSpec> specs = [] {
        std::vector<TOperationSpec> s;
        for (const TOperation& op : Table()) s.push_back(op.spec);
        return s;
    }();
    return specs;
}

namespace {

const TOperation& OperationOf(const std::string& kind) {
    for (const TOperation& op : Table())
        if (kind == op.spec.kind) return op;
    throw std::invalid_argument("no operation " + kind);
}

TOutcome RunWithNeeds(TShop& shop, const std::string& kind, int actor, TDraw& draw, int depth);

// An operation run to bring what the drawn one needs, within its step: what it moves of the
// stock and of the money lies in the months of its own dates, apart from what the drawn one
// moves afterwards (as RunSteps dates a step's).
TOutcome RunBrought(TShop& shop, const std::string& kind, int actor, TDraw& draw, int depth) {
    TModel& m = shop.Model();
    const auto stockBefore = m.stock;
    const auto stockDatedBefore = std::exchange(m.stockDatedThisStep, {});
    const int32_t stockDateBefore = std::exchange(m.stockDate, 0);
    const TMoneyModel moneyBefore = m.money, datedBefore = std::exchange(m.datedThisStep, {});
    const int32_t stepDateBefore = std::exchange(m.stepDate, 0);
    TOutcome brought = RunWithNeeds(shop, kind, actor, draw, depth);
    DateTheStock(m, stockBefore, brought.documentDate);
    for (const auto& [k, v] : stockDatedBefore) m.stockDatedThisStep[k] += v;
    m.stockDate = stockDateBefore;
    // DateTheRest dates what the operation moved beyond what it dated itself; all of it then
    // counts as dated for the rest of the step.
    if (!DateTheRest(m, moneyBefore))
        throw std::runtime_error(kind + " moved money on no date the model knows");
    m.datedThisStep = datedBefore;
    AddMoney(m.datedThisStep, m.money, 1);
    AddMoney(m.datedThisStep, moneyBefore, -1);
    for (const auto& [till, v] : m.money.tills) m.datedThisStep.tills[till] += v;
    for (const auto& [till, v] : moneyBefore.tills) m.datedThisStep.tills[till] -= v;
    m.stepDate = stepDateBefore;
    return brought;
}

// The operation of the kind by the actor (or one who may do it), what it needs brought first.
TOutcome RunWithNeeds(TShop& shop, const std::string& kind, int actor, TDraw& draw, int depth) {
    const TOperation& op = OperationOf(kind);
    std::string first;
    for (const TNeed& need : Needs())
        if (kind == need.kind && depth < 4 && !need.met(shop, shop.Actor(actor))) {
            const TOperation& bring = OperationOf(need.first);
            const auto& may = bring.spec.actors;
            const int by = std::find(may.begin(), may.end(), actor) != may.end() ? actor : may.front();
            const TOutcome brought = RunBrought(shop, need.first, by, draw, depth + 1);
            first = brought.text + (brought.accepted ? "" : " (not taken)") + "; then ";
        }
    // The money model follows what the operation itself changed of the invoices' money.
    const bool invoices = MakesInvoices(kind);
    const auto invoicesBefore = invoices ? InvoiceMoneyByDay(shop.Db()) : std::map<int32_t, TInvoiceMoney>{};
    TOutcome out = op.run(shop, shop.Actor(actor), draw);
    if (invoices)
        FollowInvoiceDays(shop.Model(), invoicesBefore, InvoiceMoneyByDay(shop.Db()), shop.Model().purchasesInCashBox);
    FoldKits(shop.Model());
    out.text = first + (out.text.empty() ? kind : out.text);
    return out;
}

}  // namespace

TOutcome RunOperation(TShop& shop, const TStep& step) {
    TDraw draw(step);
    return RunWithNeeds(shop, step.kind, step.actor, draw, 0);
}

}  // namespace tallyra::simulation
