// Two tills on one customer's sale. A sale's money goes into its own till's box and is taken
// there, and only its own till takes goods back against it: the other till may show the sale,
// never take its payment nor a return of it. A cashier sells and leaves the sale unpaid; the
// cashier at the other till reaches it on his till screen and presses F11 (refused with a
// message, no box moves), its own till pays it (taken, its box takes the sale's net by the
// model), then the other till types its number on his returns screen (no line of it offered,
// no return written) and its own till gives a piece back (taken, its box pays the piece back).
// The day ends on either till's return, so the kind draws answers of both kinds.
#include "pos/Pos_Invoice.h"
#include "pos/Sales_POS_Reject.h"
#include "simulation/ShopWorld.h"

namespace tallyra::simulation {

namespace {

using ui::TUiTester;

// The cashier at the other till.
TActor& OtherTill(TShop& shop, const TActor& a) {
    for (size_t i = 0; i < Actors().size(); ++i) {
        TActor& other = shop.Actor(int(i));
        if (other.spec->till != 0 && other.spec->till != a.spec->till) return other;
    }
    return shop.Actor(0);
}

// The till screen standing on the sale of that till: the newest sales come last, so it looks
// back from the last one; false when it does not reach it.
bool ReachSale(TUiTester& ui, TPosInvoice& f, int32_t store, int32_t till, int32_t sale, TOutcome& out) {
    const auto here = [&] {
        return std::tuple(StoreOf(f), f.db1.FieldByName("Cashier_id").AsInteger(), f.CurrentNumber());
    };
    if (f.db1.State() == TDataSetState::dsInsert) ui.Click(f.btnCancel);
    TakeMessages(ui, out);
    ui.Click(f.btnLast);
    TakeMessages(ui, out);
    for (int moves = 0; moves < 2000; ++moves) {
        const auto at = here();
        if (at == std::tuple(store, int(till), sale)) return true;
        ui.Click(f.btnPrior);
        TakeMessages(ui, out);
        if (here() == at) return false;
    }
    return false;
}

struct TSaleState {
    Currency cash;
    int64_t vouchers = 0;
};
TSaleState StateOf(db::Connection& db, int32_t store, int32_t till, int32_t sale) {
    const Variant cash = db.Scalar(
        "Select Coalesce(Amount_Cash, 0) + Coalesce(Amount_Credit, 0) From Trans_pos_a Where Store_id = ? And "
        "Trans_type = 7 And Cashier_id = ? And Trans_id = ?",
        {store, till, sale});
    return {Amount(cash), Count(db, "POS_Vouchers")};
}

bool Said(const std::vector<std::string>& messages, size_t from, const char* english, const char* arabic) {
    for (size_t m = from; m < messages.size(); ++m)
        if (messages[m].find(english) != std::string::npos || messages[m].find(arabic) != std::string::npos)
            return true;
    return false;
}

}  // namespace

TOutcome TwoTillsOnOneSale(TShop& shop, TActor& a, TDraw& d) {
    TOutcome out;
    TModel& m = shop.Model();
    db::Connection& db = shop.Db();
    TUiTester& ui = a.session->Ui();
    const int32_t till = a.spec->till;
    TActor& other = OtherTill(shop, a);
    const int32_t otherTill = other.spec->till;
    TUiTester& otherUi = other.session->Ui();
    // A piece or two of an item the store holds free of bookings and orders.
    std::vector<std::string> held;
    for (const char* item : {"A1", "A4"})
        if (Free(m, a.spec->store, item) >= Currency(1)) held.push_back(item);
    if (held.empty()) {
        out.text = "sells at till " + std::to_string(till) + ": nothing held";
        return out;
    }
    const std::string item = d.Of(held);
    const Currency qty = Free(m, a.spec->store, item) >= Currency(2) && d.Chance(50) ? Currency(2) : Currency(1),
                   price = m.listPrices[{item, 1}];
    out.text = "sells " + qty.ToString() + " " + item + " at till " + std::to_string(till) + ", unpaid:";
    // The sale, its line at the list price, no tax typed; left unpaid.
    auto& f = a.session->Open<TPosInvoice>();
    TakeMessages(ui, out);
    const int32_t store = StoreOf(f);
    const int64_t lines = Count(db, "Trans_pos_b");
    if (f.db2.State() != TDataSetState::dsInsert) ui.Click(f.btnAdd2);
    TakeMessages(ui, out);
    TypeCell(ui, f, "Item_id", item);
    TypeCell(ui, f, "Qty", qty.ToString());
    ui.Key(f.G, "F12");
    TakeMessages(ui, out);
    if (Editing(f.db2)) ui.Key(f.G, "z", false, true);
    TakeMessages(ui, out);
    if (Count(db, "Trans_pos_b") == lines) {
        m.soundRefused.push_back(out.text + " a line the store holds refused");
        Leave(ui, f, out);
        return out;
    }
    const int32_t sale = f.CurrentNumber();
    const int32_t row = db.Scalar("Select Max(Row_id) From Trans_pos_b Where Store_id = ? And Trans_type = 7 And "
                                  "Cashier_id = ? And Trans_id = ?",
                                  {store, till, sale})
                            .AsInt();
    m.stock[{store, item}] -= qty;
    out.text += " sale " + std::to_string(sale) + ";";
    Leave(ui, f, out);

    // The other till reaches it and presses F11.
    auto& g = other.session->Open<TPosInvoice>();
    TakeMessages(otherUi, out);
    if (ReachSale(otherUi, g, store, till, sale, out)) {
        const TSaleState before = StateOf(db, store, till, sale);
        const size_t seen = out.messages.size();
        otherUi.Key(g.G, "F11");
        TakeMessages(otherUi, out);
        if (Editing(g.db1)) otherUi.Click(g.btnCancel);
        TakeMessages(otherUi, out);
        const TSaleState after = StateOf(db, store, till, sale);
        const bool told = Said(out.messages, seen, "another terminal's", "لنقطة بيع أخرى");
        out.text += " till " + std::to_string(otherTill) + "'s payment " + (after.cash != before.cash ? "taken" : "refused");
        if (after.cash != before.cash || after.vouchers != before.vouchers || !told)
            m.rulesBroken.push_back(out.text + ": another till's payment of the sale was taken, or refused without a word");
        out.text += ";";
    } else {
        out.text += " till " + std::to_string(otherTill) + " does not reach it;";
        m.shownWrong.push_back(out.text + " the other till's screen does not show the sale");
    }
    Leave(otherUi, g, out);

    // Its own till pays it in cash.
    auto& h = a.session->Open<TPosInvoice>();
    TakeMessages(ui, out);
    const Currency net = Product(qty, price);
    if (!ReachSale(ui, h, store, till, sale, out)) {
        out.text += " its own till does not reach it";
        m.shownWrong.push_back(out.text);
        Leave(ui, h, out);
        return out;
    }
    ui.Key(h.G, "F11");
    TakeMessages(ui, out);
    Leave(ui, h, out);
    const bool paid = StateOf(db, store, till, sale).cash == net;
    out.text += paid ? " paid " + net.ToString() + " at its own till;" : " its own till's payment refused";
    if (!paid) {
        m.soundRefused.push_back(out.text);
        return out;
    }
    m.money.tills[till] += net;

    // A piece given back: at the other till, then at its own, or at the other till alone.
    const bool ownReturn = d.Chance(60);
    const bool otherHasSuch = !db.Query("Select 1 From Trans_pos_a Where Store_id = ? And Trans_type = 7 And "
                                        "Cashier_id = ? And Trans_id = ? And Deleted = 0",
                                        {store, otherTill, sale})
                                   .Empty();
    if (!otherHasSuch) {
        // Its number names no sale of the other till: nothing of it is offered, nothing written.
        Leave(otherUi, other.session->Open<TPOSReject>(), out);
        auto& r = other.session->Open<TPOSReject>();
        TakeMessages(otherUi, out);
        const int64_t returns = Count(db, "Trans_pos_a");
        const bool offered = PickSoldLine(otherUi, r, r.xRej_Trans_id, sale, "SalesSelectPOSItem", row, out);
        if (offered) {
            TypeCell(otherUi, r, "Qty", "1");
            otherUi.Click(r.btnSave2);
            TakeMessages(otherUi, out);
        }
        Leave(otherUi, r, out);
        const bool written = Count(db, "Trans_pos_a") != returns;
        out.text += std::string(" till ") + std::to_string(otherTill) + "'s return " + (written ? "taken" : "refused") + ";";
        if (offered || written)
            m.rulesBroken.push_back(out.text + ": another till's sale was offered or given back there");
        if (!ownReturn) return out;
    }
    // Its returns screen as a new return starts it, whatever an earlier step left on it.
    Leave(ui, a.session->Open<TPOSReject>(), out);
    auto& r = a.session->Open<TPOSReject>();
    TakeMessages(ui, out);
    const std::optional<bool> saved = ReturnSoldUnits(m, ui, db, r, r.xRej_Trans_id, sale, "SalesSelectPOSItem", row,
                                                      "Trans_pos_b", "1", qty, qty.ToString(), out);
    if (!saved) return out;
    const int32_t into = StoreOf(r);
    Leave(ui, r, out);
    out.text += std::string(" 1 given back at its own till") + (*saved ? "" : " refused");
    JudgeAnswer(m, out.text, *saved, std::nullopt, out);
    if (!*saved) return out;
    out.accepted = true;
    m.stock[{into, item}] += Currency(1);
    m.money.tills[till] -= price;
    return out;
}

}  // namespace tallyra::simulation
