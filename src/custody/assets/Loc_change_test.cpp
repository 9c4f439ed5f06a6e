// The location change screen: only available assets, an unchanged location writing
// nothing, two moves leaving one move row with the last move, the master's location fixed
// after the first move, Find, a location the list does not hold, and an asset checked out
// meanwhile.
#include "custody/assets/Loc_change.h"

#include <gtest/gtest.h>

#include "common/DateTexts.h"
#include "custody/assets/AssetMovesTestSupport.h"
#include "custody/assets/Asset_Edit.h"
#include "custody/staff/Ask_For.h"

using namespace tallyra;
using namespace tallyra::ui;

namespace {

class LocChangeTest : public tallyra::testing::AssetMovesTest {
protected:
    void SetUp() override {
        AssetMovesTest::SetUp();
        if (IsSkipped()) return;
        Db().Execute("Insert Into L04 (Item_id, Name_a, Name_e, Parent_id) Values (3, 'المخزن', 'Store room', 0)");
    }
    void Choose(TLocChange& f, int key) { ChooseKey(Session(), f.cmbLocation_id, key); }
    std::string Moves() {
        std::string out;
        db::RecordSet rs =
            Db().Query("Select Asset_id, Trans_id, Trans_date, Location_1, Location_2 From Trans_2 Order By Asset_id");
        for (size_t r = 0; r < rs.RowCount(); ++r) {
            out += out.empty() ? "" : "; ";
            for (int c = 0; c < 5; ++c) out += (c ? "/" : "") + rs.Value(r, c).AsString();
        }
        return out;
    }
    int Location(int id) { return Db().Scalar("Select Location_id From Assets Where Asset_id = ?", {id}).AsInt(); }
};

TEST_P(LocChangeTest, MovesKeepOneRowWithTheLastMove) {
    Add(1, {.location = 1});
    Add(2, {.status = 1});
    Add(3, {.location = 2});
    LoginStaff();
    auto& f = Show<TLocChange>(ShowLocChange);
    EXPECT_EQ(f.DataSet().RecordCount(), 2);  // the checked-out asset is not here
    EXPECT_FALSE(f.btnAdd.Visible());
    EXPECT_FALSE(f.btnDel.Visible());
    // The same location saved: nothing is written.
    Choose(f, 2);
    Choose(f, 1);
    Ui().Click(f.btnSave);
    EXPECT_EQ(TakeMessage(), "");
    EXPECT_EQ(Moves(), "");
    // A to B, then B to C: one row, the first move's number and day, the last move's places.
    Choose(f, 2);
    Ui().Click(f.btnSave);
    EXPECT_EQ(TakeMessage(), "");
    EXPECT_EQ(Moves(), "1/1/" + std::to_string(TodayIntDate()) + "/1/2");
    Db().Execute("Update Trans_2 Set Trans_date = 20240101");
    Choose(f, 3);
    Ui().Click(f.btnSave);
    EXPECT_EQ(TakeMessage(), "");
    EXPECT_EQ(Moves(), "1/1/20240101/2/3");
    EXPECT_EQ(Location(1), 3);
    ExpectAudited();
    // The master no longer lets the location be chosen.
    auto& master = Show<TAssetEdit>(ShowAssetEdit);
    Ui().Run([&] { master.FindAsset(1); });
    EXPECT_TRUE(master.cmbLocation.ReadOnly());
    Ui().Run([&] { master.FindAsset(3); });
    EXPECT_FALSE(master.cmbLocation.ReadOnly());
}

TEST_P(LocChangeTest, FindRefreshAndRefusals) {
    Add(1, {});
    Add(2, {.status = 2});
    Add(3, {});
    LoginStaff();
    auto& f = Show<TLocChange>(ShowLocChange);
    auto find = [&](const char* number) {
        Ui().Click(f.btnFind);
        auto& ask = Module().Form<TUniFormAskFor>();
        Type(ask.F1, number);
        Ui().Click(ask.btnOk);
        return TakeMessage();
    };
    EXPECT_EQ(find("3"), "");
    EXPECT_EQ(f.xAsset_id.Text(), "3");
    EXPECT_EQ(find("2"), "Record not found.");  // sold
    EXPECT_EQ(find("77"), "Record not found.");
    EXPECT_EQ(f.xAsset_id.Text(), "3");
    // Refresh comes back to the same asset.
    Ui().Click(f.btnRefresh);
    EXPECT_EQ(f.xAsset_id.Text(), "3");

    // A location the list does not hold, as a tampered browser might send it.
    Ui().Run([&] {
        f.DataSet().Edit();
        f.DataSet().FieldByName("Location_id").SetValue(9);
    });
    Ui().Click(f.btnSave);
    EXPECT_EQ(TakeMessage(), "The location is not in the list.");
    Ui().Click(f.btnCancel);
    EXPECT_EQ(Location(3), 1);
    // Checked out by another session while shown here: refused, nothing written.
    Choose(f, 2);
    {
        auto other = Session().Database().Connect();
        db::TransactionGuard unit(*other);
        other->LockForUnit("asset:3");
        other->Execute("Update Assets Set Status_id = 1 Where Asset_id = 3");
        other->Execute("Insert Into Trans_3 (Asset_id, Trans_id, Emp_id, Date_out) Values (3, 1, 2, 20240301)");
        unit.Commit();
    }
    Ui().Click(f.btnSave);
    EXPECT_EQ(TakeMessage(), "This asset is no longer available.");
    EXPECT_EQ(Location(3), 1);
    EXPECT_EQ(Moves(), "");
    ExpectAudited();
}

TALLYRA_DB_ENGINES(LocChangeTest);

}  // namespace
