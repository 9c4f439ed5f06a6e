// The removal screen: the removals of the schedule's case table made through the screen,
// No then Yes, the refusals in their order writing nothing, locked removals kept, the
// screen closing when the asset's schedule is gone or nothing remains, and the voucher.
#include "custody/assets/Asset_Remove.h"

#include <gtest/gtest.h>

#include "common/DateTexts.h"
#include "custody/assets/AssetMovesTestSupport.h"
#include "custody/assets/Asset_Select.h"
#include "reports/PrintTestSupport.h"

using namespace tallyra;
using namespace tallyra::ui;

namespace {

class AssetRemoveTest : public tallyra::testing::AssetMovesTest {
protected:
    // Four pieces of 1000 with a salvage of 100 over three years from 2022-01-01.
    void AddFourPieces(int id = 1) {
        Add(id, {.start = "1000",
                 .salvage = "100",
                 .life = 3,
                 .method = kStraightLine,
                 .qty = "4",
                 .depDate = 20220101,
                 .name = "Chairs"});
    }
    void Fill(TAssetRemove& f, const std::string& asset, const std::string& qty, const std::string& date) {
        Type(f.xAsset_id, asset);
        Type(f.xRemoved_Qty, qty);
        Type(f.xTrans_Date, date);
    }
    // Save, the question answered; the message that followed ("" for none).
    std::string Save(TAssetRemove& f, TModalResult answer) {
        Ui().Click(f.btnSave);
        auto dialogs = Ui().Dialogs();
        if (dialogs.empty() || dialogs.back().Text != "this transaction can't be rolled back, Proceed ")
            return TakeMessage();
        Ui().Answer(answer);
        return TakeMessage();
    }
    std::string Removals() {
        std::string out;
        db::RecordSet rs = Db().Query(
            "Select Asset_id, Trans_id, Trans_Date, Trans_Pos, Removed_Qty, Locked From Trans_4 Order By "
            "Trans_id");
        for (size_t r = 0; r < rs.RowCount(); ++r) {
            out += out.empty() ? "" : "; ";
            for (int c = 0; c < 6; ++c)
                out += (c ? "/" : "") +
                       (c == 4 ? rs.Value(r, c).AsCurrency().ToString() : std::to_string(rs.Value(r, c).AsInt()));
        }
        return out;
    }
};

TEST_P(AssetRemoveTest, RemovalsReplanThroughTheScreen) {
    AddFourPieces();
    LoginStaff();
    auto& f = Show<TAssetRemove>(ShowAssetRemove);
    // A new removal dated today; the asset from the picker of available assets.
    ASSERT_EQ(f.DataSet().State(), TDataSetState::dsInsert);
    EXPECT_EQ(f.xTrans_Date.Text(), IntDateToText(TodayIntDate(), false));
    Ui().Click(f.btnAsset);
    Ui().DblClickRow(Module().Form<TAssetSelect>().G, 0);
    EXPECT_EQ(f.xAssetN.Text(), "Chairs");
    EXPECT_EQ(f.xCqty.Text(), "4");
    Type(f.xRemoved_Qty, "1");
    Type(f.xTrans_Date, "20230601");
    // No: stored unlocked, nothing else changes.
    const std::vector<std::string> before = StoredRows(1);
    EXPECT_EQ(Save(f, mrNo), "");
    EXPECT_EQ(Removals(), "1/1/20230601/0/1/0");
    EXPECT_EQ(StoredRows(1), before);
    EXPECT_EQ(AssetValues(1), "salvage 100, qty 4, locked 0");
    // Edited and saved with Yes: applied from its own position.
    Type(f.xRemoved_Qty, "1");
    EXPECT_EQ(Save(f, mrYes), "");
    EXPECT_EQ(Removals(), "1/1/20230601/1/1/1");
    EXPECT_EQ(StoredRows(1),
              (std::vector<std::string>{"20230101 300/300/700", "20240101 225/525/300", "20250101 225/750/75"}));
    EXPECT_EQ(AssetValues(1), "salvage 75, qty 3, locked 1");
    EXPECT_EQ(f.xCqty.Text(), "3");
    ExpectAudited();
    // A confirmed removal is neither edited nor deleted.
    Ui().Run([&] { f.DataSet().Edit(); });
    EXPECT_EQ(TakeMessage(), "Edit not allowed");
    Ui().Click(f.btnDel);
    EXPECT_EQ(TakeMessage(), "Edit not allowed");

    // One more at the same position counts the earlier one; one after the last row re-plans
    // nothing, but the piece takes its share of the salvage value.
    struct Step {
        const char* date;
        std::vector<std::string> rows;
        const char* values;
    };
    for (const Step& s : {
             Step{"20230901",
                  {"20230101 300/300/700", "20240101 150/450/200", "20250101 150/600/50"},
                  "salvage 50, qty 2, locked 1"},
             Step{"20260101",
                  {"20230101 300/300/700", "20240101 150/450/200", "20250101 150/600/50"},
                  "salvage 25, qty 1, locked 1"},
         }) {
        SCOPED_TRACE(s.date);
        Ui().Click(f.btnAdd);
        Fill(f, "1", "1", s.date);
        EXPECT_EQ(Save(f, mrYes), "");
        EXPECT_EQ(StoredRows(1), s.rows);
        EXPECT_EQ(AssetValues(1), s.values);
        ExpectAudited();
    }
    EXPECT_EQ(Removals(), "1/1/20230601/1/1/1; 1/2/20230901/1/1/1; 1/3/20260101/0/1/1");
}

// A draft removal another user moved to other assets (or raised) while this screen showed
// it is not confirmed on the rows the screen read: the confirmation is refused, nothing is
// removed from either asset, and the draft stays as the other user left it.
TEST_P(AssetRemoveTest, ADraftChangedByAnotherUserIsNotConfirmedOnItsOldRows) {
    AddFourPieces(1);
    AddFourPieces(2);
    LoginStaff();
    const char* const changes[] = {"Asset_id = 2", "Removed_Qty = 2"};
    for (const char* change : changes) {
        SCOPED_TRACE(change);
        auto& f = Show<TAssetRemove>(ShowAssetRemove);
        Fill(f, "1", "1", "20230601");
        ASSERT_EQ(Save(f, mrNo), "");
        const int draft = f.DataSet().FieldByName("Trans_id").AsInteger();
        Db().Execute(std::string("Update Trans_4 Set ") + change + " Where Trans_id = ?", {draft});
        const std::string moved = Removals();
        const std::vector<std::string> rows1 = StoredRows(1), rows2 = StoredRows(2);
        Type(f.xRemoved_Qty, "1");
        EXPECT_EQ(Save(f, mrYes), "This record was changed or deleted by another user.");
        EXPECT_EQ(Removals(), moved);
        EXPECT_EQ(StoredRows(1), rows1);
        EXPECT_EQ(StoredRows(2), rows2);
        EXPECT_EQ(AssetValues(1), "salvage 100, qty 4, locked 0");
        EXPECT_EQ(AssetValues(2), "salvage 100, qty 4, locked 0");
        ExpectAudited();
        Ui().Run([&] { f.DataSet().Cancel(); });
        Ui().CloseForm(f);
        Db().Execute("Delete From Trans_4");
    }
}

// A second removal periods after the first re-plans from the value the first left: the
// rows between the two stay as the first re-plan wrote them, and the audit reads them so.
TEST_P(AssetRemoveTest, RemovalsAtLaterPeriodsReplanFromTheValueLeft) {
    Add(1, {.start = "1200", .salvage = "0", .life = 6, .method = kStraightLine, .unit = kMonth, .qty = "4",
            .depDate = 20220101});
    LoginStaff();
    auto& f = Show<TAssetRemove>(ShowAssetRemove);
    Fill(f, "1", "1", "20220215");
    EXPECT_EQ(Save(f, mrYes), "");
    Ui().Click(f.btnAdd);
    Fill(f, "1", "1", "20220415");
    EXPECT_EQ(Save(f, mrYes), "");
    EXPECT_EQ(Removals(), "1/1/20220215/1/1/1; 1/2/20220415/3/1/1");
    EXPECT_EQ(StoredRows(1), (std::vector<std::string>{"20220201 200/200/1000", "20220301 150/350/600",
                                                       "20220401 150/500/450", "20220501 100/600/200",
                                                       "20220601 100/700/100", "20220701 100/800/0"}));
    ExpectAudited();
    // A value between the two re-plans that follows neither is named.
    Db().Execute("Update Trans_1 Set Cur_Val = 850 Where Asset_id = 1 And Trans_id = 2");
    EXPECT_FALSE(tallyra::testing::AssetsAudited(Db()));
}

TEST_P(AssetRemoveTest, RefusalsInTheirOrderWriteNothing) {
    AddFourPieces(1);
    Add(2, {.qty = "1"});
    Add(3, {.qty = "4", .status = 1});
    AddFourPieces(4);
    Db().Execute("Insert Into Trans_4 (Asset_id, Trans_id, Trans_Date, Removed_Qty) Values (1, 1, 20240601, 1)");
    LoginStaff();
    auto& f = Show<TAssetRemove>(ShowAssetRemove);
    const std::vector<std::string> rows = StoredRows(1);
    struct Case {
        const char *asset, *qty, *date, *message;
    };
    for (const Case& c : {
             Case{"1", "1", "0", "Invalid date value. Type it as dd-mm-yyyy."},
             Case{"1", "1", "20240231", "Invalid date value. Type it as dd-mm-yyyy."},
             Case{"1", "1", "20240501", "Found Transactions with later date"},
             Case{"99", "1", "20240701", "Invalid asset name"},
             Case{"3", "1", "20240701", "Asset must be available"},
             Case{"2", "0.5", "20240701", "Current Qty must be greater than one"},
             Case{"1", "4", "20240701", "Invalid removed qty value"},
             Case{"1", "0", "20240701", "Invalid removed qty value"},
             Case{"1", "1.00001", "20240701", "Invalid removed qty value"},
             Case{"4", "1", "20221231",
                  "Transaction date is less that 1st depreciation date\nplease use Assets window"},
         }) {
        SCOPED_TRACE(std::string(c.asset) + " " + c.qty + " " + c.date);
        Fill(f, c.asset, c.qty, c.date);
        EXPECT_EQ(Save(f, mrYes), c.message);
        EXPECT_EQ(Count("Trans_4"), 1);
        EXPECT_EQ(StoredRows(1), rows);
        EXPECT_EQ(AssetValues(1), "salvage 100, qty 4, locked 0");
    }
    ExpectAudited();
    // An asset whose schedule is gone: the save is abandoned and the screen closes.
    Db().Execute("Delete From Trans_1 Where Asset_id = 2");
    Db().Execute("Update Assets Set Qty = 3 Where Asset_id = 2");
    Fill(f, "2", "1", "20240701");
    Save(f, mrYes);
    EXPECT_EQ(Count("Trans_4"), 1);
    EXPECT_FALSE(Shown("AssetRemove"));
}

TEST_P(AssetRemoveTest, CancelDeleteAndPrint) {
    AddFourPieces();
    tallyra::testing::InstallShippedLayouts(Session());
    LoginStaff();
    auto& f = Show<TAssetRemove>(ShowAssetRemove);
    Fill(f, "1", "1", "20230601");
    ASSERT_EQ(Save(f, mrNo), "");
    const auto run = tallyra::testing::ClickPrintIn(Session(), f.btnPrint);
    ASSERT_TRUE(run.printed) << run.message;
    EXPECT_NE(run.text.find("Chairs"), std::string::npos) << run.text;
    // An unlocked removal is deleted without any effect; Cancel then leaves the screen.
    Ui().Click(f.btnDel);
    EXPECT_EQ(Answer(mrYes), "This record will be deleted ");
    EXPECT_EQ(Count("Trans_4"), 0);
    Ui().Click(f.btnAdd);
    Ui().Click(f.btnCancel);
    EXPECT_FALSE(Shown("AssetRemove"));
    EXPECT_EQ(AssetValues(1), "salvage 100, qty 4, locked 0");
    ExpectAudited();
}

TALLYRA_DB_ENGINES(AssetRemoveTest);

}  // namespace
