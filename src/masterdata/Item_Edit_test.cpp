// The items screen on both engines: opening without the Open right, the new item with its
// base-unit row and own barcode in one unit (an injected fault leaves nothing), the save
// refusals that keep the user's values, the unit, barcode, kit and alternative rules, the
// base-unit change, deleting, the photos, and two sessions claiming one code or barcode.
#include "masterdata/Item_Edit.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <thread>

#include "engine/StockTestSupport.h"
#include "masterdata/ItemCodesTestSupport.h"
#include "masterdata/MasterDataTestSupport.h"
#include "masterdata/Pickers.h"
#include "platform/image/Image.h"
#include "platform/rtl/BiTextError.h"
#include "platform/rtl/ProgramFolders.h"

using namespace tallyra;
using namespace tallyra::ui;
using tallyra::testing::TScreenSession;

namespace {

// Drives the items screen as a browser would, through clicks, typed text and grid cells, and then
// checks both the message shown and the rows left in the database. SetUp stores one item, T1, with
// its base unit and a barcode, and the tests add what else they need before or after opening the
// screen. The helpers that take a session let the two-session test work either screen; the others
// use the fixture's own session. AddRow goes the whole way from the Add button to Save, so a
// refused row is still being edited when it returns and the caller has to cancel it.
class ItemEditTest : public tallyra::testing::ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        // A skip in the base set-up returns only from that function, so it has to be tested here
        // before the connection is used.
        if (IsSkipped()) return;
        db::Connection& db = Conn().Db();
        // Group 1 is the parent of group 2, which gives the refusal tests a main category that may
        // not hold items and a subgroup that may.
        db.Execute(
            "Insert Into IGroups (Group_id, Group_name, Group_name_e, Parent_id) Values "
            "(1, 'مشروبات', 'Drinks', Null), (2, 'شاي', 'Tea', 1)");
        db.Execute(
            "Insert Into Vendors (Vendor_id, Vendor_Code, Vendor_name, Vendor_nameE, Is_active) "
            "Values (1, 'V1', 'عمر', 'Omar', 1)");
        // The unit box lists Piece at index 1 and Carton at index 2; the tests pick by these
        // positions.
        db.Execute("Insert Into LUnit (Item_id, Name_a, Name_e) Values (1, 'حبة', 'Piece'), (2, 'كرتون', 'Carton')");
        db.Execute("Insert Into Items (Item_id, Name_a, Name_e, Unit_id) Values ('T1', 'شاي أخضر', 'Green tea', 1)");
        db.Execute("Insert Into Items_units (Item_id, Unit_id, Qty, Cost, Price) Values ('T1', 1, 1, 0, 0)");
        db.Execute("Insert Into Items_Barcode (Item_ID, BarCode) Values ('T1', '6281000')");
    }
    // Tests expect an empty text right after an earlier refusal was read, so reading a message
    // also has to consume it.
    static std::string LastMessage(TScreenSession& s) { return tallyra::testing::TakeLastMessage(s); }
    std::string LastMessage() { return LastMessage(Session()); }
    // What the browser sends as the user types into a box and leaves it.
    static void Type(TScreenSession& s, TUniCustomEdit& edit, const std::string& text) {
        // Setting the text alone does not stand for leaving the box; the change event after it is
        // what lets the screen react, for instance by starting an edit.
        s.Ui().SetText(edit, text);
        s.Ui().Change(edit);
    }
    void Type(TUniCustomEdit& edit, const std::string& text) { Type(Session(), edit, text); }
    void Pick(TUniComboBox& box, int index) {
        Ui().SetItemIndex(box, index);
        Ui().Change(box);
    }
    void Tick(TUniCheckBox& box, bool checked) {
        Ui().SetChecked(box, checked);
        Ui().Change(box);
    }
    void Locate(TItemEdit& f, const std::string& code) {
        // A failed ASSERT returns from the lambda only. The failure is recorded, but the calling
        // test goes on with whatever item the screen shows.
        Ui().Run([&] { ASSERT_TRUE(f.LocateItem(code)); });
    }
    // Leaves the new item unsaved in Insert mode, so a test can change more boxes or line up a
    // second session before it clicks Save.
    static void FillNew(TScreenSession& s, TItemEdit& f, const std::string& code, const std::string& nameE) {
        s.Ui().Click(f.btnAdd);
        Type(s, f.edtItem_id, code);
        Type(s, f.edtName_e, nameE);
        s.Ui().SetItemIndex(f.cbUnit, 1);  // Piece
        s.Ui().Change(f.cbUnit);
    }
    void FillNew(TItemEdit& f, const std::string& code, const std::string& nameE) {
        FillNew(Session(), f, code, nameE);
    }
    int Scalar(const std::string& sql, const db::Params& values = {}) {
        return Conn().Db().Scalar(sql, values).AsInt();
    }
    // Adds a row to a list and types its cells (column index, text).
    void AddRow(TItemDetailList& list, std::vector<std::pair<int, std::string>> cells) {
        // A list may sit on a tab that is not showing. Its page is made the active one first, as a
        // user would have to do before reaching the Add button.
        if (auto* page = dynamic_cast<TUniTabSheet*>(list.grid.Parent()))
            if (dynamic_cast<TUniPageControl*>(page->Parent())->ActivePage() != page)
                Ui().ChooseTab(*dynamic_cast<TUniPageControl*>(page->Parent()), *page);
        Ui().Click(list.btnAdd);
        // Cells are typed into the grid's current row, the one just inserted. For example {0, "2"}
        // and {2, "0.5"} in the units list enter unit 2 with the factor 0.5.
        for (auto& [col, text] : cells) Ui().EditCell(list.grid, list.grid.Row(), col, text);
        Ui().Click(list.btnSave);
    }
};

// The picture is made by the same image layer that checks uploads, so it is both recognised as PNG
// and decodable. A fixed text with a .png name would be refused.
std::string PngBytes() {
    auto bytes = image::Encode(image::Bitmap(4, 3), image::Format::Png);
    return std::string(bytes.begin(), bytes.end());
}

}  // namespace

TEST_P(ItemEditTest, OpensWithoutTheOpenRightOnTheFirstItem) {
    // Nobody has logged in yet, and the screen must not open without a user.
    EXPECT_THROW(Open<TItemEdit>(), std::runtime_error);
    // The first flag, the Open right, is off and the other three are on. The screen is still
    // expected to open, on T1 because it is the only item.
    LoginStaff({{"Item_Edit", false, true, true, true}});
    auto& f = Open<TItemEdit>();
    EXPECT_EQ(f.Caption(), "  Item details");
    EXPECT_EQ(f.CurrentCode(), "T1");
    EXPECT_EQ(f.edtName_e.Text(), "Green tea");
    EXPECT_EQ(f.db2.ds.RecordCount(), 1);
    EXPECT_EQ(f.dbBrCode.ds.RecordCount(), 1);
    EXPECT_FALSE(f.edtItem_id.ReadOnly());  // not in use
}

TEST_P(ItemEditTest, ANewItemGetsItsBaseUnitAndOwnBarcodeInOneSave) {
    LoginStaff();
    auto& f = Open<TItemEdit>();
    // The code is stored as AB12: the space and the dot are dropped and the letters become
    // capitals.
    FillNew(f, "ab 1.2", "Black tea");
    EXPECT_TRUE(f.chkCan_buy.Checked());
    Type(f.edtQty_order, "-5");
    Ui().Click(f.btnSave);
    EXPECT_EQ(LastMessage(), "");
    EXPECT_EQ(f.Mode(), TItemEdit::TMode::Browse);
    EXPECT_EQ(f.CurrentCode(), "AB12");
    db::RecordSet row =
        Conn().Db().Query("Select Name_a, Name_e, Qty_order, Can_sell From Items Where Item_id = 'AB12'");
    ASSERT_FALSE(row.Empty());
    EXPECT_EQ(row.Value(0, 0).AsString(), "Black tea");  // a blank name takes the other
    // The order quantity typed as -5 is stored as zero instead of being refused.
    EXPECT_EQ(row.Value(0, 2).AsCurrency(), Currency());
    EXPECT_TRUE(row.Value(0, 3).AsBool());
    // Both rows come from the one click on Save: the unit picked in the box gets the factor 1, and
    // the barcode is the cleaned code itself, not the text that was typed.
    EXPECT_EQ(Scalar("Select Count(*) From Items_units Where Item_id = 'AB12' And Unit_id = 1 And Qty = 1"), 1);
    EXPECT_EQ(Scalar("Select Count(*) From Items_Barcode Where Item_ID = 'AB12' And BarCode = 'AB12'"), 1);
}

TEST_P(ItemEditTest, AFailingBarcodeRowLeavesNothingAndTheItemInEdit) {
    LoginStaff();
    auto& f = Open<TItemEdit>();
    // Set after the screen is open and before Save, so the fault hits only the barcode insert. The
    // item and unit rows belong to the same transaction and have to vanish with it.
    tallyra::testing::MakeTableRefuseChanges(Conn().Db(), "Items_Barcode");
    FillNew(f, "N1", "Rooibos");
    Ui().Click(f.btnSave);
    EXPECT_EQ(LastMessage(), FailureText().english);  // the engine's words go to the log
    // The screen stays in Insert with the typed name, so the user can try again without entering
    // the item a second time.
    EXPECT_EQ(f.Mode(), TItemEdit::TMode::Insert);
    EXPECT_EQ(f.edtName_e.Text(), "Rooibos");
    EXPECT_EQ(Scalar("Select Count(*) From Items Where Item_id = 'N1'"), 0);
    EXPECT_EQ(Scalar("Select Count(*) From Items_units Where Item_id = 'N1'"), 0);
}

TEST_P(ItemEditTest, RefusedSavesStoreNothingAndKeepTheInput) {
    LoginStaff();
    // A barcode of T1 that equals no item code. It lets the case with the code scan1 show that a
    // new code is also compared with the barcodes, after it is put in capitals.
    Conn().Db().Execute("Insert Into Items_Barcode (Item_ID, BarCode) Values ('T1', 'SCAN1')");
    // The accented capitals make the later lower-case name a repeat only if the comparison folds
    // letters outside ASCII as well.
    Conn().Db().Execute("Insert Into Items (Item_id, Name_a, Name_e, Unit_id) Values ('C1', 'قهوة', 'CAFÉ CRÈME', 1)");
    auto& f = Open<TItemEdit>();
    // Each case breaks one rule and keeps the values the earlier checks need, so the expected
    // message also fixes the order of the checks. The unit flag says whether a unit is picked at
    // all.
    struct Case {
        const char* code;
        const char* nameE;
        const char* group;
        const char* vendor;
        const char* sitePrice;
        bool unit;
        const char* message;
    };
    for (const Case& c : {
             // The codes run from blank, through 16 letters where 15 are allowed, to one already
             // used as a code and one used as a barcode. After the names and the unit come group
             // 9, which does not exist, group 1, which is a main category, vendor 7, which does
             // not exist, and a price below zero.
             Case{"   ", "X1", "", "", "", true, "Incorrect item code. Only alphanumeric characters are allowed."},
             Case{"ABCDEFGHIJKLMNOP", "X1", "", "", "", true, "The item code is longer than 15 characters."},
             Case{"t1", "X1", "", "", "", true,
                  "Item code already used in another record. Please change the item code."},
             Case{"scan1", "X1", "", "", "", true, "This Barcode used with another item."},
             Case{"N2", "", "", "", "", true, "Please enter Arabic or English item name."},
             Case{"N2", "GREEN TEA", "", "", "", true, "Item name is repeated."},
             Case{"N2", "café crème", "", "", "", true, "Item name is repeated."},
             Case{"N2", "X1", "", "", "", false, "Please enter measurement unit."},
             Case{"N2", "X1", "9", "", "", true, "Incorrect group number."},
             Case{"N2", "X1", "1", "", "", true, "Can't add item under main category."},
             Case{"N2", "X1", "2", "7", "", true, "Incorrect vendor number."},
             Case{"N2", "X1", "2", "1", "-1", true, "Incorrect price."},
         }) {
        Ui().ChooseTab(f.pc, f.tsSite);
        Ui().Click(f.btnAdd);
        Type(f.edtItem_id, c.code);
        Type(f.edtName_e, c.nameE);
        if (c.unit) Pick(f.cbUnit, 1);
        Type(f.edtGroup_id, c.group);
        Type(f.edtVendor_id, c.vendor);
        Type(f.edtSitePrice, c.sitePrice);
        Ui().Click(f.btnSave);
        EXPECT_EQ(LastMessage(), c.message) << c.code << " " << c.nameE << " " << f.edtSitePrice.Text();
        EXPECT_EQ(f.Mode(), TItemEdit::TMode::Insert);
        EXPECT_EQ(f.edtName_e.Text(), c.nameE);
        // Cancelling gives up the refused item, so the next case starts from a fresh Add and not
        // from the values left in the boxes.
        Ui().Click(f.btnCancel);
    }
    // Only T1 and C1 remain, and the single unit row is the one SetUp gave T1.
    EXPECT_EQ(Scalar("Select Count(*) From Items"), 2);
    EXPECT_EQ(Scalar("Select Count(*) From Items_units"), 1);
}

TEST_P(ItemEditTest, UnitFactorsAndTheBaseUnit) {
    LoginStaff();
    auto& f = Open<TItemEdit>();
    // db2BeforePost raises any factor under 1 to 1 without a message, so the row is saved and no
    // refusal is expected.
    AddRow(f.db2, {{0, "2"}, {2, "0.5"}});  // a factor below 1 is stored as 1
    EXPECT_EQ(LastMessage(), "");
    EXPECT_EQ(Scalar("Select Qty From Items_units Where Item_id = 'T1' And Unit_id = 2"), 1);
    f.db2.ds.Locate("Unit_id", Variant(int32_t(1)));
    // The typed 12 is replaced by 1 before the row is posted, because unit 1 is the base unit the
    // other factors are counted in.
    Ui().EditCell(f.db2.grid, f.db2.grid.Row(), 2, "12");  // the base unit's factor stays 1
    Ui().Click(f.db2.btnSave);
    EXPECT_EQ(Scalar("Select Qty From Items_units Where Item_id = 'T1' And Unit_id = 1"), 1);
    // Unit 2 was added above, so this row meets the duplicate check.
    AddRow(f.db2, {{0, "2"}});
    EXPECT_EQ(LastMessage(), "The unit already exists. Choose another unit.");
    Ui().Click(f.db2.btnCancel);
    // Unit 9 is not in LUnit. That check comes before the duplicate check, so the message names
    // the unit as wrong.
    AddRow(f.db2, {{0, "9"}});
    EXPECT_EQ(LastMessage(), "Incorrect measurement unit.");
    Ui().Click(f.db2.btnCancel);

    // A factor that document lines converted with, or will carry into the document made
    // from them, stays; so does the unit, which could come back with another factor, and
    // so does the row, which turned into another unit would let it come back the same way.
    Conn().Db().Execute("Insert Into LUnit (Item_id, Name_a, Name_e) Values (3, 'علبة', 'Box')");
    const std::string refused = "Item has transactions,Change unit quantity may affect stock in wrong way.";
    for (const char* table :
         {"Trans_pos_b", "Trans_b", "Offers_b", "Purchase_b", "Purchase_b_REQ", "Purchase_Offers_b", "Imported_Data_b"}) {
        SCOPED_TRACE(table);
        tallyra::testing::InsertItemCodeRow(Conn().Db(), {table, "Item_id", false}, "T1", 2);
        // The helper's row need not carry the unit under test, so it is set to 2 here. Without
        // this the lines might not count against the carton and the three refusals below would not
        // be proven.
        Conn().Db().Execute(std::string("Update ") + table + " Set Unit_id = 2 Where Item_id = 'T1'");
        f.db2.ds.Locate("Unit_id", Variant(int32_t(2)));
        // The stored factor is 1, so 6 is a real change and the lines are looked up. A factor
        // equal to the stored one would pass without that lookup.
        Ui().EditCell(f.db2.grid, f.db2.grid.Row(), 2, "6");
        Ui().Click(f.db2.btnSave);
        EXPECT_EQ(LastMessage(), refused);
        Ui().Click(f.db2.btnCancel);
        // Turning the row into unit 3 is checked against the lines of the old unit 2; unit 3
        // itself has none.
        Ui().EditCell(f.db2.grid, f.db2.grid.Row(), 0, "3");
        Ui().Click(f.db2.btnSave);
        EXPECT_EQ(LastMessage(), refused);
        Ui().Click(f.db2.btnCancel);
        Ui().Click(f.db2.btnDel);
        EXPECT_EQ(LastMessage(), refused);
        // The line is removed again so that each table is tested alone. If one were missing from
        // the check, a line left over from another table would hide it.
        Conn().Db().Execute(std::string("Delete From ") + table + " Where Item_id = 'T1'");
    }
    EXPECT_EQ(Scalar("Select Qty From Items_units Where Item_id = 'T1' And Unit_id = 2"), 1);
    EXPECT_EQ(Scalar("Select Count(*) From Items_units Where Item_id = 'T1' And Unit_id = 3"), 0);
    // No lines are left at this point, so the refusal comes from unit 1 being the base unit.
    f.db2.ds.Locate("Unit_id", Variant(int32_t(1)));
    Ui().Click(f.db2.btnDel);
    EXPECT_EQ(LastMessage(), "Can't delete the master measurement unit for the item.");
    // Units 1 and 2 are both still there after the refused deletions.
    EXPECT_EQ(Scalar("Select Count(*) From Items_units Where Item_id = 'T1'"), 2);
}

TEST_P(ItemEditTest, TheBaseUnitChangesOnlyWithoutStockAndTakesFactorOne) {
    LoginStaff();
    Conn().Db().Execute("Insert Into Items_units (Item_id, Unit_id, Qty, Cost, Price) Values ('T1', 2, 12, 0, 0)");
    auto& f = Open<TItemEdit>();
    // The carton has the factor 12 while Piece is the base. Once it is the base itself, the save
    // has to bring its row to 1.
    Pick(f.cbUnit, 2);  // Carton, listed with 12
    Ui().Click(f.btnSave);
    EXPECT_EQ(LastMessage(), "");
    EXPECT_EQ(Scalar("Select Unit_id From Items Where Item_id = 'T1'"), 2);
    EXPECT_EQ(Scalar("Select Qty From Items_units Where Item_id = 'T1' And Unit_id = 2"), 1);

    // The same kind of change is now tried with a stock row present. The save is refused, and the
    // screen stays in Edit with the old base unit still stored.
    tallyra::testing::InsertItemCodeRow(Conn().Db(), {"Items_stock", "Item_id", false}, "T1", 1);
    Pick(f.cbUnit, 1);
    Ui().Click(f.btnSave);
    EXPECT_EQ(LastMessage(), "Item has transactions,Change unit quantity may affect stock in wrong way.");
    EXPECT_EQ(f.Mode(), TItemEdit::TMode::Edit);
    EXPECT_EQ(Scalar("Select Unit_id From Items Where Item_id = 'T1'"), 2);
}

TEST_P(ItemEditTest, KitsStayOneLevelDeep) {
    LoginStaff();
    db::Connection& db = Conn().Db();
    // Neither kit is used by a document, so its parts may still be edited and the checks on the
    // part itself are reached.
    db.Execute("Insert Into Items (Item_id, Name_a, Name_e, Unit_id, Is_asm) Values ('K1', 'علبة', 'Gift box', 1, 1)");
    db.Execute("Insert Into Items (Item_id, Name_a, Name_e, Unit_id, Is_asm) Values ('K2', 'سلة', 'Basket', 1, 1)");
    db.Execute("Insert Into Items_units (Item_id, Unit_id, Qty) Values ('K1', 1, 1)");
    auto& f = Open<TItemEdit>();
    Locate(f, "K1");
    EXPECT_FALSE(f.db2.btnAdd.Enabled());  // a kit has parts, not units
    struct Case {
        const char* part;
        const char* qty;
        const char* message;
    };
    // The order matters: the fourth case stores T1 with 2, and only then is the fifth a repeat.
    // The first case uses a valid part with the quantity 0, because the quantity is tested before
    // the part is looked up.
    for (const Case& c : {Case{"T1", "0", "Invalid quantity value."}, Case{"ZZ", "1", "Incorrect item number."},
                          Case{"K2", "1", "Can't add an assembled Item."}, Case{"T1", "2", ""},
                          Case{"T1", "1", "This item already exists and can't be added again."}}) {
        AddRow(f.db4, {{0, c.part}, {2, c.qty}});
        EXPECT_EQ(LastMessage(), c.message) << c.part;
        Ui().Click(f.db4.btnCancel);
    }
    EXPECT_EQ(Scalar("Select Count(*) From Items_asm Where Item_id = 'K1'"), 1);

    // T1 is now a part: switching it to a kit would close a loop.
    Locate(f, "T1");
    EXPECT_TRUE(f.edtItem_id.ReadOnly());  // a kit's part is in use
    // Ticks the kit box on T1 while K1 still lists it as a part. The refusal has to leave Is_asm
    // at 0.
    Tick(f.chkIs_asm, true);
    Ui().Click(f.btnSave);
    EXPECT_EQ(LastMessage(), "This item is a part of an assembled item and can't be assembled itself.");
    EXPECT_EQ(Scalar("Select Is_asm From Items Where Item_id = 'T1'"), 0);
}

// Green tea T1 was received 10 and taken twice by a sale of gift box K1 (2 each), black
// tea T2 received 10 and sold 4, and T1 received in 2 cartons of 12: what the documents
// took stays what they took. The kit's parts (their quantity, a row deleted or added), its
// flag either way, and a carton deleted to come back with another factor are refused with
// the reason, and the stock and its rebuild still agree with the lines.
TEST_P(ItemEditTest, WhatDocumentsTookOfAKitOrAUnitCannotChange) {
    LoginStaff();
    db::Connection& db = Conn().Db();
    db.Execute(
        "Insert Into Items (Item_id, Name_a, Name_e, Unit_id, Is_asm) Values ('K1', 'علبة', 'Gift box', 1, 1), "
        "('T2', 'شاي أسود', 'Black tea', 1, 0)");
    db.Execute("Insert Into Items_units (Item_id, Unit_id, Qty) Values ('K1', 1, 1), ('T2', 1, 1), ('T1', 2, 12)");
    db.Execute("Insert Into Items_asm (Item_id, Asm_id, Qty) Values ('K1', 'T1', 2)");
    std::unique_ptr<TTStock> stock = TTStock::CreateUser(Conn());
    int trans = 0;
    // Posts one document line the way the screens under test expect to find it: header, line,
    // stock and ledger. Type 1 brings goods in and type 7 takes them out. A failed ASSERT leaves
    // only this lambda, so the test would still run on after it.
    const auto post = [&](int type, const char* item, int unit, int qty) {
        const bool in = type == 1;
        // Quantities are turned into base units first: 2 cartons with the factor 12 give 24, which
        // goes to Qty_in, while the line itself keeps 2 as its Qty and 12 as its Unit_qty.
        const int factor = unit == 2 ? 12 : 1;
        const Currency base(qty * factor);
        db.Execute("Insert Into Trans_a (Store_id, Trans_type, Trans_ID, Trans_date) Values (1, ?, ?, 20240105)",
                   {type, ++trans});
        db.Execute(
            "Insert Into Trans_b (Store_id, Trans_type, Trans_id, Row_id, Item_id, Trans_date, Unit_id, Unit_qty, Qty, "
            "Qty_in, Qty_out) Values (1, ?, ?, 1, ?, 20240105, ?, ?, ?, ?, ?)",
            {type, trans, item, unit, factor, qty, in ? base : Currency(), in ? Currency() : base});
        ASSERT_TRUE(in ? stock->DoAddToStock("1", item, 0, 0, int16_t(unit), factor, base, Currency())
                       : stock->DoOuTfrxomStock("1", item, 0, 0, int16_t(unit), factor, base))
            << stock->ErrorMsg;
        stock->DoUpdateItemLedger("1", item, 2024, 1, in ? base : Currency(), in ? Currency() : base);
    };
    // In base units T1 ends at 10 - 2 + 24 = 32, the 2 taken through the kit, and T2 ends at 10 -
    // 4 = 6.
    post(1, "T1", 1, 10);
    post(7, "K1", 1, 1);
    post(1, "T2", 1, 10);
    post(7, "T2", 1, 4);
    post(1, "T1", 2, 2);
    const std::string recipe =
        "Documents used this assembled item with its present parts: its parts and their quantities can't change.";
    const std::string flag = "Item has transactions: it can't become an assembled item or stop being one.";
    auto& f = Open<TItemEdit>();
    Locate(f, "K1");
    Ui().ChooseTab(f.pc, f.tsAssembly);
    // Editing the quantity, deleting the part and adding another part each meet the same check, so
    // all three expect the same message.
    Ui().EditCell(f.db4.grid, f.db4.grid.Row(), 2, "3");
    Ui().Click(f.db4.btnSave);
    EXPECT_EQ(LastMessage(), recipe);
    Ui().Click(f.db4.btnCancel);
    Ui().Click(f.db4.btnDel);
    EXPECT_EQ(LastMessage(), recipe);
    AddRow(f.db4, {{0, "T2"}, {2, "1"}});
    EXPECT_EQ(LastMessage(), recipe);
    Ui().Click(f.db4.btnCancel);
    // K1 is unticked and T2 is ticked, so both directions of the flag are tried on items that
    // already have documents.
    for (const char* item : {"K1", "T2"}) {
        Locate(f, item);
        Tick(f.chkIs_asm, item == std::string("T2"));
        Ui().Click(f.btnSave);
        EXPECT_EQ(LastMessage(), flag) << item;
        Ui().Click(f.btnCancel);
    }
    Locate(f, "T1");
    Ui().ChooseTab(f.pc, f.tsUnits);
    ASSERT_TRUE(f.db2.ds.Locate("Unit_id", Variant(int32_t(2))));
    Ui().Click(f.db2.btnDel);
    EXPECT_EQ(LastMessage(), "Item has transactions,Change unit quantity may affect stock in wrong way.");
    EXPECT_EQ(Scalar("Select Count(*) From Items_asm Where Item_id = 'K1' And Asm_id = 'T1' And Qty = 2"), 1);
    EXPECT_EQ(Scalar("Select Count(*) From Items_asm"), 1);
    // K1 is still the only kit: neither refused save changed a flag.
    EXPECT_EQ(Scalar("Select Count(*) From Items Where Is_asm <> 0"), 1);
    EXPECT_EQ(Scalar("Select Count(*) From Items_units Where Item_id = 'T1' And Unit_id = 2 And Qty = 12"), 1);
    EXPECT_TRUE(tallyra::testing::Audited(db));
    // The rebuild works the stock out again from the lines. Zero rows written means that what was
    // stored already matched.
    ASSERT_TRUE(stock->RecalcItemsStock(false)) << stock->ErrorMsg;
    EXPECT_EQ(stock->RebuildReport.rowsWritten, 0);
    EXPECT_TRUE(tallyra::testing::Audited(db));
}

TEST_P(ItemEditTest, BarcodesAndAlternatives) {
    LoginStaff();
    Conn().Db().Execute(
        "Insert Into Items (Item_id, Name_a, Name_e, Unit_id) Values ('T2', 'شاي أسود', 'Black tea', 1)");
    auto& f = Open<TItemEdit>();
    struct Case {
        const char* barcode;
        const char* message;
    };
    // The blank is trimmed to nothing and refused, T2 is another item's code, and 6281000 already
    // belongs to T1, which has its own message. Only 777 is stored.
    for (const Case& c : {Case{" ", "Please enter the barcode."}, Case{"T2", "This Barcode used with another item."},
                          Case{"6281000", "This barcode already exist."}, Case{"777", ""}}) {
        AddRow(f.dbBrCode, {{0, c.barcode}});
        EXPECT_EQ(LastMessage(), c.message) << c.barcode;
        Ui().Click(f.dbBrCode.btnCancel);
    }
    Locate(f, "T2");
    // Barcodes are unique across items: 777 now belongs to T1, so T2 may not take it.
    AddRow(f.dbBrCode, {{0, "777"}});
    EXPECT_EQ(LastMessage(), "This Barcode used with another item.");
    Ui().Click(f.dbBrCode.btnCancel);
    EXPECT_EQ(Scalar("Select Count(*) From Items_Barcode Where BarCode = '777'"), 1);

    // Here the barcode field holds an alternative's code for item T2. The lower-case t2 is put in
    // capitals first and so equals the item itself. NOSUCH is accepted, since an alternative need
    // not be an existing item, and the second T1 is a repeat.
    for (const Case& c : {Case{"", "Incorrect alternate item code."},
                          Case{"t2", "Alternative item is the same master item."}, Case{"NOSUCH", ""}, Case{"T1", ""},
                          Case{"T1", "Alternative item code already exists. Please choose another item."}}) {
        AddRow(f.db3, {{0, c.barcode}});
        EXPECT_EQ(LastMessage(), c.message) << c.barcode;
        Ui().Click(f.db3.btnCancel);
    }
    EXPECT_EQ(Scalar("Select Count(*) From Items_alter Where Item_id = 'T2'"), 2);
}

TEST_P(ItemEditTest, DeletingRefusesAUsedItemAndClearsAFreeOne) {
    LoginStaff();
    auto& f = Open<TItemEdit>();
    Conn().Db().Execute(
        "Insert Into Items (Item_id, Name_a, Name_e, Unit_id) Values ('T2', 'شاي أسود', 'Black tea', 1)");
    // T1 is listed as an alternative of T2. That must not block deleting T1, and the row has to go
    // with it, which the check after the deletion covers.
    Conn().Db().Execute("Insert Into Items_alter (Item_id, Alter_id) Values ('T2', 'T1')");
    // A point-of-sale line makes T2 a used item; T1 has no document lines.
    tallyra::testing::InsertItemCodeRow(Conn().Db(), {"Trans_pos_b", "Item_id", false}, "T2", 1);
    Locate(f, "T2");
    Ui().Click(f.btnDel);
    EXPECT_EQ(LastMessage(), "Can't delete this record because it is already deployed.");

    Locate(f, "T1");
    Ui().Click(f.btnDel);
    // Only the question about T1 is open; the item in use was refused without asking.
    ASSERT_EQ(Ui().Dialogs().size(), 1u);
    EXPECT_EQ(Ui().Dialogs().back().Text, "Attempt to delete item number (T1): Green tea");
    Ui().Answer(mrYes);
    EXPECT_EQ(Scalar("Select Count(*) From Items Where Item_id = 'T1'"), 0);
    EXPECT_FALSE(ItemCodeHeldAnywhere(Conn().Db(), "T1"));  // nothing for a later T1 to inherit
    // With T1 gone the screen moves to the item that is left.
    EXPECT_EQ(f.CurrentCode(), "T2");
}

TEST_P(ItemEditTest, PhotosAreCheckedByContentAndStoredUnderRandomNames) {
    LoginStaff();
    auto& f = Open<TItemEdit>();
    Ui().ChooseTab(f.pc, f.tsPhoto);
    Ui().Upload(f.upPhoto, "tea.png", PngBytes());
    EXPECT_EQ(LastMessage(), "");
    // The same file is sent twice on purpose: it has to become a second row and a second file, not
    // overwrite the first.
    Ui().Upload(f.upPhoto, "tea.png", PngBytes());
    ASSERT_EQ(f.Photos().size(), 2u);
    EXPECT_EQ(f.Photos()[0].rowId, 1);
    EXPECT_EQ(f.Photos()[1].rowId, 2);
    const std::string name = f.Photos()[0].photo;
    // RandomHex(16) gives 32 characters and the extension adds 4. The first character that is not
    // a capital hex digit must be the dot at position 32.
    EXPECT_EQ(name.size(), 36u);
    EXPECT_EQ(name.substr(32), ".png");
    EXPECT_EQ(name.find_first_not_of("0123456789ABCDEF"), 32u);
    EXPECT_NE(name, f.Photos()[1].photo);
    EXPECT_TRUE(std::filesystem::exists(f.PhotoFolder() / name));
    EXPECT_FALSE(f.imgPhoto.PictureBytes().empty());

    Ui().Upload(f.upPhoto, "page.jpg", "<html><script>alert(1)</script></html>");
    EXPECT_NE(LastMessage(), "");  // the upload's own check of content against kind
    // One byte over the limit of 10485760. The content is no picture either, so the test asks only
    // for some message, not for a certain one.
    Ui().Upload(f.upPhoto, "big.png", std::string(10485761, 'x'));
    EXPECT_NE(LastMessage(), "");
    EXPECT_EQ(Scalar("Select Count(*) From Items_Photos"), 2);

    // One main photo per item.
    f.chkMainPhoto.Checked = false;
    // The second photo is showing, because an upload ends by showing the row it stored.
    Tick(f.chkMainPhoto, true);
    Ui().Click(f.btnPriorPhoto);
    // Marking the first photo must take the mark from the second; the two checks below prove both
    // the row and the count.
    Tick(f.chkMainPhoto, true);
    EXPECT_EQ(Scalar("Select Row_ID From Items_Photos Where IMainPhoto <> 0"), 1);
    EXPECT_EQ(Scalar("Select Count(*) From Items_Photos Where IMainPhoto <> 0"), 1);

    Ui().Click(f.btnDelPhoto);
    EXPECT_EQ(Ui().Dialogs().back().Text, "Attempt to delete item's photo.");
    Ui().Answer(mrYes);
    // The file goes together with the row, and the second photo's row stays.
    EXPECT_FALSE(std::filesystem::exists(f.PhotoFolder() / name));
    EXPECT_EQ(Scalar("Select Count(*) From Items_Photos"), 1);
}

TEST_P(ItemEditTest, APhotoThatCannotBeStoredIsReportedAndNoRowWritten) {
    LoginStaff();
    auto& f = Open<TItemEdit>();
    // Only the parent folder is made. A plain file then takes the place of the photo folder, so
    // creating the folder fails and the upload ends before any row is written.
    std::filesystem::create_directories(f.PhotoFolder().parent_path());
    { std::ofstream blocker(f.PhotoFolder()); }  // a file where the folder should be
    Ui().ChooseTab(f.pc, f.tsPhoto);
    Ui().Upload(f.upPhoto, "tea.png", PngBytes());
    EXPECT_EQ(LastMessage(), "The picture file could not be stored; nothing was saved.");
    EXPECT_EQ(Scalar("Select Count(*) From Items_Photos"), 0);
}

TEST_P(ItemEditTest, TwoSessionsClaimingOneCodeOrBarcode) {
    // A second session with its own screen, so that two users can save at the same moment.
    TScreenSession other(Session(), false);
    LoginStaff();
    other.LoginStaff({}, 3, "sara");
    auto& f = Open<TItemEdit>();
    auto& g = other.Open<TItemEdit>();
    // Both users have typed the same code before either saves, so neither screen could have warned
    // the other.
    FillNew(f, "SAME", "First");
    FillNew(other, g, "SAME", "Second");
    // One click runs on its own thread while this one clicks too. Which session wins is left open,
    // so the checks below must hold either way. The join comes before the messages are read.
    std::thread second([&] { other.Ui().Click(g.btnSave); });
    Ui().Click(f.btnSave);
    second.join();
    std::string a = LastMessage(), b = LastMessage(other);
    EXPECT_EQ(Scalar("Select Count(*) From Items Where Item_id = 'SAME'"), 1);
    // Exactly one message is empty: one save went through and the other was refused. Two empty
    // texts would mean a lost refusal.
    EXPECT_EQ((a.empty() ? 1 : 0) + (b.empty() ? 1 : 0), 1) << a << " | " << b;
    const std::string refused = a.empty() ? b : a;
    EXPECT_EQ(refused, "Item code already used in another record. Please change the item code.");
    // The losing screen keeps its typed code in Insert mode, ready to be changed.
    TItemEdit& loser = a.empty() ? g : f;
    EXPECT_EQ(loser.Mode(), TItemEdit::TMode::Insert);
    EXPECT_EQ(loser.edtItem_id.Text(), "SAME");

    // One name for two new items at once, its letter case aside.
    (a.empty() ? other.Ui() : Ui()).Click(loser.btnCancel);
    // The codes differ this time, so only the name can clash, and the two spellings differ only in
    // their capitals.
    FillNew(f, "NA", "Same name");
    FillNew(other, g, "NB", "SAME NAME");
    std::thread names([&] { other.Ui().Click(g.btnSave); });
    Ui().Click(f.btnSave);
    names.join();
    a = LastMessage();
    b = LastMessage(other);
    EXPECT_EQ(Scalar("Select Count(*) From Items Where lower(Name_e) = 'same name'"), 1);
    EXPECT_EQ(a.empty() ? b : a, "Item name is repeated.") << a << " | " << b;

    // One barcode for two items at once.
    Conn().Db().Execute(
        "Insert Into Items (Item_id, Name_a, Name_e, Unit_id) Values ('T2', 'شاي أسود', 'Black tea', 1)");
    Locate(f, "T1");
    other.Ui().Run([&] { ASSERT_TRUE(g.LocateItem("T2")); });
    Ui().ChooseTab(f.pc, f.tsBarcode);
    other.Ui().ChooseTab(g.pc, g.tsBarcode);
    // Both rows are typed and still unsaved when the two clicks are made. PostDetail takes the
    // item-code lock before it posts, so the later save runs its barcode check after the earlier
    // one is finished and finds 999 with the other item.
    Ui().Click(f.dbBrCode.btnAdd);
    Ui().EditCell(f.dbBrCode.grid, f.dbBrCode.grid.Row(), 0, "999");
    other.Ui().Click(g.dbBrCode.btnAdd);
    other.Ui().EditCell(g.dbBrCode.grid, g.dbBrCode.grid.Row(), 0, "999");
    std::thread third([&] { other.Ui().Click(g.dbBrCode.btnSave); });
    Ui().Click(f.dbBrCode.btnSave);
    third.join();
    a = LastMessage();
    b = LastMessage(other);
    EXPECT_EQ(Scalar("Select Count(*) From Items_Barcode Where BarCode = '999'"), 1);
    EXPECT_EQ(a.empty() ? b : a, "This Barcode used with another item.");
}

// The item shown here was deleted or renamed by another user: saving the item, a list row
// or a photo is refused and writes nothing, so no row is left under the old code.
TEST_P(ItemEditTest, SavesOfAnItemAnotherUserDeletedOrRenamedAreRefused) {
    // Another item, so the screen stays open once the one it showed is gone.
    Conn().Db().Execute("Insert Into Items (Item_id, Name_a, Name_e, Unit_id) Values ('T5', 'قهوة', 'Coffee', 1)");
    LoginStaff();
    auto& f = Open<TItemEdit>();
    const std::string changed = "This record was changed or deleted by another user.";
    struct Case {
        const char* name;
        std::function<void()> otherUser;
    };
    // The two cases run in this order on one open screen; the second starts from what the first
    // left behind.
    const Case cases[] = {
        {"deleted", [&] { DeleteItemRows(Conn().Db(), "T1"); }},
        {"renamed", [&] { ASSERT_EQ(ChangeItemCode(Conn().Db(), "T1", "T9"), TItemCodeChange::Changed); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears what an earlier rename may have left under T9, so that T1 can be renamed to it in
        // this round.
        Conn().Db().Execute("Delete From Items Where Item_id = 'T9'");
        Conn().Db().Execute("Delete From Items_units Where Item_id = 'T9'");
        Conn().Db().Execute("Delete From Items_Barcode Where Item_ID = 'T9'");
        // T1 is gone after a round, so it is stored again. In the first round it still exists from
        // SetUp and this is skipped.
        if (Scalar("Select Count(*) From Items Where Item_id = 'T1'") == 0) {
            Conn().Db().Execute("Insert Into Items (Item_id, Name_a, Name_e, Unit_id) Values ('T1', 'شاي', 'Tea', 1)");
            Conn().Db().Execute(
                "Insert Into Items_units (Item_id, Unit_id, Qty, Cost, Price) Values ('T1', 1, 1, 0, 0)");
        }
        // The screen must load T1 before the other user acts. Otherwise it would have nothing
        // outdated to save.
        Locate(f, "T1");
        c.otherUser();

        // The item is claimed before the row is posted, so the save stops there although the
        // barcode itself is free.
        AddRow(f.dbBrCode, {{0, "777"}});
        EXPECT_EQ(LastMessage(), changed);
        Ui().Click(f.dbBrCode.btnCancel);
        Ui().ChooseTab(f.pc, f.tsPhoto);
        Ui().Upload(f.upPhoto, "tea.png", PngBytes());
        EXPECT_EQ(LastMessage(), changed);
        Type(f.edtName_e, "Green tea 2");
        Ui().Click(f.btnSave);
        EXPECT_EQ(LastMessage(), changed);
        Ui().Click(f.btnCancel);
        // None of the three refused saves may leave a row under T1, not even after the rename
        // moved the real rows to T9.
        for (const char* table : {"Items", "Items_units", "Items_Barcode", "Items_Photos"})
            EXPECT_EQ(Scalar(std::string("Select Count(*) From ") + table + " Where Item_id = 'T1'"), 0) << table;
        // The upload writes its file before it finds the item gone, so the file has to be taken
        // away again. A folder that was never made is fine too.
        EXPECT_TRUE(!std::filesystem::exists(f.PhotoFolder()) || std::filesystem::is_empty(f.PhotoFolder()));
    }
}

TEST_P(ItemEditTest, PickersAndKeysOfTheRecord) {
    LoginStaff();
    Conn().Db().Execute("Update Items Set Vendor_id = 1, Vendor_code = 'OM-7' Where Item_id = 'T1'");
    auto& f = Open<TItemEdit>();
    EXPECT_EQ(f.VendorName.Caption(), "Omar");

    // Space in the group box opens the group picker; its choice starts an edit.
    Ui().Key(f.edtGroup_id, " ");
    auto* picker = dynamic_cast<TUniFormSelectGroup*>(tallyra::testing::ShownForm(Module(), "FormSelectGroup"));
    // Stops the test here if the picker did not open; the next lines would use a null pointer.
    ASSERT_NE(picker, nullptr);
    Ui().Run([&] { picker->FindGroup("Tea"); });
    Ui().Click(picker->btnOk);
    EXPECT_EQ(f.edtGroup_id.Text(), "2");
    EXPECT_EQ(f.GroupName.Caption(), "Tea");
    EXPECT_EQ(f.Mode(), TItemEdit::TMode::Edit);

    // Delete in the vendor box clears the vendor and its item number.
    Ui().Key(f.edtVendor_id, "Delete");
    EXPECT_EQ(f.edtVendor_id.Text(), "");
    EXPECT_EQ(f.edtVendor_code.Text(), "");
    Ui().Key(f.edtVendor_id, " ");
    EXPECT_NE(tallyra::testing::ShownForm(Module(), "FormSelectVendor"), nullptr);
    // Closed without a choice, so the vendor stays empty for the save that follows.
    Ui().Run([&] { tallyra::testing::ShownForm(Module(), "FormSelectVendor")->Close(); });
    Ui().Click(f.btnSave);
    EXPECT_EQ(LastMessage(), "");
    db::RecordSet row = Conn().Db().Query("Select Group_id, Vendor_id, Vendor_code From Items Where Item_id = 'T1'");
    EXPECT_EQ(row.Value(0, 0).AsInt(), 2);
    // The cleared vendor reads back as 0 and its item number as an empty text, so neither old
    // value survives in the row.
    EXPECT_EQ(row.Value(0, 1).AsInt(), 0);
    EXPECT_EQ(row.Value(0, 2).AsString(), "");
}

TEST_P(ItemEditTest, TheExpiryFlagStaysOnceDocumentsUseTheItem) {
    LoginStaff();
    Conn().Db().Execute("Update Items Set Use_date = 1 Where Item_id = 'T1'");
    // One document line for T1 is enough to lock the flag.
    tallyra::testing::InsertItemCodeRow(Conn().Db(), {"Trans_b", "Item_id", false}, "T1", 1);
    auto& f = Open<TItemEdit>();
    EXPECT_FALSE(f.chkUse_date.Enabled());
    // A browser that sends the change anyway is refused by the save.
    Ui().Run([&] { f.chkUse_date.Checked = false; });
    // The box was changed in code, without a change event. Typing a location gives the screen an
    // ordinary edit to save, and the changed flag travels with it.
    Type(f.edtLocation, "A-1");
    Ui().Click(f.btnSave);
    EXPECT_EQ(LastMessage(), "Can't change has expire date field,because it used in other data.");
    EXPECT_EQ(Scalar("Select Use_date From Items Where Item_id = 'T1'"), 1);
}

TEST_P(ItemEditTest, CancellingTheFirstItemOfAnEmptyTableClosesTheScreen) {
    LoginStaff();
    // The unit and barcode rows are removed before the item they belong to, which leaves the
    // screen nothing to show.
    Conn().Db().Execute("Delete From Items_units");
    Conn().Db().Execute("Delete From Items_Barcode");
    Conn().Db().Execute("Delete From Items");
    auto& f = Open<TItemEdit>();
    // An empty table does not stop the screen from opening; it has no current code.
    EXPECT_EQ(f.CurrentCode(), "");
    Ui().Click(f.btnAdd);
    Ui().Click(f.btnCancel);
    // After Cancel there is no item to return to, so the form is closed and can no longer be
    // found.
    EXPECT_EQ(tallyra::testing::ShownForm(Module(), "ItemEdit"), nullptr);
}

// Parameterised tests run only for the engines named in an instantiation, so the tests above
// depend on this line.
TALLYRA_DB_ENGINES(ItemEditTest);
