// The asset criteria reports (check-out, check-in, sale, removal): the rows each set of
// criteria selects, the refusals, and the layouts.
#include "custody/reports/C_Rep_414.h"

#include <gtest/gtest.h>

#include "common/DateTexts.h"
#include "custody/reports/AssetReportsTestSupport.h"
#include "custody/reports/C_Rep_416.h"
#include "custody/reports/C_Rep_417.h"
#include "reports/CriteriaReportTestSupport.h"

using namespace tallyra;
using namespace tallyra::testing;
using Texts = std::vector<std::string>;

namespace {

class AssetCriteriaReports : public CriteriaReportTest {
protected:
    void SetUp() override {
        CriteriaReportTest::SetUp();
        if (IsSkipped()) return;
        SeedAssets(Db());
        // A check-out of today, and a scrapped asset that carries a sale date.
        Db().Execute("Insert Into Trans_3 (Asset_id, Trans_id, Emp_id, Date_out, Date_in) Values (4, 3, 7, ?, 0)",
                     {TodayIntDate()});
        Db().Execute("Update Assets Set Sell_date = 20240311, Cust_id = 5 Where Asset_id = 4");
    }
    // Chooses the entry whose code is Code ("7: ...").
    void Choose(TComboCriterion& criterion, const std::string& code) {
        Ui().SetChecked(criterion.C, true);
        const auto& items = criterion.Combo.Items();
        for (size_t i = 0; i < items.size(); ++i)
            if (items[i].rfind(code + ":", 0) == 0) Ui().SetItemIndex(criterion.Combo, int(i));
    }
    void Range(TDateCriterion& dates, int32_t from, int32_t to) {
        Ui().SetChecked(dates.C, true);
        PickDate(dates.btnPickDate_a, from / 10000, from / 100 % 100, from % 100);
        PickDate(dates.btnPickDate_b, to / 10000, to / 100 % 100, to % 100);
    }
    // OK, then the rows' Field; a refusal's message instead when one was shown.
    Texts Rows(TCriteriaReportForm& f, const char* field) {
        const TPrintRun run = Confirm(f);
        if (!run.message.empty()) return {run.message};
        EXPECT_TRUE(run.printed);
        return Column(f, field);
    }
    void ExpectLayouts(TCriteriaReportForm& f) {
        for (bool arabic : {true, false}) EXPECT_EQ(LayoutContractFaults([&] { return f.LastPrint(); }, arabic), "");
    }
};

}  // namespace

TEST_P(AssetCriteriaReports, CheckOutsAndCheckIns) {
    auto& out = Open<TC_Rep414>();
    EXPECT_EQ(Rows(out, "Trans_id"), (Texts{"1", "2", "3"}));  // every check-out
    ExpectLayouts(out);
    // Ticked without opening the calendar: today through today.
    Ui().SetChecked(out.Dates.C, true);
    EXPECT_EQ(Rows(out, "Trans_id"), Texts{"3"});
    Range(out.Dates, 20240101, 20240131);
    EXPECT_EQ(Rows(out, "Trans_id"), Texts{"1"});
    Ui().SetChecked(out.Dates.C, false);
    Ui().SetChecked(out.Employee.C, true);
    EXPECT_EQ(Rows(out, "Trans_id"), Texts{"Please choose employee"});
    Choose(out.Employee, "7");
    EXPECT_EQ(Rows(out, "Trans_id"), (Texts{"2", "3"}));
    Range(out.Dates, 20240301, 20240201);
    EXPECT_EQ(Rows(out, "Trans_id"), Texts{"The range starts after it ends."});

    auto& in = Open<TC_Rep415>();
    // Without a range only the assets returned.
    EXPECT_EQ(Rows(in, "Trans_id"), Texts{"1"});
    EXPECT_EQ(Column(in, "Date_in"), Texts{"20240120"});
    ExpectLayouts(in);
    Range(in.Dates, 20240201, 20240229);
    EXPECT_EQ(Rows(in, "Trans_id"), Texts{});
}

TEST_P(AssetCriteriaReports, SalesAndRemovals) {
    auto& sale = Open<TC_Rep416>();
    // Only sold assets, also without a range: the scrapped chair's sale date does not
    // make it a sale.
    EXPECT_EQ(Rows(sale, "Asset_id"), Texts{"3"});
    ExpectLayouts(sale);
    Ui().SetChecked(sale.Customer.C, true);
    EXPECT_EQ(Rows(sale, "Asset_id"), Texts{"Please choose customer"});
    Choose(sale.Customer, "0");
    EXPECT_EQ(Rows(sale, "Asset_id"), Texts{});
    Choose(sale.Customer, "5");
    Ui().SetChecked(sale.Asset.C, true);
    EXPECT_EQ(Rows(sale, "Asset_id"), Texts{"Please choose asset"});
    // Only sold assets are offered.
    EXPECT_EQ(sale.Asset.Combo.Items(), Texts{"3: Printer"});
    Choose(sale.Asset, "3");
    Range(sale.Dates, 20240301, 20240331);
    EXPECT_EQ(Rows(sale, "Price"), Texts{"450"});

    // The laptop's removal is saved, not confirmed: nothing of it is removed yet.
    Db().Execute(
        "Insert Into Trans_4 (Asset_id, Trans_id, Trans_Date, Trans_Pos, Removed_Qty, Locked) Values "
        "(1, 2, 20230701, 0, 1, 0)");
    auto& removal = Open<TC_Rep417>();
    EXPECT_EQ(Rows(removal, "Asset_name"), Texts{"Server"});
    ExpectLayouts(removal);
    Range(removal.Dates, 20240101, 20241231);
    EXPECT_EQ(Rows(removal, "Asset_name"), Texts{});
}

TEST_P(AssetCriteriaReports, EntriesNeedTheirRight) {
    Session().LoginStaff({{"C_Rep_414", false}});
    Ui().Run([] { PrintRepC_414(); });
    EXPECT_EQ(Shown("C_Rep414"), nullptr);
    EXPECT_EQ(TakeMessage(), "");
    Ui().Run([] { PrintRepC_417(); });
    EXPECT_NE(Shown("C_Rep417"), nullptr);
}

TALLYRA_DB_ENGINES(AssetCriteriaReports);
