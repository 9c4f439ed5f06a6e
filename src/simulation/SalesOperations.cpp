// The sales offers and the bookings after their first save: offers typed (kits and cartons
// among their lines) and converted into invoices on the offer posting list, an item kept by
// batches offered in cartons across its batches; bookings taken through their delivery
// states by the state buttons, the state box or its clearing, cancelled, deleted, their line
// changed, and converted from their own screen or the bookings' posting list; an invoice
// made from either deleted, its source then open for conversion again. The model follows
// what each store holds, what each booking still reserves and which invoice each source
// became, and decides by its own reckoning whether the store holds what an offer asks.
#include "inventory/Stock_In.h"
#include "sales/Book_Edit.h"
#include "sales/BookingStates.h"
#include "sales/Offer_Edit.h"
#include "sales/SalesConversion.h"
#include "sales/Sales_Invoice.h"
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
    const db::RecordSet rs = db.Query("Select Item_id, Unit_id, Qty From Offers_b Where Trans_id = ?", {offer});
    for (size_t r = 0; r < rs.RowCount(); ++r) {
        const std::string item = rs.Value(r, 0).AsString();
        needs[item] += rs.Value(r, 2).AsCurrency() * UnitFactor(db, item, rs.Value(r, 1).AsInt());
    }
    return needs;
}

int32_t LastInvoice(db::Connection& db) {
    const Variant v = db.Scalar("Select Max(Trans_ID) From Trans_a Where Trans_type = 7");
    return v.IsNothing() ? 0 : v.AsInt();
}

// What the offer's lines take out of the store in base units, a kit as its parts by its
// recipe: each line on its own, as a kit sold on any document line leaves, so that two
// lines of a ten-thousandth of a kit take each line's rounded share of a part. The kits'
// lines go into `kits` when given.
TItems OfferIssues(const TModel& m, db::Connection& db, int32_t offer, TKitsMoved* kits = nullptr) {
    TItems issues;
    const db::RecordSet rs = db.Query("Select Item_id, Unit_id, Qty From Offers_b Where Trans_id = ?", {offer});
    for (size_t r = 0; r < rs.RowCount(); ++r) {
        const std::string item = rs.Value(r, 0).AsString();
        const Currency base = rs.Value(r, 2).AsCurrency() * UnitFactor(db, item, rs.Value(r, 1).AsInt());
        const auto kit = m.kits.find(item);
        const TItems moved = Moved(item, base, kit == m.kits.end() ? TRecipe{} : kit->second);
        for (const auto& [part, qty] : moved) issues[part] += qty;
        if (kit == m.kits.end() || !kits) continue;
        TKitLinesMoved& lines = (*kits)[item];
        lines.kits += base;
        for (const auto& [part, qty] : moved) lines.parts[part] += qty;
    }
    return issues;
}

// Whether the store holds what the offer's lines take, by the model's own reckoning: each
// item's base units against what the model says the store holds, whichever batches hold it.
bool ModelCovers(const TModel& m, int32_t store, const TItems& issues) {
    for (const auto& [item, qty] : issues)
        if (qty > m.Stock(store, item)) return false;
    return true;
}

// What an invoice's lines took of each item in base units: each line's units as the shop
// wrote them, times its unit's factor.
TItems InvoiceTook(db::Connection& db, int32_t store, int32_t invoice) {
    TItems took;
    const db::RecordSet rs = db.Query(
        "Select Item_id, Unit_id, Qty From Trans_b Where Store_id = ? And Trans_type = 7 And Trans_id = ? And "
        "Deleted = 0",
        {store, invoice});
    for (size_t r = 0; r < rs.RowCount(); ++r) {
        const std::string item = rs.Value(r, 0).AsString();
        took[item] += rs.Value(r, 2).AsCurrency() * UnitFactor(db, item, rs.Value(r, 1).AsInt());
    }
    return took;
}

bool StockRefusal(const std::vector<std::string>& messages) {
    const TBiText text = StockNotEnoughText();
    for (const std::string& m : messages)
        if (m == text.english || m == text.arabic) return true;
    return false;
}

std::string ItemsText(const TItems& items) {
    std::string text;
    for (const auto& [item, qty] : items) text += (text.empty() ? "" : " ") + qty.ToString() + " " + item;
    return text.empty() ? "nothing" : text;
}

// The offer converted on the offer posting list (a book number now and then). The model
// says beforehand whether the store holds what its lines ask (kits by their recipes, an
// item's batches together): an offer the store covers is never refused for its stock, nor
// one it does not cover converted. The invoice's lines carry what the lines asked, in base
// units; the model issues that and notes the invoice.
void ConvertOffer(TShop& shop, TActor& a, TDraw& d, int32_t offer, TOutcome& out) {
    TUiTester& ui = a.session->Ui();
    db::Connection& db = shop.Db();
    TModel& m = shop.Model();
    auto& list = a.session->Open<TSalesPost>();
    list.OpenList();
    const int32_t store = db.Scalar("Select Store_id From Offers_a Where Trans_id = ?", {offer}).AsInt();
    TKitsMoved kits;
    const TItems needs = OfferNeeds(db, offer), issues = OfferIssues(m, db, offer, &kits);
    const bool covers = ModelCovers(m, store, issues);
    const int64_t before = Invoices(db);
    const size_t seen = out.messages.size();
    const std::string book = d.Chance(30) ? d.Of(std::vector<std::string>{"9012", "9012", "abc", "-1"}) : "";
    const bool listed = PostListed(ui, list.List, list.btnPost, offer, book, store, out);
    const bool converted = Invoices(db) > before;
    out.text += " offer " + std::to_string(offer) + (book.empty() ? "" : " book " + book) +
                (!listed     ? " not listed"
                 : converted ? " converted"
                             : " conversion refused");
    CloseIfShown(ui, list, out.messages);
    if (converted && !covers)
        m.termBreaches.push_back(out.text + " though the store holds less than " + ItemsText(needs));
    if (!converted && covers &&
        StockRefusal(std::vector<std::string>(out.messages.begin() + std::ptrdiff_t(seen), out.messages.end())))
        m.soundRefused.push_back(out.text + " for its stock, though the store holds " + ItemsText(needs));
    if (!converted) return;
    out.accepted = true;
    m.raisesDebt = true;
    // The invoice is dated the day it is made, whatever the offer's date.
    m.stockDate = ModelToday();
    const int32_t invoice = LastInvoice(db);
    if (const TItems took = InvoiceTook(db, store, invoice); took != needs)
        m.termBreaches.push_back(out.text + ": invoice " + std::to_string(invoice) + " should take " +
                                 ItemsText(needs) + ", its lines take " + ItemsText(took));
    for (const auto& [item, qty] : issues) m.stock[{store, item}] -= qty;
    NoteKitLines(m, store, kits, -1, m.stockDate);
    m.converted[{store, invoice}] = {false, offer, issues, kits};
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
    NoteBookingConverted(shop, store, number);
    if (TBookingModel* b = Booked(shop, number)) b->holds = false;
    if (auto o = shop.Model().webOrders.find({store, number}); o != shop.Model().webOrders.end())
        o->second.holds = false;
}

// The bookings' posting list converts the booking, with a book number now and then.
void ConvertBookingOnList(TShop& shop, TActor& a, TDraw& d, int32_t store, int32_t number, TOutcome& out) {
    TUiTester& ui = a.session->Ui();
    db::Connection& db = shop.Db();
    auto& list = a.session->Open<TSalesPost2>();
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
}

// The booking gives what it reserved back to its store (cancelled or deleted).
void Released(TShop& shop, int32_t number) {
    if (TBookingModel* b = Booked(shop, number); b && b->holds) {
        // Its reservation goes from the booking's own day.
        MoveReservationOn(shop.Model(), b->store, b->item, b->qty, BookingDate(shop, b->store, number));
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
    // A kit now and then (A5 is not sold), beside the items in pieces, cartons and boxes.
    static const std::vector<TItemChoice> kits{{"A3", 1, 1}, {"A3", 1, 1}, {"A5", 1, 1}};
    for (int l = 0; l < lines; ++l) {
        const TItemChoice& i = d.Chance(25) ? d.Of(kits) : d.Of(ItemChoices());
        const std::string& qty = d.Of(Quantities());
        const std::string& price = d.Of(Prices());
        const bool taken = SaveQuoteLine(ui, shop.Db(), f, i, qty, price, "Offers_b", out);
        out.text += " " + Describe(i, qty) + (price.empty() ? "" : " at " + price) + (taken ? "" : " refused") + ";";
        out.accepted = out.accepted || taken;
        // A kit on a line: its recipe stays what the line names.
        if (taken && shop.Model().kits.count(i.item)) {
            const int32_t store = StoreOf(f);
            const int32_t row =
                shop.Db()
                    .Scalar("Select Max(Row_id) From Offers_b Where Store_id = ? And Trans_id = ?", {store, offer})
                    .AsInt();
            shop.Model().kitLines[i.item].push_back({"Offers_b", store, -1, offer, row});
        }
    }
    Leave(ui, f, out);
    if (out.accepted && d.Chance(40)) ConvertOffer(shop, a, d, offer, out);
    return out;
}

// One of the store's open offers converted on the offer posting list.
// An offer to C1 of one piece of what the actor's store holds most of by the model; none
// when it holds not a whole piece of anything.
std::vector<int32_t> OfferOfHeld(TShop& shop, TActor& a, TOutcome& out) {
    const TModel& m = shop.Model();
    const int32_t store = a.spec->store;
    std::string item;
    for (const char* held : {"A1", "A2", "A4"})
        if (m.Stock(store, held) >= Currency(1) && (item.empty() || m.Stock(store, held) > m.Stock(store, item)))
            item = held;
    if (item.empty()) return {};
    TUiTester& ui = a.session->Ui();
    auto& f = a.session->Open<TOfferEdit>();
    out.text += "offers 1 " + item + " to C1;";
    if (!SaveNewHeader(ui, f, out, [&] { Type(ui, f.xCust_Code, "C1"); })) return {};
    const int32_t offer = f.CurrentNumber();
    const bool taken = StoreOf(f) == store && SaveQuoteLine(ui, shop.Db(), f, {item.c_str(), 1, 1}, "1", "", "Offers_b", out);
    Leave(ui, f, out);
    return taken ? std::vector<int32_t>{offer} : std::vector<int32_t>{};
}

TOutcome OfferConversion(TShop& shop, TActor& a, TDraw& d) {
    TOutcome out;
    int32_t offer = DrawFromList<TSalesPost>(a, d, out, &TSalesPost::OpenList);
    out.text.clear();
    // Mostly one whose goods its store holds by the model (written now when none is open),
    // which the shop converts.
    if (!offer || d.Chance(70)) {
        db::Connection& db = shop.Db();
        const db::RecordSet open =
            db.Query("Select Trans_id, Store_id From Offers_a Where Deleted = 0 And Posted = 0 Order By Trans_id");
        std::vector<int32_t> covered;
        for (size_t r = 0; r < open.RowCount(); ++r) {
            const int32_t number = open.Value(r, 0).AsInt(), store = open.Value(r, 1).AsInt();
            if (std::find(a.spec->stores.begin(), a.spec->stores.end(), store) != a.spec->stores.end() &&
                ModelCovers(shop.Model(), store, OfferIssues(shop.Model(), db, number)))
                covered.push_back(number);
        }
        if (covered.empty()) covered = OfferOfHeld(shop, a, out);
        if (!covered.empty()) offer = d.Of(covered);
    }
    out.text += out.text.empty() ? "converts" : " then converts";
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
        ConvertBookingOnList(shop, a, d, store, number, out);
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
            // What the line holds more or less moves on the booking's own day, as its
            // reservation did.
            if (out.accepted && b && b->holds) {
                const Currency base = Qty(qty) * unit;
                MoveReservationOn(shop.Model(), b->store, b->item, b->qty - base, BookingDate(shop, b->store, number));
                b->qty = base;
            }
            // A web order's line: its units follow the line's new quantity.
            auto o = shop.Model().webOrders.find({store, number});
            if (out.accepted && o != shop.Model().webOrders.end() && o->second.holds) {
                const Currency base = Qty(qty) * unit;
                MoveReservationOn(shop.Model(), store, lineItem, lineBefore - base, BookingDate(shop, store, number));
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

namespace {

// A web order's invoice charges each item what the cart showed her when she ordered: its
// pieces at the price and the tax a piece she saw, by the model's own arithmetic, whatever
// the item's VAT flag.
void CheckWebOrderCharged(TShop& shop, const TWebOrderModel& order, int32_t store, int32_t number, int32_t invoice) {
    TModel& m = shop.Model();
    TItems price, tax;
    const db::RecordSet rs = shop.Db().Query(
        "Select Item_id, Qty, Price, TaxAmount From Trans_b Where Store_id = ? And Trans_type = 7 And Trans_id = ? "
        "And Deleted = 0",
        {store, invoice});
    for (size_t r = 0; r < rs.RowCount(); ++r) {
        const Currency qty = rs.Value(r, 1).AsCurrency();
        price[rs.Value(r, 0).AsString()] += Product(qty, rs.Value(r, 2).AsCurrency());
        tax[rs.Value(r, 0).AsString()] +=
            Product(qty, rs.Value(r, 3).IsNothing() ? Currency() : Currency::FromDouble(rs.Value(r, 3).AsFloat()));
    }
    for (const auto& [item, qty] : order.lines) {
        const auto shown = order.shown.find(item);
        if (shown == order.shown.end()) continue;
        const Currency wantPrice = Product(qty, shown->second.first), wantTax = Product(qty, shown->second.second);
        if (price[item] != wantPrice || tax[item] != wantTax)
            m.termBreaches.push_back("web order " + std::to_string(number) + " of store " + std::to_string(store) +
                                     " became invoice " + std::to_string(invoice) + " charging " + item + " " +
                                     price[item].ToString() + " + tax " + tax[item].ToString() + ", the cart showed " +
                                     wantPrice.ToString() + " + tax " + wantTax.ToString());
    }
}

}  // namespace

void NoteBookingConverted(TShop& shop, int32_t store, int32_t number) {
    TModel& m = shop.Model();
    TItems held;
    const int32_t invoice = LastInvoice(shop.Db());
    if (const auto b = m.bookings.find(number); b != m.bookings.end() && b->second.store == store && b->second.holds)
        held[b->second.item] += b->second.qty;
    if (const auto o = m.webOrders.find({store, number}); o != m.webOrders.end() && o->second.holds) {
        for (const auto& [item, qty] : o->second.lines) held[item] += qty;
        CheckWebOrderCharged(shop, o->second, store, number, invoice);
    }
    m.converted[{store, invoice}] = {true, number, held};
    // What the booking held left the store on its own date; the invoice takes it on today's.
    const int32_t booked = BookingDate(shop, store, number);
    for (const auto& [item, qty] : held) {
        MoveReservationOn(m, store, item, qty, booked);
        MoveStockOn(m, store, item, -qty, ModelToday());
    }
}

void SourceGivenBack(TShop& shop, int32_t store, int32_t invoice) {
    TModel& m = shop.Model();
    const auto at = m.converted.find({store, invoice});
    if (at == m.converted.end()) return;
    const TConvertedModel made = at->second;
    m.converted.erase(at);
    if (!made.booking) return;
    // The booking reserves again what it held before it became the invoice, on its own date.
    const int32_t booked = BookingDate(shop, store, made.source);
    if (const auto b = m.bookings.find(made.source); b != m.bookings.end() && b->second.store == store) {
        MoveReservationOn(m, store, b->second.item, -b->second.qty, booked);
        b->second.holds = true;
    }
    if (const auto o = m.webOrders.find({store, made.source}); o != m.webOrders.end()) {
        for (const auto& [item, qty] : o->second.lines) MoveReservationOn(m, store, item, -qty, booked);
        o->second.holds = true;
    }
}

namespace {

// The receiving line just saved keeps the batch and expiry date typed while the firm keeps
// them, and neither while it does not.
void KeptAsDated(TModel& m, db::Connection& db, TDocumentForm& f, const std::string& batch, const std::string& expiry) {
    const int32_t day = std::stoi(expiry.substr(6, 4)) * 10000 + std::stoi(expiry.substr(3, 2)) * 100 +
                        std::stoi(expiry.substr(0, 2));
    const db::RecordSet rs = db.Query(
        "Select Batch_id, Exp_date From Trans_b Where Store_id = ? And Trans_type = 1 And Trans_id = ? Order By Row_id "
        "Desc Limit 1",
        {StoreOf(f), f.CurrentNumber()});
    if (rs.Empty()) return;
    const auto whole = [&](int c) { return rs.Value(0, c).IsNothing() ? 0 : rs.Value(0, c).AsInt(); };
    const int32_t wantBatch = m.expiryTracked ? std::stoi(batch) : 0, wantDay = m.expiryTracked ? day : 0;
    if (whole(0) != wantBatch || whole(1) != wantDay)
        m.shownWrong.push_back(std::string("a receiving line of ") + kDatedItem + " typed in batch " + batch + " to " +
                               expiry + " keeps batch " + std::to_string(whole(0)) + " to " +
                               std::to_string(whole(1)) + " while the firm " +
                               (m.expiryTracked ? "keeps" : "does not keep") + " batches and expiry dates");
}

}  // namespace

// A7 received into two batches on the receiving voucher (a few pieces each), then an offer
// of it, mostly in cartons of 12, converted on the offer posting list: a carton the batches
// hold only together converts, in pieces from each.
TOutcome OfferAcrossBatches(TShop& shop, TActor& a, TDraw& d) {
    TOutcome out;
    auto& s = *a.session;
    TUiTester& ui = s.Ui();
    db::Connection& db = shop.Db();
    auto& in = s.Open<TStockIn>();
    out.text = std::string("receives ") + kDatedItem + " by batches:";
    if (!SaveNewHeader(ui, in, out, nullptr)) return out;
    const int32_t store = StoreOf(in);
    for (int l = 0; l < 2; ++l) {
        const std::string qty = d.Of(std::vector<std::string>{"4", "6", "7", "11"});
        const std::string batch = std::to_string(1 + d.Below(3));
        const std::string expiry = d.Of(std::vector<std::string>{"31/01/2027", "30/06/2027", "31/12/2027"});
        const TLineSaved line = SaveNewLine(ui, db, in, {kDatedItem, 1, 1}, qty, out, [&] {
            TypeCell(ui, in, "Batch_id", batch);
            TypeCell(ui, in, "Exp_date", expiry);
        });
        out.text += " " + qty + " in batch " + batch + " to " + expiry + (line.taken ? ";" : " refused;");
        if (line.taken) KeptAsDated(shop.Model(), db, in, batch, expiry);
        if (line.taken) {
            out.accepted = true;
            shop.Model().stock[{store, kDatedItem}] += Qty(qty);
        }
    }
    Leave(ui, in, out);
    auto& f = s.Open<TOfferEdit>();
    out.text += " offers to C3:";
    if (!SaveNewHeader(ui, f, out, [&] { Type(ui, f.xCust_Code, "C3"); })) return out;
    const int32_t offer = f.CurrentNumber();
    const TItemChoice i = d.Chance(70) ? TItemChoice{kDatedItem, 2, 12} : TItemChoice{kDatedItem, 1, 1};
    const std::string qty = d.Of(std::vector<std::string>{"1", "1", "2", "13"});
    const bool taken = SaveQuoteLine(ui, db, f, i, qty, "", "Offers_b", out);
    out.text += " " + Describe(i, qty) + (taken ? "" : " refused") + ";";
    Leave(ui, f, out);
    if (taken) ConvertOffer(shop, a, d, offer, out);
    return out;
}

// One of the invoices the model saw an offer or a booking become, in the actor's store,
// deleted on the credit invoices' screen. Once deleted, its goods are back and the source
// holds again what it held before (a booking reserves again); the source is listed for
// conversion again, and now and then converted anew.
TOutcome ConvertedInvoiceDelete(TShop& shop, TActor& a, TDraw& d) {
    TOutcome out;
    TModel& m = shop.Model();
    db::Connection& db = shop.Db();
    TUiTester& ui = a.session->Ui();
    std::vector<std::pair<int32_t, int32_t>> made;
    for (const auto& [key, c] : m.converted)
        if (key.first == a.spec->store) made.push_back(key);
    out.text = "deletes an invoice made from an offer or a booking";
    if (made.empty()) {
        out.text += ": none";
        return out;
    }
    const auto [store, invoice] = d.Of(made);
    const TConvertedModel source = m.converted.at({store, invoice});
    const std::string what = std::string(source.booking ? "booking " : "offer ") + std::to_string(source.source);
    out.text = "deletes invoice " + std::to_string(invoice) + " made from " + what;
    if (!DeleteOnItsScreen<TSalesInvoice>(a, invoice, out)) return out;
    const bool deleted = db.Scalar("Select Deleted From Trans_a Where Store_id = ? And Trans_type = 7 And Trans_ID = ?",
                                   {store, invoice})
                             .AsBool();
    out.text += deleted ? ": deleted" : ": deletion refused";
    if (!deleted) return out;
    out.accepted = true;
    m.raisesDebt = true;
    // What the invoice took comes back on the invoice's own date.
    const int32_t dated = db.Scalar("Select Trans_date From Trans_a Where Store_id = ? And Trans_type = 7 And Trans_ID = ?",
                                    {store, invoice})
                              .AsInt();
    for (const auto& [item, qty] : source.took) MoveStockOn(m, store, item, qty, dated ? dated : ModelToday());
    NoteKitLines(m, store, source.kits, 1, dated ? dated : ModelToday());
    // A kit given back is its parts again before the source is converted anew in this step.
    FoldKits(m);
    SourceGivenBack(shop, store, invoice);
    // Its source is listed for conversion again, and at times converted anew.
    auto& list = source.booking ? static_cast<TSalesPostForm&>(a.session->Open<TSalesPost2>())
                                : static_cast<TSalesPostForm&>(a.session->Open<TSalesPost>());
    list.OpenList();
    const bool listed = list.List.Locate("Trans_id", Variant(source.source)) >= 0;
    CloseIfShown(ui, list, out.messages);
    if (!listed) {
        m.termBreaches.push_back(out.text + ", but " + what + " is not listed for conversion again");
        return out;
    }
    if (!d.Chance(50)) return out;
    out.text += ", then converts it again";
    if (source.booking)
        ConvertBookingOnList(shop, a, d, store, source.source, out);
    else
        ConvertOffer(shop, a, d, source.source, out);
    return out;
}

}  // namespace tallyra::simulation
