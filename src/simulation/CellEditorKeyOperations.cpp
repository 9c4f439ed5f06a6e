// A key that acts pressed while a grid cell's editor still holds what the user typed: F12 on
// a credit invoice's line, and F12, F11 (the whole sale in cash) or F9 (by card) on a till's
// line. The browser sends what the editor holds first, as the cell's edit, and then the key
// (to the grid when it takes keys, else to its form); PressWithCellOpen sends the same two
// events. The model decides from the typed quantity and what the store holds whether the
// line must be taken: taken, the line keeps exactly the typed quantity and a payment key
// pays the sale with it; refused, the user is told and nothing of it is stored or paid. What
// was typed is never lost without a word.
#include <algorithm>

#include "pos/Pos_Invoice.h"
#include "sales/Sales_Invoice.h"
#include "simulation/ShopWorld.h"

namespace tallyra::simulation {

namespace {

using ui::TUiTester;

int ColumnOf(TDocumentForm& f, const std::string& field) {
    const auto& columns = f.G.Columns();
    for (size_t c = 0; c < columns.size(); ++c)
        if (columns[c].FieldName == field) return int(c);
    return -1;
}

// The key pressed with the cell of that column open in its editor, holding `text` (what the
// cell's filter let through of it): the editor's text goes as the cell's edit when it differs
// from what the cell shows, then the key to the grid, or to the form when the grid takes none.
void PressWithCellOpen(TUiTester& ui, TDocumentForm& f, const std::string& field, const std::string& text,
                       const std::string& key) {
    const int col = ColumnOf(f, field);
    if (col >= 0) {
        const auto& column = f.G.Columns()[size_t(col)];
        std::string held = text;
        while (!held.empty() && !column.KeyFilter.Accepts(held)) held.pop_back();
        const int row = std::max(f.db2.RecNo() - 1, 0);
        const auto shown = ui.Rows(f.G, row, 1);
        const bool same = !shown.empty() && size_t(col) < shown.front().size() && shown.front()[size_t(col)] == held;
        if (!same) ui.EditCell(f.G, row, col, held);
    }
    if (f.G.OnKeyDown)
        ui.Key(f.G, key);
    else
        ui.Key(f, key);
}

// The quantity to type: mostly what the store can give of the item, now and then more.
std::string DrawnQty(const TModel& m, int32_t store, const std::string& item, TDraw& d) {
    const int64_t free = Free(m, store, item).Trunc();
    if (free < 1 || d.Chance(20)) return std::to_string(std::max<int64_t>(free, 0) + 1 + d.Below(3));
    return std::to_string(1 + d.Below(int(std::min<int64_t>(free, 3))));
}

// The newest line of a table typed by this screen's store: its document and quantity.
struct TNewest {
    int32_t document = 0;
    Currency qty;
};
TNewest NewestLine(db::Connection& db, const std::string& table, const std::string& where) {
    const db::RecordSet rs = db.Query("Select Trans_id, Qty From " + table + " Where " + where +
                                      " Order By Trans_id Desc, Row_id Desc");
    if (rs.Empty()) return {};
    return {rs.Value(0, 0).AsInt(), Amount(rs.Value(0, 1))};
}

bool SaidSince(const TOutcome& out, size_t from) { return out.messages.size() > from; }

// What the model says of a line of the item: refused when it asks more than the store holds;
// taken when it asks no more than the store holds free of bookings and web orders (between
// the two, whether bookings bar the sale is the screen's own rule).
struct TLineRule {
    bool mustRefuse = false, mayTake = false;
};
TLineRule RuleFor(const TModel& m, int32_t store, const std::string& item, Currency qty) {
    return {qty > m.Stock(store, item), qty <= Free(m, store, item)};
}

// The line's answer against the model's: taken with the typed quantity, or refused aloud.
// True when it was taken.
bool JudgeLine(TModel& m, TOutcome& out, bool taken, const TNewest& line, Currency qty, TLineRule rule, size_t seen) {
    if (taken) {
        if (line.qty != qty)
            m.rulesBroken.push_back(out.text + ": the line kept " + line.qty.ToString() + " of the " + qty.ToString() +
                                    " typed in its open cell");
        if (rule.mustRefuse) m.rulesBroken.push_back(out.text + ": more than the store holds was taken");
        return true;
    }
    if (!SaidSince(out, seen))
        m.rulesBroken.push_back(out.text + ": the typed line was neither saved nor refused in words");
    else if (rule.mayTake)
        m.soundRefused.push_back(out.text + (out.messages.empty() ? "" : ": " + out.messages.back()));
    return false;
}

TOutcome AtTheTill(TShop& shop, TActor& a, TDraw& d) {
    TOutcome out;
    TModel& m = shop.Model();
    db::Connection& db = shop.Db();
    TUiTester& ui = a.session->Ui();
    const int32_t till = a.spec->till;
    const std::string item = d.Of(std::vector<std::string>{"A1", "A4"});
    const std::string key = d.Of(std::vector<std::string>{"F12", "F11", "F9"});
    auto& f = a.session->Open<TPosInvoice>();
    TakeMessages(ui, out);
    // A new sale of this till: whatever an earlier step left on the screen is cancelled.
    if (Editing(f.db2)) ui.Key(f.G, "z", false, true);
    if (f.db1.State() != TDataSetState::dsInsert) ui.Click(f.btnAdd);
    TakeMessages(ui, out);
    const int32_t store = StoreOf(f);
    const std::string qtyText = DrawnQty(m, store, item, d);
    const Currency qty = Qty(qtyText);
    const TLineRule rule = RuleFor(m, store, item, qty);
    out.text = "types " + qtyText + " " + item + " at till " + std::to_string(till) + " and presses " + key +
               " in the open cell:";
    if (f.db2.State() != TDataSetState::dsInsert) ui.Click(f.btnAdd2);
    TakeMessages(ui, out);
    TypeCell(ui, f, "Item_id", item);
    TakeMessages(ui, out);
    const std::string where = "Store_id = " + std::to_string(store) + " And Trans_type = 7 And Cashier_id = " +
                              std::to_string(till);
    const int64_t lines = Count(db, "Trans_pos_b");
    const size_t seen = out.messages.size();
    PressWithCellOpen(ui, f, "Qty", qtyText, key);
    TakeMessages(ui, out);
    const bool taken = Count(db, "Trans_pos_b") > lines;
    const TNewest line = taken ? NewestLine(db, "Trans_pos_b", where) : TNewest{};
    out.text += taken ? " line taken in sale " + std::to_string(line.document) : " line refused";
    if (!JudgeLine(m, out, taken, line, qty, rule, seen)) {
        Leave(ui, f, out);
        return out;
    }
    out.accepted = true;
    m.stock[{store, item}] -= qty;
    if (key != "F12") {
        // The sale held only this line: the key paid all of what it charges, in one way.
        const Currency net = OwnCharge(db, "Trans_pos_a", 7, {store, line.document, till}).Net();
        const db::RecordSet paid = db.Query(
            "Select Amount_Cash, Amount_Credit From Trans_pos_a Where " + where + " And Trans_id = ? And Deleted = 0",
            {line.document});
        const Currency cash = paid.Empty() ? Currency() : Amount(paid.Value(0, 0)),
                       card = paid.Empty() ? Currency() : Amount(paid.Value(0, 1));
        const bool inCash = key == "F11";
        out.text += "; paid " + (inCash ? cash : card).ToString() + (inCash ? " in cash" : " by card");
        if ((inCash ? cash : card) != net || (inCash ? card : cash) != Currency())
            m.rulesBroken.push_back(out.text + ": " + key + " with the line's cell open should pay " + net.ToString() +
                                    (inCash ? " in cash" : " by card") + ", the sale says " + cash.ToString() +
                                    " in cash and " + card.ToString() + " by card");
        if (inCash) m.money.tills[till] += cash;
    }
    Leave(ui, f, out);
    return out;
}

TOutcome OnACreditInvoice(TShop& shop, TActor& a, TDraw& d) {
    TOutcome out;
    TModel& m = shop.Model();
    db::Connection& db = shop.Db();
    TUiTester& ui = a.session->Ui();
    auto& f = a.session->Open<TSalesInvoice>();
    const std::string item = d.Of(std::vector<std::string>{"A1", "A4"});
    out.text = "sells to customer 3 from store " + std::to_string(a.spec->store) + ":";
    if (!SaveNewHeader(ui, f, out, [&] { Type(ui, f.xCust_id, "3"); })) return out;
    m.raisesDebt = true;
    const int32_t store = StoreOf(f), invoice = f.CurrentNumber();
    const std::string qtyText = DrawnQty(m, store, item, d);
    const Currency qty = Qty(qtyText);
    const TLineRule rule = RuleFor(m, store, item, qty);
    out.text += " types " + qtyText + " " + item + " and presses F12 in the open cell:";
    const int64_t lines = Count(db, "Trans_b");
    ui.Click(f.btnAdd2);
    TypeCell(ui, f, "Item_id", item);
    TakeMessages(ui, out);
    const size_t seen = out.messages.size();
    PressWithCellOpen(ui, f, "Qty", qtyText, "F12");
    TakeMessages(ui, out);
    const bool taken = Count(db, "Trans_b") > lines;
    const TNewest line =
        taken ? NewestLine(db, "Trans_b",
                           "Store_id = " + std::to_string(store) + " And Trans_type = 7 And Trans_id = " +
                               std::to_string(invoice))
              : TNewest{};
    out.text += taken ? " line taken" : " line refused";
    if (JudgeLine(m, out, taken, line, qty, rule, seen)) {
        out.accepted = true;
        m.stock[{store, item}] -= qty;
    }
    Leave(ui, f, out);
    return out;
}

}  // namespace

TOutcome KeysWithCellOpen(TShop& shop, TActor& a, TDraw& d) {
    return a.spec->till != 0 ? AtTheTill(shop, a, d) : OnACreditInvoice(shop, a, d);
}

}  // namespace tallyra::simulation
