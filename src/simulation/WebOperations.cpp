// The web shop's operations: a customer fills the cart from the shop page (at times a
// quantity chosen in the cart window), makes the order, and cancels an order still
// waiting; the staff's delivery list moves web orders on, and a clerk cancels one in the
// bookings screen. Each keeps the model of what the stores and the orders hold from what
// the shop accepted: an order holds the base units its lines booked until it is cancelled.
#include <algorithm>
#include <functional>

#include "common/DocumentForm.h"
#include "masterdata/Cust_Edit.h"
#include "masterdata/MasterDataTestSupport.h"
#include "pos/Pos_Invoice.h"
#include "sales/Book_Edit.h"
#include "sales/BookingStates.h"
#include "shell/MainForm.h"
#include "simulation/ShopWorld.h"
#include "webshop/Book_Customers_Delivery_List.h"
#include "webshop/Cart_Form.h"
#include "webshop/Cart_Payment.h"
#include "webshop/DynCart_unit.h"
#include "webshop/DynamicUnit.h"
#include "webshop/Order_Lists_Edit.h"

namespace tallyra::simulation {

namespace {

using ui::TUiTester;

template <class F>
F* Shown(TUniMainModule& module) {
    for (ui::TUniForm* form : module.ShownForms())
        if (auto* f = dynamic_cast<F*>(form)) return f;
    return nullptr;
}

// A web order's live header: its state and whether it is deleted; nothing when there is none.
struct TOrderState {
    int state = 0;
    bool deleted = false;
};
std::optional<TOrderState> OrderState(db::Connection& db, int32_t store, int32_t number) {
    const db::RecordSet rs = db.Query(
        "Select Coalesce(DeliveryStatus_id, 0), Deleted From Trans_a Where Store_id = ? And Trans_type = 9 And "
        "Trans_ID = ?",
        {store, number});
    if (rs.Empty()) return std::nullopt;
    return TOrderState{rs.Value(0, 0).AsInt(), rs.Value(0, 1).AsBool()};
}


// One of the customer's web orders, drawn (store and number); none when she has none. A
// waiting one is one both the customer and the staff can still act on: not yet an invoice.
std::optional<std::pair<int32_t, int32_t>> DrawOrder(TShop& shop, TDraw& d, bool waitingOnly, bool liveOnly = false) {
    const db::RecordSet rs = shop.Db().Query(
        std::string("Select Store_id, Trans_ID From Trans_a Where Trans_type = 9 And ISWebSite <> 0 And Cust_id = ?") +
            (waitingOnly ? " And Deleted = 0 And Posted = 0 And DeliveryStatus_id = 3" : "") +
            (liveOnly ? " And Deleted = 0 And Posted = 0" : "") + " Order By Store_id, Trans_ID",
        {kWebCustomer});
    if (rs.Empty()) return std::nullopt;
    const size_t row = size_t(d.Below(int(rs.RowCount())));
    return std::pair{rs.Value(row, 0).AsInt(), rs.Value(row, 1).AsInt()};
}

std::string OrderText(const std::pair<int32_t, int32_t>& order) {
    return std::to_string(order.second) + " of store " + std::to_string(order.first);
}

// ---- the customer's side ------------------------------------------------------------------

// The customer's orders window standing on the order; null when it did not open or the
// order is not listed.
TOrderListsEdit* OpenOrder(TActor& a, const std::pair<int32_t, int32_t>& order, TOutcome& out) {
    TUiTester& ui = a.session->Ui();
    ui.Run([] { ShowOrderLists(); });
    TakeMessages(ui, out.messages);
    auto* f = Shown<TOrderListsEdit>(a.session->Module());
    if (!f) return nullptr;
    bool found = false;
    ui.Run([&] { found = f->GoToOrder(order.second); });
    TakeMessages(ui, out.messages);
    if (!found) {
        ui.CloseForm(*f);
        return nullptr;
    }
    return f;
}

// "Delete order" answered Yes.
void CancelAsCustomer(TUiTester& ui, TOrderListsEdit& f, TOutcome& out) {
    ui.Click(f.btnDel);
    if (!ui.Dialogs().empty() && ui.Dialogs().back().Text.rfind("Attempt to delete", 0) == 0) ui.Answer(ui::mrYes);
    TakeMessages(ui, out.messages);
}

}  // namespace

// An order the shop no longer holds stock for (cancelled, by the customer or the staff)
// gives its units back to the model.
void FollowOrder(TShop& shop, int32_t store, int32_t number) {
    auto at = shop.Model().webOrders.find({store, number});
    if (at == shop.Model().webOrders.end() || !at->second.holds) return;
    const std::optional<TOrderState> now = OrderState(shop.Db(), store, number);
    if (!now || (!now->deleted && !IsCancelledState(int16_t(now->state)))) return;
    // Its reservation goes from the order's own day.
    const int32_t ordered = BookingDate(shop, store, number);
    for (const auto& [item, qty] : at->second.lines) MoveReservationOn(shop.Model(), store, item, qty, ordered);
    at->second.holds = false;
}

// The shop page built afresh, as "Search" with an empty box does.
TMasterLayOut* ShopPage(TActor& a, TOutcome& out) {
    ui::TUiTester& ui = a.session->Ui();
    TMainForm& main = a.session->Module().Form<TMainForm>();
    ui.SetText(main.txtSearch, "");
    ui.Click(main.UniSpeedButton1);
    TakeMessages(ui, out.messages);
    return dynamic_cast<TMasterLayOut*>(main.ShopFrame());
}

namespace {

// The item's card's "add to cart" clicked that many times, the page showing the stock of the
// store given (her favourite store as saved); false when the page offers no card.
bool AddToCart(TShop& shop, TActor& a, TMasterLayOut& page, const std::string& item, int times, TOutcome& out,
               int32_t store = 0) {
    if (store == 0) store = a.spec->store;
    const auto& cards = page.Cards();
    const auto card = std::find_if(cards.begin(), cards.end(), [&](const auto& c) { return c.ItemId == item; });
    if (card == cards.end() || !card->AddToCart) {
        out.text += " " + item + " not offered;";
        return false;
    }
    for (int t = 0; t < times; ++t) a.session->Ui().Click(*card->AddToCart);
    TakeMessages(a.session->Ui(), out.messages);
    const auto made =
        shop.Model().cart.emplace(std::pair{store, item}, TModel::TCartLine{Currency(), shop.Model().Held(store, item)});
    TModel::TCartLine& line = made.first->second;
    // A new line holds one, or none when its store held none; each further click one more
    // while the stock seen covers it.
    for (int t = 0; t < times; ++t)
        if (made.second && t == 0)
            line.qty = line.seen == Currency() ? Currency() : Currency(1);
        else if (line.seen >= line.qty + Currency(1))
            line.qty += Currency(1);
    out.text += " " + std::to_string(times) + " x " + item + ";";
    return true;
}

// The cart window never asks for more of a line than the store holds in whole pieces (at
// most 5000): the model's lines come down to that each time it shows the cart.
void CartShown(TShop& shop) {
    for (auto& [key, line] : shop.Model().cart) {
        const int64_t whole = std::clamp<int64_t>(shop.Model().Held(key.first, key.second).Trunc(), 0, 5000);
        line.qty = Currency::FromInt64(std::clamp<int64_t>(line.qty.Trunc(), 0, whole));
    }
}

// The cart window as the main form's cart button opens it.
TCartForm* OpenCart(TShop& shop, TActor& a, TOutcome& out) {
    CartShown(shop);
    a.session->Ui().Click(a.session->Module().Form<TMainForm>().btnCart);
    TakeMessages(a.session->Ui(), out.messages);
    return Shown<TCartForm>(a.session->Module());
}

// What the cart comes to by the model: each line's pieces at the web price and the tax the
// shop's settings add to it.
Currency ModelCartTotal(TShop& shop) {
    TModel& m = shop.Model();
    Currency total;
    for (const auto& [key, line] : m.cart) {
        const Currency price = WebPrice(m, key.second);
        total += Product(line.qty, price + WebTaxOf(m, key.second, price));
    }
    return total;
}

// The cart window offers each line in pieces as many as its store holds by the model, whole
// ones, at most 5000, and says a line is not available when the store holds not one.
void CheckAvailability(TShop& shop, TCartForm& cart) {
    if (!cart.View()) return;
    for (const TCartLayOut::TLine& line : cart.View()->Lines()) {
        if (!line.Qty || (line.Unit && line.Unit->ItemIndex() > 0)) continue;
        const int64_t whole =
            std::clamp<int64_t>(shop.Model().Held(line.StoreId, line.ItemId).Trunc(), 0, 5000);
        const bool shownNone = line.Unavailable && line.Unavailable->Visible();
        const std::string most = line.Qty->ItemCount() > 0 ? line.Qty->Items().back() : "0";
        if (shownNone != (whole == 0) || (whole > 0 && most != std::to_string(whole)))
            shop.Model().shownWrong.push_back(
                "the cart offers " + line.ItemId + " of store " + std::to_string(line.StoreId) + " up to " + most +
                (shownNone ? " as not available" : "") + ", the store holds " +
                shop.Model().Held(line.StoreId, line.ItemId).ToString());
    }
}

// A line's quantity chosen in the cart window: the choice at that index.
void ChooseQuantity(TShop& shop, TActor& a, const TCartLayOut::TLine& line, int index, TOutcome& out) {
    if (!line.Qty || index < 0 || index >= line.Qty->ItemCount()) return;
    if (const auto chosen = Currency::Parse(line.Qty->Items()[size_t(index)])) shop.Model().cart[{line.StoreId, line.ItemId}].qty = *chosen;
    a.session->Ui().SetItemIndex(*line.Qty, index);
    a.session->Ui().Change(*line.Qty);
    TakeMessages(a.session->Ui(), out.messages);
    out.text += " " + line.ItemId + " set to choice " + std::to_string(index) + ";";
}

// Whether the customer was told what her order could not reserve of an item: the
// checkout's words, in either language, for so many of so many.
bool ToldShort(const std::vector<std::string>& messages, Currency booked, Currency wanted) {
    const std::string english = booked.ToString() + " of " + wanted.ToString() + " reserved";
    const std::string arabic = "تم حجز " + booked.ToString() + " من " + wanted.ToString();
    return std::any_of(messages.begin(), messages.end(), [&](const std::string& m) {
        return m.find(english) != std::string::npos || m.find(arabic) != std::string::npos;
    });
}

// "Make Order" in the cart window, pressed while it shows the cart: an order made from the
// press books what it showed. A cart changed since it was shown (the shop's tax saved
// meanwhile) is shown afresh and refused; the customer reads it and presses again. The
// checkout she reached, and in shown the cart's total at her last press; null when she
// reached none.
TCartPayment* PressCartOrder(TShop& shop, TActor& a, TOutcome& out, std::string& shown) {
    TUiTester& ui = a.session->Ui();
    for (int press = 0; press < 2; ++press) {
        TCartForm* cart = Shown<TCartForm>(a.session->Module());
        if (!cart) break;
        if (press > 0) {
            out.text += " the cart was shown afresh;";
            CartShown(shop);
        }
        shown = cart->View() && cart->View()->TotalLabel() ? cart->View()->TotalLabel()->Caption() : std::string();
        ui.Click(cart->btnCart);
        TakeMessages(ui, out.messages);
        if (!Shown<TCartForm>(a.session->Module())) break;
    }
    if (TCartForm* cart = Shown<TCartForm>(a.session->Module())) ui.CloseForm(*cart);
    return Shown<TCartPayment>(a.session->Module());
}

// The order booked what the cart showed, by the model's own arithmetic: the total the cart
// showed at the press is the model's cart at the web prices and the shop's tax, and the
// booking's lines and header carry the pieces booked at those prices and that tax.
void CheckBookedAsShown(TShop& shop, int32_t store, int32_t number, const std::string& shown, Currency cartTotal,
                        const std::map<std::string, Currency>& booked) {
    TModel& m = shop.Model();
    const std::string order = "web order " + std::to_string(number) + " of store " + std::to_string(store);
    if (shown.find(" " + cartTotal.ToString() + "  ") == std::string::npos)
        m.shownWrong.push_back("the cart showed \"" + shown + "\" when " + order + " was made, the model says " +
                               cartTotal.ToString());
    Currency items, tax, percent;
    for (const auto& [item, qty] : booked) {
        const Currency price = WebPrice(m, item);
        items += Product(qty, price);
        tax += Product(qty, WebTaxOf(m, item, price));
        if (TaxedNow(m, item)) percent = m.webTax;
    }
    db::Connection& db = shop.Db();
    const db::RecordSet header = db.Query(
        "Select Items_cost, TaxAmount, TaxPercent, Net_cost From Trans_a Where Trans_type = 9 And Store_id = ? And "
        "Trans_ID = ?",
        {store, number});
    const auto figure = [&](size_t column) { return Currency::FromDouble(header.Value(0, column).AsFloat()); };
    if (header.Empty() || figure(0) != items || figure(1) != tax || figure(2) != percent || figure(3) != items + tax)
        m.shownWrong.push_back(order + " was booked at " +
                               (header.Empty() ? std::string("nothing")
                                               : figure(0).ToString() + " + tax " + figure(1).ToString() + " (" +
                                                     figure(2).ToString() + "%) = " + figure(3).ToString()) +
                               ", the cart showed " + items.ToString() + " + tax " + tax.ToString() + " (" +
                               percent.ToString() + "%)");
    const db::RecordSet lines = db.Query(
        "Select Item_id, TaxAmount, TaxPercent, Unit_qty From Trans_b Where Trans_type = 9 And Store_id = ? And "
        "Trans_id = ?",
        {store, number});
    for (size_t r = 0; r < lines.RowCount(); ++r) {
        const std::string item = lines.Value(r, 0).AsString();
        const Currency lineTax = Currency::FromDouble(lines.Value(r, 1).AsFloat());
        const Currency percent = Currency::FromDouble(lines.Value(r, 2).AsFloat());
        const Currency want = WebTaxOf(m, item, WebPrice(m, item));
        const Currency wantPercent = TaxedNow(m, item) ? m.webTax : Currency();
        if (lineTax != want || percent != wantPercent)
            m.shownWrong.push_back(order + " books " + item + " with a tax of " + lineTax.ToString() + " (" +
                                   percent.ToString() + "%), the cart showed " + want.ToString() + " (" +
                                   wantPercent.ToString() + "%)");
    }
}

// "Make Order" in the cart window, then in the checkout; the orders it made join the model.
// What the order must book is the model's own decision: each cart line (see TModel::cart)
// as far as the store holds it by the model, a line short of stock told to the customer,
// and no order at all when nothing could be booked. The checkout says which number the
// booking took, the one thing the model cannot know. atCheckout runs once the checkout is
// open, before its "Make Order".
void MakeOrder(TShop& shop, TActor& a, TOutcome& out, const std::function<void()>& atCheckout = {}) {
    TUiTester& ui = a.session->Ui();
    std::string shown;
    TCartPayment* pay = PressCartOrder(shop, a, out, shown);
    if (!pay) {
        out.text += " no checkout";
        return;
    }
    if (atCheckout) atCheckout();
    TModel& model = shop.Model();
    db::Connection& db = shop.Db();
    const auto orders = [&] { return db.Scalar("Select Count(*) From Trans_a Where Trans_type = 9").AsInt64(); };
    const int64_t before = orders();
    size_t seen = out.messages.size();
    ui.Click(pay->btnCart);
    TakeMessages(ui, out.messages);
    // A cart changed since the cart window showed it is shown again rather than booked: she
    // reads it and orders again.
    if (orders() == before && Shown<TCartForm>(a.session->Module())) {
        out.text += " the checkout showed the cart afresh;";
        CartShown(shop);
        pay = PressCartOrder(shop, a, out, shown);
        if (!pay) {
            out.text += " no checkout";
            return;
        }
        seen = out.messages.size();
        ui.Click(pay->btnCart);
        TakeMessages(ui, out.messages);
    }
    // Each line is booked from the store it was added in, one booking a store.
    std::map<int32_t, std::map<std::string, Currency>> booking;
    std::vector<std::pair<Currency, Currency>> shortOf;  // booked, wanted
    // The checkout books what the store's rows hold now, every day's movements together;
    // booking more than the store can still give today (a later-dated document took part of
    // it, or only a later-dated receipt brings it) would leave a later day short, and the
    // whole cart is refused, saying so.
    bool laterDayShort = false;
    for (const auto& [key, line] : model.cart) {
        if (line.qty <= Currency()) continue;
        const Currency booked = std::min(line.qty, std::max(model.Held(key.first, key.second), Currency()));
        if (booked > Currency()) booking[key.first][key.second] = booked;
        if (booked < line.qty) shortOf.emplace_back(booked, line.qty);
        if (booked > Currency() && booked > model.Stock(key.first, key.second)) laterDayShort = true;
    }
    const std::vector<std::string> told(out.messages.begin() + long(seen), out.messages.end());
    const bool made = orders() > before;
    if (laterDayShort) {
        if (made) model.shownWrong.push_back("the checkout booked goods that leave a later day short");
        const bool said = std::any_of(told.begin(), told.end(), [](const std::string& m) {
            return m.find("would be short in store") != std::string::npos ||
                   m.find("يصبح أقل من الصفر يوم") != std::string::npos;
        });
        if (!made && !said) model.shownWrong.push_back("a cart refused for a later day did not say why");
        out.text += made ? " booked over a later day" : " refused: a later day would be short";
        ui.CloseForm(*pay);
        TakeMessages(ui, out.messages);
        return;
    }
    for (const auto& [booked, wanted] : shortOf)
        if (!ToldShort(told, booked, wanted))
            model.shownWrong.push_back("the checkout booked " + booked.ToString() + " of " + wanted.ToString() +
                                       " units of a cart line and did not say so");
    if (made && !booking.empty()) {
        out.accepted = true;
        const auto& bookings = pay->Bookings();
        const Currency cartTotal = ModelCartTotal(shop);
        if (bookings.size() != booking.size())
            model.shownWrong.push_back("the checkout made " + std::to_string(bookings.size()) +
                                       " bookings of a cart whose lines lie in " + std::to_string(booking.size()) +
                                       " stores");
        for (const auto& [store, lines] : booking) {
            // She books from every store staff made her favourite while a line was added.
            auto& mayUse = model.allowedStores;
            if (std::find(mayUse.begin(), mayUse.end(), store) == mayUse.end()) mayUse.push_back(store);
            const auto own = std::find_if(bookings.begin(), bookings.end(),
                                          [&](const TTStock::TWebBooking& b) { return b.store == store; });
            const int32_t number = own == bookings.end() ? 0 : own->number;
            CheckBookedAsShown(shop, store, number, shown, cartTotal, lines);
            TWebOrderModel order;
            order.store = store;
            out.text += " order " + std::to_string(number) + " of store " + std::to_string(store) + ":";
            for (const auto& [item, qty] : lines) {
                order.lines[item] = qty;
                const Currency price = WebPrice(model, item);
                order.shown[item] = {price, WebTaxOf(model, item, price)};
                model.stock[{store, item}] -= qty;
                out.text += " " + qty.ToString() + " " + item;
            }
            model.webOrders[{store, number}] = order;
        }
    } else if (made || !booking.empty()) {
        // An order of nothing booked, or a cart the store covers refused: the stock checks
        // show the first; the second is a refusal no rule gives.
        if (!made) model.soundRefused.push_back("an order the store covers was refused");
        out.text += made ? " an order made of nothing in stock" : " order refused";
    } else {
        // Refused, the cart keeps what it held.
        out.text += " nothing in stock, order refused";
    }
    if (made) model.cart.clear();
    ui.CloseForm(*pay);
    TakeMessages(ui, out.messages);
}

}  // namespace

TOutcome WebOrder(TShop& shop, TActor& a, TDraw& d) {
    TOutcome out;
    out.text = "orders on the web:";
    TMasterLayOut* page = ShopPage(a, out);
    const int picks = 1 + d.Below(3);
    for (int p = 0; p < picks && page; ++p) {
        const std::string item = d.Of(std::vector<std::string>{"A1", "A2", "A4"});
        AddToCart(shop, a, *page, item, 1 + d.Below(3), out);
    }
    TCartForm* cart = OpenCart(shop, a, out);
    if (!cart) {
        out.text += " no cart window";
        return out;
    }
    CheckAvailability(shop, *cart);
    // Now and then a line's quantity chosen in the cart window.
    if (cart->View() && !cart->View()->Lines().empty() && d.Chance(50)) {
        const TCartLayOut::TLine& line = d.Of(cart->View()->Lines());
        if (line.Qty) ChooseQuantity(shop, a, line, d.Below(line.Qty->ItemCount()), out);
    }
    MakeOrder(shop, a, out);
    return out;
}

void SaveTaxElsewhere(TShop& shop, TActor& a, Currency percent) {
    testing::TScreenSession clerk(*a.session, false);
    clerk.Ui().Run([&] {
        clerk.Module().LoadSettings(0);
        clerk.Module().SetupData.SalesTax = percent;
        clerk.Module().SaveSettings(0);
    });
    shop.Model().webTax = percent;
}

TOutcome WebOrderAcrossTaxChange(TShop& shop, TActor& a, TDraw& d) {
    TOutcome out;
    const Currency percent = *Currency::Parse(d.Of(std::vector<std::string>{"0", "5", "7.5", "12.5", "15"}));
    static const char* const moments[] = {"before her cart window opens", "while her cart window shows the cart",
                                          "once she went on to the checkout"};
    const int when = d.Below(3);
    out.text = "the shop's tax saved as " + percent.ToString() + "% in another session " + moments[when] + ";";
    const auto saveTax = [&] { SaveTaxElsewhere(shop, a, percent); };
    TMasterLayOut* page = ShopPage(a, out);
    const int picks = 1 + d.Below(2);
    for (int p = 0; p < picks && page; ++p)
        AddToCart(shop, a, *page, d.Of(std::vector<std::string>{"A1", "A2", "A4"}), 1 + d.Below(2), out);
    if (when == 0) saveTax();
    TCartForm* cart = OpenCart(shop, a, out);
    if (!cart) {
        out.text += " no cart window";
        return out;
    }
    CheckAvailability(shop, *cart);
    if (when == 1) saveTax();
    MakeOrder(shop, a, out, when == 2 ? std::function<void()>(saveTax) : std::function<void()>());
    return out;
}

namespace {

// On the customers screen of the reader's session beside hers, the web customer's favourite
// store typed and saved; whether her row then holds it.
bool SaveFavouriteStore(TShop& shop, TActor& a, int32_t store, TOutcome& out) {
    const std::unique_ptr<testing::TScreenSession> staff = OtherUser(a);
    TUiTester& ui = staff->Ui();
    TCustEdit& f = staff->Open<TCustEdit>();
    TakeMessages(ui, out);
    if (Editing(f.DataSet())) ui.Click(f.btnCancel);
    bool found = false;
    ui.Run([&] { found = f.LocateRecord(kWebCustomer); });
    if (found) {
        Type(ui, f.xStore_id, std::to_string(store));
        ui.Click(f.btnSave);
    }
    TakeMessages(ui, out);
    if (Editing(f.DataSet())) ui.Click(f.btnCancel);
    CloseIfShown(ui, f, out.messages);
    return shop.Db().Scalar("Select Favourite_Store_id From Customers Where Cust_id = ?", {kWebCustomer}).AsInt() ==
           store;
}

}  // namespace

// Staff move the web customer to another store on the customers screen while her cart is
// open: before she adds more, while the cart window shows it, or once she went on to the
// checkout. A line stays in the store it was added in, where the cart showed it; what she
// adds after the move is of the new store. The order books each line from its own store,
// one booking a store, and the customer is given her own store back after.
TOutcome FavouriteStoreChangedUnderCart(TShop& shop, TActor& a, TDraw& d) {
    TOutcome out;
    const int32_t home = a.spec->store;
    const int32_t moved = d.Of(std::vector<int32_t>{2, 3});
    static const char* const moments[] = {"before she adds more", "while her cart window shows the cart",
                                          "once she went on to the checkout"};
    const int when = d.Below(3);
    out.text = "her favourite store saved as " + std::to_string(moved) + " on the customers screen " + moments[when] +
               ";";
    bool saved = false;
    const auto move = [&] {
        saved = SaveFavouriteStore(shop, a, moved, out);
        if (!saved)
            shop.Model().soundRefused.push_back("the customers screen refused the favourite store " +
                                                std::to_string(moved) +
                                                (out.messages.empty() ? "" : ": " + out.messages.back()));
    };
    const std::vector<std::string> items{"A1", "A2", "A4"};
    TMasterLayOut* page = ShopPage(a, out);
    if (page) AddToCart(shop, a, *page, d.Of(items), 1 + d.Below(2), out, home);
    if (when == 0) {
        move();
        page = ShopPage(a, out);
        if (page) AddToCart(shop, a, *page, d.Of(items), 1 + d.Below(2), out, saved ? moved : home);
    }
    TCartForm* cart = OpenCart(shop, a, out);
    if (cart) {
        CheckAvailability(shop, *cart);
        if (when == 1) move();
        MakeOrder(shop, a, out, when == 2 ? std::function<void()>(move) : std::function<void()>());
    } else {
        out.text += " no cart window";
        if (when != 0) move();
    }
    if (saved && !SaveFavouriteStore(shop, a, home, out))
        shop.Model().soundRefused.push_back("the customers screen refused her own store back");
    return out;
}

TOutcome WebCancel(TShop& shop, TActor& a, TDraw& d) {
    TOutcome out;
    // Mostly one still waiting, which she may cancel; at times one she may not.
    const auto order = DrawOrder(shop, d, d.Chance(75));
    out.text = "cancels her web order";
    if (!order) {
        out.text += ": none yet";
        return out;
    }
    out.text += " " + OrderText(*order);
    TOrderListsEdit* f = OpenOrder(a, *order, out);
    if (!f) {
        out.text += ": not listed";
        return out;
    }
    CancelAsCustomer(a.session->Ui(), *f, out);
    a.session->Ui().CloseForm(*f);
    TakeMessages(a.session->Ui(), out.messages);
    const std::optional<TOrderState> now = OrderState(shop.Db(), order->first, order->second);
    out.accepted = now && now->state == kCanceledByCustomer && now->deleted;
    FollowOrder(shop, order->first, order->second);
    if (!out.accepted) out.text += " refused";
    return out;
}

namespace {

// The staff's delivery list found on the order's number.
TBookCustomersDeliveryList* OpenDeliveryList(TActor& a, int32_t number, TOutcome& out) {
    TUiTester& ui = a.session->Ui();
    ui.Run([] { ShowBookCustomersDeliveryList(); });
    TakeMessages(ui, out.messages);
    auto* f = Shown<TBookCustomersDeliveryList>(a.session->Module());
    if (!f) return nullptr;
    ui.SetItemIndex(f->cbOrderStatus, -1);
    ui.SetText(f->DateRange_a, "");
    ui.SetText(f->DateRange_b, "");
    ui.SetText(f->edtBookId, std::to_string(number));
    ui.SetChecked(f->C1, false);
    ui.SetText(f->F1, "");
    ui.Click(f->btnFind);
    TakeMessages(ui, out.messages);
    return f;
}

struct TStateButton {
    const char* text;
    ui::TUniButton TBookCustomersDeliveryList::*button;
};
const std::vector<TStateButton>& StateButtons() {
    static const std::vector<TStateButton> buttons{
        {"sends it to the customer", &TBookCustomersDeliveryList::UniSpeedButton4},
        {"marks it delivered", &TBookCustomersDeliveryList::UniSpeedButton1},
        {"marks it sent back", &TBookCustomersDeliveryList::UniSpeedButton2},
        {"marks it done", &TBookCustomersDeliveryList::UniSpeedButton3},
    };
    return buttons;
}

// The order cancelled by the clerk in the bookings screen: found by its number, its state
// "cancelled by the employee" chosen and saved.
void CancelAsEmployee(TActor& a, int32_t number, TOutcome& out) {
    TUiTester& ui = a.session->Ui();
    TBookEdit* f = OpenBooking(a, number, out);
    if (!f) {
        out.text += " (not found)";
        return;
    }
    ui.SetItemIndex(f->cbState, kCanceledByEmployee - 1);
    ui.Change(f->cbState);
    ui.Click(f->btnSave);
    TakeMessages(ui, out.messages);
    if (f->db1.State() == TDataSetState::dsEdit || f->db1.State() == TDataSetState::dsInsert) ui.Click(f->btnCancel);
    TakeMessages(ui, out.messages);
    ui.CloseForm(*f);
    TakeMessages(ui, out.messages);
}

}  // namespace

TOutcome WebDelivery(TShop& shop, TActor& a, TDraw& d) {
    TOutcome out;
    // Mostly a live order, whose state the list moves on; at times one deleted or converted.
    const auto order = DrawOrder(shop, d, false, d.Chance(75));
    out.text = "handles web order";
    if (!order || order->first != a.spec->store) {
        out.text += order ? " " + OrderText(*order) + ": not of this store" : ": none yet";
        return out;
    }
    out.text += " " + OrderText(*order) + ": ";
    const std::optional<TOrderState> was = OrderState(shop.Db(), order->first, order->second);
    const int action = d.Below(int(StateButtons().size()) + 1);
    if (action == int(StateButtons().size())) {
        out.text += "cancels it";
        CancelAsEmployee(a, order->second, out);
    } else {
        const TStateButton& b = StateButtons()[size_t(action)];
        out.text += b.text;
        if (TBookCustomersDeliveryList* f = OpenDeliveryList(a, order->second, out)) {
            a.session->Ui().Click(f->*b.button);
            TakeMessages(a.session->Ui(), out.messages);
            a.session->Ui().CloseForm(*f);
            TakeMessages(a.session->Ui(), out.messages);
        }
    }
    const std::optional<TOrderState> now = OrderState(shop.Db(), order->first, order->second);
    out.accepted = was && now && (was->state != now->state || was->deleted != now->deleted);
    if (!out.accepted) out.text += " refused";
    FollowOrder(shop, order->first, order->second);
    return out;
}

// ---- two users on one thing at once ------------------------------------------------------

// The customer cancels a waiting order while a clerk moves it on in the delivery list:
// both read it first, then act in the drawn order. The second acts on what it read
// before the first changed it and must be refused with a message, the order left as the
// first left it.
TOutcome RaceWebOrder(TShop& shop, TActor& a, TDraw& d) {
    TOutcome out;
    TActor& customer = shop.Actor(kWebActor);
    TActor& clerk = shop.Actor(0);
    const auto order = DrawOrder(shop, d, true);
    out.text = "web order";
    if (!order || order->first != clerk.spec->store) {
        out.text += ": none waiting in store " + std::to_string(clerk.spec->store);
        return out;
    }
    out.text += " " + OrderText(*order) + " read by the customer and the clerk at once;";
    TOrderListsEdit* mine = OpenOrder(customer, *order, out);
    TBookCustomersDeliveryList* list = OpenDeliveryList(clerk, order->second, out);
    if (!mine || !list) {
        out.text += " a window did not open";
        if (mine) customer.session->Ui().CloseForm(*mine);
        if (list) clerk.session->Ui().CloseForm(*list);
        return out;
    }
    const TStateButton& button = StateButtons()[size_t(d.Below(int(StateButtons().size())))];
    const bool customerFirst = &a == &customer;
    const auto cancel = [&] {
        CancelAsCustomer(customer.session->Ui(), *mine, out);
        out.text += " the customer cancels;";
    };
    const auto move = [&] {
        clerk.session->Ui().Click(list->*button.button);
        TakeMessages(clerk.session->Ui(), out.messages);
        out.text += std::string(" the clerk ") + button.text + ";";
    };
    size_t seen = 0;
    if (customerFirst) {
        cancel();
        seen = out.messages.size();
        move();
    } else {
        move();
        seen = out.messages.size();
        cancel();
    }
    const bool loserTold = out.messages.size() > seen;
    customer.session->Ui().CloseForm(*mine);
    clerk.session->Ui().CloseForm(*list);
    TakeMessages(customer.session->Ui(), out.messages);
    TakeMessages(clerk.session->Ui(), out.messages);
    const std::optional<TOrderState> now = OrderState(shop.Db(), order->first, order->second);
    out.accepted = true;
    FollowOrder(shop, order->first, order->second);
    if (!now) {
        shop.Model().raceBreaches.push_back("web order " + OrderText(*order) + " vanished");
        return out;
    }
    // The first one's change stands; the second one was told and changed nothing.
    const bool cancelled = now->deleted || now->state == kCanceledByCustomer;
    if (customerFirst ? !cancelled : cancelled)
        shop.Model().raceBreaches.push_back("web order " + OrderText(*order) + ": the second user's change won (state " +
                                            std::to_string(now->state) + ")");
    if (now->deleted != (now->state == kCanceledByCustomer))
        shop.Model().raceBreaches.push_back("web order " + OrderText(*order) + " is half cancelled: state " +
                                            std::to_string(now->state) + ", deleted " + std::to_string(now->deleted));
    if (!loserTold)
        shop.Model().raceBreaches.push_back("web order " + OrderText(*order) +
                                            ": the second user was not told his change was refused");
    return out;
}

// The customer's cart offers the last units of an item in her store while the cashier of
// that store sells them (or one of them) at the till; then she makes the order. The order
// may book only what the till left, and says what fell short: no store goes below zero.
TOutcome RaceLastUnits(TShop& shop, TActor& a, TDraw& d) {
    TOutcome out;
    TActor& customer = shop.Actor(kWebActor);
    TActor& cashier = shop.Actor(2);
    const int32_t store = cashier.spec->store;
    const std::string item = d.Of(std::vector<std::string>{"A1", "A4"});
    const Currency held = shop.Model().Held(store, item);
    const int64_t last = held.Trunc();
    // The till sells them all, or one of them: the order then falls short by one or less.
    const int64_t sold = d.Chance(50) ? last : 1;
    out.text = "the last " + std::to_string(last) + " of " + item + " in store " + std::to_string(store) +
               " wanted on the web and at till " + std::to_string(cashier.spec->till) + " (" + a.spec->name +
               " first):";
    if (last <= 0 || customer.spec->store != store) {
        out.text += " nothing to race for";
        return out;
    }
    TCartForm* cart = nullptr;
    const auto fillCart = [&] {
        TMasterLayOut* page = ShopPage(customer, out);
        if (!page || !AddToCart(shop, customer, *page, item, 1, out)) return;
        cart = OpenCart(shop, customer, out);
        if (!cart || !cart->View()) return;
        for (const TCartLayOut::TLine& line : cart->View()->Lines())
            if (line.ItemId == item && line.StoreId == store && line.Qty)
                ChooseQuantity(shop, customer, line, line.Qty->ItemCount() - 1, out);
    };
    const auto sell = [&] {
        TUiTester& ui = cashier.session->Ui();
        auto& f = cashier.session->Open<TPosInvoice>();
        TakeMessages(ui, out.messages);
        db::Connection& db = shop.Db();
        const int64_t before = db.Scalar("Select Count(*) From Trans_pos_b").AsInt64();
        if (f.db2.State() != TDataSetState::dsInsert) ui.Click(f.btnAdd2);
        TakeMessages(ui, out.messages);
        TypeCell(ui, f, "Item_id", item);
        TypeCell(ui, f, "Qty", std::to_string(sold));
        // The till offers the item's list price, as the seeding or the users' repricing set it.
        const Currency price = shop.Model().listPrices[{item, 1}];
        ui.Key(f.G, "F12");
        TakeMessages(ui, out.messages);
        const bool taken = db.Scalar("Select Count(*) From Trans_pos_b").AsInt64() > before;
        if (taken) {
            shop.Model().stock[{store, item}] -= Currency(sold);
            out.accepted = true;
            ui.Key(f.G, "F11");
            TakeMessages(ui, out.messages);
            // Paid in cash: the till's box takes what the units cost.
            shop.Model().money.tills[cashier.spec->till] += Product(Currency(sold), price);
        }
        out.text += std::string(" the till sells ") + std::to_string(sold) + (taken ? ";" : " refused;");
        if (f.db2.State() == TDataSetState::dsEdit || f.db2.State() == TDataSetState::dsInsert) ui.Click(f.btnCancel2);
        if (f.db1.State() == TDataSetState::dsEdit || f.db1.State() == TDataSetState::dsInsert) ui.Click(f.btnCancel);
        TakeMessages(ui, out.messages);
        ui.CloseForm(f);
        TakeMessages(ui, out.messages);
    };
    // The customer's cart is filled before the till sells (she read the stock first) or after.
    if (&a == &customer) {
        fillCart();
        sell();
    } else {
        sell();
        fillCart();
    }
    if (cart) MakeOrder(shop, customer, out);
    const Variant now = shop.Db().Scalar(
        "Select Sum(Qty_in - Qty_out) From Items_stock Where Store_id = ? And Item_id = ?", {store, item});
    const Currency left = now.IsNothing() ? Currency() : now.AsCurrency();
    if (left < Currency())
        shop.Model().raceBreaches.push_back("store " + std::to_string(store) + " holds " + left.ToString() + " of " +
                                            item + " after the web order and the till sale of its last units");
    return out;
}

}  // namespace tallyra::simulation

namespace tallyra::simulation {

// The cart's steps for the operations of other units.
bool AddToWebCart(TShop& shop, TActor& a, TMasterLayOut& page, const std::string& item, int times, TOutcome& out) {
    return AddToCart(shop, a, page, item, times, out);
}

bool OpenWebCart(TShop& shop, TActor& a, TOutcome& out) {
    TCartForm* cart = OpenCart(shop, a, out);
    if (cart) CheckAvailability(shop, *cart);
    return cart != nullptr;
}

void OrderWebCart(TShop& shop, TActor& a, TOutcome& out, const std::function<void()>& atCheckout) {
    MakeOrder(shop, a, out, atCheckout);
}

}  // namespace tallyra::simulation
