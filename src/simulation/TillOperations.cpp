// The till beyond a plain sale: discounts on a line and on the whole sale, a line retyped
// or removed before the sale is paid, and a paid sale the cashier tries to take apart. The
// model decides from what the cashier typed what each must give: which lines the till
// takes (a discount within the price, units the store holds), the sale's net, and what the
// till's box takes when the sale is paid in cash. Prices are always typed, so the model
// never needs the price list.
#include <algorithm>

#include "masterdata/MasterDataTestSupport.h"
#include "pos/Pos_Invoice.h"
#include "simulation/ShopWorld.h"

namespace tallyra::simulation {

namespace {

using ui::TUiTester;

// A share of an amount, amount x percent / 100, rounded once to four decimals, halves to even.
Currency Share(Currency amount, Currency percent) {
    const __int128 whole = __int128(amount.Raw()) * percent.Raw();
    const __int128 scale = __int128(10000) * 100;
    __int128 q = whole / scale, rest = whole % scale;
    if (rest < 0) rest = -rest;
    if (rest * 2 > scale || (rest * 2 == scale && q % 2 != 0)) q += whole < 0 ? -1 : 1;
    return Currency::FromRaw(int64_t(q));
}

int ColumnOf(TPosInvoice& f, const char* field) {
    const auto& columns = f.G.Columns();
    for (size_t c = 0; c < columns.size(); ++c)
        if (columns[c].FieldName == field) return int(c);
    return 0;
}

// A line of a sale as the cashier typed it and the model reckons it: whole units at a typed
// price, less a discount typed as an amount per unit or as a percent of the price.
struct TTillLine {
    std::string item;
    Currency qty, price;
    std::string discCell, discText;  // "Disc_a" (an amount) or "Disc_b" (a percent); empty for none
    Currency Discount() const {
        if (discCell.empty()) return Currency();
        return discCell == "Disc_a" ? Qty(discText) : Share(price, Qty(discText));
    }
    // The till refuses a discount below nothing or above the price (as a percent, above 100).
    bool DiscountValid() const {
        const Currency typed = Qty(discText);
        if (discCell.empty()) return true;
        return typed >= Currency() && (discCell == "Disc_a" ? typed <= price : typed <= Currency(100));
    }
    // A percent typed stays the line's percent beside the amount it gives a unit.
    Currency Charge() const {
        const Currency percent = discCell == "Disc_b" ? Qty(discText) : Currency();
        return LineCharge({.qty = qty, .amount = price, .discount = Discount(), .percent = percent});
    }
    std::string Text() const {
        return qty.ToString() + " " + item + " at " + price.ToString() +
               (discCell.empty() ? "" : discCell == "Disc_a" ? " less " + discText : " less " + discText + "%");
    }
};

TTillLine DrawLine(TDraw& d, bool discounts) {
    TTillLine line{d.Of(std::vector<std::string>{"A1", "A2", "A4"}),
                   Qty(d.Of(std::vector<std::string>{"1", "2", "3", "5", "12"})),
                   Qty(d.Of(std::vector<std::string>{"10", "7.5", "3.3333", "250", "1.0001"})),
                   {},
                   {}};
    if (discounts && d.Chance(70)) {
        const bool percent = d.Chance(50);
        line.discCell = percent ? "Disc_b" : "Disc_a";
        line.discText = percent ? d.Of(std::vector<std::string>{"10", "12.5", "33.3333", "100", "150", "-5"})
                                : d.Of(std::vector<std::string>{"1", "0.0001", "2.5", "3.3333", "11", "-1"});
    }
    return line;
}

// The till on a new sale of this cashier, nothing typed yet.
TPosInvoice& OpenTill(TActor& a, TOutcome& out) {
    auto& f = a.session->Open<TPosInvoice>();
    TakeMessages(a.session->Ui(), out);
    return f;
}

// Whether the shop sells the item, as the shop's items were made.
bool Sold(const std::string& item) {
    for (const testing::TItemRow& row : testing::SixItems())
        if (item == row.code) return row.canSell != 0;
    return false;
}

// A line typed and saved with F12. The model's decision whether the till must take it (a
// valid discount, units the store holds) moves the model's stock; a line left being typed
// after a refusal is dropped with Ctrl+Z. An item the shop does not sell is refused too.
bool SaveLine(TShop& shop, TActor& a, TPosInvoice& f, int32_t store, const TTillLine& line, TOutcome& out) {
    TUiTester& ui = a.session->Ui();
    if (f.db2.State() != TDataSetState::dsInsert) ui.Click(f.btnAdd2);
    TakeMessages(ui, out);
    TypeCell(ui, f, "Item_id", line.item);
    TypeCell(ui, f, "Qty", line.qty.ToString());
    TypeCell(ui, f, "Price", line.price.ToString());
    if (!line.discCell.empty()) TypeCell(ui, f, line.discCell, line.discText);
    ui.Key(f.G, "F12");
    TakeMessages(ui, out);
    if (Editing(f.db2)) ui.Key(f.G, "z", false, true);
    TakeMessages(ui, out);
    const bool taken = Sold(line.item) && line.DiscountValid() && line.qty <= shop.Model().Stock(store, line.item);
    out.text += " " + line.Text() + (taken ? ";" : " (to be refused);");
    if (taken) shop.Model().stock[{store, line.item}] -= line.qty;
    return taken;
}

// A new sale's lines drawn, typed and saved; those the till must take.
std::vector<TTillLine> SaveLines(TShop& shop, TActor& a, TPosInvoice& f, TDraw& d, int count, bool discounts,
                                 TOutcome& out) {
    std::vector<TTillLine> kept;
    for (int l = 0; l < count; ++l) {
        const TTillLine line = DrawLine(d, discounts);
        if (SaveLine(shop, a, f, StoreOf(f), line, out)) kept.push_back(line);
    }
    return kept;
}

// F11: the whole net in cash; the till's box takes the model's net of the lines kept, less
// the sale's discount.
void PayInCash(TShop& shop, TActor& a, TPosInvoice& f, const std::vector<TTillLine>& kept, Currency discount,
               TOutcome& out) {
    TUiTester& ui = a.session->Ui();
    if (Editing(f.db2)) ui.Key(f.G, "z", false, true);
    ui.Key(f.G, "F11");
    TakeMessages(ui, out);
    Currency net = -discount;
    for (const TTillLine& l : kept) net += l.Charge();
    out.text += " paid " + net.ToString() + " in cash";
    if (net > Currency()) shop.Model().money.tills[a.spec->till] += net;
}

}  // namespace

// A sale of one to three lines, most with a discount typed as an amount or a percent of the
// price, now and then one the till must refuse; at times a discount on the whole sale,
// typed as an amount or a percent of its items, refused when it is not within them; paid in cash.
TOutcome TillDiscount(TShop& shop, TActor& a, TDraw& d) {
    TOutcome out;
    TUiTester& ui = a.session->Ui();
    TPosInvoice& f = OpenTill(a, out);
    out.text = "sells with discounts at till " + std::to_string(a.spec->till) + ":";
    const int lines = 1 + d.Below(3);
    const std::vector<TTillLine> kept = SaveLines(shop, a, f, d, lines, true, out);
    Currency items, discount;
    for (const TTillLine& l : kept) items += l.Charge();
    if (!kept.empty() && d.Chance(60)) {
        const bool percent = d.Chance(50);
        const std::string typed = percent ? d.Of(std::vector<std::string>{"10", "5", "50", "100", "150"})
                                          : d.Of(std::vector<std::string>{"1", "0.5", "3.3333", "100000"});
        if (Editing(f.db2)) ui.Key(f.G, "z", false, true);
        if (!Editing(f.db1)) ui.Run([&] { f.db1.Edit(); });
        Type(ui, percent ? f.xDisc_b : f.xDisc_a, typed);
        ui.Click(f.btnSave);
        TakeMessages(ui, out);
        if (Editing(f.db1)) ui.Click(f.btnCancel);
        TakeMessages(ui, out);
        // The sale's discount as the till keeps it, within the sale's items or refused.
        const Currency wanted = percent ? Share(items, Qty(typed)) : Qty(typed);
        const bool valid = items > Currency() && wanted <= items && (!percent || Qty(typed) <= Currency(100));
        if (valid) discount = wanted;
        out.text += " the whole sale less " + typed + (percent ? "%" : "") + (valid ? "" : " (to be refused)") + ";";
    }
    out.accepted = !kept.empty();
    if (out.accepted) PayInCash(shop, a, f, kept, discount, out);
    Leave(ui, f, out);
    return out;
}

// A sale's lines changed before it is paid: two or three lines saved, then one retyped to
// another quantity (the store giving back or taking the difference) or removed with
// Ctrl+Del (its units back in the store); then paid in cash.
TOutcome TillLineEdit(TShop& shop, TActor& a, TDraw& d) {
    TOutcome out;
    TUiTester& ui = a.session->Ui();
    TPosInvoice& f = OpenTill(a, out);
    const int32_t store = StoreOf(f);
    out.text = "sells at till " + std::to_string(a.spec->till) + ":";
    const int lines = 2 + d.Below(2);
    std::vector<TTillLine> kept = SaveLines(shop, a, f, d, lines, false, out);
    if (kept.empty()) {
        Leave(ui, f, out);
        return out;
    }
    out.accepted = true;
    if (Editing(f.db2)) ui.Key(f.G, "z", false, true);
    TakeMessages(ui, out);
    const size_t row = size_t(d.Below(int(kept.size())));
    TTillLine& line = kept[row];
    const int qtyColumn = ColumnOf(f, "Qty");
    ui.SelectCell(f.G, int(row), qtyColumn);
    if (d.Chance(40)) {
        ui.Key(f.G, "Delete", false, true);
        TakeMessages(ui, out);
        shop.Model().stock[{store, line.item}] += line.qty;
        out.text += " line " + std::to_string(row + 1) + " removed;";
        kept.erase(kept.begin() + long(row));
    } else {
        const Currency qty = Qty(d.Of(std::vector<std::string>{"1", "4", "2", "7"}));
        ui.EditCell(f.G, int(row), qtyColumn, qty.ToString());
        ui.Key(f.G, "F12");
        TakeMessages(ui, out);
        if (Editing(f.db2)) ui.Key(f.G, "z", false, true);
        TakeMessages(ui, out);
        // More units taken only as far as the store holds them.
        const bool taken = qty - line.qty <= shop.Model().Stock(store, line.item);
        out.text += " line " + std::to_string(row + 1) + " retyped to " + qty.ToString() + (taken ? ";" : " (to be refused);");
        if (taken) {
            shop.Model().stock[{store, line.item}] -= qty - line.qty;
            line.qty = qty;
        }
    }
    PayInCash(shop, a, f, kept, Currency(), out);
    Leave(ui, f, out);
    return out;
}

// A paid sale of this till taken apart: its line deleted with Ctrl+Del, retyped, or the
// sale deleted through the header's Delete, which the till does not offer (a forged click).
// A paid sale changes no more: the model moves nothing.
TOutcome TillDelete(TShop& shop, TActor& a, TDraw& d) {
    TOutcome out;
    const int32_t store = a.spec->store;
    const int32_t sale = DrawNumber(shop.Db(), d,
                                    "Select a.Trans_id From Trans_pos_a a Where a.Trans_type = 7 And a.Deleted = 0 And "
                                    "a.Store_id = " + std::to_string(store) + " And a.Cashier_id = " +
                                        std::to_string(a.spec->till) +
                                        " And a.Amount_Cash + a.Amount_Credit > 0 And Exists (Select 1 From Trans_pos_b "
                                        "b Where b.Store_id = a.Store_id And b.Trans_type = 7 And b.Trans_id = "
                                        "a.Trans_id And b.Cashier_id = a.Cashier_id) Order By a.Trans_id");
    out.text = "takes apart paid sale " + std::to_string(sale) + " at till " + std::to_string(a.spec->till);
    if (!sale) {
        out.text += ": none paid yet";
        return out;
    }
    TUiTester& ui = a.session->Ui();
    TPosInvoice& f = OpenTill(a, out);
    ui.Run([&] { f.OpenOn(sale); });
    TakeMessages(ui, out);
    if (f.CurrentNumber() != sale || f.db1.FieldByName("Cashier_id").AsInteger() != a.spec->till) {
        out.text += ": not found";
        Leave(ui, f, out);
        return out;
    }
    out.accepted = true;
    switch (d.Below(3)) {
        case 0:
            ui.SelectCell(f.G, 0, ColumnOf(f, "Qty"));
            ui.Key(f.G, "Delete", false, true);
            out.text += ": its first line deleted";
            break;
        case 1:
            ui.EditCell(f.G, 0, ColumnOf(f, "Qty"), "1");
            ui.Key(f.G, "F12");
            out.text += ": its first line retyped to 1";
            break;
        default:
            ui.Click(f.btnDel);
            out.text += ": deleted from the header";
            break;
    }
    TakeMessages(ui, out);
    Leave(ui, f, out);
    return out;
}

}  // namespace tallyra::simulation
