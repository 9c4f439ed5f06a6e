/*
 * Draws the session's cart as a column of panels and writes the user's choices back into the same
 * cart. A build frees the old controls, reprices the cart, adds one panel per line and then
 * totals; the handlers for unit and quantity edit one cart line and total again. Controls and cart
 * lines are tied by store and item, not by pointer, and by control names stored in the line.
 * Quantities are kept within the stock whenever a line is built or its unit changes, and each
 * total also refreshes the record of what was shown.
 */
#include "webshop/DynCart_unit.h"

#include <algorithm>

#include "common/Messages.h"
#include "common/ShopView.h"
#include "common/TreesAndLists.h"
#include "common/WebCart.h"
#include "engine/Items.h"
#include "engine/Stock.h"
#include "platform/ui/FrameRegistry.h"
#include "shell/MainModule.h"
#include "webshop/CartLines.h"
#include "webshop/Item_WebDetails.h"
#include "webshop/ShopCatalogue.h"

namespace tallyra {
namespace {

// Initialising this constant performs the registration; the factory creates the frame as a child
// of the parent it is given and returns it by reference.
const bool registered = ui::RegisterFrameClass(
    "TCartLayOut", [](ui::TUniControl& parent) -> ui::TUniFrame& { return parent.Add<TCartLayOut>(); });

constexpr ui::TColor kHeaderColor = ui::TColor(0xFFFFF0);  // light azure, as the hover
constexpr int kFrameWidth = 600;
constexpr int kLineHeight = 225, kFirstLineTop = 40;

int LineTop(int index) { return kLineHeight * index + kFirstLineTop; }

// The stock of the line's item in its store an order of today could book, in base units:
// an expired batch is not offered.
Currency LineStock(TUniMainModule& m, const TCart& line) {
    return m.Stock ? m.Stock->WebBookableQuantity(line.Store_id, line.Item_id) : Currency();
}

// The separator keeps keys apart: store 1 with item "12" and store 11 with item "2" would both
// read "112" without it.
std::string CartKey(const TCart& line) { return std::to_string(line.Store_id) + "|" + line.Item_id; }

}  // namespace

// Both amounts are in the item's base unit, so the scale of their raw values cancels out: 7.5 /
// 2.5 gives 3. The early return covers negative stock and also keeps a zero factor out of the
// division.
int64_t WholeUnitsInStock(Currency stock, Currency unitQty) {
    if (stock <= Currency() || unitQty <= Currency()) return 0;
    // Only whole units can be sold: 42 pieces are 3 boxes of 12, not 4.
    return stock.Raw() / unitQty.Raw();
}

TCartLayOut::TCartLayOut(ui::TUniControl& parent) : ui::TUniFrame(parent, "CartLayOut") { InitUniFrame(*this, Setup); }

// The result points into the cart's own list, so it must not be kept across a change to that list.
// The handlers look the line up afresh on each call for this reason.
TCart* TCartLayOut::CartLine(int32_t storeId, const std::string& itemId) const {
    TCartList& cart = UniMainModule().CartList;
    const int at = FindCartLine(cart, itemId, storeId);
    return at < 0 ? nullptr : &cart.Cart[size_t(at)];
}

std::string TCartLayOut::PriceText(const TCart& line) const { return ShopAmountText(line.Price + line.TaxAmount); }

void TCartLayOut::BuildCartView() {
    TUniMainModule& m = UniMainModule();
    settings_ = ShopSettings(m);
    // The entries of lines_ hold plain pointers to the children released here, so the list is
    // cleared along with them before anything walks it again.
    ReleaseChildren();
    lines_.clear();
    TCartList& cart = m.CartList;
    const int count = int(cart.Cart.size());
    SetBounds(0, 0, kFrameWidth, LineTop(count) + 20);
    // While this is set, the unit and quantity handlers return at once, so filling the choices
    // cannot be taken for a user's change to the cart.
    building_ = true;
    const bool empty = count == 0;
    const int headerHeight = empty ? 200 : 30;
    header_ = &Add<ui::TUniPanel>("pnlHeader");
    header_->Align = ui::alTop;
    header_->SetBounds(0, 1, kFrameWidth, headerHeight);
    header_->Color = kHeaderColor;
    header_->FontSize = 14;
    total_ = &header_->Add<ui::TUniLabel>("lblMainNetCost");
    total_->SetBounds(kFrameWidth - 200, 0, 200, headerHeight);
    total_->Alignment = ui::taRightJustify;
    total_->FontSize = 14;
    caption_ = &header_->Add<ui::TUniLabel>("Notes");
    caption_->SetBounds(20, 0, empty ? 360 : 200, headerHeight);
    caption_->Alignment = ui::taRightJustify;
    caption_->WordWrap = empty;
    caption_->FontSize = 14;
    caption_->Caption =
        empty ? m.BiText("عربة التسوق فارغة. أضف سلع لعربة التسوق واستعرضهم قبل عملية الشراء.",
                         "Shopping cart is currently empty Add items to your cart and view them here before you "
                         "checkout.")
              : m.BiText("عــربــة التســـوق ", "Shopping Cart  ") + "(" + std::to_string(count) + ")";
    // Each line at the price and unit factor the shop asks now, whatever they were when the
    // line was added.
    for (TCart& line : cart.Cart) RepriceCartLine(line, settings_);
    // The prices must be settled by now, because each panel shows its line's price. The total
    // follows the loop since it walks lines_ and uses the quantities that building may have
    // lowered.
    for (int j = 0; j < count; ++j) BuildLine(cart.Cart[size_t(j)], j);
    UpdateCartTotal();
    // The constructor made this call on a frame without children; it is repeated now that the
    // controls exist.
    InitUniFrame(*this, Setup);
    building_ = false;
}

// Besides drawing, this writes to the cart line: the names of its unit, price and quantity
// controls, its tax, and a quantity cut to the stock.
void TCartLayOut::BuildLine(TCart& line, int index) {
    TUniMainModule& m = UniMainModule();
    const std::string key = CartKey(line);
    // Store and item are part of each control's name, so the same item from two stores gets
    // separate controls that can be found by name.
    auto name = [&](const char* tag) { return ToControlNameSuffix(key + "|" + tag); };
    TLine view;
    view.StoreId = line.Store_id;
    view.ItemId = line.Item_id;
    view.Panel = &Add<ui::TUniPanel>(name("pnl"));
    view.Panel->SetBounds(30, LineTop(index), 660, 190);
    view.Panel->Color = ui::clWhite;
    view.Panel->HoverColor = kHeaderColor;

    view.Picture = &view.Panel->Add<ui::TUniImage>(name("img"));
    view.Picture->SetBounds(10, 10, 150, 170);
    view.Picture->Fit = ui::pfStretch;
    // The item number is captured by value, as are the keys in the other handlers, so a click
    // never relies on a reference to a cart line that may have gone.
    view.Picture->OnClick = [this, item = line.Item_id] { OpenCartItemClick(item); };
    ShowItemPhoto(*view.Picture, ItemPhotoFile(m, line.Item_id));

    view.Name = &view.Panel->Add<ui::TUniLabel>(name("lbl1"));
    view.Name->SetBounds(200, 10, 400, 40);
    view.Name->Alignment = ui::taCenter;
    view.Name->WordWrap = true;
    view.Name->HoverColor = kHeaderColor;
    view.Name->Caption = m.BiText(line.Name_a, line.Name_e);
    view.Name->OnClick = [this, item = line.Item_id] { OpenCartItemClick(item); };

    view.Unit = &view.Panel->Add<ui::TUniComboBox>(name("ComboUnitType"));
    view.Unit->SetBounds(200, 60, 100, 22);
    // The item's units by name; each item's value is the unit's number.
    db::RecordSet units = m.Conn.Db().Query(
        "Select LUnit.Item_id, LUnit.Name_a As NameA, LUnit.Name_e As NameE From LUnit Where LUnit.Item_id In "
        "(Select Items_units.Unit_Id From Items_units Where Items_units.Item_id = ?) Order By LUnit.Item_id",
        {Variant(line.Item_id)});
    for (size_t r = 0; r < units.RowCount(); ++r)
        view.Unit->AddItem(m.BiText(units.Value(r, "NameA").AsString(), units.Value(r, "NameE").AsString()),
                           units.Value(r, "Item_id").AsString());
    view.Unit->SelectValue(std::to_string(line.Unit_id));
    view.Unit->OnChange = [this, combo = view.Unit, store = line.Store_id, item = line.Item_id] {
        CartUnitChange(*combo, store, item);
    };
    line.UnitcmpName = view.Unit->Name();

    view.Price = &view.Panel->Add<ui::TUniLabel>(name("lb2"));
    view.Price->SetBounds(300, 60, 100, 20);
    view.Price->Alignment = ui::taCenter;
    // The tax has to be computed before the caption is made, because PriceText adds the stored tax
    // amount to the price.
    TaxCartLine(line, settings_);
    view.Price->Caption = PriceText(line);
    line.pricecmplbl = view.Price->Name();

    view.QtyCaption = &view.Panel->Add<ui::TUniLabel>(name("lbl3"));
    view.QtyCaption->SetBounds(400, 60, 50, 20);
    view.QtyCaption->Alignment = ui::taCenter;
    view.QtyCaption->Caption = m.BiText("الكمية", "Qty");

    view.Qty = &view.Panel->Add<ui::TUniComboBox>(name("CombQtyType"));
    view.Qty->SetBounds(500, 60, 50, 22);
    // This label overlaps the quantity caption and choice; FillQuantities shows either them or the
    // label.
    view.Unavailable = &view.Panel->Add<ui::TUniLabel>(name("lblNone"));
    view.Unavailable->SetBounds(400, 60, 240, 20);
    view.Unavailable->FontColor = ui::clMaroon;
    view.Unavailable->Caption = m.BiText("هذا الصنف غير متوفر فى هذا المخزن", "Not available in this store");
    FillQuantities(view, line, LineStock(m, line));
    view.Qty->OnChange = [this, combo = view.Qty, store = line.Store_id, item = line.Item_id] {
        CartQtyChange(*combo, store, item);
    };
    line.QtycmpName = view.Qty->Name();

    view.Description = &view.Panel->Add<ui::TUniLabel>(name("lbl4"));
    view.Description->SetBounds(200, 80, 200, 20);
    view.Description->Alignment = ui::taCenter;
    view.Description->Caption = line.WebSiteShotDesc;

    view.Remove = &view.Panel->Add<ui::TUniButton>(name("btn"));
    view.Remove->SetBounds(200, 100, 180, 20);
    view.Remove->Caption = m.BiText("حذف", "Remove");
    // Only the item is passed, without the store: the button takes the item out of the cart for
    // every store it was added from.
    view.Remove->OnClick = [this, item = line.Item_id] { RemoveCartItem(item); };
    // The entry is copied into the list last, once all its control pointers are set.
    lines_.push_back(view);
}

// With 30 pieces in stock and a factor of 12, available is 2 and the choices are 0, 1 and 2. A
// quantity of 5 comes down to 2; with no stock the list stays empty and the quantity becomes 0.
void TCartLayOut::FillQuantities(TLine& view, TCart& line, Currency stock) {
    const int64_t available = std::min<int64_t>(WholeUnitsInStock(stock, line.Unit_qty), kMaxOffered);
    std::vector<std::string> items;
    for (int64_t n = 0; n <= available && available > 0; ++n) items.push_back(std::to_string(n));
    view.Qty->SetItems(std::move(items));
    // The line never asks for more than the store holds in its unit.
    line.Qty = std::clamp(line.Qty, Currency(), Currency::FromInt64(available));
    // Clamping can leave a fraction, such as 1.5, which no choice in the list matches.
    line.Qty = Currency::FromInt64(line.Qty.Trunc());
    // The list starts at 0 without gaps, so a quantity is also its own index; -1 selects nothing
    // when the list is empty.
    view.Qty->SetItemIndex(available > 0 ? int(line.Qty.Trunc()) : -1);
    // A choice of 0 alone would let the line be ordered for nothing: it says why instead.
    view.Qty->Visible = available > 0;
    view.QtyCaption->Visible = available > 0;
    view.Unavailable->Visible = available == 0;
}

// Lines at 2 and 5 with 10 percent tax, in quantities of 1 and 3, give 2.2 + 16.5 = 18.7. Shown is
// rebuilt from nothing each time, and a view line whose cart line has gone adds neither to it nor
// to the total.
void TCartLayOut::UpdateCartTotal() {
    TUniMainModule& m = UniMainModule();
    TCartList& cart = m.CartList;
    // Every line shown takes the tax of the settings the view counts with, and the cart keeps
    // what the view shows: an order books these figures or is refused.
    cart.Shown.clear();
    Currency total;
    for (const TLine& view : lines_)
        if (TCart* line = CartLine(view.StoreId, view.ItemId)) {
            TaxCartLine(*line, settings_);
            view.Price->Caption = PriceText(*line);
            total += (line->Price + line->TaxAmount) * line->Qty;
            cart.Shown.push_back(ShownCartLine(*line));
        }
    if (total_) total_->Caption = m.BiText("التكلفة :", "Total : ") + " " + ShopAmountText(total);
}

void TCartLayOut::CartQtyChange(ui::TUniComboBox& sender, int32_t storeId, const std::string& itemId) {
    if (building_) return;
    TCart* line = CartLine(storeId, itemId);
    if (!line) return;
    // A shop setting saved since the view was built (by any server process) counts now.
    settings_ = ShopSettings(UniMainModule());
    // Text that does not parse as a number counts as a quantity of 0.
    line->Qty = Currency::Parse(sender.Text()).value_or(Currency());
    UpdateCartTotal();
}

// The order matters: the unit and its factor are settled first, then price and tax, then the
// quantity, which depends on the factor, and last the total.
void TCartLayOut::CartUnitChange(ui::TUniComboBox& sender, int32_t storeId, const std::string& itemId) {
    if (building_) return;
    TCart* line = CartLine(storeId, itemId);
    if (!line) return;
    TUniMainModule& m = UniMainModule();
    settings_ = ShopSettings(m);
    // Without a selection the unit becomes -1, and the factor lookup below is skipped.
    const std::string code = sender.ItemIndex() < 0 ? std::string("-1") : sender.SelectedValue();
    line->Unit_id = int32_t(Currency::Parse(code).value_or(Currency(-1)).Trunc());
    if (line->Unit_id > 0 && !line->Item_id.empty()) {
        const Variant factor = m.Conn.DLookup("Items_units", "Qty", "(Item_id = ?) And (Unit_id = ?)",
                                              {Variant(line->Item_id), Variant(line->Unit_id)});
        if (!factor.IsNothing() && factor.AsCurrency() > Currency()) line->Unit_qty = factor.AsCurrency();
    }
    // Stock is counted in base units, so this one reading serves both the new quantity and the
    // refilled choice whatever the unit.
    const Currency stock = LineStock(m, *line);
    // The unit's price from the item's web price of the base unit; the price routine also
    // gives the unit's factor (0 for a unit the item does not have).
    line->Price = GetUnitSalesPrice(m.Conn, line->Item_id, int16_t(line->Unit_id), line->Unit_qty, line->MainUnit_id,
                                    line->WebSitePrice);
    // The booking takes the line's tax with its price: both are of the chosen unit.
    TaxCartLine(*line, settings_);
    // The old count was in another unit, so it is not carried over: the line restarts at 1, or at
    // 0 when the stock holds no whole unit.
    line->Qty = WholeUnitsInStock(stock, line->Unit_qty) > 0 ? Currency(1) : Currency();
    if (auto* price = dynamic_cast<ui::TUniLabel*>(FindComponent(line->pricecmplbl))) price->Caption = PriceText(*line);
    for (TLine& view : lines_)
        if (view.StoreId == storeId && view.ItemId == itemId) FillQuantities(view, *line, stock);
    UpdateCartTotal();
}

// The shop's cart caption is updated as well, if the session has a host. The view is then built
// anew, because the lines below the removed one move up.
void TCartLayOut::RemoveCartItem(const std::string& itemId) {
    TUniMainModule& m = UniMainModule();
    RemoveFromCart(m.CartList, itemId);
    if (TShopHost* host = SessionShopHost()) host->UpdateCartCaption();
    BuildCartView();
}

void TCartLayOut::OpenCartItemClick(const std::string& itemId) { ShowItemPage(itemId); }

// A match inside a panel returns the panel's index, not the child's own. The search goes two
// levels deep.
int TCartLayOut::FindComponentIndex(std::string_view name) const {
    const auto& controls = Controls();
    for (size_t i = 0; i < controls.size(); ++i) {
        if (controls[i]->Name() == name) return int(i);
        for (const ui::TUniControl* c : controls[i]->Controls())
            if (c->Name() == name) return int(i);
    }
    return -1;
}

ui::TUniControl* TCartLayOut::FindComponent(std::string_view name) const {
    // An empty name would otherwise match the first control that has no name.
    if (name.empty()) return nullptr;
    for (ui::TUniControl* c : Controls()) {
        if (c->Name() == name) return c;
        for (ui::TUniControl* child : c->Controls())
            if (child->Name() == name) return child;
    }
    return nullptr;
}

}  // namespace tallyra
