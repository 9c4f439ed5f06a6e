// The check-out and check-in screens: a check-out through the pickers and its check-in,
// the refusals of both saves leaving the tables as they were, moving and deleting open
// check-outs on either screen, closed rows kept, the names by language and the voucher.
#include "custody/assets/Asset_checkout.h"

#include "common/UniFormCalendar.h"
#include "masterdata/MasterDataTestSupport.h"

#include <gtest/gtest.h>

#include "custody/assets/AssetMovesTestSupport.h"
#include "custody/assets/Asset_Edit.h"
#include "custody/assets/Asset_Select.h"
#include "custody/assets/Asset_checkin.h"
#include "custody/staff/Emp_choose.h"
#include "engine/BusinessRuleAudit.h"
#include "reports/PrintTestSupport.h"

using namespace tallyra;
using namespace tallyra::ui;
using tallyra::testing::TScreenSession;

namespace {

class AssetCheckoutTest : public tallyra::testing::AssetMovesTest {
protected:
    // A new check-out's asset, employee and date typed.
    void Fill(TScreenSession& s, TAssetcheckout& f, const std::string& asset, const std::string& emp,
              const std::string& date) {
        TypeIn(s, f.xAsset_id, asset);
        TypeIn(s, f.xEmp_id, emp);
        TypeIn(s, f.xDate_out, date);
    }
    void Fill(TAssetcheckout& f, const std::string& asset, const std::string& emp, const std::string& date) {
        Fill(Session(), f, asset, emp, date);
    }
    // Asset 1 checked out to employee 2 on 2024-03-01 (number 1).
    void CheckOutOne() {
        Db().Execute("Insert Into Trans_3 (Asset_id, Trans_id, Emp_id, Date_out) Values (1, 1, 2, 20240301)");
        Db().Execute("Update Assets Set Status_id = 1 Where Asset_id = 1");
    }
};

// A check-out date picked in the Hijri calendar is kept as the Gregorian day it names.
TEST_P(AssetCheckoutTest, AHijriPickIsStoredAsItsGregorianDay) {
    Add(1, {.name = "Laptop"});
    LoginStaff();
    auto& out = Show<TAssetcheckout>(ShowAssetcheckout);
    Type(out.xAsset_id, "1");
    Type(out.xEmp_id, "2");
    Ui().Click(out.btnDate_out);
    auto* calendar = dynamic_cast<TTUniFormCalendar*>(tallyra::testing::ShownForm(Module(), "TUniFormCalendar"));
    ASSERT_NE(calendar, nullptr);
    Ui().SetItemIndex(calendar->G, 1);
    Ui().Change(calendar->G);
    for (auto [box, text] : {std::pair{&calendar->edtDay, "21"}, std::pair{&calendar->edtMonth, "8"},
                             std::pair{&calendar->edtYear, "1445"}})
        Type(*box, text);
    Ui().Click(calendar->btnOk);
    Ui().Click(out.btnSave);
    EXPECT_EQ(TakeMessage(), "");
    EXPECT_EQ(Checkouts(), "1/1/2/20240301/0");  // 21 Shaban 1445, not 14450821
    ExpectAudited();
}

// Check-out and check-in dates typed in the Hijri calendar are kept as the Gregorian days
// they name, as every date box keeps its dates, whatever its column is called.
TEST_P(AssetCheckoutTest, HijriTypedDatesAreStoredAsTheirGregorianDays) {
    Add(1, {.name = "Laptop"});
    LoginStaff();
    auto& out = Show<TAssetcheckout>(ShowAssetcheckout);
    Fill(out, "1", "2", "14450821");
    Ui().Click(out.btnSave);
    EXPECT_EQ(TakeMessage(), "");
    EXPECT_EQ(Checkouts(), "1/1/2/20240301/0");  // 21 Shaban 1445
    ExpectAudited();
    auto& in = Show<TAssetcheckin>(ShowAssetcheckin);
    Type(in.xDate_in, "14450825");
    Ui().Click(in.btnSave);
    EXPECT_EQ(Answer(mrYes), "Confirm Asset (Laptop) check in");
    EXPECT_EQ(TakeMessage(), "");
    EXPECT_EQ(Checkouts(), "1/1/2/20240301/20240305");
    ExpectAudited();
}

TEST_P(AssetCheckoutTest, ACheckOutThroughThePickersAndItsCheckIn) {
    Add(1, {.name = "Laptop"});
    Add(2, {.status = 2});
    LoginStaff();
    auto& out = Show<TAssetcheckout>(ShowAssetcheckout);
    // The screen opens on a new check-out.
    ASSERT_EQ(out.DataSet().State(), TDataSetState::dsInsert);
    Ui().Click(out.btnAsset);
    TAssetSelect& assets = Module().Form<TAssetSelect>();
    ASSERT_EQ(Ui().Rows(assets.G, 0, 10).size(), 1u);  // available assets only
    Ui().DblClickRow(assets.G, 0);
    Ui().Click(out.btnEmp);
    Ui().DblClickRow(Module().Form<TEmpChoose>().G, 1);
    Type(out.xDate_out, "20240301");
    EXPECT_EQ(out.xAsset_N.Text(), "Laptop");
    EXPECT_EQ(out.xEmp_Name.Text(), "Ali Hassan");
    Ui().Click(out.btnSave);
    EXPECT_EQ(TakeMessage(), "");
    EXPECT_EQ(Checkouts(), "1/1/2/20240301/0");
    EXPECT_EQ(State(1), 1);
    ExpectAudited();

    // The check-in screen: only the date of an open row is entered; the save asks first.
    auto& in = Show<TAssetcheckin>(ShowAssetcheckin);
    EXPECT_FALSE(in.btnAdd.Visible());
    EXPECT_TRUE(in.xDate_in.Enabled());
    Type(in.xDate_in, "20240301");  // the same day
    Ui().Click(in.btnSave);
    EXPECT_EQ(Answer(mrNo), "Confirm Asset (Laptop) check in");
    EXPECT_EQ(Checkouts(), "1/1/2/20240301/0");
    Ui().Click(in.btnSave);
    EXPECT_EQ(Answer(mrYes), "Confirm Asset (Laptop) check in");
    EXPECT_EQ(TakeMessage(), "");
    EXPECT_EQ(Checkouts(), "1/1/2/20240301/20240301");
    EXPECT_EQ(State(1), 0);
    EXPECT_FALSE(in.xDate_in.Enabled());
    ExpectAudited();
    // The master opens on it showing it available.
    EXPECT_EQ(Show<TAssetEdit>(ShowAssetEdit).lblStatusName.Caption(), "Available");

    // A closed check-out is neither edited nor deleted, on either screen.
    Ui().Click(out.btnFirst);
    Ui().Run([&] { out.DataSet().Edit(); });
    EXPECT_EQ(TakeMessage(), "Edit or delete not permitted");
    Ui().Click(out.btnDel);
    EXPECT_EQ(TakeMessage(), "Edit or delete not permitted");
    Ui().Click(in.btnDel);
    EXPECT_EQ(TakeMessage(), "This asset has been checked in");
    EXPECT_EQ(Checkouts(), "1/1/2/20240301/20240301");
    ExpectAudited();
}

TEST_P(AssetCheckoutTest, CheckOutRefusalsWriteNothing) {
    Add(1, {});
    Add(2, {.status = 1});
    Add(3, {.status = 2});
    Add(4, {.status = 3});
    LoginStaff();
    auto& f = Show<TAssetcheckout>(ShowAssetcheckout);
    struct Case {
        const char *asset, *emp, *date, *message;
    };
    for (const Case& c : {
             // A date naming no day is refused as it is typed, as in every date box.
             Case{"1", "2", "0", "Invalid date value. Type it as dd-mm-yyyy."},
             Case{"1", "2", "20240230", "Invalid date value. Type it as dd-mm-yyyy."},
             Case{"1", "0", "20240301", "Invalid employee number"},
             Case{"1", "99", "20240301", "Invalid employee number"}, Case{"0", "2", "20240301", "Invalid asset number"},
             Case{"99", "2", "20240301", "Invalid asset number"},
             Case{"2", "2", "20240301", "please select available asset"},  // checked out
             Case{"3", "2", "20240301", "please select available asset"},  // sold
             Case{"4", "2", "20240301", "please select available asset"},  // scrapped
         }) {
        SCOPED_TRACE(std::string(c.asset) + " " + c.emp + " " + c.date);
        Fill(f, c.asset, c.emp, c.date);
        Ui().Click(f.btnSave);
        EXPECT_EQ(TakeMessage(), c.message);
        EXPECT_EQ(Count("Trans_3", "Trans_id < 100"), 0);
    }
    EXPECT_EQ(Count("Assets", "Status_id = Asset_id - 1"), 4);
    // Past the last number the table holds: refused, the asset's claim rolled back.
    Db().Execute(
        "Insert Into Trans_3 (Asset_id, Trans_id, Emp_id, Date_out, Date_in) Values (1, 32767, 2, 20230101, 20230102)");
    Fill(f, "1", "2", "20240301");
    Ui().Click(f.btnSave);
    EXPECT_EQ(TakeMessage(), "The number must be between 1 and 32767.");
    EXPECT_EQ(State(1), 0);
    // An Arabic session reads the refusal in Arabic and the employees' Arabic names.
    TScreenSession arabic(Session(), true);
    arabic.LoginStaff({}, 3, "omar");
    auto& a = Show<TAssetcheckout>(arabic, ShowAssetcheckout);
    Fill(arabic, a, "2", "1", "20240301");
    EXPECT_EQ(a.xEmp_Name.Text(), "أحمد علي");
    arabic.Ui().Click(a.btnSave);
    EXPECT_EQ(TakeMessageIn(arabic), "من فضلك اختار اصل متاح");
    ExpectAudited();
}

// A check-in saved from a screen opened before another user moved its check-out to another
// asset, or re-dated it, is refused: the row is not closed by the screen's old copy, and
// the moved asset stays checked out by the open row. Read again, it is checked in.
TEST_P(AssetCheckoutTest, ACheckInOfARowChangedMeanwhileIsRefused) {
    Add(1, {});
    Add(2, {});
    Add(3, {});
    LoginStaff();
    TScreenSession other(Session(), false);
    other.LoginStaff({}, 3, "omar");
    auto& moved = Show<TAssetcheckout>(other, ShowAssetcheckout);
    Fill(other, moved, "1", "2", "20240301");
    other.Ui().Click(moved.btnSave);
    ASSERT_EQ(TakeMessageIn(other), "");
    struct Case {
        const char *name, *box, *typed, *stored;
    };
    for (const Case& c : {Case{"moved to another asset", "asset", "2", "2/1/2/20240301/0"},
                          Case{"re-dated", "date", "20240310", "2/1/2/20240310/0"}}) {
        SCOPED_TRACE(c.name);
        auto& in = Show<TAssetcheckin>(ShowAssetcheckin);
        Type(in.xDate_in, "20240305");
        TypeIn(other, std::string(c.box) == "asset" ? moved.xAsset_id : moved.xDate_out, c.typed);
        other.Ui().Click(moved.btnSave);
        ASSERT_EQ(TakeMessageIn(other), "");
        Ui().Click(in.btnSave);
        Answer(mrYes);
        EXPECT_EQ(TakeMessage(), "This record was changed or deleted by another user.");
        EXPECT_EQ(Checkouts(), c.stored);
        EXPECT_EQ(State(1) * 100 + State(2) * 10 + State(3), 10);
        ExpectAudited();
        Ui().Click(in.btnCancel);
        Ui().CloseForm(in);
    }
}

TEST_P(AssetCheckoutTest, MovingAndDeletingOpenCheckOuts) {
    Add(1, {});
    Add(2, {});
    LoginStaff();
    auto& f = Show<TAssetcheckout>(ShowAssetcheckout);
    Fill(f, "1", "2", "20240301");
    Ui().Click(f.btnSave);
    ASSERT_EQ(TakeMessage(), "");
    // Moved to another available asset: the first is free again, the second out.
    Type(f.xAsset_id, "2");
    Ui().Click(f.btnSave);
    EXPECT_EQ(TakeMessage(), "");
    EXPECT_EQ(Checkouts(), "2/1/2/20240301/0");
    EXPECT_EQ(State(1) * 10 + State(2), 1);
    ExpectAudited();
    // Deleted on the check-out screen: the asset is free.
    Ui().Click(f.btnDel);
    EXPECT_EQ(Answer(mrYes), "This record will be deleted ");
    EXPECT_EQ(TakeMessage(), "");
    EXPECT_EQ(Checkouts(), "");
    EXPECT_EQ(State(2), 0);
    ExpectAudited();
    // Cancel with no check-out left closes the screen.
    Ui().Click(f.btnAdd);
    Ui().Click(f.btnCancel);
    EXPECT_FALSE(Shown("Assetcheckout"));

    // Deleted on the check-in screen: the asset is free too.
    CheckOutOne();
    auto& in = Show<TAssetcheckin>(ShowAssetcheckin);
    Ui().Click(in.btnDel);
    EXPECT_EQ(Answer(mrYes), "This record will be deleted ");
    EXPECT_EQ(TakeMessage(), "");
    EXPECT_EQ(Checkouts(), "");
    EXPECT_EQ(State(1), 0);
    ExpectAudited();
}

TEST_P(AssetCheckoutTest, ACheckOutNeverFallsInsideAnother) {
    Add(1, {});
    // With employee 2 from 1 to 10 March.
    Db().Execute(
        "Insert Into Trans_3 (Asset_id, Trans_id, Emp_id, Date_out, Date_in) Values (1, 1, 2, 20240301, 20240310)");
    LoginStaff();
    auto& f = Show<TAssetcheckout>(ShowAssetcheckout);
    const std::string inside = "The asset was with an employee on that date: the check-out falls inside an earlier one";
    for (const char* date : {"20240305", "20240301", "20240220"}) {
        SCOPED_TRACE(date);
        Fill(f, "1", "2", date);
        Ui().Click(f.btnSave);
        EXPECT_EQ(TakeMessage(), inside);
        EXPECT_EQ(Checkouts(), "1/1/2/20240301/20240310");
        EXPECT_EQ(State(1), 0);
    }
    // Handed over again on the day it came back.
    Fill(f, "1", "2", "20240310");
    Ui().Click(f.btnSave);
    EXPECT_EQ(TakeMessage(), "");
    EXPECT_EQ(Checkouts(), "1/1/2/20240301/20240310; 1/2/2/20240310/0");
    ExpectAudited();
    // Nor can its date be moved back into the earlier period.
    Type(f.xDate_out, "20240309");
    Ui().Click(f.btnSave);
    EXPECT_EQ(TakeMessage(), inside);
    EXPECT_EQ(Checkouts(), "1/1/2/20240301/20240310; 1/2/2/20240310/0");
    EXPECT_EQ(State(1), 1);
    ExpectAudited();
}

TEST_P(AssetCheckoutTest, TheAuditNamesTwoCheckOutsOnOneDay) {
    Add(1, {});
    Add(2, {});
    Db().Execute(
        "Insert Into Trans_3 (Asset_id, Trans_id, Emp_id, Date_out, Date_in) Values (1, 1, 2, 20240301, 20240310), "
        "(1, 2, 2, 20240310, 20240312), (2, 3, 2, 20240301, 20240310), (2, 4, 2, 20240305, 20240320)");
    EXPECT_EQ(DescribeBreaches(AuditBusinessRules(Db(), {"asset-one-check-out-a-day"})),
              "asset-one-check-out-a-day: asset_id 2, trans_id 3, later_trans_id 4\n");
}

TEST_P(AssetCheckoutTest, CheckInRefusals) {
    LoginStaff();
    // No check-outs at all: said once, the screen stays empty.
    auto& empty = Show<TAssetcheckin>(ShowAssetcheckin);
    EXPECT_EQ(TakeMessage(), "No checked out assets");
    EXPECT_TRUE(empty.DataSet().IsEmpty());
    Ui().CloseForm(empty);

    Add(1, {});
    CheckOutOne();
    auto& in = Show<TAssetcheckin>(ShowAssetcheckin);
    EXPECT_EQ(TakeMessage(), "");
    for (auto [typed, message] : {std::pair{"20240229", "Check in can't be prior check out date"},
                                  std::pair{"0", "Invalid date value. Type it as dd-mm-yyyy."},
                                  std::pair{"20241301", "Invalid date value. Type it as dd-mm-yyyy."}}) {
        SCOPED_TRACE(typed);
        Type(in.xDate_in, typed);
        Ui().Click(in.btnSave);
        Answer(mrYes);
        EXPECT_EQ(TakeMessage(), message);
        EXPECT_EQ(Checkouts(), "1/1/2/20240301/0");
        EXPECT_EQ(State(1), 1);
    }
    ExpectAudited();
}

TEST_P(AssetCheckoutTest, TheVoucherPrints) {
    Add(1, {.name = "Laptop"});
    CheckOutOne();
    tallyra::testing::InstallShippedLayouts(Session());
    LoginStaff();
    auto& f = Show<TAssetcheckout>(ShowAssetcheckout);
    Ui().Click(f.btnCancel);  // back on the stored check-out
    const auto run = tallyra::testing::ClickPrintIn(Session(), f.btnPrint);
    ASSERT_TRUE(run.printed) << run.message;
    EXPECT_NE(run.text.find("Laptop"), std::string::npos) << run.text;
    EXPECT_NE(run.text.find("Ali Hassan"), std::string::npos) << run.text;
}

TALLYRA_DB_ENGINES(AssetCheckoutTest);

}  // namespace
