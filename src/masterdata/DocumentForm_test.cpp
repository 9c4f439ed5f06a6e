// The document form through its probes: opening and rights, numbering over stores, the
// refused save that writes nothing and keeps the user's values, lines posted to stock with
// their totals, delete with its question and the deleted banner, the empty header dropped
// on close, Go-to, the buttons, the grid's pickers and scanned codes, and the further
// list of a request-shaped member.
#include <gtest/gtest.h>

#include <functional>

#include "masterdata/DocumentProbeTestSupport.h"
#include "masterdata/ItemCodesTestSupport.h"
#include "masterdata/Select_Item.h"
#include "masterdata/Select_Item_Unit.h"
#include "masterdata/Select_Vendor.h"
#include "common/StoredVersions.h"
#include "testing/RowWrites.h"

using namespace tallyra;
using namespace tallyra::ui;
using tallyra::testing::DocumentFormTest;
using tallyra::testing::TDocumentProbe;
using tallyra::testing::TRequestProbe;

namespace {

const char* kDeleted = "Editing or deleteing is not allowed because this transaction is already deleted.";

}  // namespace

TEST_P(DocumentFormTest, OpeningDependsOnTheLoginAndTheOpenRight) {
    // No staff login: the form closes itself as it is made.
    Session().Logout();
    EXPECT_ANY_THROW(Open<TDocumentProbe>());
    // Without the Open right: the permission text and an empty form.
    Session().LoginStaff({{"DocumentProbe", false, true, true, true}});
    auto& denied = Open<TDocumentProbe>();
    EXPECT_EQ(TakeMessage(), "You do not have permission to do this task");
    EXPECT_FALSE(denied.db1.Active());
    EXPECT_FALSE(denied.btnAdd.Enabled);
    Ui().CloseForm(denied);
    // With it: a new header of today in the current store, numbered at its first save.
    LoginStaff();
    auto& f = Open<TDocumentProbe>();
    EXPECT_EQ(f.db1.State(), TDataSetState::dsInsert);
    EXPECT_EQ(f.db1.FieldByName("Store_id").AsInteger(), 1);
    EXPECT_EQ(f.db1.FieldByName("Trans_type").AsInteger(), 1);
    EXPECT_EQ(f.db1.FieldByName("Trans_ID").AsInteger(), 0);
    EXPECT_TRUE(f.NewHeaderFlag());
}

TEST_P(DocumentFormTest, AnExceptionWhileOpeningIsShownAndTheFormStays) {
    Conn().Db().ExecuteDirect("Drop Table Purchase_Offers_Vend_Req");  // the vendors cannot be read
    auto& f = Open<TRequestProbe>();
    EXPECT_EQ(TakeMessage(), FailureText().english);  // the engine's words go to the log
    EXPECT_EQ(tallyra::testing::ShownForm(Module(), "RequestProbe"), &f);
}

TEST_P(DocumentFormTest, TheCreatorChangesANewDocumentWithoutTheEditRight) {
    Session().LoginStaff({{"DocumentProbe", true, true, false, true}});
    auto& f = Open<TDocumentProbe>();
    Ui().Click(f.btnSave);
    AddLine(Ui(), f, "A1", "1");
    AddLine(Ui(), f, "A2", "1");
    Type(Ui(), f.xRemarks, "mine");
    Ui().Click(f.btnSave);
    EXPECT_EQ(TakeMessage(), "");
    EXPECT_EQ(Count("Trans_b"), 2);
    // Once the user moves to another document and back, the Edit right is needed again.
    Ui().Click(f.btnAdd);
    Ui().Click(f.btnCancel);
    Type(Ui(), f.xRemarks, "again");
    EXPECT_EQ(TakeMessage(), "Sorry, you are not permitted to edit.");
    EXPECT_EQ(Count("Trans_a", "Remarks = 'mine'"), 1);
}

// A new document is the Add right's: its header's first save asks for that right as it
// stands when Save is pressed (an administrator may have taken it since the Add), as a
// change to a stored document asks for Edit. A line opened under the right is saved with it
// and the next line asks again as it opens (the till's scans rest on that).
TEST_P(DocumentFormTest, TheAddRightTakenMidEditRefusesTheNewDocumentsSave) {
    auto& f = Open<TDocumentProbe>();
    Type(Ui(), f.xRemarks, "new");
    LeaveProbeRights(1 | 4 | 8);
    Ui().Click(f.btnSave);
    EXPECT_EQ(TakeMessage(), "Sorry, you are not permitted to add.");
    EXPECT_EQ(Count("Trans_a"), 0);
    // The first line's edit saves the header first: refused the same way.
    Ui().Click(f.btnAdd2);
    EXPECT_EQ(TakeMessage(), "Sorry, you are not permitted to add.");
    EXPECT_EQ(Count("Trans_a"), 0);

    LeaveProbeRights(1 | 2 | 4 | 8);
    Ui().Click(f.btnSave);
    ASSERT_EQ(TakeMessage(), "");
    EXPECT_EQ(Count("Trans_a", "Remarks = 'new'"), 1);
    AddLine(Ui(), f, "A1", "2");
    ASSERT_EQ(TakeMessage(), "");
    EXPECT_EQ(StockOf("A1"), Currency(2));
    ExpectAudits();
}

// A deletion's question may stay open for a while: the answer deletes only while the Delete
// right still stands, for the document and for one of its lines alike.
TEST_P(DocumentFormTest, TheDeleteRightTakenWhileTheQuestionIsOpenRefusesTheDeletion) {
    db::Connection& db = Conn().Db();
    struct Case {
        const char* name;
        ui::TUniButton TDocumentForm::*button;
    };
    for (const Case& c : {Case{"the document", &TDocumentForm::btnDel}, Case{"a line", &TDocumentForm::btnDel2}}) {
        SCOPED_TRACE(c.name);
        LeaveProbeRights(1 | 2 | 4 | 8);
        auto& f = Open<TDocumentProbe>();
        Ui().Click(f.btnSave);
        AddLine(Ui(), f, "A1", "2");
        ASSERT_EQ(TakeMessage(), "");
        Ui().Click(f.*c.button);
        ASSERT_EQ(Ui().Dialogs().size(), 1u);
        LeaveProbeRights(1 | 2 | 4);
        Ui().Answer(mrYes);
        EXPECT_EQ(TakeMessage(), "Sorry, you are not permitted to delete.");
        EXPECT_EQ(Count("Trans_a", "Deleted = 0"), 1);
        EXPECT_EQ(Count("Trans_b", "Deleted = 0"), 1);
        EXPECT_EQ(StockOf("A1"), Currency(2));
        ExpectAudits();
        Ui().CloseForm(f);
        for (const char* table : {"Trans_b", "Trans_a", "Items_stock", "Items_ledger"})
            db.Execute(std::string("Delete From ") + table);
    }
}

// The creator changes a new document on the Add right that made it (without the Edit right);
// once an administrator took that right too, the new document is changed no more.
TEST_P(DocumentFormTest, TheAddRightTakenFromTheCreatorStopsChangesToTheNewDocument) {
    LeaveProbeRights(1 | 2 | 8);
    auto& f = Open<TDocumentProbe>();
    Ui().Click(f.btnSave);
    AddLine(Ui(), f, "A1", "2");
    ASSERT_EQ(TakeMessage(), "");
    Type(Ui(), f.xRemarks, "before");
    Ui().Click(f.btnSave);
    ASSERT_EQ(TakeMessage(), "");
    // The header's edit begun under the right, saved after it went.
    Type(Ui(), f.xRemarks, "after");
    LeaveProbeRights(1 | 8);
    Ui().Click(f.btnSave);
    EXPECT_EQ(TakeMessage(), "Sorry, you are not permitted to add.");
    EXPECT_EQ(Count("Trans_a", "Remarks = 'before'"), 1);
    Ui().Click(f.btnCancel);
    TakeMessage();
    // A stored line of the new document changed without it.
    TypeCell(Ui(), f, "Qty", "5");
    Ui().Click(f.btnSave2);
    EXPECT_EQ(TakeMessage(), "Sorry, you are not permitted to add.");
    EXPECT_EQ(StockOf("A1"), Currency(2));
    EXPECT_EQ(Count("Trans_a", "Remarks = 'after'"), 0);
    ExpectAudits();
}

TEST_P(DocumentFormTest, NumbersRunPerTypeOverAllStoresFromOne) {
    auto& f = Open<TDocumentProbe>();
    Ui().Click(f.btnSave);
    EXPECT_EQ(f.CurrentNumber(), 1);
    // Another store's voucher and another type's number: the type's numbers go on over
    // the stores, another type's do not count.
    Conn().Db().Execute("Insert Into Trans_a (Store_id, Trans_type, Trans_ID, Trans_date) Values (2, 1, 7, 20240101)");
    Conn().Db().Execute("Insert Into Trans_a (Store_id, Trans_type, Trans_ID, Trans_date) Values (1, 2, 40, 20240101)");
    Ui().Click(f.btnAdd);
    Ui().Click(f.btnSave);
    EXPECT_EQ(f.CurrentNumber(), 8);
    EXPECT_EQ(f.DocumentCount(), 2);  // store 2's voucher is not in this store's list
    // The member's hook raises the number past those another kind holds.
    Conn().Db().Execute("Insert Into Trans_a (Store_id, Trans_type, Trans_ID, Trans_date) Values (1, 10, 9, 20240101)");
    Ui().Click(f.btnAdd);
    Ui().Click(f.btnSave);
    EXPECT_EQ(f.CurrentNumber(), 10);
    // The print button hands the print routine the store and the number.
    Ui().Click(f.btnPrint);
    EXPECT_EQ(f.Printed, std::make_pair(1, 10));
}

TEST_P(DocumentFormTest, ARefusedHeaderSaveWritesNothingAndKeepsTheUsersValues) {
    auto& f = Open<TDocumentProbe>();
    struct Case {
        const char* name;
        const char* store;
        const char* date;
        std::string message;
    };
    for (const Case& c : {Case{"unknown store", "9", "20240305", "Please, enter a valid Store number."},
                          // A date that names no calendar day is refused as it is typed,
                          // naming the format the date boxes take.
                          Case{"no such month", "1", "20241305", "Invalid date value. Type it as dd-mm-yyyy."},
                          Case{"no such day", "1", "20240231", "Invalid date value. Type it as dd-mm-yyyy."},
                          Case{"no such year", "1", "18991231", "Invalid date value. Type it as dd-mm-yyyy."},
                          Case{"letters in a number (hand-made request)", "1", "2024abc",
                               "Invalid date value. Type it as dd-mm-yyyy."},
                          // An emptied box says nothing; the save refuses the missing date.
                          Case{"no date", "1", "", "Invalid transaction date."}}) {
        SCOPED_TRACE(c.name);
        Type(Ui(), f.xStore_id, c.store);
        Type(Ui(), f.xRemarks, "kept");
        Type(Ui(), f.xTrans_date, c.date);
        Ui().Click(f.btnSave);
        EXPECT_EQ(TakeMessage(), c.message);
        EXPECT_EQ(Count("Trans_a"), 0);
        // Still being inserted, with what the user typed and no number taken.
        EXPECT_EQ(f.db1.State(), TDataSetState::dsInsert);
        EXPECT_EQ(f.db1.FieldByName("Remarks").AsString(), "kept");
        EXPECT_EQ(f.db1.FieldByName("Trans_ID").AsInteger(), 0);
    }
    Type(Ui(), f.xStore_id, "1");
    Type(Ui(), f.xTrans_date, "20240305");
    Ui().Click(f.btnSave);
    EXPECT_EQ(TakeMessage(), "");
    EXPECT_EQ(Count("Trans_a", "Remarks = 'kept' And Trans_date = 20240305"), 1);
}

TEST_P(DocumentFormTest, LinesPostTheirBaseQuantityAndTheHeaderKeepsTheTotal) {
    auto& f = Open<TDocumentProbe>();
    Type(Ui(), f.xTrans_date, "20240305");
    // 3 cartons of 12 at 2.5 each.
    AddLine(Ui(), f, "A1", "3", "2");
    TypeCell(Ui(), f, "Cost", "2.5");
    Ui().Click(f.btnSave2);
    ASSERT_EQ(TakeMessage(), "");
    EXPECT_EQ(StockOf("A1"), Currency::FromInt64(36));
    EXPECT_EQ(f.db2.FieldByName("Row_id").AsInteger(), 1);
    EXPECT_EQ(f.db1.FieldByName("Items_cost").AsCurrency(), Currency::FromDouble(7.5));
    // 3 -> 4 cartons posts the difference; a new item takes the old posting back.
    TypeCell(Ui(), f, "Qty", "4");
    Ui().Click(f.btnSave2);
    EXPECT_EQ(StockOf("A1"), Currency::FromInt64(48));
    TypeCell(Ui(), f, "Item_id", "A6");
    Ui().Click(f.btnSave2);
    EXPECT_EQ(StockOf("A1"), Currency());
    EXPECT_EQ(StockOf("A6"), Currency::FromInt64(4));
    AddLine(Ui(), f, "A2", "5");
    EXPECT_EQ(f.db2.FieldByName("Row_id").AsInteger(), 2);
    EXPECT_EQ(f.db1.FieldByName("Items_cost").AsCurrency(), Currency::FromInt64(10));
    EXPECT_EQ(Conn()
                  .Db()
                  .Scalar("Select Qty_in From Items_ledger Where Item_id = 'A2' And Year_id = 2024 And "
                          "Month_id = 3")
                  .AsCurrency(),
              Currency::FromInt64(5));

    // Refused lines: nothing written, the line stays in edit with what the user typed.
    struct Case {
        const char* name;
        const char* item;
        const char* qty;
        std::string message;
    };
    for (const Case& c :
         {Case{"a kit", "A3", "1", "Can't add an assembled Item."},
          Case{"no item", "ZZ", "1", "Incorrect item number."}, Case{"nothing", "A2", "0", "Invalid quantity value."},
          Case{"letters in a quantity", "A2", "2x", "'2x' is not a valid number for field 'Qty'."}}) {
        SCOPED_TRACE(c.name);
        Ui().Click(f.btnAdd2);
        TypeCell(Ui(), f, "Item_id", c.item);
        TypeCell(Ui(), f, "Qty", c.qty);
        Ui().Click(f.btnSave2);
        EXPECT_EQ(TakeMessage(), c.message);
        EXPECT_EQ(Count("Trans_b"), 2);
        EXPECT_EQ(f.db2.State(), TDataSetState::dsInsert);
        EXPECT_EQ(f.db2.FieldByName("Item_id").AsString(), c.item);
        Ui().Click(f.btnCancel2);
    }
    // An edit the engine refuses (taking back a receipt issued since) keeps line and stock.
    Conn().Db().Execute("Update Items_stock Set Qty_out = 5 Where Item_id = 'A2'");
    TypeCell(Ui(), f, "Qty", "1");
    Ui().Click(f.btnSave2);
    EXPECT_NE(TakeMessage().find("[AddToStock]"), std::string::npos);
    EXPECT_EQ(f.db2.State(), TDataSetState::dsEdit);
    EXPECT_EQ(f.db2.FieldByName("Qty").AsCurrency(), Currency::FromInt64(1));
    EXPECT_EQ(Conn().Db().Scalar("Select Qty From Trans_b Where Item_id = 'A2'").AsCurrency(), Currency::FromInt64(5));
    Ui().Click(f.btnCancel2);
    Conn().Db().Execute("Update Items_stock Set Qty_out = 0 Where Item_id = 'A2'");
    ExpectAudits();
}

// A unit holds its header by claiming it, which writes nothing: a line saved, changed or
// deleted (each changing the total) writes the header's row once, for its totals.
TEST_P(DocumentFormTest, ALinesUnitWritesItsHeaderOnlyForItsTotals) {
    auto& f = Open<TDocumentProbe>();
    Type(Ui(), f.xTrans_date, "20240305");
    Ui().Click(f.btnSave);
    AddLine(Ui(), f, "A1", "3");
    ASSERT_EQ(TakeMessage(), "");
    tallyra::testing::RowWrites header(Conn().Db(), "Trans_a");
    struct Step {
        const char* name;
        std::function<void()> act;
        Currency total;
    };
    auto cell = [&](const char* field, const char* text) { TypeCell(Ui(), f, field, text); };
    for (const Step& step : {Step{"a new line",
                                  [&] {
                                      Ui().Click(f.btnAdd2);
                                      cell("Item_id", "A2");
                                      cell("Qty", "3");
                                      cell("Cost", "2.5");
                                      Ui().Click(f.btnSave2);
                                  },
                                  Currency::FromDouble(7.5)},
                             Step{"the line changed",
                                  [&] {
                                      cell("Qty", "4");
                                      Ui().Click(f.btnSave2);
                                  },
                                  Currency::FromInt64(10)},
                             Step{"the line deleted",
                                  [&] {
                                      Ui().Click(f.btnDel2);
                                      Ui().Answer(mrYes);
                                  },
                                  Currency()}}) {
        step.act();
        ASSERT_EQ(TakeMessage(), "") << step.name;
        EXPECT_EQ(header.Taken(), 1) << step.name;
        EXPECT_EQ(f.db1.FieldByName("Items_cost").AsCurrency(), step.total) << step.name;
    }
    EXPECT_EQ(Count("Trans_b"), 1);
    ExpectAudits();
}

// A save the database itself refuses in its own words (a failure nobody foresaw): the words
// go to the program's log, the user reads the plain failure text, and nothing is written.
TEST_P(DocumentFormTest, TheDatabasesOwnWordsGoToTheLogNotToTheUser) {
    auto& f = Open<TDocumentProbe>();
    Type(Ui(), f.xTrans_date, "20240305");
    AddLine(Ui(), f, "A1", "3");
    ASSERT_EQ(TakeMessage(), "");
    tallyra::testing::MakeTableRefuseChanges(Conn().Db(), "Trans_b");
    AddLine(Ui(), f, "A2", "5");
    EXPECT_EQ(TakeMessage(), FailureText().english);
    EXPECT_EQ(f.db2.State(), TDataSetState::dsInsert);
    EXPECT_EQ(f.db2.FieldByName("Item_id").AsString(), "A2");
    EXPECT_EQ(Count("Trans_b"), 1);
    EXPECT_EQ(StockOf("A2"), Currency());
    ExpectAudits();
}

TEST_P(DocumentFormTest, DeleteAsksThenReversesAndTheBannerShowsWithDeletedDocuments) {
    for (bool showDeleted : {false, true}) {
        SCOPED_TRACE(showDeleted);
        for (const char* table : {"Trans_b", "Trans_a", "Items_stock", "Items_ledger"})
            Conn().Db().Execute(std::string("Delete From ") + table);
        Module().SetupData.Show_Del_Document = showDeleted;
        auto& f = Open<TDocumentProbe>();
        Ui().Click(f.btnSave);
        const int32_t first = f.CurrentNumber();
        Ui().Click(f.btnAdd);
        Ui().Click(f.btnSave);
        AddLine(Ui(), f, "A1", "2");
        const int32_t number = f.CurrentNumber();
        // No: nothing changes. Yes: the stock goes back and the voucher is flagged.
        Ui().Click(f.btnDel);
        ASSERT_EQ(Ui().Dialogs().size(), 1u);
        EXPECT_EQ(Ui().Dialogs().back().Text, "Attempt to delete transaction number (" + std::to_string(number) + ").");
        Ui().Answer(mrNo);
        EXPECT_EQ(Count("Trans_a", "Deleted = 1"), 0);
        Ui().Click(f.btnDel);
        Ui().Answer(mrYes);
        EXPECT_EQ(StockOf("A1"), Currency());
        EXPECT_EQ(Count("Trans_a", "Trans_ID = ? And Deleted = 1", {number}), 1);
        if (showDeleted) {
            EXPECT_EQ(f.CurrentNumber(), number);
            EXPECT_TRUE(f.Status.Visible);
            EXPECT_EQ(f.Status.Height, 32);
            EXPECT_TRUE(f.G.ReadOnly);
            EXPECT_FALSE(f.Toolbar2.Enabled);
            // A second delete of the same voucher, and a new line on it: the deleted text.
            Ui().Click(f.btnDel);
            EXPECT_EQ(TakeMessage(), kDeleted);
            Ui().Run([&] { f.db2.Edit(); });  // as a typed cell reaches the dataset
            EXPECT_EQ(TakeMessage(), kDeleted);
        } else {
            EXPECT_EQ(f.DocumentCount(), 1);  // it left the list
            EXPECT_EQ(f.CurrentNumber(), first);
            EXPECT_FALSE(f.Status.Visible);
        }
        // A voucher without lines is removed at once, without the question.
        Ui().Click(f.btnFirst);
        Ui().Click(f.btnDel);
        EXPECT_TRUE(Ui().Dialogs().empty());
        EXPECT_EQ(Count("Trans_a", "Trans_ID = ?", {first}), 0);
        if (showDeleted) {
            Ui().CloseForm(f);
        } else {
            // The list emptied: the form closed.
            EXPECT_EQ(tallyra::testing::ShownForm(Module(), "DocumentProbe"), nullptr);
        }
        ExpectAudits();
    }
}

TEST_P(DocumentFormTest, ClosingDropsOnlyAHeaderThatNeverGotALine) {
    struct Case {
        const char* name;
        bool save, line;
        int headersLeft;
    };
    for (const Case& c : {Case{"never saved", false, false, 0}, Case{"saved without lines", true, false, 0},
                          Case{"with a line", true, true, 1}}) {
        SCOPED_TRACE(c.name);
        for (const char* table : {"Trans_b", "Trans_a", "Items_stock", "Items_ledger"})
            Conn().Db().Execute(std::string("Delete From ") + table);
        auto& f = Open<TDocumentProbe>();
        if (c.save) Ui().Click(f.btnSave);
        if (c.line) AddLine(Ui(), f, "A1", "1");
        Ui().CloseForm(f);
        EXPECT_EQ(Count("Trans_a"), c.headersLeft);
    }
}

TEST_P(DocumentFormTest, GotoSearchesTypedTextsAsTypedWithinTheStore) {
    auto& f = Open<TDocumentProbe>();
    for (const char* remarks : {"O'Neil", "50% off", "500 boxes", "A_B"}) {
        Type(Ui(), f.xRemarks, remarks);
        Ui().Click(f.btnSave);
        Ui().Click(f.btnAdd);
    }
    Ui().Click(f.btnCancel);
    Conn().Db().Execute("Update Trans_a Set Vendor_id = 1, Trans_date = 20240202 Where Trans_ID = 3");
    Conn().Db().Execute("Insert Into Trans_a (Store_id, Trans_type, Trans_ID, Trans_date) Values (2, 1, 9, 20240101)");
    Ui().Click(f.btnRefresh);
    const auto& items = f.Member().Goto;
    struct Case {
        size_t item;
        const char* text;
        int32_t found;  // 0: not found
    };
    for (const Case& c :
         {Case{0, "2", 2}, Case{0, "9", 0}, Case{0, "x1", 0}, Case{2, "o'n", 1}, Case{2, "50%", 2}, Case{2, "%", 0},
          Case{2, "5*box", 3}, Case{2, "a_", 4}, Case{2, "a%", 0}, Case{3, "v1", 3}, Case{3, "v2", 0}}) {
        SCOPED_TRACE(std::string(c.text));
        Ui().Click(f.btnLast);
        const int32_t before = f.CurrentNumber();
        Ui().Run([&] { f.GotoText(items[c.item], c.text); });
        if (c.found) {
            EXPECT_EQ(TakeMessage(), "");
            EXPECT_EQ(f.CurrentNumber(), c.found);
        } else {
            EXPECT_EQ(TakeMessage(), "The specified record number not found.");
            EXPECT_EQ(f.CurrentNumber(), before);
        }
    }
    Ui().Run([&] { f.GotoDate(20240202); });
    EXPECT_EQ(f.CurrentNumber(), 3);
}

TEST_P(DocumentFormTest, ButtonsFollowTheStates) {
    auto& f = Open<TDocumentProbe>();
    auto enabled = [&] {
        std::string s;
        for (TUniButton* b : {&f.btnAdd, &f.btnDel, &f.btnSave, &f.btnCancel, &f.btnFirst, &f.btnNext, &f.btnAdd2,
                              &f.btnDel2, &f.btnSave2, &f.btnCancel2})
            s += b->Enabled ? '1' : '0';
        return s;
    };
    EXPECT_EQ(enabled(), "0011001000");  // a new header: Save and Cancel; lines wait for the header
    Ui().Click(f.btnSave);
    EXPECT_EQ(enabled(), "1100111000");
    Ui().Click(f.btnAdd2);
    EXPECT_EQ(enabled(), "1100110011");
    TypeCell(Ui(), f, "Item_id", "A1");
    Ui().Click(f.btnSave2);
    EXPECT_EQ(enabled(), "1100111100");
    Type(Ui(), f.xRemarks, "changed");
    EXPECT_EQ(enabled(), "0011001100");
    // A new line saves the header being edited first.
    Ui().Click(f.btnAdd2);
    EXPECT_EQ(Count("Trans_a", "Remarks = 'changed'"), 1);
    EXPECT_EQ(enabled(), "1100110011");
}

// The keys the line toolbar's captions name work in the grid ("Save [F12]", "Cancel
// [Ctrl+Z]", "Delete [Ctrl+Del]"), and the keyboard goes where the next key belongs: a new
// document's first box, a new line's first cell.
TEST_P(DocumentFormTest, TheLinesKeysWorkAndTheKeyboardGoesWhereTheNextKeyBelongs) {
    auto& f = Open<TDocumentProbe>();
    const auto focused = [&] {
        const nlohmann::json answer = nlohmann::json::parse(Ui().LastAnswer());
        int id = 0;
        for (const auto& op : answer["ops"])
            if (op["op"] == "focus") id = op["id"];
        return id;
    };
    EXPECT_EQ(focused(), f.Id());  // the form's first box, as the browser reads the form
    Ui().Click(f.btnSave);
    Ui().SelectCell(f.G, 0, 2);
    Ui().Click(f.btnAdd2);
    EXPECT_EQ(focused(), f.G.Id());
    EXPECT_EQ(f.G.Col(), 0);
    TypeCell(Ui(), f, "Item_id", "A2");
    TypeCell(Ui(), f, "Qty", "3");
    Ui().Key(f.G, "F12");
    EXPECT_EQ(TakeMessage(), "");
    EXPECT_EQ(Count("Trans_b", "Item_id = 'A2' And Qty = 3"), 1);
    Ui().Click(f.btnAdd2);
    TypeCell(Ui(), f, "Item_id", "A4");
    Ui().Key(f.G, "Z", true, true);
    EXPECT_EQ(f.db2.State(), TDataSetState::dsBrowse);
    EXPECT_EQ(Count("Trans_b"), 1);
    Ui().Key(f.G, "Delete", false, true);
    ASSERT_FALSE(Ui().Dialogs().empty());  // the line's question
    Ui().Answer(mrYes);
    EXPECT_EQ(Count("Trans_b", "Deleted = 0"), 0);
    EXPECT_EQ(StockOf("A2"), Currency());
    ExpectAudits();
    // Add: the new document's first box.
    Ui().Click(f.btnAdd);
    EXPECT_EQ(focused(), f.Id());
}

TEST_P(DocumentFormTest, SpaceOpensThePickersAndAScannedBatchCodeFillsTheLine) {
    Module().SetupData.UseExpireDate = true;
    auto& f = Open<TDocumentProbe>();
    Ui().Click(f.btnSave);
    // Space in the item column: the item picker (no kits); its choice goes into a new line.
    Ui().Key(f.G, "Space");
    auto* items = dynamic_cast<TUniFormSelectItem*>(tallyra::testing::ShownForm(Module(), "FormSelectItem"));
    ASSERT_NE(items, nullptr);
    Ui().SetText(items->xName, "pep");
    Ui().Change(items->xName);
    Ui().Key(*items, "Enter");
    EXPECT_EQ(f.db2.State(), TDataSetState::dsInsert);
    EXPECT_EQ(f.db2.FieldByName("Item_id").AsString(), "A6");
    // Space in the unit column: the picker of that item's units.
    TypeCell(Ui(), f, "Item_id", "A1");
    Ui().SelectCell(f.G, 0, f.G.Columns().size() > 4 ? 4 : 2);
    Ui().Key(f.G, "Space");
    auto* units = dynamic_cast<TUniFormSelectItemUnit*>(tallyra::testing::ShownForm(Module(), "FormSelectItemUnit"));
    ASSERT_NE(units, nullptr);
    EXPECT_EQ(units->List.RecordCount(), 2);
    units->List.Locate("Unit_id", Variant(2));
    Ui().Click(units->btnOk);
    EXPECT_EQ(f.db2.FieldByName("Unit_id").AsInteger(), 2);
    EXPECT_EQ(f.db2.FieldByName("Unit_qty").AsCurrency(), Currency::FromInt64(12));
    // A scanned "item$batch$yymmdd" in the item cell, then Space: the line is saved with the
    // three parts and the next one begins.
    TypeCell(Ui(), f, "Item_id", "A6$7$251231");
    Ui().SelectCell(f.G, 0, 0);
    Ui().Key(f.G, "Space");
    EXPECT_EQ(TakeMessage(), "");
    EXPECT_EQ(Count("Trans_b", "Item_id = 'A6' And Batch_id = 7 And Exp_date = 20251231"), 1);
    EXPECT_EQ(f.db2.State(), TDataSetState::dsInsert);
    // Enter in a name column moves to the next column.
    Ui().Click(f.btnCancel2);
    Ui().SelectCell(f.G, 0, 1);
    Ui().Key(f.G, "Enter");
    EXPECT_EQ(f.G.Col(), 2);
    ExpectAudits();
}

TEST_P(DocumentFormTest, WithoutExpiryTrackingTheBatchColumnsGo) {
    Module().SetupData.UseExpireDate = false;
    auto& f = Open<TDocumentProbe>();
    EXPECT_EQ(f.G.Columns().size(), 6u);
    EXPECT_EQ(f.G.Columns()[2].FieldName, "Unit_id");
}

TEST_P(DocumentFormTest, AnArabicSessionHearsTheEngineInArabic) {
    tallyra::testing::TScreenSession arabic(Session(), true);
    arabic.LoginStaff();
    auto& f = arabic.Open<TDocumentProbe>();
    arabic.Ui().Click(f.btnSave);
    AddLine(arabic.Ui(), f, "A1", "3");
    Conn().Db().Execute("Update Items_stock Set Qty_out = 3 Where Item_id = 'A1'");
    arabic.Ui().Click(f.btnDel2);
    ASSERT_EQ(arabic.Ui().Dialogs().size(), 1u);
    EXPECT_EQ(arabic.Ui().Dialogs().back().Text, "هل تريد حذف السجل الحالي :أرز مصري ؟");
    arabic.Ui().Answer(mrYes);
    const std::string refusal = TakeMessage(arabic.Ui());
    EXPECT_NE(refusal.find("[AddToStock]"), std::string::npos);
    EXPECT_NE(refusal.find("رصيد"), std::string::npos) << refusal;
    EXPECT_EQ(Count("Trans_b"), 1);
    Conn().Db().Execute("Update Items_stock Set Qty_out = 0 Where Item_id = 'A1'");
    arabic.Ui().Click(f.btnDel2);
    arabic.Ui().Answer(mrNo);
    EXPECT_EQ(Count("Trans_b"), 1);
    arabic.Ui().Click(f.btnDel2);
    arabic.Ui().Answer(mrYes);
    EXPECT_EQ(Count("Trans_b"), 0);
    EXPECT_EQ(StockOf("A1"), Currency());
}

TEST_P(DocumentFormTest, TheStockVouchersSwitches) {
    // No Open test; Add only while the voucher has a line; an empty header kept on close.
    Session().LoginStaff({{"DocumentProbe", false, true, true, true}});
    auto& f = Open<tallyra::testing::TSwitchedProbe>();
    EXPECT_EQ(TakeMessage(), "");
    Ui().Click(f.btnSave);
    EXPECT_FALSE(f.btnAdd.Enabled);
    AddLine(Ui(), f, "A1", "1");
    EXPECT_TRUE(f.btnAdd.Enabled);
    Ui().Click(f.btnAdd);
    Ui().Click(f.btnSave);
    Ui().CloseForm(f);
    EXPECT_EQ(Count("Trans_a"), 2);
}

TEST_P(DocumentFormTest, SpaceInTheVendorCodeBoxOpensTheVendorPicker) {
    auto& f = Open<TDocumentProbe>();
    EXPECT_TRUE(f.xVendor_code.SpaceIsKey);
    Ui().Key(f.xVendor_code, "Space");
    auto* vendors = dynamic_cast<TUniFormSelectVendor*>(tallyra::testing::ShownForm(Module(), "FormSelectVendor"));
    ASSERT_NE(vendors, nullptr);
    vendors->List.Locate("Vendor_id", Variant(1));
    Ui().Click(vendors->btnOk);
    EXPECT_EQ(f.db1.FieldByName("Vendor_id").AsInteger(), 1);
    EXPECT_EQ(f.xVendor_code.Text(), "V1");
    Ui().Click(f.btnSave);
    EXPECT_EQ(Count("Trans_a", "Vendor_id = 1"), 1);
}

TEST_P(DocumentFormTest, AFurtherListAndATableWithoutAType) {
    auto& f = Open<TRequestProbe>();
    Ui().Click(f.btnSave);
    EXPECT_EQ(f.CurrentNumber(), 1);
    // Numbered over the table: another store's request counts.
    Conn().Db().Execute("Insert Into Purchase_a_REQ (Store_id, Trans_id, Trans_date) Values (2, 5, 20240101)");
    Ui().Click(f.btnAdd);
    Ui().Click(f.btnSave);
    EXPECT_EQ(f.CurrentNumber(), 6);
    // The vendors: their own toolbar, the member's check of a repeated vendor.
    for (const char* vendor : {"1", "1"}) {
        Ui().Click(f.btnAdd3);
        Ui().EditCell(f.G3, f.db3.RecNo() - 1, 0, vendor);
        Ui().Click(f.btnSave3);
    }
    EXPECT_EQ(TakeMessage(), "Repeated vendor code.");
    Ui().Click(f.btnCancel3);
    EXPECT_EQ(Count("Purchase_Offers_Vend_Req", "Trans_id = 6 And Store_id = 1"), 1);
    // A request with vendors but no lines is no empty header: closing keeps it.
    Ui().CloseForm(f);
    EXPECT_EQ(Count("Purchase_a_REQ", "Trans_id = 6"), 1);
    EXPECT_EQ(Count("Purchase_a_REQ", "Trans_id = 1"), 1);  // not current when closed
    // Lines numbered in 16 bits stop at 32767 with a clear text.
    auto& g = Open<TRequestProbe>();
    Ui().Click(g.btnCancel);
    Ui().Click(g.btnLast);
    ASSERT_EQ(g.CurrentNumber(), 6);
    Conn().Db().Execute(
        "Insert Into Purchase_b_REQ (Store_id, Trans_id, Row_id, Item_id, Unit_id, Qty) Values (1, 6, 32767, 'A1', 1, "
        "1)");
    Ui().Click(g.btnRefresh);
    Ui().Click(g.btnAdd2);
    Ui().EditCell(g.G, g.db2.RecNo() - 1, 0, "A2");
    Ui().Click(g.btnSave2);
    EXPECT_EQ(TakeMessage(), "The document has reached its largest number of lines (32767).");
    Ui().Click(g.btnCancel2);
    // Deleted by flag, lines and vendors kept.
    Ui().Click(g.btnDel);
    EXPECT_EQ(Ui().Dialogs().back().Text, "Attempt to delete request number (6).");
    Ui().Answer(mrYes);
    EXPECT_EQ(Count("Purchase_a_REQ", "Trans_id = 6 And Deleted = 1"), 1);
    EXPECT_EQ(Count("Purchase_b_REQ", "Trans_id = 6"), 1);
    EXPECT_EQ(Count("Purchase_Offers_Vend_Req", "Trans_id = 6"), 1);
}

TALLYRA_DB_ENGINES(DocumentFormTest);
