// Kits and units after documents used them. The shop seeds two kits with parts; clerks sell
// a kit beside its own parts on terms and give it back once or again (ReturnOperations.cpp
// returns what each kit took when it was sold), sell A4 in the pack the users gave it, and
// open a kit's parts on the item's screen: a part's number retyped, a part added or removed.
// Once a line took the kit, its recipe stays what the line took and every change is refused,
// also after the line is gone (the kit's months in the item ledger stay as that recipe
// filed them); before that, a sound change is taken and the next sales take the new parts.
#include "masterdata/Item_Edit.h"
#include "simulation/ShopWorld.h"

namespace tallyra::simulation {

const std::map<std::string, TRecipe>& SeededKits() {
    static const std::map<std::string, TRecipe> kits{
        {"A3", {{"A1", Currency(2)}, {"A2", Currency(1)}}},
        {"A5", {{"A1", Currency(1)}, {"A4", Currency(3)}}},
    };
    return kits;
}

void SeedKits(db::Connection& db) {
    for (const auto& [kit, parts] : SeededKits())
        for (const auto& [part, qty] : parts)
            db.Execute("Insert Into Items_asm (Item_id, Asm_id, Qty) Values (?, ?, ?)", {kit, part, qty});
}

std::map<std::string, Currency> Moved(const std::string& item, Currency base, const TRecipe& parts) {
    if (parts.empty()) return {{item, base}};
    std::map<std::string, Currency> moved;
    for (const auto& [part, per] : parts) moved[part] += base * per;
    return moved;
}

void FoldKits(TModel& model) {
    std::vector<std::pair<std::pair<int32_t, std::string>, Currency>> kits;
    for (const auto& [key, qty] : model.stock)
        if (model.kits.count(key.second) && qty != Currency()) kits.emplace_back(key, qty);
    for (const auto& [key, qty] : kits) {
        model.stock.erase(key);
        for (const auto& [part, base] : Moved(key.second, qty, model.kits.at(key.second)))
            model.stock[{key.first, part}] += base;
    }
}

void NoteKitLines(TModel& model, int32_t store, const TKitsMoved& moved, int sign, int32_t date) {
    const Currency by(sign);
    for (const auto& [kit, lines] : moved) {
        TKitLinesMoved& month = model.kitLineMonths[{store, kit, MonthOf(date)}];
        month.kits += lines.kits * by;
        for (const auto& [part, qty] : lines.parts) month.parts[part] += qty * by;
    }
}

namespace {

using ui::TUiTester;

// The parts grid's columns: the part, its name, how many one kit takes.
inline constexpr int kPartColumn = 0, kPartQtyColumn = 2;

TRecipe StoredRecipe(db::Connection& db, const std::string& kit) {
    TRecipe parts;
    const db::RecordSet rs = db.Query("Select Asm_id, Qty From Items_asm Where Item_id = ?", {kit});
    for (size_t r = 0; r < rs.RowCount(); ++r)
        parts[rs.Value(r, 0).AsString()] = Amount(rs.Value(r, 1));
    return parts;
}

std::string RecipeText(const TRecipe& parts) {
    std::string text;
    for (const auto& [part, qty] : parts) text += (text.empty() ? "" : " + ") + qty.ToString() + " " + part;
    return text.empty() ? "nothing" : text;
}

}  // namespace

// A kit sold on terms, now and then beside one of its own parts on the same invoice.
TOutcome KitSale(TShop& shop, TActor& a, TDraw& d) {
    static const std::vector<TItemChoice> items{{"A3", 1, 1}, {"A3", 1, 1}, {"A1", 1, 1}};
    TOutcome out = SellOnTerms(shop, a, d, items);
    out.text = "kits: " + out.text;
    return out;
}

// A4 sold on terms in the pack the users gave it (in its pieces too); nothing while it has none.
TOutcome PackSale(TShop& shop, TActor& a, TDraw& d) {
    const Currency factor = shop.Model().pack.factor;
    if (factor <= Currency()) return {"sells A4 in packs: A4 has no pack yet", false, {}};
    const std::vector<TItemChoice> items{{kPackItem, kPackUnit, int(factor.Trunc())}, {kPackItem, 1, 1}};
    TOutcome out = SellOnTerms(shop, a, d, items);
    out.text = "packs: " + out.text;
    return out;
}

// On the item's screen, a kit's parts: one part's number retyped, a part added (at times a
// kit, a part it has already or a number of none, which the shop refuses) or removed.
// Refused exactly while a line the simulator saved holds the kit, or when the change itself
// is unsound; otherwise the shop keeps the recipe the user made.
TOutcome KitRecipeChange(TShop& shop, TActor& a, TDraw& d) {
    TOutcome out;
    TModel& m = shop.Model();
    db::Connection& db = shop.Db();
    TUiTester& ui = a.session->Ui();
    // Mostly a kit no line took yet, whose recipe may still change.
    std::string kit = d.Of(std::vector<std::string>{"A3", "A3", "A5"});
    const auto usedKit = [&](const std::string& k) {
        const auto at = m.kitLines.find(k);
        return at != m.kitLines.end() && !at->second.empty();
    };
    if (usedKit(kit) && d.Chance(60))
        for (const auto& [other, parts] : m.kits)
            if (!usedKit(other)) kit = other;
    const TRecipe had = m.kits.at(kit);
    out.text = "opens kit " + kit;
    TItemEdit* screen = OpenItemScreen(a, m, kit, out);
    if (!screen) return out;
    TItemEdit& f = *screen;
    ui.ChooseTab(f.pc, f.tsAssembly);
    const bool used = usedKit(kit);
    std::vector<std::string> held;
    for (const auto& [part, qty] : had) held.push_back(part);
    const std::string qty = d.Chance(50) ? d.Of(std::vector<std::string>{"1", "3", "1.5"})
                                         : d.Of(std::vector<std::string>{"1", "3", "1.5", "0", "-1"});
    const bool sound = Qty(qty) > Currency();
    TRecipe want = had;
    const int action = had.size() > 1 ? d.Below(3) : d.Below(2);
    if (action == 0) {
        const std::string& part = d.Of(held);
        out.text = "retypes kit " + kit + "'s " + part + " to " + qty;
        ui.Run([&] { f.db4.ds.Locate("Asm_id", Variant(part)); });
        ui.EditCell(f.db4.grid, f.db4.grid.Row(), kPartQtyColumn, qty);
        if (sound) want[part] = Qty(qty);
    } else if (action == 1) {
        const std::string part = d.Of(std::vector<std::string>{"A2", "A4", "A6", "A6", "A1", "A3", "A5"});
        out.text = "adds " + qty + " " + part + " to kit " + kit;
        ui.Click(f.db4.btnAdd);
        ui.EditCell(f.db4.grid, f.db4.grid.Row(), kPartColumn, part);
        ui.EditCell(f.db4.grid, f.db4.grid.Row(), kPartQtyColumn, qty);
        // A kit is no part, nor a part twice.
        if (sound && !m.kits.count(part) && !had.count(part)) want[part] = Qty(qty);
    } else {
        const std::string& part = d.Of(held);
        out.text = "removes " + part + " from kit " + kit;
        ui.Run([&] { f.db4.ds.Locate("Asm_id", Variant(part)); });
        want.erase(part);
    }
    if (action != 2)
        ui.Click(f.db4.btnSave);
    else
        ui.Click(f.db4.btnDel);
    TakeMessages(ui, out);
    if (f.db4.Editing()) ui.Click(f.db4.btnCancel);
    TakeMessages(ui, out);
    CloseIfShown(ui, f, out.messages);
    if (used) want = had;
    const TRecipe kept = StoredRecipe(db, kit);
    out.text += (used ? " after lines took it" : "") + std::string(kept != had ? "" : " refused");
    out.accepted = kept != had;
    if (kept != want)
        m.termBreaches.push_back(out.text + ": kit " + kit + " should be " + RecipeText(want) + ", the shop keeps " +
                                 RecipeText(kept));
    else
        m.kits[kit] = want;
    return out;
}

}  // namespace tallyra::simulation
