// The item code change dialog and the items screen's own rename on both engines: the
// command's Open right, the refusals in their order, a change carried to every row, the
// screen's go-to by code and barcode, and a rename racing another session's new barcode
// for the same code (one lock: exactly one wins).
#include "masterdata/sec_Item_ID.h"

#include <gtest/gtest.h>

#include <thread>

#include "common/Registries.h"
#include "masterdata/ItemCodesTestSupport.h"
#include "masterdata/Item_Edit.h"
#include "masterdata/MasterDataTestSupport.h"

using namespace tallyra;
using namespace tallyra::ui;
using tallyra::testing::ShownForm;
using tallyra::testing::TScreenSession;

namespace {

// T1 and T2 are seeded to differ: T1 has its own code as a barcode and a row in Trans_pos_b, T2
// has the barcode 6281 and no document row. The items screen may therefore rename T2 but not T1,
// while the dialog may rename both.
class ItemCodeChangeTest : public tallyra::testing::ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        // A skip in the base SetUp only returns from that method, so it is tested again here
        // before the connection is used.
        if (IsSkipped()) return;
        db::Connection& db = Conn().Db();
        db.Execute("Insert Into LUnit (Item_id, Name_a, Name_e) Values (1, 'حبة', 'Piece')");
        db.Execute("Insert Into Items (Item_id, Name_a, Name_e, Unit_id) Values ('T1', 'شاي أخضر', 'Green tea', 1)");
        db.Execute("Insert Into Items (Item_id, Name_a, Name_e, Unit_id) Values ('T2', 'شاي أسود', 'Black tea', 1)");
        db.Execute("Insert Into Items_Barcode (Item_ID, BarCode) Values ('T1', 'T1'), ('T2', '6281')");
        tallyra::testing::InsertItemCodeRow(db, {"Trans_pos_b", "Item_id", false}, "T1", 1);
    }
    static std::string LastMessage(TScreenSession& s) { return tallyra::testing::TakeLastMessage(s); }
    std::string LastMessage() { return LastMessage(Session()); }
    static void Change(TScreenSession& s, TsecItemID& d, const std::string& from, const std::string& to) {
        s.Ui().SetText(d.CurItemID, from);
        s.Ui().SetText(d.NewItemID, to);
        s.Ui().Click(d.btnOk);
    }
    int Scalar(const std::string& sql) { return Conn().Db().Scalar(sql).AsInt(); }
};

}  // namespace

TEST_P(ItemCodeChangeTest, TheCommandNeedsTheOpenRight) {
    // Every right but the first is given, then only the first, which shows that the command looks
    // at Open alone.
    LoginStaff({{"sec_Item_ID", false, true, true, true}});
    Ui().Run([] { CallRegisteredProc("ChangeItemID"); });
    EXPECT_EQ(ShownForm(Module(), "secItemID"), nullptr);
    LoginStaff({{"sec_Item_ID", true, false, false, false}});
    Ui().Run([] { CallRegisteredProc("ChangeItemID"); });
    ASSERT_NE(ShownForm(Module(), "secItemID"), nullptr);
    EXPECT_EQ(ShownForm(Module(), "secItemID")->Caption(), "  Change item Code");
}

TEST_P(ItemCodeChangeTest, RefusalsThenAChangeCarriedEverywhere) {
    LoginStaff();
    auto& d = Open<TsecItemID>();
    struct Case {
        const char* from;
        const char* to;
        const char* message;
    };
    for (const Case& c :
         {Case{"NOPE", "T9", "Incorrect Item Code."}, Case{"T1", "T1", "New Item code equals Old Item Code."},
          Case{"", "T9", "Incorrect Item Code."}, Case{"T1", " ", "Incorrect Item Code."},
          Case{"T1", "t2", "New Item code Belong to another item."},
          Case{"T1", "6281", "New item code belong to another item barcode list."},
          Case{"T1", "ABCDEFGHIJKLMNOP", "The item code is longer than 15 characters."}}) {
        // "t2" is refused because it is normalised to T2, and 6281 because it is a barcode of T2.
        // The last code has 16 letters, which the edit accepts and the change refuses. The same
        // dialog serves all seven cases, so a refusal must leave it usable.
        Change(Session(), d, c.from, c.to);
        EXPECT_EQ(LastMessage(), c.message) << c.from << " -> " << c.to;
    }
    EXPECT_EQ(Scalar("Select Count(*) From Items Where Item_id = 'T1'"), 1);

    // The blanks around T1 are trimmed, and "t 9" loses its inner blank and is raised to T9.
    Change(Session(), d, " T1 ", "t 9");
    EXPECT_EQ(LastMessage(), "Item Code is Changed Successfully.");
    EXPECT_EQ(d.CurItemID.Text(), "T1");
    EXPECT_EQ(d.NewItemID.Text(), "T9");
    EXPECT_EQ(Scalar("Select Count(*) From Trans_pos_b Where Item_id = 'T9'"), 1);
    // Both columns must change: the row was ('T1', 'T1'), and a barcode equal to the old code
    // follows the item to the new one.
    EXPECT_EQ(Scalar("Select Count(*) From Items_Barcode Where Item_ID = 'T9' And BarCode = 'T9'"), 1);
    // The edits still hold T1 and T9, so the second click asks for the same change again.
    Ui().Click(d.btnOk);
    EXPECT_EQ(LastMessage(), "Incorrect Item Code.");  // T1 is gone
}

TEST_P(ItemCodeChangeTest, TheItemsScreenRenamesAFreeItemAndFindsByCodeOrBarcode) {
    LoginStaff();
    auto& f = Open<TItemEdit>();
    Ui().Run([&] { ASSERT_TRUE(f.LocateItem("T2")); });
    EXPECT_FALSE(f.edtItem_id.ReadOnly());
    Ui().SetText(f.edtItem_id, "t3");
    Ui().Change(f.edtItem_id);
    Ui().Click(f.btnSave);
    EXPECT_EQ(LastMessage(), "");
    EXPECT_EQ(f.CurrentCode(), "T3");
    EXPECT_EQ(Scalar("Select Count(*) From Items_Barcode Where Item_ID = 'T3' And BarCode = '6281'"), 1);
    // SetUp inserts nothing into Items_units, so this row for the item's own unit has to come from
    // the screen's save, under the new code.
    EXPECT_EQ(Scalar("Select Count(*) From Items_units Where Item_id = 'T3' And Unit_id = 1 And Qty = 1"), 1);
    EXPECT_FALSE(ItemCodeHeldAnywhere(Conn().Db(), "T2"));
    Ui().Run([&] { ASSERT_TRUE(f.LocateItem("T1")); });
    EXPECT_TRUE(f.edtItem_id.ReadOnly());  // sold at the point of sale

    // Go to: a code prefix first, then a barcode, else "not found".
    for (auto [typed, code] : {std::pair{"T", "T1"}, std::pair{"6281", "T3"}, std::pair{"ZZ", ""}}) {
        // After the rename the codes are T1 and T3. "T" begins both and must stop at T1; 6281
        // begins no code and reaches T3 by its barcode; "ZZ" matches neither.
        Ui().Click(f.mID);
        auto* prompt = ShownForm(Module(), "TextPrompt");
        ASSERT_NE(prompt, nullptr);
        Ui().SetText(*dynamic_cast<TUniEdit*>(prompt->FindControl("edtText")), typed);
        Ui().Click(*prompt->FindControl("btnOk"));
        // An empty expected code stands for "not found".
        if (*code) {
            EXPECT_EQ(f.CurrentCode(), code) << typed;
            EXPECT_EQ(LastMessage(), "");
        } else {
            EXPECT_EQ(LastMessage(), "The specified record number not found.");
        }
    }
    // A text longer than a code or barcode is refused by the prompt itself, never searched.
    Ui().Click(f.mID);
    auto* prompt = ShownForm(Module(), "TextPrompt");
    ASSERT_NE(prompt, nullptr);
    Ui().SetText(*dynamic_cast<TUniEdit*>(prompt->FindControl("edtText")), std::string(50000, 'T'));
    Ui().Click(*prompt->FindControl("btnOk"));
    EXPECT_EQ(LastMessage(), "The text is longer than 15 characters.");
    // Neither the failed search for "ZZ" nor the refused text moved the screen off the item found
    // by 6281.
    EXPECT_EQ(f.CurrentCode(), "T3");
}

TEST_P(ItemCodeChangeTest, ARenameAndANewBarcodeForTheSameCodeNeverBothWin) {
    // A second session on the same database, with its own user, whose clicks can run on another
    // thread.
    TScreenSession other(Session(), false);
    LoginStaff();
    other.LoginStaff({}, 3, "sara");
    auto& d = Open<TsecItemID>();
    auto& g = other.Open<TItemEdit>();
    other.Ui().Run([&] { ASSERT_TRUE(g.LocateItem("T2")); });
    other.Ui().ChooseTab(g.pc, g.tsBarcode);
    other.Ui().Click(g.dbBrCode.btnAdd);
    // The barcode is typed for T2 but not saved yet. Both sides are prepared up to their last
    // click, so only the two saves race.
    other.Ui().EditCell(g.dbBrCode.grid, g.dbBrCode.grid.Row(), 0, "NEWC");
    Ui().SetText(d.CurItemID, "T1");
    Ui().SetText(d.NewItemID, "NEWC");
    std::thread second([&] { other.Ui().Click(g.dbBrCode.btnSave); });
    Ui().Click(d.btnOk);
    // Joined before the messages are read, so both outcomes are final.
    second.join();
    const std::string a = LastMessage(), b = LastMessage(other);
    const bool renamed = a == "Item Code is Changed Successfully.";
    const bool barcodeSaved = b.empty();
    // Of the two flags exactly one may be true; both winning and both losing fail here.
    EXPECT_NE(renamed, barcodeSaved) << a << " | " << b;
    // If the rename wins, T1's own barcode row becomes NEWC and Items holds NEWC: 1 + 1 - 1 = 1.
    // If the barcode wins, there is one barcode row and no such item: 1 + 0 - 0 = 1.
    EXPECT_EQ(Scalar("Select Count(*) From Items_Barcode Where lower(BarCode) = 'newc'") +
                  Scalar("Select Count(*) From Items Where Item_id = 'NEWC'") - (renamed ? 1 : 0),
              1);
    // The loser must be told the real reason, not just any failure.
    if (renamed) {
        EXPECT_EQ(b, "This Barcode used with another item.");
    } else {
        EXPECT_EQ(a, "New item code belong to another item barcode list.");
    }
}

TALLYRA_DB_ENGINES(ItemCodeChangeTest);
