// Two clerks on one document at the same moment: both open it, then each acts on what
// his screen read, one after the other in the drawn order. The second acts on a stale
// screen and must be refused with a message, nothing half-written; the model follows what
// the shop kept.
#include "common/DocumentForm.h"
#include "sales/Book_Edit.h"
#include "sales/Sales_Invoice.h"
#include "simulation/ShopWorld.h"

namespace tallyra::simulation {

using ui::TUiTester;

namespace {

// The clerk's document screen standing on the document of that number (the new header it
// opens on given up); null, the screen closed, when it is not found.
template <class F>
F* OpenDocument(TActor& a, int32_t number, TOutcome& out) {
    TUiTester& ui = a.session->Ui();
    auto& f = a.session->Open<F>();
    TakeMessages(ui, out.messages);
    if (f.db1.State() == TDataSetState::dsInsert) ui.Click(f.btnCancel);
    for (const TDocGoto& g : f.Member().Goto)
        if (g.Kind == TDocGotoKind::Number) ui.Run([&] { f.GotoText(g, std::to_string(number)); });
    TakeMessages(ui, out.messages);
    if (f.CurrentNumber() == number) return &f;
    ui.CloseForm(f);
    TakeMessages(ui, out.messages);
    return nullptr;
}

// The screen given up: what is being typed cancelled, then closed.
void CloseDocument(TActor& a, TDocumentForm& f, TOutcome& out) {
    TUiTester& ui = a.session->Ui();
    for (auto* ds : {&f.db2, &f.db1})
        if (ds->State() == TDataSetState::dsEdit || ds->State() == TDataSetState::dsInsert)
            ui.Click(ds == &f.db2 ? f.btnCancel2 : f.btnCancel);
    TakeMessages(ui, out.messages);
    ui.CloseForm(f);
    TakeMessages(ui, out.messages);
}

}  // namespace

TBookEdit* OpenBooking(TActor& a, int32_t number, TOutcome& out) { return OpenDocument<TBookEdit>(a, number, out); }

namespace {

int64_t Invoices(db::Connection& db) {
    return db.Scalar("Select Count(*) From Trans_a Where Trans_type = 7").AsInt64();
}

}  // namespace

// Two clerks of one store convert the same booking into an invoice: one invoice, the
// booking's reservation become its sale, and the second clerk told.
TOutcome RaceConvertBooking(TShop& shop, TActor& a, TDraw& d) {
    TOutcome out;
    TActor& other = shop.Actor(&a == &shop.Actor(0) ? 4 : 0);
    const int32_t store = a.spec->store;
    // The store's bookings that still hold their stock: the clerks' and the web orders.
    // The booking's screen gives the invoice the booking's number for its book number, which
    // no other invoice may carry: mostly a booking whose number none carries yet.
    const bool freeBook = d.Chance(70);
    std::vector<int32_t> open;
    const auto add = [&](int32_t number, bool any) {
        if (any || !freeBook || shop.Db()
                             .Query("Select 1 From Trans_a Where Trans_type = 7 And Book_Id = ?", {double(number)})
                             .Empty())
            open.push_back(number);
    };
    for (bool any : {false, true}) {
        if (!open.empty()) break;
        for (const auto& [number, b] : shop.Model().bookings)
            if (b.store == store && b.holds) add(number, any);
        for (const auto& [key, order] : shop.Model().webOrders)
            if (key.first == store && order.holds) add(key.second, any);
    }
    out.text = "converts a booking of store " + std::to_string(store) + " with " + other.spec->name + " at once";
    if (open.empty() || other.spec->store != store) {
        out.text += ": none open";
        return out;
    }
    const int32_t number = d.Of(open);
    out.text += ": booking " + std::to_string(number);
    TBookEdit* mine = OpenBooking(a, number, out);
    TBookEdit* theirs = OpenBooking(other, number, out);
    if (!mine || !theirs) {
        out.text += " not found";
        if (mine) a.session->Ui().CloseForm(*mine);
        if (theirs) other.session->Ui().CloseForm(*theirs);
        return out;
    }
    db::Connection& db = shop.Db();
    const int64_t before = Invoices(db);
    const auto convert = [&](TActor& who, TBookEdit& f) {
        who.session->Ui().Click(f.btnConvert);
        if (!who.session->Ui().Dialogs().empty()) who.session->Ui().Answer(ui::mrYes);
        TakeMessages(who.session->Ui(), out.messages);
    };
    convert(a, *mine);
    const int64_t afterFirst = Invoices(db);
    const size_t seen = out.messages.size();
    convert(other, *theirs);
    const int64_t afterSecond = Invoices(db);
    for (auto [who, f] : {std::pair{&a, mine}, std::pair{&other, theirs}}) {
        if (f->db1.State() == TDataSetState::dsEdit || f->db1.State() == TDataSetState::dsInsert)
            who->session->Ui().Click(f->btnCancel);
        TakeMessages(who->session->Ui(), out.messages);
        who->session->Ui().CloseForm(*f);
        TakeMessages(who->session->Ui(), out.messages);
    }
    const int64_t made = afterSecond - before;
    out.text += made == 0 ? ", neither converted" : made == 1 ? ", converted once" : ", converted twice";
    if (made > 0) {
        // The invoice takes what the booking held.
        out.accepted = true;
        NoteBookingConverted(shop, store, number);
        if (auto b = shop.Model().bookings.find(number); b != shop.Model().bookings.end() && b->second.store == store)
            b->second.holds = false;
        if (auto o = shop.Model().webOrders.find({store, number}); o != shop.Model().webOrders.end())
            o->second.holds = false;
        shop.Model().raisesDebt = true;
    }
    const std::string what = "booking " + std::to_string(number) + " of store " + std::to_string(store);
    if (made > 1) shop.Model().raceBreaches.push_back(what + " became " + std::to_string(made) + " invoices");
    if (afterFirst > before && afterSecond > afterFirst)
        shop.Model().raceBreaches.push_back(what + ": the second clerk converted it again");
    if (afterFirst > before && out.messages.size() == seen)
        shop.Model().raceBreaches.push_back(what + ": the second clerk was not told it was converted");
    return out;
}

// Two clerks of one store open the same sales invoice and each types his own extra cost
// into its header, then saves, one after the other. The first one's change stands; the
// second, typed on what his screen read before it, is refused with a message.
TOutcome RaceEditInvoice(TShop& shop, TActor& a, TDraw& d) {
    TOutcome out;
    TActor& other = shop.Actor(&a == &shop.Actor(0) ? 4 : 0);
    const int32_t store = a.spec->store;
    db::Connection& db = shop.Db();
    const db::RecordSet rs = db.Query(
        // Invoices that may still be edited: nothing paid on them, nothing returned of them.
        "Select a.Trans_ID From Trans_a a Where a.Store_id = ? And a.Trans_type = 7 And a.Deleted = 0 And "
        "Coalesce(a.Posted, 0) = 0 And Coalesce(a.Amount, 0) = 0 And Not Exists (Select 1 From Trans_a r Where "
        "r.Trans_type = 8 And r.Deleted = 0 And r.Store_id = a.Store_id And r.Serial_id = a.Trans_ID) Order By "
        "a.Trans_ID",
        {store});
    out.text = "edits a sales invoice of store " + std::to_string(store) + " with " + other.spec->name + " at once";
    if (rs.Empty() || other.spec->store != store) {
        out.text += ": none yet";
        return out;
    }
    const int32_t number = rs.Value(size_t(d.Below(int(rs.RowCount()))), 0).AsInt();
    out.text += ": invoice " + std::to_string(number);
    auto* mine = OpenDocument<TSalesInvoice>(a, number, out);
    auto* theirs = OpenDocument<TSalesInvoice>(other, number, out);
    if (!mine || !theirs) {
        out.text += " not found";
        if (mine) CloseDocument(a, *mine, out);
        if (theirs) CloseDocument(other, *theirs, out);
        return out;
    }
    const auto extra = [&] {
        const Variant v = db.Scalar(
            "Select Extra_cost From Trans_a Where Store_id = ? And Trans_type = 7 And Trans_ID = ?", {store, number});
        return v.IsNothing() ? Currency() : v.AsCurrency();
    };
    const Currency was = extra();
    const std::string first = d.Of(std::vector<std::string>{"5", "20", "12"}), second = "7";
    const auto save = [&](TActor& who, TSalesInvoice& f, const std::string& amount) {
        TUiTester& ui = who.session->Ui();
        ui.SetText(f.xExtra_cost, amount);
        ui.Change(f.xExtra_cost);
        ui.Click(f.btnSave);
        TakeMessages(ui, out.messages);
    };
    save(a, *mine, first);
    const Currency afterFirst = extra();
    const size_t seen = out.messages.size();
    save(other, *theirs, second);
    const Currency afterSecond = extra();
    const bool secondTold = out.messages.size() > seen;
    CloseDocument(a, *mine, out);
    CloseDocument(other, *theirs, out);
    shop.Model().raisesDebt = true;
    out.accepted = afterSecond != was;
    out.text += ", extra cost " + was.ToString() + " -> " + afterFirst.ToString() + " -> " + afterSecond.ToString();
    const std::string what = "sales invoice " + std::to_string(number) + " of store " + std::to_string(store);
    // Judged only when the first change was stored: the second screen then showed a stale header.
    if (afterFirst != was) {
        if (afterSecond != afterFirst)
            shop.Model().raceBreaches.push_back(what + ": the second clerk's stale save overwrote the first one's (" +
                                                afterFirst.ToString() + " became " + afterSecond.ToString() + ")");
        else if (!secondTold)
            shop.Model().raceBreaches.push_back(what + ": the second clerk's save was dropped without a word");
    }
    return out;
}

}  // namespace tallyra::simulation
