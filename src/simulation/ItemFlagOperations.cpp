// An item's "Allow sell" changed by a manager on the items screen while a sale of it is
// open: a clerk's credit invoice or a cashier's till sale with the item typed into a new line,
// the web customer's cart holding it. The shop reads the flag as it stands when it writes:
// a line of an item taken off sale meanwhile is refused with a message, nothing written; one
// put on sale meanwhile is taken; a cart line taken off sale is taken out of the cart at the
// order, the customer told, and the rest of the cart ordered. The model knows which items the
// seeding put on sale and what the manager saved, and decides from them alone. The manager
// gives the item its seeded flag back before the step ends.
#include "masterdata/Item_Edit.h"
#include "pos/Pos_Invoice.h"
#include "sales/Sales_Invoice.h"
#include "simulation/ShopWorld.h"

namespace tallyra::simulation {

namespace {

using ui::TUiTester;

// The seeding puts every item on sale but A2 (and the kit A5, which no sale here takes).
bool SeededForSale(const std::string& item) { return item != "A2" && item != "A5"; }

// On the items screen of the manager's session: the item's "Allow sell" ticked or cleared
// and saved; whether the item then holds it.
bool SaveAllowSell(testing::TScreenSession& manager, const std::string& item, bool sell, TOutcome& out) {
    TUiTester& ui = manager.Ui();
    TItemEdit& f = manager.Open<TItemEdit>();
    TakeMessages(ui, out);
    bool found = false;
    ui.Run([&] { found = f.LocateItem(item); });
    if (found) {
        ui.SetChecked(f.chkCan_sell, sell);
        ui.Change(f.chkCan_sell);
        ui.Click(f.btnSave);
    }
    TakeMessages(ui, out);
    if (f.Mode() != TItemEdit::TMode::Browse) ui.Click(f.btnCancel);
    CloseIfShown(ui, f, out.messages);
    return manager.Conn().Db().Scalar("Select Can_sell From Items Where Item_id = ?", {item}).AsBool() == sell;
}

// What the manager does while the sale is open: the item whose flag he saves and the flag.
struct TFlagChange {
    std::string item;
    bool sell = true;
    bool saved = false;
};

// The manager's change drawn for a sale of `sold`: mostly that item's flag turned over, now
// and then another item's; saved at once in a session of his own.
TFlagChange ChangeAllowSell(TShop& shop, TActor& a, TDraw& d, const std::string& sold,
                            const std::vector<std::string>& others, TOutcome& out) {
    TFlagChange change;
    change.item = d.Chance(75) ? sold : d.Of(others);
    change.sell = !SeededForSale(change.item);
    const std::unique_ptr<testing::TScreenSession> manager = OtherUser(a);
    change.saved = SaveAllowSell(*manager, change.item, change.sell, out);
    out.text += std::string(" the manager ") + (change.sell ? "puts " : "takes ") + change.item +
                (change.sell ? " on sale" : " off sale") + (change.saved ? "" : " (refused)") + " meanwhile;";
    if (!change.saved)
        shop.Model().soundRefused.push_back("the items screen refused \"Allow sell\" of " + change.item +
                                            (out.messages.empty() ? "" : ": " + out.messages.back()));
    return change;
}

// The item's seeded flag given back on the items screen.
void GiveFlagBack(TShop& shop, TActor& a, const TFlagChange& change, TOutcome& out) {
    if (!change.saved) return;
    const std::unique_ptr<testing::TScreenSession> manager = OtherUser(a);
    if (!SaveAllowSell(*manager, change.item, SeededForSale(change.item), out))
        shop.Model().soundRefused.push_back("the items screen refused " + change.item + "'s own \"Allow sell\" back");
}

// Whether the item may be sold at the write, by the model: its seeded flag, or the one the
// manager saved meanwhile.
bool ForSaleAtTheWrite(const std::string& item, const TFlagChange& change) {
    return change.saved && change.item == item ? change.sell : SeededForSale(item);
}

bool Told(const std::vector<std::string>& messages, size_t from, const std::vector<std::string>& texts) {
    for (size_t m = from; m < messages.size(); ++m)
        for (const std::string& text : texts)
            if (messages[m].find(text) != std::string::npos) return true;
    return false;
}

const std::vector<std::string> kNotForSale{"not allowed to sell", "غير متاح للبيع"};

// A piece of an item the store holds a whole one of, free of bookings and orders, drawn; empty
// when it holds none.
std::string DrawHeldItem(const TModel& m, int32_t store, TDraw& d) {
    std::vector<std::string> held;
    for (const char* item : {"A1", "A2", "A4"})
        if (Free(m, store, item) >= Currency(1)) held.push_back(item);
    return held.empty() ? std::string() : d.Of(held);
}

// A line of the item refused for its flag must say why and write nothing.
void JudgeLine(TModel& m, const std::string& what, bool taken, bool forSale, bool told, bool written) {
    const std::optional<std::string> refuse =
        forSale ? std::nullopt : std::optional<std::string>("the item is not for sale as the line is saved");
    JudgeAnswer(m, what, taken, refuse, TOutcome{});
    if (!forSale && !taken && (!told || written)) m.rulesBroken.push_back(what + ": refused without a word, or with a line written");
}

// The clerk's credit invoice to customer 3, one line of a piece of the item.
TOutcome UnderInvoice(TShop& shop, TActor& a, TDraw& d) {
    TOutcome out;
    TModel& m = shop.Model();
    db::Connection& db = shop.Db();
    TUiTester& ui = a.session->Ui();
    const std::string item = DrawHeldItem(m, a.spec->store, d);
    out.text = "sells to customer 3 on credit:";
    if (item.empty()) {
        out.text += " nothing held to sell";
        return out;
    }
    auto& f = a.session->Open<TSalesInvoice>();
    if (!SaveNewHeader(ui, f, out, [&] { Type(ui, f.xCust_id, "3"); })) return out;
    const int32_t store = StoreOf(f);
    const int64_t lines = Count(db, "Trans_b");
    TFlagChange change;
    size_t seen = 0;
    const TLineSaved line = SaveNewLine(ui, db, f, {item.c_str(), 1, 1}, "1", out, [&] {
        change = ChangeAllowSell(shop, a, d, item, {"A1", "A2", "A4", "A6"}, out);
        seen = out.messages.size();
    });
    const bool forSale = ForSaleAtTheWrite(item, change);
    out.text += " 1 " + item + (line.taken ? " taken" : " refused");
    JudgeLine(m, "a line of " + item + " saved on a credit invoice", line.taken, forSale,
              Told(out.messages, seen, kNotForSale), Count(db, "Trans_b") != lines);
    if (line.taken) m.stock[{store, item}] -= Currency(1);
    out.accepted = line.taken == forSale;
    Leave(ui, f, out);
    GiveFlagBack(shop, a, change, out);
    return out;
}

// The cashier's till sale, one line of a piece of the item, paid in cash when taken.
TOutcome UnderTillSale(TShop& shop, TActor& a, TDraw& d) {
    TOutcome out;
    TModel& m = shop.Model();
    db::Connection& db = shop.Db();
    TUiTester& ui = a.session->Ui();
    const std::string item = DrawHeldItem(m, a.spec->store, d);
    out.text = "sells at till " + std::to_string(a.spec->till) + ":";
    if (item.empty()) {
        out.text += " nothing held to sell";
        return out;
    }
    auto& f = a.session->Open<TPosInvoice>();
    TakeMessages(ui, out);
    const int32_t store = StoreOf(f);
    const int64_t lines = Count(db, "Trans_pos_b");
    if (f.db2.State() != TDataSetState::dsInsert) ui.Click(f.btnAdd2);
    TakeMessages(ui, out);
    TypeCell(ui, f, "Item_id", item);
    TypeCell(ui, f, "Qty", "1");
    const TFlagChange change = ChangeAllowSell(shop, a, d, item, {"A1", "A2", "A4", "A6"}, out);
    const size_t seen = out.messages.size();
    ui.Key(f.G, "F12");
    TakeMessages(ui, out);
    const bool taken = Count(db, "Trans_pos_b") > lines;
    if (!taken && Editing(f.db2)) ui.Click(f.btnCancel2);
    TakeMessages(ui, out);
    const bool forSale = ForSaleAtTheWrite(item, change);
    out.text += " 1 " + item + (taken ? " taken" : " refused");
    JudgeLine(m, "a till line of " + item, taken, forSale, Told(out.messages, seen, kNotForSale),
              !taken && Count(db, "Trans_pos_b") != lines);
    if (taken) {
        m.stock[{store, item}] -= Currency(1);
        // Paid in cash: the till's box takes what the sale's line charges by the model.
        const int32_t sale = f.CurrentNumber();
        ui.Key(f.G, "F11");
        TakeMessages(ui, out);
        const Variant paid = db.Scalar(
            "Select Amount_Cash From Trans_pos_a Where Store_id = ? And Trans_type = 7 And Trans_id = ? And "
            "Cashier_id = ? And Deleted = 0",
            {int(store), sale, a.spec->till});
        if (!paid.IsNothing() && paid.AsCurrency() > Currency())
            m.money.tills[a.spec->till] += OwnCharge(db, "Trans_pos_a", 7, {store, sale, a.spec->till}).Net();
        out.text += " paid in cash";
    }
    out.accepted = taken == forSale;
    Leave(ui, f, out);
    GiveFlagBack(shop, a, change, out);
    return out;
}

// The web customer's cart: one or two items added, the cart window opened; the manager takes
// one of them (or another item) off sale while the window shows it or once she went on to
// the checkout; then she orders. A cart line of an item off sale is taken out at the order
// with a word to her; the rest is ordered as the cart showed it.
TOutcome UnderCart(TShop& shop, TActor& a, TDraw& d) {
    TOutcome out;
    TModel& m = shop.Model();
    const std::vector<std::string> offered{"A1", "A4"};
    out.text = "orders on the web:";
    TMasterLayOut* page = ShopPage(a, out);
    std::vector<std::string> added;
    for (int p = 1 + d.Below(2); p > 0 && page; --p) {
        const std::string item = d.Of(offered);
        if (AddToWebCart(shop, a, *page, item, 1 + d.Below(2), out)) added.push_back(item);
    }
    if (!OpenWebCart(shop, a, out)) {
        out.text += " no cart window";
        return out;
    }
    const std::string target = !added.empty() && d.Chance(75) ? d.Of(added) : std::string("A6");
    const bool atCheckout = d.Chance(50);
    TFlagChange change;
    size_t seen = 0;
    bool inCart = false;
    const auto takeOff = [&] {
        change.item = target;
        change.sell = false;
        const std::unique_ptr<testing::TScreenSession> manager = OtherUser(a);
        change.saved = SaveAllowSell(*manager, target, false, out);
        out.text += " the manager takes " + target + " off sale" + (atCheckout ? " at her checkout;" : ";") +
                    (change.saved ? "" : " (refused)");
        if (!change.saved) m.soundRefused.push_back("the items screen refused to take " + target + " off sale");
        seen = out.messages.size();
        // The order takes the item out of her cart.
        for (auto line = m.cart.begin(); line != m.cart.end();)
            if (change.saved && line->first.second == target) {
                inCart = true;
                line = m.cart.erase(line);
            } else {
                ++line;
            }
    };
    if (!atCheckout) takeOff();
    OrderWebCart(shop, a, out, atCheckout ? std::function<void()>(takeOff) : std::function<void()>());
    const bool told = Told(out.messages, seen, {"is no longer offered", "لم يعد معروضاً"});
    if (inCart != told)
        m.shownWrong.push_back(out.text + (inCart ? ": the customer was not told her cart lost " + target
                                                  : ": the customer was told of an item her cart did not hold"));
    GiveFlagBack(shop, a, change, out);
    return out;
}

}  // namespace

// The clerks sell on credit, the cashiers at their tills, the web customer orders from her
// cart; the manager changes the item's "Allow sell" meanwhile.
TOutcome AllowSellChangedUnderSale(TShop& shop, TActor& a, TDraw& d) {
    if (a.spec->user == 0) return UnderCart(shop, a, d);
    if (a.spec->till != 0) return UnderTillSale(shop, a, d);
    return UnderInvoice(shop, a, d);
}

}  // namespace tallyra::simulation
