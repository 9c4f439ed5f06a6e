// A right taken from a clerk by the administrator while the clerk's screen is open, then the
// clerk's next write. The Add right holds at each write that adds: a new header saved, or a
// new line opened, after the screen's Add right was taken is refused with a message, nothing
// written; a right of another screen, or another right of this one, leaves it to be taken.
// The administrator gives the right back before the step ends, so every other step finds the
// clerk as the shop was seeded.
#include "inventory/Stock_In.h"
#include "shell/AccountSave.h"
#include "shell/MainModule.h"
#include "simulation/ShopWorld.h"

namespace tallyra::simulation {

namespace {

using ui::TUiTester;

// What the administrator takes: a screen's right, by its key and which right.
struct TRightTaken {
    std::string screen;
    enum { Add, Edit, Delete } right = Add;
    const char* Name() const { return right == Add ? "Add" : right == Edit ? "Edit" : "Delete"; }
};

// The user's rights on the screen set through the accounts' save, as the users editor saves
// them (every right of every screen as stored, this one's right as asked); whether the
// editor's save was taken.
bool SaveRight(testing::TScreenSession& admin, int32_t user, const TRightTaken& r, bool hold, std::string& refusal) {
    bool saved = false;
    admin.Ui().Run([&] {
        TUserAccount account = StoredUserAccount(admin.Conn(), user);
        bool found = false;
        for (TzSecUsersFormPreviliges& screen : account.Rights)
            if (screen.ScreenKey == r.screen) {
                found = true;
                (r.right == TRightTaken::Add ? screen.CanAdd : r.right == TRightTaken::Edit ? screen.CanEdit
                                                                                            : screen.CanDel) = hold;
            }
        if (!found) {
            refusal = "no screen " + r.screen + " among the account's rights";
            return;
        }
        const TAccountOutcome outcome = SaveUserAccount(admin.Conn(), admin.Module(), account);
        saved = outcome.Refusal == TAccountRefusal::None;
        if (!saved) refusal = AccountRefusalText(outcome.Refusal, false) + " " + outcome.Message;
    });
    return saved;
}

}  // namespace

// A clerk's receiving voucher; the administrator takes a right of the clerk's meanwhile
// (mostly the voucher screen's Add, now and then its Delete or another screen's Add): while
// the clerk types the new voucher's header, then saves it; or while he types a line of a
// saved voucher, then saves it and opens the next. A new header asks for Add as it is saved;
// a line asks as it opens, so the line typed under Add is saved and the next one refused.
TOutcome RightTakenUnderForm(TShop& shop, TActor& a, TDraw& d) {
    TOutcome out;
    TModel& m = shop.Model();
    db::Connection& db = shop.Db();
    TUiTester& ui = a.session->Ui();
    auto& f = a.session->Open<TStockIn>();
    TakeMessages(ui, out);
    TRightTaken taken{f.Member().ScreenKey};
    // Half the time the voucher screen's Add, which refuses what follows; else its Delete or
    // another screen's Add, which leave it to be taken.
    const int pick = d.Below(4);
    if (pick == 2) taken.right = TRightTaken::Delete;
    if (pick == 3) taken.screen = "Pos_Invoice";
    const bool refuses = taken.screen == f.Member().ScreenKey && taken.right == TRightTaken::Add;
    const bool underHeader = d.Chance(50);
    const std::unique_ptr<testing::TScreenSession> admin = OtherUser(a);
    bool withdrawn = false;
    size_t seen = 0;
    const auto takeRight = [&] {
        std::string refusal;
        withdrawn = SaveRight(*admin, a.spec->user, taken, false, refusal);
        out.text += " " + std::string(a.spec->name) + "'s " + taken.Name() + " right on " + taken.screen +
                    (withdrawn ? " taken meanwhile;" : " kept: " + refusal + ";");
        if (!withdrawn)
            m.soundRefused.push_back("the " + std::string(taken.Name()) + " right on " + taken.screen + " taken from " +
                                     a.spec->name + ": " + refusal);
        seen = out.messages.size();
    };
    const auto judge = [&](const std::string& what, bool saved, bool mustRefuse, bool written) {
        JudgeAnswer(m, what + " after " + a.spec->name + "'s " + taken.Name() + " right on " + taken.screen +
                           " was taken",
                    saved, mustRefuse ? std::optional<std::string>("he may no longer add") : std::nullopt, out);
        if (mustRefuse && !saved && (out.messages.size() == seen || written))
            m.rulesBroken.push_back(out.text + ": refused without a word, or with a row written");
    };
    out.text = underHeader ? "opens a new receiving voucher:" : "receives:";
    // A voucher written now is numbered past every one before it. The count of headers
    // cannot tell: the screen left after a refusal shows the store's last voucher, and
    // closing it drops that voucher when it has no lines, as closing on any empty one does.
    const int32_t type = f.Member().NewType;
    const auto highestVoucher = [&] {
        return db.Scalar("Select Coalesce(Max(Trans_ID), 0) From Trans_a Where Trans_type = ?", {type}).AsInt64();
    };
    const int64_t highest = highestVoucher();
    const bool headerSaved = SaveNewHeader(ui, f, out, underHeader ? std::function<void()>(takeRight) : nullptr);
    if (underHeader) {
        judge("a new voucher's header saved", headerSaved, withdrawn && refuses, highestVoucher() > highest);
        out.accepted = headerSaved;
    }
    if (headerSaved) {
        const int32_t store = StoreOf(f);
        const TItemChoice& i = d.Of(ItemChoices());
        const std::string qty = d.Of(std::vector<std::string>{"1", "2", "12"});
        const TLineSaved line = SaveNewLine(ui, db, f, i, qty, out, underHeader ? nullptr : std::function<void()>(takeRight));
        out.text += " " + Describe(i, qty) + (line.taken ? " taken;" : " refused;");
        // The line opened under the Add right (or after the header's save asked for it).
        JudgeAnswer(m, "a line of a voucher opened under the Add right", line.taken, std::nullopt, out);
        if (line.taken) m.stock[{store, i.item}] += Qty(qty) * Currency(line.factor);
        if (!underHeader) {
            // The next line asks for the Add right as it opens.
            const int64_t lines = Count(db, "Trans_b");
            seen = out.messages.size();
            ui.Click(f.btnAdd2);
            TakeMessages(ui, out);
            const bool opened = f.db2.State() == TDataSetState::dsInsert;
            bool saved = false;
            if (opened) {
                TypeCell(ui, f, "Item_id", "A6");
                TypeCell(ui, f, "Unit_id", "1");
                TypeCell(ui, f, "Qty", "1");
                ui.Click(f.btnSave2);
                TakeMessages(ui, out);
                saved = Count(db, "Trans_b") > lines;
                if (saved) m.stock[{store, "A6"}] += Currency(1);
            }
            out.text += std::string(" the next line ") + (saved ? "taken" : opened ? "refused at its save" : "refused as it opens");
            judge("the next line opened", saved, withdrawn && refuses, Count(db, "Trans_b") != lines);
            out.accepted = saved;
        }
    } else if (highestVoucher() > highest) {
        m.rulesBroken.push_back(out.text + ": a refused header was written");
    }
    Leave(ui, f, out);
    std::string refusal;
    if (withdrawn && !SaveRight(*admin, a.spec->user, taken, true, refusal))
        m.soundRefused.push_back("the " + std::string(taken.Name()) + " right on " + taken.screen + " given back to " +
                                 a.spec->name + ": " + refusal);
    return out;
}

}  // namespace tallyra::simulation
