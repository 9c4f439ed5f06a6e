// The shapes of fault that come back, tried over every custody screen where they can occur,
// one table of screens per shape. Each row sets up books, does what a user does on the
// screen, and checks what was said and stored; every row ends with the stock, money,
// custody and business-rule audits (and the asset tables' own) on both engines.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "custody/assets/AssetTestSupport.h"
#include "custody/assets/Asset_Edit.h"
#include "custody/assets/Asset_Remove.h"
#include "custody/assets/Asset_checkin.h"
#include "custody/assets/Asset_checkout.h"
#include "custody/assets/Asset_sell.h"
#include "custody/cash/CustodyDeskTestSupport.h"
#include "custody/cash/Voucher_Adjust.h"
#include "custody/cash/Voucher_Collect.h"
#include "custody/cash/Voucher_Outlay.h"
#include "custody/cash/Vouchers_Preview.h"
#include "masterdata/MasterListsTestSupport.h"

using namespace tallyra;
using namespace tallyra::testing;

namespace {

// Shared ground of the tests below: it fills the tables, drives the screens and turns the books
// into text that can be compared. The rows of a test run one after another on the same database,
// so each begins with Clear. Helpers without a session parameter act in the fixture's own session;
// those that take one also serve the second user's session.
class CustodyFaultClasses : public CustodyDeskTest {
protected:
    void SetUp() override {
        CustodyDeskTest::SetUp();
        // When the base class has skipped the test, nothing may be seeded.
        if (IsSkipped()) return;
        // Location 1 is where AddAsset puts its assets, and customer 5 is the buyer chosen on the
        // sale screen. Clear leaves both rows alone, so seeding them once per test is enough.
        Db().Execute("Insert Into L04 (Item_id, Name_a, Name_e, Parent_id) Values (1, 'المبنى', 'Building', 0)");
        Db().Execute(
            "Insert Into Customers (Cust_id, Cust_Code, Cust_name, Cust_nameE, Is_active) Values (5, 'C5', 'عمر', "
            "'Omar', 1)");
    }
    void Clear() {
        // Documents left by one row would count towards the limits of the next and take up the
        // numbers its act expects, such as voucher 1 or asset 1.
        for (const char* table :
             {"cVouchers", "cCash_ledger", "cCust_ledger", "Trans_1", "Trans_3", "Trans_4", "Assets"})
            Db().Execute(std::string("Delete From ") + table);
    }
    // An available asset of four pieces with its three yearly straight-line periods from
    // 2024-01-15.
    void AddAsset(int id) {
        // Cost 1000 less a salvage value of 100 leaves 900 to write off over the three years.
        // Status 0 means available. The four pieces matter to the removal rows, where taking three
        // leaves one.
        Db().Execute(
            "Insert Into Assets (Asset_id, Asset_name, Location_id, Class_id, Qty, Value_start, Value_salvage, "
            "Life_count, Life_unit, Dep_method, Dep_date, Status_id) Values (?, ?, 1, 0, 4, 1000, 100, 3, ?, ?, "
            "20240115, 0)",
            {id, "Asset " + std::to_string(id), kYear, kStraightLine});
        // The schedule is worked out from the asset row, so the row goes in first. The periods are
        // written as one unit and need the Commit.
        db::TransactionGuard unit(Db());
        BuildDepreciationSchedule(Db(), id);
        unit.Commit();
    }
    // A closed check-out of the asset to employee 7.
    void CheckedOut(int asset, int32_t out, int32_t in) {
        // The asset's own status is not touched: the piece has come back, so the asset stays
        // available and this row alone tells that it ever moved. The document takes the asset's
        // number, which allows one such row per asset.
        Db().Execute("Insert Into Trans_3 (Asset_id, Trans_id, Emp_id, Date_out, Date_in) Values (?, ?, 7, ?, ?)",
                     {asset, asset, out, in});
    }
    // One piece of the asset removed, confirmed as the removal screen confirms it.
    void Removed(int asset, int32_t day) {
        db::TransactionGuard unit(Db());
        TAssetRemoval removal{.Trans_id = asset, .Trans_date = day, .Removed_Qty = Currency(1)};
        // The schedule is replanned before the removal is stored, and the insert then takes
        // Trans_Pos and Locked from the removal as they stand after that call.
        ReplanDepreciationSchedule(Db(), asset, removal);
        Db().Execute(
            "Insert Into Trans_4 (Asset_id, Trans_id, Trans_Date, Trans_Pos, Removed_Qty, Locked) Values (?, ?, ?, ?, "
            "1, ?)",
            {asset, asset, day, removal.Trans_Pos, removal.Locked ? 1 : 0});
        unit.Commit();
    }
    // The sale of the asset typed on the sale screen and saved: the message ("" for none).
    std::string Sell(int asset, const char* day) {
        Ui().Run([] { ShowAssetsell(); });
        auto& f = Module().Form<TAssetsell>();
        // The asset must be the current record before anything is typed, because the fields write
        // to the record the screen stands on.
        Ui().Run([&] { f.DataSet().Locate("Asset_id", Variant(asset)); });
        Type(f.xSell_date, day);
        Type(f.xInvoice_2, "7");
        Type(f.xPrice, "500");
        ChooseComboKey(Ui(), f.cmbCust_id, 5);
        Ui().Click(f.btnSave);
        // The message is read while the form is still open. The form is then closed after a
        // refusal as well as after a sale, so the next row starts without it.
        const std::string message = TakeMessage();
        Ui().CloseForm(f);
        return message;
    }
    // A voucher form opened by its opener, amount and date typed, saved: the message.
    template <class F>
    std::string Voucher(void (*opener)(int32_t, Currency), int32_t number, const char* amount, int32_t day,
                        const char* credits = nullptr) {
        // Number 0 opens a new voucher and any other number an existing one, here for custodian 7.
        // A null amount leaves the amount as it is stored, which is how a row moves a voucher's
        // date and nothing else.
        F* f = OpenForm<F>([&] { opener(number, Currency(7)); });
        // No row expects this text, so a form that did not open fails the comparison with a
        // readable reason.
        if (!f) return "no form";
        if (amount) Type(f->xAmount, amount);
        if (credits) Type(f->xCredits, credits);
        PickDate(f->btn_Voucher_date, day, false);
        const std::string message = Save(*f);
        // A save can close the form by itself, so the button is clicked just when the form is
        // still there.
        if (Shown(f)) Ui().Click(f->btnClose);
        return message;
    }
    // The adjustment deleted from the vouchers preview: the message.
    std::string DeleteAdjustment(int number) {
        Ui().Run([] { ShowVouchersPreview(); });
        auto& p = Module().Form<TVouchersPreview>();
        Ui().Click(p.btnFind);
        // The list mixes the kinds of voucher, and a number can occur once in each kind, so the
        // row is matched on both. Type 2 is the adjustment.
        for (int r = 0; r < p.List.RecordCount(); ++r)
            if (p.List.ValueOf(r, "Voucher_type").AsInt() == 2 && p.List.ValueOf(r, "Voucher_id").AsInt() == number)
                Ui().SelectCell(p.G, r, 0);
        Ui().Click(p.btnDelete);
        // The deletion asks first. Its question is answered here, and the message read afterwards
        // is the outcome.
        Ui().Answer(ui::mrYes);
        const std::string message = TakeMessage();
        Ui().CloseForm(p);
        return message;
    }
    // Every voucher as kind/number/date/debits/credits/deleted, and the assets' states and
    // sale days.
    std::string Books() {
        // The text is meant to be compared before and after an act. The sorted queries give the
        // same text for the same books, and the Deleted column makes a deletion visible that just
        // marks the voucher.
        std::string out;
        const db::RecordSet v = Db().Query(
            "Select Voucher_type, Voucher_id, Voucher_date, Debits, Credits, Deleted From cVouchers Order By "
            "Voucher_type, Voucher_id");
        for (size_t r = 0; r < v.RowCount(); ++r)
            out += v.Value(r, 0).AsString() + "/" + v.Value(r, 1).AsString() + "/" + v.Value(r, 2).AsString() + "/" +
                   v.Value(r, 3).AsCurrency().ToString() + "/" + v.Value(r, 4).AsCurrency().ToString() + "/" +
                   v.Value(r, 5).AsString() + " ";
        const db::RecordSet a = Db().Query("Select Asset_id, Status_id, Sell_date From Assets Order By Asset_id");
        for (size_t r = 0; r < a.RowCount(); ++r)
            out += "asset " + a.Value(r, 0).AsString() + ":" + a.Value(r, 1).AsString() + "/" +
                   a.Value(r, 2).AsString() + " ";
        return out;
    }
    // An asset's values and schedule, beside the books.
    std::string AssetBooks() {
        // Starts with the text of Books and adds what a card, a removal or a check-in can change:
        // the asset's values, the depreciation periods, the check-in days and the number of
        // removals.
        std::string out = Books();
        const db::RecordSet a = Db().Query(
            "Select Asset_id, Value_start, Dep_method, Life_unit, Dep_date, Qty, Remarks, Price From Assets Order By "
            "Asset_id");
        for (size_t r = 0; r < a.RowCount(); ++r) {
            out += "asset " + a.Value(r, 0).AsString() + ":";
            // Column 0 is the asset's number, already written as the heading.
            for (int c = 1; c < a.FieldCount(); ++c) out += " " + a.Value(r, c).AsString();
        }
        const db::RecordSet t = Db().Query(
            "Select Asset_id, Trans_id, Trans_date, Amount, Cur_Val From Trans_1 Order By Asset_id, Trans_id");
        for (size_t r = 0; r < t.RowCount(); ++r)
            out += " " + t.Value(r, 2).AsString() + "/" + t.Value(r, 3).AsCurrency().ToString() + "/" +
                   t.Value(r, 4).AsCurrency().ToString();
        const db::RecordSet m = Db().Query("Select Trans_id, Date_in From Trans_3 Order By Trans_id");
        for (size_t r = 0; r < m.RowCount(); ++r)
            out += " out " + m.Value(r, 0).AsString() + " in " + m.Value(r, 1).AsString();
        return out + " removals " + Db().Scalar("Select Count(*) From Trans_4").AsString();
    }
    // A session of another user on the same database.
    std::unique_ptr<TScreenSession> OtherUser() {
        auto other = std::make_unique<TScreenSession>(Session(), false);
        other->LoginStaff({}, 3, "sara");
        return other;
    }
    template <class F>
    static F& ShowIn(TScreenSession& s, void (*command)()) {
        // The form is looked up by its type in that session's own module, so the same screen
        // opened in two sessions gives two separate forms. The reference is good until the form is
        // closed.
        s.Ui().Run(command);
        return s.Module().template Form<F>();
    }
    static void TypeIn(TScreenSession& s, ui::TUniCustomEdit& edit, const std::string& text) {
        // Setting the text and raising the change are two steps of the tester; both are done so
        // that the edit's change handler runs as it does for a user's typing.
        s.Ui().SetText(edit, text);
        s.Ui().Change(edit);
    }
    // Every box of the session answered with its first button; the last one's text.
    static std::string TakeMessageIn(TScreenSession& s) {
        // The text is taken before the boxes are answered, since answering removes them. A box
        // that opens in answer to another is answered too, but its text is not returned. A
        // question would get its first button here, so a save that asks goes through YesIn.
        const auto dialogs = s.Ui().Dialogs();
        std::string text = dialogs.empty() ? "" : dialogs.back().Text;
        while (!s.Ui().Dialogs().empty()) s.Ui().Answer(s.Ui().Dialogs().back().Buttons.front());
        return text;
    }
    // The question of a save answered Yes; what the save then said.
    static std::string YesIn(TScreenSession& s) {
        // A save that asked nothing has no box to answer, and the result is then the empty text.
        if (!s.Ui().Dialogs().empty()) s.Ui().Answer(ui::mrYes);
        return TakeMessageIn(s);
    }
    static std::string SaveIn(TScreenSession& s, ui::TUniControl& button) {
        s.Ui().Click(button);
        return TakeMessageIn(s);
    }
    // The sale of the asset typed on a session's sale screen, not saved yet.
    static TAssetsell& TypedSale(TScreenSession& s, int asset, const char* day, const char* price) {
        // The form is handed back open and unsaved, which lets two sessions hold the same asset
        // before either saves. The caller saves and closes it.
        auto& f = ShowIn<TAssetsell>(s, ShowAssetsell);
        s.Ui().Run([&] { f.DataSet().Locate("Asset_id", Variant(asset)); });
        TypeIn(s, f.xSell_date, day);
        TypeIn(s, f.xInvoice_2, "7");
        TypeIn(s, f.xPrice, price);
        ChooseComboKey(s.Ui(), f.cmbCust_id, 5);
        return f;
    }
    // The asset card opened in the session on the asset.
    TAssetEdit& Card(int asset) {
        auto& f = ShowIn<TAssetEdit>(Session(), ShowAssetEdit);
        Ui().Run([&] { f.FindAsset(asset); });
        return f;
    }
    // Called at the end of a row, so that a refusal with the right words but half-written books
    // still fails.
    void ExpectAudited() {
        ExpectSoundCustody();
        EXPECT_TRUE(AssetsAudited(Db()));
    }
};

// The day named is the first one on which the balance falls below zero. That need not be the day
// of the document being saved: an outlay moved to 12 March is refused for the collect of 10 March.
std::string HoldsNothingOn(const char* day) {
    return std::string("The employee does not hold that much custody money on ") + day +
           ": what he holds would fall below zero.";
}

// A limit is held on the document's day and on every later one: a document dated before
// another that took what it rests on is refused, and so is an edit or a deletion that
// leaves a later day short. Custodian 7 is handed 500 on 10 March from a box of 1000.
TEST_P(CustodyFaultClasses, LimitsHoldOnEveryLaterDay) {
    LoginStaff();
    // Kind 3 fills the cash box, 1 is an outlay to the custodian, 2 an adjustment and 0 a collect.
    // Debits raise what the custodian holds and credits lower it, so here he holds nothing until
    // 10 March and 500 from then on.
    const std::vector<TSeedVoucher> handed{{.kind = 3, .date = 20240301, .credits = 1000},
                                           {.kind = 1, .date = 20240310, .cust = 7, .debits = 500}};
    struct Case {
        const char* name;
        std::vector<TSeedVoucher> seeds;
        std::function<void()> assets;
        std::function<std::string()> act;
        std::string message;
        bool written;  // whether the act changed the books
    };
    // A row is played in the order seeds, assets, act. The message and the written flag are
    // checked separately, because a refusal must also leave the books alone and an accepted act
    // must really change them.
    for (const Case& c : {
             // A collect of 500 on 5 March would leave 0 - 500, although he holds enough by the
             // 10th; on the 10th itself 500 - 500 is 0 and passes. In the deletion row the 300 of
             // the adjustment is given back on the 10th and handed out again on the 20th. Without
             // the adjustment he ends at 0, so a test of the final balance would let it pass, but
             // on the 10th he would stand at -300.
             Case{"a collect dated before the outlay it gives back",
                  handed,
                  {},
                  [this] { return Voucher<TVoucherCollect>(ShowVoucherCollect, 0, "500", 20240305); },
                  HoldsNothingOn("2024-03-05"),
                  false},
             Case{"a collect on the outlay's day",
                  handed,
                  {},
                  [this] { return Voucher<TVoucherCollect>(ShowVoucherCollect, 0, "500", 20240310); },
                  "",
                  true},
             Case{"an adjustment's credit dated before the outlay",
                  handed,
                  {},
                  [this] { return Voucher<TVoucherAdjust>(ShowVoucherAdjust, 0, "0", 20240305, "200"); },
                  HoldsNothingOn("2024-03-05"),
                  false},
             Case{"the outlay moved after the collect that gave it back",
                  {{.kind = 3, .date = 20240301, .credits = 1000},
                   {.kind = 1, .date = 20240305, .cust = 7, .debits = 500},
                   {.kind = 0, .date = 20240310, .cust = 7, .credits = 500}},
                  {},
                  [this] { return Voucher<TVoucherOutlay>(ShowVoucherOutlay, 1, nullptr, 20240312); },
                  HoldsNothingOn("2024-03-10"),
                  false},
             Case{"the deletion of the adjustment a later collect rests on",
                  {{.kind = 3, .date = 20240301, .credits = 1000},
                   {.kind = 2, .date = 20240305, .cust = 7, .debits = 300},
                   {.kind = 0, .date = 20240310, .cust = 7, .credits = 300},
                   {.kind = 1, .date = 20240320, .cust = 7, .debits = 300}},
                  {},
                  [this] { return DeleteAdjustment(1); },
                  HoldsNothingOn("2024-03-10"),
                  false},
             Case{"a sale dated while the asset was with an employee",
                  {},
                  [this] {
                      // The asset is out from 1 to 10 March, so a sale on the 5th falls inside
                      // that time. The message names the check-in day, the earliest day a sale may
                      // carry.
                      AddAsset(1);
                      CheckedOut(1, 20240301, 20240310);
                  },
                  [this] { return Sell(1, "20240305"); },
                  "The asset moved after that date (10-03-2024): a sale cannot come before its last check-in or "
                  "removal.",
                  false},
             Case{"a sale dated before a confirmed removal",
                  {},
                  [this] {
                      // A removal limits the sale in the same way as a check-in: it is confirmed
                      // on 1 June 2025, so a sale on 1 May is too early.
                      AddAsset(1);
                      Removed(1, 20250601);
                  },
                  [this] { return Sell(1, "20250501"); },
                  "The asset moved after that date (01-06-2025): a sale cannot come before its last check-in or "
                  "removal.",
                  false},
             Case{"a sale on the day the asset came back",
                  {},
                  [this] {
                      // The boundary of the rule: the sale is dated on the check-in day itself,
                      // and that is allowed.
                      AddAsset(1);
                      CheckedOut(1, 20240301, 20240310);
                  },
                  [this] { return Sell(1, "20240310"); },
                  "",
                  true},
         }) {
        SCOPED_TRACE(c.name);
        Clear();
        for (const TSeedVoucher& s : c.seeds) Seed(s);
        if (c.assets) c.assets();
        // Taken after the set-up, so that the comparison sees what the act changed and not what
        // the row seeded.
        const std::string before = Books();
        EXPECT_EQ(c.act(), c.message);
        EXPECT_EQ(Books() != before, c.written) << Books();
        ExpectAudited();
    }
}

const char* const kFrozen = "The asset has moved: its description, value and depreciation can no longer be changed.";

// An edit or a deletion under what depends on it: a card opened before the asset went out
// and came back still had its values open, and a custodian who holds cash or an asset is
// no one's to delete. Each row opens the card, lets the books change meanwhile as another
// session would, and saves what the user typed.
TEST_P(CustodyFaultClasses, EditUnderADependant) {
    LoginStaff();
    // A closed check-out leaves the asset available, so its status tells a card that is already
    // open nothing. The save has to look for the movement itself.
    const auto wentOutAndCameBack = [this] { CheckedOut(1, 20240301, 20240310); };
    struct Case {
        const char* name;
        // Before runs ahead of the opening of the card, meanwhile after it. The same movement put
        // in one or the other decides whether the card could have known of it.
        std::function<void()> before, meanwhile;
        std::function<void(TAssetEdit&)> edit;
        std::string message;
        bool written;
    };
    for (const Case& c : {
             Case{"the initial value, on a card opened before the asset went out and came back",
                  {},
                  wentOutAndCameBack,
                  [this](TAssetEdit& f) {
                      // The value is on the depreciation page, so that page is brought to the
                      // front before the value is typed.
                      Ui().ChooseTab(f.Pages, f.pgDepreciation);
                      Type(f.xValue_start, "2000");
                  },
                  kFrozen,
                  false},
             Case{"the in-service date picked on that card's calendar",
                  {},
                  wentOutAndCameBack,
                  [this](TAssetEdit& f) {
                      // The new date lies before the asset's own start of 2024-01-15, so an
                      // accepted save would show in the asset row.
                      Ui().ChooseTab(f.Pages, f.pgDepreciation);
                      PickDate(f.btnDep_date, 20230101, false);
                  },
                  kFrozen,
                  false},
             Case{"the depreciation method chosen on that card",
                  {},
                  wentOutAndCameBack,
                  [this](TAssetEdit& f) {
                      // AddAsset sets up the straight-line method, so this is a real change and
                      // not the same choice made again.
                      Ui().ChooseTab(f.Pages, f.pgDepreciation);
                      ChooseComboKey(Ui(), f.cmbDep_method, kYearsDigits);
                  },
                  kFrozen,
                  false},
             Case{"the remarks of an asset that came back",
                  wentOutAndCameBack,
                  {},
                  [this](TAssetEdit& f) { Type(f.xRemarks, "Kept in the store"); },
                  "",
                  true},
             Case{"the initial value of an asset that never moved",
                  {},
                  {},
                  [this](TAssetEdit& f) {
                      // The counterpart of the first row: the same edit on an asset without a
                      // movement is accepted, which ties the refusal there to the movement and not
                      // to the value.
                      Ui().ChooseTab(f.Pages, f.pgDepreciation);
                      Type(f.xValue_start, "2000");
                  },
                  "",
                  true},
             Case{"the initial value of a sold asset",
                  [this] { ASSERT_EQ(Sell(1, "20250101"), ""); },
                  {},
                  [this](TAssetEdit& f) {
                      // The sale was made before the card opened, and the answer is the one for a
                      // sold asset, not the one for an asset that moved.
                      Ui().ChooseTab(f.Pages, f.pgDepreciation);
                      Type(f.xValue_start, "2000");
                  },
                  "This item can't be edited",
                  false},
         }) {
        SCOPED_TRACE(c.name);
        Clear();
        AddAsset(1);
        if (c.before) c.before();
        // The card must be open before the books change. Opened afterwards, it would read the
        // movement and the row would no longer show the stale card.
        TAssetEdit& f = Card(1);
        if (c.meanwhile) c.meanwhile();
        // The snapshot follows the other session's change, so that change is not taken for
        // something the save wrote.
        const std::string before = AssetBooks();
        c.edit(f);
        Ui().Click(f.btnSave);
        EXPECT_EQ(TakeMessage(), c.message);
        EXPECT_EQ(AssetBooks() != before, c.written) << AssetBooks();
        // A refused save can leave the card in the middle of an edit. Cancel ends it, so the form
        // can close and the next row finds no edit pending.
        Ui().Click(f.btnCancel);
        Ui().CloseForm(f);
        ExpectAudited();
    }
}

// Two sessions at once on one asset: each screen read the asset before the other saved,
// and the one that saves second is refused, the first one's work kept.
TEST_P(CustodyFaultClasses, TwoSessionsAtOnce) {
    LoginStaff();
    // The second session is opened once and used by all rows, so each act must close the forms it
    // opened in both sessions.
    auto other = OtherUser();
    TScreenSession& own = Session();
    struct Case {
        const char* name;
        std::function<void()> books;
        // Both screens typed, the other session's saved first; what the own one's save said.
        std::function<std::string()> act;
        std::string message;
        const char* kept;  // 1 when the books hold the other session's work alone
    };
    // The asset sold on both sale screens, the other session's for 600 saved first.
    const auto twoSales = [&](const char* myDay, const char* myPrice, const char* theirDay) {
        // Both forms are filled before either is saved, so both rest on the asset as it was. The
        // other user's price is fixed at 600 while the own one's differs, which lets the query in
        // kept tell whose sale was stored.
        auto& mine = TypedSale(own, 1, myDay, myPrice);
        auto& theirs = TypedSale(*other, 1, theirDay, "600");
        EXPECT_EQ(SaveIn(*other, theirs.btnSave), "");
        const std::string said = SaveIn(own, mine.btnSave);
        own.Ui().CloseForm(mine);
        other->Ui().CloseForm(theirs);
        return said;
    };
    for (const Case& c : {
             Case{"one available asset sold from two sale screens",
                  {},
                  [&] { return twoSales("20250101", "500", "20250102"); },
                  "This record was changed or deleted by another user.",
                  "Select Count(*) From Assets Where Status_id = 2 And Price = 600 And Sell_date = 20250102"},
             Case{"one sale corrected from two sale screens", [this] { ASSERT_EQ(Sell(1, "20250101"), ""); },
                  [&] { return twoSales("20250101", "700", "20250101"); },
                  "This record was changed or deleted by another user.",
                  "Select Count(*) From Assets Where Status_id = 2 And Price = 600"},
             Case{"one asset checked out from two check-out screens",
                  {},
                  [&] {
                      auto& mine = ShowIn<TAssetcheckout>(own, ShowAssetcheckout);
                      auto& theirs = ShowIn<TAssetcheckout>(*other, ShowAssetcheckout);
                      // The same entries go into both screens while the asset is still available,
                      // so neither has a reason to refuse at that point.
                      for (auto [s, f] : {std::pair{&own, &mine}, std::pair{other.get(), &theirs}}) {
                          TypeIn(*s, f->xAsset_id, "1");
                          TypeIn(*s, f->xEmp_id, "7");
                          TypeIn(*s, f->xDate_out, "20240301");
                      }
                      // The first save takes the asset. The second is refused for an asset that is
                      // no longer available, and the single row in Trans_3 shows that no second
                      // check-out was written.
                      EXPECT_EQ(SaveIn(*other, theirs.btnSave), "");
                      const std::string said = SaveIn(own, mine.btnSave);
                      own.Ui().Click(mine.btnCancel);
                      own.Ui().CloseForm(mine);
                      other->Ui().CloseForm(theirs);
                      return said;
                  },
                  "please select available asset",
                  "Select Count(*) From Trans_3"},
             Case{"one check-out checked in from two check-in screens",
                  [this] {
                      // An open check-out: no check-in day is given, and the asset's status is set
                      // to 1 to agree with it, since the audit at the end of the row looks at the
                      // asset tables.
                      Db().Execute("Insert Into Trans_3 (Asset_id, Trans_id, Emp_id, Date_out) Values (1, 1, 7, ?)",
                                   {20240301});
                      Db().Execute("Update Assets Set Status_id = 1 Where Asset_id = 1");
                  },
                  [&] {
                      auto& mine = ShowIn<TAssetcheckin>(own, ShowAssetcheckin);
                      auto& theirs = ShowIn<TAssetcheckin>(*other, ShowAssetcheckin);
                      // The two days differ so that the stored one shows who came first: the query
                      // looks for the 12th, the other user's day.
                      TypeIn(own, mine.xDate_in, "20240310");
                      TypeIn(*other, theirs.xDate_in, "20240312");
                      other->Ui().Click(theirs.btnSave);
                      EXPECT_EQ(YesIn(*other), "");
                      own.Ui().Click(mine.btnSave);
                      const std::string said = YesIn(own);
                      own.Ui().Click(mine.btnCancel);
                      own.Ui().CloseForm(mine);
                      other->Ui().CloseForm(theirs);
                      return said;
                  },
                  "This asset has been checked in", "Select Count(*) From Trans_3 Where Date_in = 20240312"},
             Case{"the last spare pieces removed from two removal screens",
                  {},
                  [&] {
                      auto& mine = ShowIn<TAssetRemove>(own, ShowAssetRemove);
                      auto& theirs = ShowIn<TAssetRemove>(*other, ShowAssetRemove);
                      // Save is clicked on both screens before either question is answered, so
                      // both get as far as the question while there are still four pieces.
                      for (auto [s, f] : {std::pair{&own, &mine}, std::pair{other.get(), &theirs}}) {
                          TypeIn(*s, f->xAsset_id, "1");
                          TypeIn(*s, f->xRemoved_Qty, "3");
                          TypeIn(*s, f->xTrans_Date, "20250601");
                          s->Ui().Click(f->btnSave);
                      }
                      // The other user's Yes takes three of the four pieces and leaves one. The
                      // own Yes then meets an asset of a single piece, so the test has to be made
                      // again after the question: otherwise the quantity would fall to 1 - 3 = -2.
                      EXPECT_EQ(YesIn(*other), "");
                      const std::string said = YesIn(own);
                      own.Ui().Click(mine.btnCancel);
                      own.Ui().CloseForm(mine);
                      other->Ui().CloseForm(theirs);
                      return said;
                  },
                  "Current Qty must be greater than one",
                  "Select Count(*) From Assets Where Qty = 1 And (Select Count(*) From Trans_4) = 1"},
         }) {
        SCOPED_TRACE(c.name);
        Clear();
        AddAsset(1);
        // Runs before the act opens any screen, so both sessions start from these books.
        if (c.books) c.books();
        EXPECT_EQ(c.act(), c.message);
        // The other session's work stands, alone.
        EXPECT_EQ(Db().Scalar(c.kept).AsInt(), 1) << AssetBooks();
        ExpectAudited();
    }
}

// A row deleted or changed under an open form: the removal and check-in screens hold an
// asset or a check-out while another session deletes or scraps it; the save is refused
// with a message and writes nothing.
TEST_P(CustodyFaultClasses, DeletedRowUnderAnOpenForm) {
    LoginStaff();
    // The change is made between the typing and the save. The asset was good when its number was
    // typed, so what is tested is the look at the books made by the save itself.
    const auto removal = [this](std::function<void()> meanwhile) {
        auto& f = ShowIn<TAssetRemove>(Session(), ShowAssetRemove);
        Type(f.xAsset_id, "1");
        Type(f.xRemoved_Qty, "1");
        Type(f.xTrans_Date, "20250601");
        meanwhile();
        Ui().Click(f.btnSave);
        const std::string said = YesIn(Session());
        // Either the save or Cancel may close the form, so it is tested again before each further
        // use; touching a form that has gone would be an error of the test.
        if (Shown(&f)) {
            Ui().Click(f.btnCancel);
            if (Shown(&f)) Ui().CloseForm(f);
        }
        return said;
    };
    struct Case {
        const char* name;
        std::function<std::string()> act;
        std::string message;
    };
    for (const Case& c : {
             Case{"a removal of an asset deleted meanwhile",
                  [&] { return removal([this] { Db().Execute("Delete From Assets Where Asset_id = 1"); }); },
                  "Invalid asset name"},
             Case{"a removal of an asset scrapped meanwhile",
                  [&] {
                      // Status 3 marks a scrapped asset. The row still exists, so finding the
                      // asset is not enough: the save must look at its status too.
                      return removal([this] { Db().Execute("Update Assets Set Status_id = 3 Where Asset_id = 1"); });
                  },
                  "Asset must be available"},
             Case{"a check-in of a check-out deleted meanwhile",
                  [this] {
                      // The check-out is written inside the act, because the cases of this test
                      // have no set-up of their own, and it must be there before the screen opens.
                      Db().Execute("Insert Into Trans_3 (Asset_id, Trans_id, Emp_id, Date_out) Values (1, 1, 7, ?)",
                                   {20240301});
                      Db().Execute("Update Assets Set Status_id = 1 Where Asset_id = 1");
                      auto& f = ShowIn<TAssetcheckin>(Session(), ShowAssetcheckin);
                      Type(f.xDate_in, "20240310");
                      // Both halves of the check-out are undone, the document and the asset's
                      // status. The books are then consistent without it, and the audit would show
                      // anything the refused save left behind.
                      Db().Execute("Delete From Trans_3");
                      Db().Execute("Update Assets Set Status_id = 0 Where Asset_id = 1");
                      Ui().Click(f.btnSave);
                      const std::string said = YesIn(Session());
                      Ui().Click(f.btnCancel);
                      Ui().CloseForm(f);
                      return said;
                  },
                  "This record was changed or deleted by another user."},
         }) {
        SCOPED_TRACE(c.name);
        Clear();
        AddAsset(1);
        const std::string said = c.act();
        // What the other session left, and nothing of this one's save.
        const std::string after = AssetBooks();
        EXPECT_EQ(said, c.message);
        // The acts change the books themselves, so a snapshot from before would differ anyway.
        // Instead the two traces a save could leave are counted: a removal, or a check-out with a
        // check-in day.
        EXPECT_EQ(Db().Scalar("Select Count(*) From Trans_4").AsInt(), 0) << after;
        EXPECT_EQ(Db().Scalar("Select Count(*) From Trans_3 Where Date_in > 0").AsInt(), 0) << after;
        ExpectAudited();
    }
}

// Input that makes no sense on the asset screens: refused with a message, nothing written.
TEST_P(CustodyFaultClasses, InputThatMakesNoSense) {
    LoginStaff();
    struct Case {
        const char* name;
        std::function<std::string()> act;
        std::string message;
    };
    // Shared path of the card's rows: the edit differs, the saving and closing do not. The message
    // is read before Cancel, so it is that of the save.
    const auto onCard = [this](std::function<void(TAssetEdit&)> edit) {
        TAssetEdit& f = Card(1);
        Ui().ChooseTab(f.Pages, f.pgDepreciation);
        edit(f);
        Ui().Click(f.btnSave);
        const std::string said = TakeMessage();
        Ui().Click(f.btnCancel);
        Ui().CloseForm(f);
        return said;
    };
    for (const Case& c : {
             // The life starts in January 2024, and 8000 years on is the year 10024. That has five
             // digits, one more than the year of these dates can hold.
             Case{"a life of 8000 years, whose last periods no calendar holds",
                  [&] { return onCard([this](TAssetEdit& f) { Type(f.xLife_count, "8000"); }); },
                  "The life runs past the last date of the calendar."},
             Case{"a salvage value below zero",
                  [&] { return onCard([this](TAssetEdit& f) { Type(f.xValue_salvage, "-1"); }); },
                  "The salvage value cannot be below zero."},
             Case{"a sale for nothing",
                  [this] {
                      // The other fields are filled with good values, so the price is the one
                      // thing left to refuse.
                      auto& f = TypedSale(Session(), 1, "20250101", "0");
                      const std::string said = SaveIn(Session(), f.btnSave);
                      Ui().Click(f.btnCancel);
                      Ui().CloseForm(f);
                      return said;
                  },
                  "Invalid price"},
             Case{"a removal of no pieces",
                  [this] {
                      // Goes through SaveIn, not YesIn: the refusal is expected straight from the
                      // click, before any question.
                      auto& f = ShowIn<TAssetRemove>(Session(), ShowAssetRemove);
                      Type(f.xAsset_id, "1");
                      Type(f.xRemoved_Qty, "0");
                      const std::string said = SaveIn(Session(), f.btnSave);
                      Ui().Click(f.btnCancel);
                      Ui().CloseForm(f);
                      return said;
                  },
                  "Invalid removed qty value"},
         }) {
        SCOPED_TRACE(c.name);
        Clear();
        AddAsset(1);
        const std::string before = AssetBooks();
        EXPECT_EQ(c.act(), c.message);
        // Compared as a truth value, so a failure prints the short note in place of two long
        // texts.
        EXPECT_TRUE(AssetBooks() == before) << "the books changed";
        ExpectAudited();
    }
}

// Parameterised tests run just when they are instantiated; this gives the tests above their
// database engines.
TALLYRA_DB_ENGINES(CustodyFaultClasses);

}  // namespace
