// The vouchers preview: every live voucher newest first (or the deleted ones, grey), the
// filters bound and found as typed, the list print over the same filter, the prints by
// kind, and the deletion of an adjustment with its right, once, through the engine.
#include "custody/cash/Vouchers_Preview.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "common/DateTexts.h"
#include "common/StoredVersions.h"
#include "custody/cash/CustodyDeskTestSupport.h"
#include "custody/staff/CLGeneralSearch.h"
#include "lib/IntDates.h"

using namespace tallyra;
using namespace tallyra::testing;

namespace {

class VouchersPreviewTest : public CustodyDeskTest {
protected:
    TVouchersPreview& OpenPreview() {
        Ui().Run([] { ShowVouchersPreview(); });
        for (ui::TUniForm* f : Module().ShownForms())
            if (auto* p = dynamic_cast<TVouchersPreview*>(f)) return *p;
        throw std::runtime_error("no preview shown");
    }
    // The listed vouchers as kind/number, in the list's order.
    std::vector<std::string> Listed(TVouchersPreview& p) {
        std::vector<std::string> rows;
        for (int r = 0; r < p.List.RecordCount(); ++r)
            rows.push_back(p.List.ValueOf(r, "Voucher_type").AsString() + "/" +
                           p.List.ValueOf(r, "Voucher_id").AsString());
        return rows;
    }
    std::vector<std::string> Find(TVouchersPreview& p) {
        Ui().Click(p.btnFind);
        EXPECT_EQ(TakeMessage(), "");
        return Listed(p);
    }
    // A row of the custody search chosen by a part of its name.
    void Pick(ui::TUniButton& button, const std::string& typed) {
        Ui().Click(button);
        TCLGeneralSearch* search = nullptr;
        for (ui::TUniForm* f : Module().ShownForms())
            if (f->Name() == "CLGeneralSearch") search = static_cast<TCLGeneralSearch*>(f);
        ASSERT_NE(search, nullptr);
        Type(search->xName, typed);
        Ui().Click(search->btnOk);
    }
    void Select(TVouchersPreview& p, int row) { Ui().SelectCell(p.G, row, 0); }
};

}  // namespace

TEST_P(VouchersPreviewTest, FindListsTheLiveVouchersNewestFirstOrTheDeletedOnesInGrey) {
    Seed({.kind = 3, .date = 20240301, .credits = 900});
    Seed({.kind = 1, .date = 20240305, .cust = 7, .debits = 100});
    Seed({.kind = 0, .date = 20240305, .cust = 7, .credits = 20});
    Seed({.kind = 3, .date = 20240305, .credits = 50});
    const int gone = Seed({.kind = 2, .date = 20240302, .cust = 7, .debits = 5});
    Ui().Run([&] { ASSERT_TRUE(Module().DeleteVoucher(2, gone)); });
    TVouchersPreview& p = OpenPreview();
    EXPECT_EQ(p.List.RecordCount(), 0);  // nothing until Find
    EXPECT_EQ(Find(p), (std::vector<std::string>{"3/2", "1/1", "0/1", "3/1"}));
    EXPECT_EQ(p.G.RowStyle(0), ui::rsNormal);
    Ui().SetChecked(p.chDeleted, true);
    Ui().Change(p.chDeleted);
    EXPECT_EQ(Find(p), (std::vector<std::string>{"2/1"}));
    EXPECT_EQ(p.G.RowStyle(0), ui::rsGrey);
    EXPECT_FALSE(p.btnDelete.Enabled());  // reversed once already
    // Clear empties the filters and the list; the box keeps its state.
    Ui().Click(p.btnEmpty);
    EXPECT_EQ(p.List.RecordCount(), 0);
    EXPECT_FALSE(p.btnPrintAll.Enabled());
    EXPECT_TRUE(p.chDeleted.Checked());
}

TEST_P(VouchersPreviewTest, FiltersAreBoundAndFindWhatWasTyped) {
    Db().Execute("Insert Into secUsers (User_id, Parent_id, User_name) Values (3, 1, 'sara')");
    Seed({.kind = 3, .date = 20240301, .credits = 250});  // what the outlays hand out
    Seed({.kind = 1, .date = 20240305, .cust = 7, .debits = 100, .custody = "Laptop 50% O'Neil"});
    Seed({.kind = 1, .date = 20240306, .cust = 8, .debits = 100, .custody = "Laptop 50 ONeil"});
    Seed({.kind = 0, .date = 20240307, .cust = 7, .credits = 20, .user = 3, .custody = "Laptop"});
    TVouchersPreview& p = OpenPreview();

    Type(p.xCustody, "50% o'n");
    EXPECT_EQ(Find(p), (std::vector<std::string>{"1/1"}));
    const TPrintRun list = ClickPrint(p.btnPrintAll);
    ASSERT_TRUE(list.printed) << list.message;
    EXPECT_NE(list.text.find("Vouchers: 1"), std::string::npos) << list.text;
    EXPECT_NE(list.text.find("Laptop 50%"), std::string::npos);
    Type(p.xCustody, "");

    Pick(p.CustomerName, "sal");
    EXPECT_EQ(p.xCustomerNAme.Text(), "Salem");
    EXPECT_EQ(Find(p), (std::vector<std::string>{"0/1", "1/1"}));
    Pick(p.VTypes, "custody collect");  // kind 0, the first kind, is a choice like any other
    EXPECT_EQ(Find(p), (std::vector<std::string>{"0/1"}));
    Ui().Click(p.btnEmpty);

    Pick(p.UserName, "sar");
    EXPECT_EQ(p.xuserName.Text(), "sara");
    EXPECT_EQ(Find(p), (std::vector<std::string>{"0/1"}));
    Ui().Click(p.btnEmpty);

    PickDate(p.btn_From, 20240306, false);
    PickDate(p.btn_ToH, SwapCalendarIntDate(20240307), true);
    EXPECT_EQ(p.XFromH.Caption(), IntDateToTextByBiDi(SwapCalendarIntDate(20240306)));
    EXPECT_EQ(p.XTo.Caption(), IntDateToTextByBiDi(20240307));
    EXPECT_EQ(Find(p), (std::vector<std::string>{"0/1", "1/2"}));

    // Backwards the dates would find nothing and print an empty list: refused, the list as
    // it was.
    PickDate(p.btn_From, 20240320, false);
    for (ui::TUniButton* button : {&p.btnFind, &p.btnPrintAll}) {
        Ui().Click(*button);
        EXPECT_EQ(TakeMessage(), "The range starts after it ends.");
        EXPECT_EQ(Listed(p), (std::vector<std::string>{"0/1", "1/2"}));
    }
}

TEST_P(VouchersPreviewTest, PrintsByKindAndDeletesAnAdjustmentOnceWithItsRight) {
    // The cheque drawn is one the user holds: custodian 8 gave it back.
    Seed({.kind = 2, .date = 20240301, .cust = 8, .debits = 5});
    Seed({.kind = 0, .date = 20240301, .cust = 8, .credits = 5, .pay = 1});
    Seed({.kind = 9, .date = 20240301, .debits = 5, .pay = 1});
    const int adjustment = Seed({.kind = 2, .date = 20240302, .cust = 7, .debits = 30});
    LoginStaff({{"CLVouchers_Preview", true, true, true, true},
                {"CLVoucher_Adjust", true, true, true, false},
                {"Rep_406"},
                {"CLRep_413"}});
    TVouchersPreview& p = OpenPreview();
    EXPECT_EQ(Find(p), (std::vector<std::string>{"2/2", "9/1", "2/1", "0/1"}));
    // A cheque draw prints nothing here and cannot be deleted.
    Select(p, 1);
    EXPECT_FALSE(p.btnDelete.Enabled());
    EXPECT_FALSE(ClickPrint(p.btnPrintOne).printed);
    Select(p, 0);
    const TPrintRun slip = ClickPrint(p.btnPrintOne);
    ASSERT_TRUE(slip.printed) << slip.message;
    EXPECT_NE(slip.text.find("Custody Adjustment"), std::string::npos);

    // Without the adjustment's Delete right nothing is deleted.
    ASSERT_TRUE(p.btnDelete.Enabled());
    Ui().Click(p.btnDelete);
    EXPECT_EQ(TakeMessage(), "You do not have permission to do this task");
    EXPECT_EQ(Count("Deleted = 1"), 0);

    LoginStaff();
    Ui().Click(p.btnDelete);
    ASSERT_EQ(Ui().Dialogs().size(), 1u);
    EXPECT_EQ(Ui().Dialogs()[0].Text, "This voucher will be deleted No  " + std::to_string(adjustment));
    Ui().Answer(ui::mrYes);
    EXPECT_EQ(TakeMessage(), "");
    EXPECT_EQ(Listed(p), (std::vector<std::string>{"9/1", "2/1", "0/1"}));  // the list is read again
    EXPECT_EQ(Count("Deleted = 1"), 1);
    EXPECT_EQ(Moves(7, 2024, 3), std::make_pair(Currency(), Currency()));
    ExpectSoundCustody();
}

// The deletion's question may stand open a while: the answer deletes the adjustment only
// while the Delete right stands as stored (an administrator may have taken it since).
TEST_P(VouchersPreviewTest, ADeletionAnsweredAfterTheRightWasTakenDeletesNothing) {
    const int adjustment = Seed({.kind = 2, .date = 20240302, .cust = 7, .debits = 30});
    TVouchersPreview& p = OpenPreview();
    const std::vector<std::string> listed = Find(p);
    const auto row = std::find(listed.begin(), listed.end(), "2/" + std::to_string(adjustment));
    ASSERT_NE(row, listed.end());
    Select(p, int(row - listed.begin()));
    Ui().Click(p.btnDelete);
    ASSERT_EQ(Ui().Dialogs().size(), 1u);
    Db().Execute("Delete From secUsersList Where User_id = 2");
    Db().Execute("Insert Into secUsersList (User_id, Sec_ID, Sec_name, Features) Values (2, 1, 'CLVoucher_Adjust', 7)");
    RaiseStoredVersion(Db(), TStoredVersion::Accounts);
    const auto moves = Moves(7, 2024, 3);
    Ui().Answer(ui::mrYes);
    EXPECT_EQ(TakeMessage(), "You do not have permission to do this task");
    EXPECT_EQ(Count("Deleted = 1"), 0);
    EXPECT_EQ(Moves(7, 2024, 3), moves);
    ExpectSoundCustody();
}

TALLYRA_DB_ENGINES(VouchersPreviewTest);
