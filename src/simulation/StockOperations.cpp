// The stock adjustment's operations: surpluses and shortages typed into the adjustment
// voucher (the unit only labels its lines: what is typed is what moves), at times a saved
// line turned the other way or deleted, dated across month and year ends.
#include "inventory/Stock_Adjust.h"
#include "simulation/ShopWorld.h"

namespace tallyra::simulation {

namespace {

using ui::TUiTester;

// What the current adjustment line moves: in less out, as the model counts it.
Currency Typed(const std::string& in, const std::string& out) { return Qty(in) - Qty(out); }

// The current line's in and out typed (an empty text leaves the cell), saved; whether the
// screen kept it. A refused change is cancelled.
bool SaveAdjustLine(TUiTester& ui, TStockAdjust& f, const std::string& in, const std::string& out, TOutcome& outcome) {
    if (!in.empty()) TypeCell(ui, f, "Qty_in", in);
    if (!out.empty()) TypeCell(ui, f, "Qty_out", out);
    const size_t seen = outcome.messages.size();
    ui.Click(f.btnSave2);
    TakeMessages(ui, outcome);
    const bool kept = !Editing(f.db2) && outcome.messages.size() == seen;
    if (Editing(f.db2)) ui.Click(f.btnCancel2);
    TakeMessages(ui, outcome);
    return kept;
}

}  // namespace

TOutcome StockAdjustment(TShop& shop, TActor& a, TDraw& d) {
    TOutcome out;
    auto& s = *a.session;
    TUiTester& ui = s.Ui();
    auto& f = s.Open<TStockAdjust>();
    bool forged = false;
    const int32_t store = DrawStore(shop, a, d, forged);
    const int32_t date = d.Of(DrawnDates());
    const std::string typed = TypedDate(shop, a, d, date);
    out.text = "adjusts store " + std::to_string(store) + (forged ? " (forged)" : "") + " dated " + typed + ":";
    if (!SaveNewHeader(ui, f, out, [&] {
            if (forged) Type(ui, f.xStore_id, std::to_string(store));
            Type(ui, f.xTrans_date, typed);
        }))
        return out;
    const int32_t docStore = StoreOf(f);
    db::Connection& db = shop.Db();
    const int lines = 1 + d.Below(3);
    for (int l = 0; l < lines; ++l) {
        const TItemChoice& i = d.Of(ItemChoices());
        const std::string& qty = d.Of(Quantities());
        // A surplus, a shortage, now and then both typed (refused) on one line.
        const int direction = d.Below(10);
        const std::string in = direction < 5 || direction == 9 ? qty : "";
        const std::string outQty = direction >= 5 ? (direction == 9 ? "1" : qty) : "";
        const int64_t before = Count(db, "Trans_b");
        ui.Click(f.btnAdd2);
        TypeCell(ui, f, "Item_id", i.item);
        TypeCell(ui, f, "Unit_id", std::to_string(i.unit));
        SaveAdjustLine(ui, f, in, outQty, out);
        const bool taken = Count(db, "Trans_b") > before;
        out.text += " " + std::string(i.item) + (in.empty() ? "" : " +" + in) + (outQty.empty() ? "" : " -" + outQty) +
                    (i.unit > 1 ? " (unit " + std::to_string(i.unit) + ")" : "") + (taken ? "" : " refused") + ";";
        if (!taken) continue;
        out.accepted = true;
        Currency moved = Typed(in, outQty);
        // Now and then the saved line is turned the other way, or deleted.
        const int change = d.Below(10);
        if (change < 2) {
            const std::string again = d.Of(Quantities());
            const bool turnIn = !in.empty() ? false : true;
            if (SaveAdjustLine(ui, f, turnIn ? again : "0", turnIn ? "0" : again, out)) {
                moved = turnIn ? Qty(again) : -Qty(again);
                out.text += " turned to " + std::string(turnIn ? "+" : "-") + again + ";";
            } else {
                out.text += " turning to " + again + " refused;";
            }
        } else if (change == 2) {
            const int64_t kept = Count(db, "Trans_b");
            ui.Click(f.btnDel2);
            TakeMessages(ui, out);
            if (Count(db, "Trans_b") < kept) {
                moved = Currency();
                out.text += " deleted;";
            }
        }
        shop.Model().stock[{docStore, i.item}] += moved;
    }
    Leave(ui, f, out);
    return out;
}

}  // namespace tallyra::simulation
