// The sales offers and the bookings after their first save: offers typed and converted into
// invoices on the offer posting list; bookings taken through their delivery states by the
// state buttons, the state box or its clearing, cancelled, deleted, their line changed, and
// converted from their own screen or the bookings' posting list. The model follows what
// each store holds and what each booking still reserves.
#include "sales/Book_Edit.h"
#include "sales/BookingStates.h"
#include "sales/Offer_Edit.h"
#include "sales/Sales_Post.h"
#include "sales/Sales_Post_2.h"
#include "simulation/ShopWorld.h"

namespace tallyra::simulation {

namespace {

using ui::TUiTester;
using TItems = std::map<std::string, Currency>;

int64_t Invoices(db::Connection& db) {
    return db.Scalar("Select Count(*) From Trans_a Where Trans_type = 7").AsInt64();
}

// What the offer's lines ask of each item in base units: what its conversion must issue.
TItems OfferNeeds(db::Connection& db, int32_t offer) {
    TItems needs;
    const db::RecordSet rs =
        db.Query("Select Item_id, Unit_id, Qty From Offers_b Where Trans_id = ?", {offer});
    for (size_t r = 0; r < rs.RowCount(); ++r) {
        const std::string item = rs.Value(r, 0).AsString();
        needs[item] += rs.Value(r, 2).AsCurrency() * UnitFactor(db, item, rs.Value(r, 1).AsInt());
    }
    return needs;
}

// The offer converted on the offer posting list (a book number now and then); the model
// issues what its lines asked for when the shop made the invoice.
void ConvertOffer(TShop& shop, TActor& a, TDraw& d, int32_t offer, TOutcome& out) {
    TUiTester& ui = a.session->Ui();
    db::Connection& db = shop.Db();
    auto& list = a.session->Open<TSalesPost>();
    list.OpenList();
    const int32_t store = db.Scalar("Select Store_id From Offers_a Where Trans_id = ?", {offer}).AsInt();
    const TItems needs = OfferNeeds(db, offer);
    const int64_t before = Invoices(db);
    const std::string book = d.Chance(30) ? d.Of(std::vector<std::string>{"12", "12", "abc", "-1"}) : "";
    const bool listed = PostListed(ui, list.List, list.btnPost, offer, book, store, out);
    const bool converted = Invoices(db) > before;
    out.text += " offer " + std::to_string(offer) + (book.empty() ? "" : " book " + book) +
                (!listed     ? " not listed"
                 : converted ? " converted"
                             : " conversion refused");
    if (converted) {
        out.accepted = true;
        shop.Model().raisesDebt = true;
        // The invoice is dated the day it is made, whatever the offer's date.
        shop.Model().stockDate = ModelToday();
        for (const auto& [item, qty] : needs) shop.Model().stock[{store, item}] -= qty;
    }
    CloseIfShown(ui, list, out.messages);
}

// A quote line: the item, its unit set as the unit picker sets it, the quantity and at times
// a price; saved. Whether the table gained it; a refused line is cancelled.
bool SaveQuoteLine(TUiTester& ui, db::Connection& db, TDocumentForm& f, const TItemChoice& i, const std::string& qty,
                   const std::string& price, const char* table, TOutcome& out) {
    const int64_t before = Count(db, table);
    ui.Click(f.btnAdd2);
    TypeCell(ui, f, "Item_id", i.item);
    ui.Run([&] { f.db2.FieldByName("Unit_id").SetValue(i.unit); });
    TypeCell(ui, f, "Qty", qty);
    if (!price.empty()) TypeCell(ui, f, "Price", price);
    ui.Click(f.btnSave2);
    TakeMessages(ui, out);
    const bool taken = Count(db, table) > before;
    if (!taken && Editing(f.db2)) ui.Click(f.btnCancel2);
    TakeMessages(ui, out);
    return taken;
}

// The model's booking of that number; null for one the model does not follow.
TBookingModel* Booked(TShop& shop, int32_t number) {
    auto at = shop.Model().bookings.find(number);
    return at == shop.Model().bookings.end() ? nullptr : &at->second;
}

// A booking turned into an invoice: what it reserved is sold, its stock stays gone.
void Converted(TShop& shop, int32_t store, int32_t number) {
    if (TBookingModel* b = Booked(shop, number)) b->holds = false;
    if (auto o = shop.Model().webOrders.find({store, number}); o != shop.Model().webOrders.end())
        o->second.holds = false;
}

// The booking gives what it reserved back to its store (cancelled or deleted).
void Released(TShop& shop, int32_t number) {
    if (TBookingModel* b = Booked(shop, number); b && b->holds) {
        shop.Model().stock[{b->store, b->item}] += b->qty;
        b->holds = false;
    }
}

bool Saved(TUiTester& ui, TDocumentForm& f, TOutcome& out) {
    const size_t seen = out.messages.size();
    ui.Click(f.btnSave);
    TakeMessages(ui, out);
    const bool saved = out.messages.size() == seen && !Editing(f.db1);
    if (Editing(f.db1)) ui.Click(f.btnCancel);
    TakeMessages(ui, out);
    return saved;
}

bool BookingLive(db::Connection& db, int32_t store, int32_t number) {
    return db.Scalar(
                 "Select Count(*) From Trans_a Where Trans_type = 9 And Store_id = ? And Trans_ID = ? And "
                 "Deleted = 0",
                 {store, number})
               .AsInt64() > 0;
}

}  // namespace

// A sales offer of customer 1 or 3, dated across month ends, one or two lines at awkward
// prices; now and then converted at once.
TOutcome SalesOffer(TShop& shop, TActor& a, TDraw& d) {
    TOutcome out;
    auto& s = *a.session;
    TUiTester& ui = s.Ui();
    auto& f = s.Open<TOfferEdit>();
    const std::string cust = d.Of(std::vector<std::string>{"C1", "C3"});
    const std::string typed = TypedDate(shop, a, d, d.Of(DrawnDates()));
    out.text = "offers to " + cust + " dated " + typed + ":";
    if (!SaveNewHeader(ui, f, out, [&] {
            Type(ui, f.xCust_Code, cust);
            Type(ui, f.xTrans_date, typed);
        }))
        return out;
    const int32_t offer = f.CurrentNumber();
    const int lines = 1 + d.Below(2);
    for (int l = 0; l < lines; ++l) {
        const TItemChoice& i = d.Of(ItemChoices());
        const std::string& qty = d.Of(Quantities());
        const std::string& price = d.Of(Prices());
        const bool taken = SaveQuoteLine(ui, shop.Db(), f, i, qty, price, "Offers_b", out);
        out.text += " " + Describe(i, qty) + (price.empty() ? "" : " at " + price) + (taken ? "" : " refused") + ";";
        out.accepted = out.accepted || taken;
    }
    Leave(ui, f, out);
    if (out.accepted && d.Chance(40)) ConvertOffer(shop, a, d, offer, out);
    return out;
}

// One of the store's open offers converted on the offer posting list.
TOutcome OfferConversion(TShop& shop, TActor& a, TDraw& d) {
    TOutcome out;
    const int32_t offer = DrawFromList<TSalesPost>(a, d, out, &TSalesPost::OpenList);
    out.text = "converts";
    if (!offer) {
        out.text += ": no open offer";
        return out;
    }
    ConvertOffer(shop, a, d, offer, out);
    return out;
}

// One of the store's live bookings changed: a state button, a state chosen and saved (a
// cancellation among them), the state cleared, a tax, its line's quantity, deleted, or converted
// into an invoice from its screen or from the bookings' posting list.
TOutcome BookingChange(TShop& shop, TActor& a, TDraw& d) {
    TOutcome out;
    auto& s = *a.session;
    TUiTester& ui = s.Ui();
    db::Connection& db = shop.Db();
    const int32_t store = a.spec->store;
    const int32_t number =
        DrawNumber(db, d,
                   "Select Trans_ID From Trans_a Where Trans_type = 9 And Deleted = 0 And Posted = 0 And Store_id = " +
                       std::to_string(store) + " Order By Trans_ID");
    out.text = "changes booking " + std::to_string(number);
    if (!number) {
        out.text += ": none open";
        return out;
    }
    const int action = d.Below(7);
    if (action == 6) {
        // The bookings' posting list, with a book number now and then.
        auto& list = s.Open<TSalesPost2>();
        list.OpenList();
        const int64_t before = Invoices(db);
        const std::string book = d.Chance(30) ? d.Of(std::vector<std::string>{"12", "abc"}) : "";
        const bool listed = PostListed(ui, list.List, list.btnPost, number, book, store, out);
        const bool converted = Invoices(db) > before;
        out.text += !listed ? ": not listed" : converted ? ": converted on the list" : ": conversion refused";
        if (converted) {
            out.accepted = shop.Model().raisesDebt = true;
            Converted(shop, store, number);
        }
        CloseIfShown(ui, list, out.messages);
        return out;
    }
    auto& f = s.Open<TBookEdit>();
    TakeMessages(ui, out);
    ui.Run([&] { f.OpenOn(number); });
    TakeMessages(ui, out);
    if (f.CurrentNumber() != number) {
        out.text += ": not reached";
        Leave(ui, f, out);
        return out;
    }
    switch (action) {
        case 0: {  // a state button
            const int button = d.Below(3);
            ui::TUniButton& b = button == 0 ? f.btnHandedOver : button == 1 ? f.btnSentBack : f.btnDone;
            const int64_t logged = Count(db, "Trans_A_Action_Log");
            ui.Click(b);
            TakeMessages(ui, out);
            out.accepted = Count(db, "Trans_A_Action_Log") > logged;
            out.text += std::string(": ") +
                        (button == 0   ? "handed over"
                         : button == 1 ? "sent back"
                                       : "done") +
                        (out.accepted ? "" : " refused");
            break;
        }
        case 1:
        case 2: {  // a state chosen in the box and saved, a cancellation more often than not
            const int state = d.Chance(50) ? 1 + d.Below(2) : 1 + d.Below(7);
            ui.SetItemIndex(f.cbState, state - 1);
            ui.Change(f.cbState);
            out.accepted = Saved(ui, f, out);
            out.text += ": state " + std::to_string(state) + (out.accepted ? "" : " refused");
            if (out.accepted && IsCancelledState(int16_t(state))) Released(shop, number);
            break;
        }
        case 3: {  // the state cleared, a tax typed, or the line's quantity changed
            const int change = d.Below(10);
            if (change < 4) {
                ui.Click(f.btnClearState);
                out.accepted = Saved(ui, f, out);
                out.text += std::string(": state cleared") + (out.accepted ? "" : " refused");
                break;
            }
            if (change < 6) {
                const std::string tax = d.Of(std::vector<std::string>{"15", "3.3333", "0.0001", "-5", "150"});
                Type(ui, f.xTaxPercent, tax);
                out.accepted = Saved(ui, f, out);
                out.text += ": tax " + tax + "%" + (out.accepted ? "" : " refused");
                break;
            }
            const std::string& qty = d.Of(Quantities());
            ui.Run([&] { f.db2.First(); });
            const std::string lineItem = f.db2.FieldByName("Item_id").AsString();
            const Currency unit = UnitFactor(shop.Db(), lineItem, f.db2.FieldByName("Unit_id").AsInteger());
            const Currency lineBefore = f.db2.FieldByName("Qty").AsCurrency() * unit;
            TypeCell(ui, f, "Qty", qty);
            const size_t seen = out.messages.size();
            ui.Click(f.btnSave2);
            TakeMessages(ui, out);
            out.accepted = out.messages.size() == seen && !Editing(f.db2);
            if (Editing(f.db2)) ui.Click(f.btnCancel2);
            TakeMessages(ui, out);
            out.text += ": line to " + qty + (out.accepted ? "" : " refused");
            TBookingModel* b = Booked(shop, number);
            if (out.accepted && b && b->holds) {
                const Currency base = Qty(qty) * unit;
                shop.Model().stock[{b->store, b->item}] += b->qty - base;
                b->qty = base;
            }
            // A web order's line: its units follow the line's new quantity.
            auto o = shop.Model().webOrders.find({store, number});
            if (out.accepted && o != shop.Model().webOrders.end() && o->second.holds) {
                const Currency base = Qty(qty) * unit;
                shop.Model().stock[{store, lineItem}] += lineBefore - base;
                o->second.lines[lineItem] += base - lineBefore;
            }
            break;
        }
        case 4: {  // deleted
            ui.Click(f.btnDel);
            if (!ui.Dialogs().empty() && ui.Dialogs().back().Buttons.size() == 2) ui.Answer(ui::mrYes);
            TakeMessages(ui, out);
            out.accepted = !BookingLive(db, store, number);
            out.text += std::string(": deleted") + (out.accepted ? "" : " refused");
            if (out.accepted) Released(shop, number);
            break;
        }
        default: {  // converted from its own screen
            const int64_t before = Invoices(db);
            ui.Click(f.btnConvert);
            if (!ui.Dialogs().empty()) ui.Answer(ui::mrYes);
            TakeMessages(ui, out);
            out.accepted = Invoices(db) > before;
            out.text += out.accepted ? ": converted" : ": conversion refused";
            if (out.accepted) {
                shop.Model().raisesDebt = true;
                Converted(shop, store, number);
            }
        }
    }
    // A web order cancelled or deleted here gives its units back as the customer's own
    // cancellation does.
    if (out.accepted) FollowOrder(shop, store, number);
    Leave(ui, f, out);
    return out;
}

}  // namespace tallyra::simulation
