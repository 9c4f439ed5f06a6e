// Two clerks on one document at the same moment: both open it, then each acts on what
// his screen read, one after the other in the drawn order. The second acts on a stale
// screen and must be refused with a message, nothing half-written; the model follows what
// the shop kept.
#include "common/DocumentForm.h"
#include "sales/Book_Edit.h"
#include "simulation/ShopWorld.h"

namespace tallyra::simulation {

using ui::TUiTester;

TBookEdit* OpenBooking(TActor& a, int32_t number, TOutcome& out) {
    TUiTester& ui = a.session->Ui();
    auto& f = a.session->Open<TBookEdit>();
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
    std::vector<int32_t> open;
    for (const auto& [number, b] : shop.Model().bookings)
        if (b.store == store && b.holds) open.push_back(number);
    for (const auto& [key, order] : shop.Model().webOrders)
        if (key.first == store && order.holds) open.push_back(key.second);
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

}  // namespace tallyra::simulation
