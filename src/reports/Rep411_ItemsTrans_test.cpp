// The stock vouchers with their remarks, on both engines: the rows each kind, number,
// store, date range and deleted state selects (vouchers without lines listed), the range
// that opens on today, the refusals, and the PDF with its layout's contract in both
// languages.
#include "reports/Rep411_ItemsTrans.h"

#include <gtest/gtest.h>

#include "common/DateTexts.h"
#include "reports/CriteriaReportTestSupport.h"
#include "reports/PrintSeeds.h"

using namespace tallyra;
using tallyra::testing::TPrintRun;

namespace {

using Rows = std::vector<std::string>;

class Rep411Test : public tallyra::testing::CriteriaReportTest {
protected:
    void SetUp() override {
        CriteriaReportTest::SetUp();
        if (IsSkipped()) return;
        SeedStores(2, {1, 2});
        tallyra::testing::SeedStockVouchers(Db());
    }
};

}  // namespace

TEST_P(Rep411Test, RowsByTheCriteria) {
    const struct {
        const char* name;
        std::function<void(TRep411&)> set;
        Rows rows;
    } cases[] = {
        // Store 1's stock vouchers with or without lines; the sales invoice (7) is none.
        {"defaults", [](auto&) {}, {"1", "2", "3", "4", "5", "6"}},
        {"an addition of store 2 keeps the store",
         [&](auto& f) {
             Ui().SetText(f.Store.F1, "2");
             Ui().SetChecked(f.C4, true);
         },
         {"10"}},
        {"outlays and transfers",
         [&](auto& f) {
             Ui().SetChecked(f.C5, true);
             Ui().SetChecked(f.C7, true);
         },
         {"2", "4", "6"}},
        {"numbers",
         [&](auto& f) {
             Ui().SetChecked(f.Trans.C, true);
             Ui().SetText(f.Trans.F, "3,6,9");
         },
         {"3", "6"}},
        {"deleted only", [&](auto& f) { Ui().SetItemIndex(f.Status.Combo, 1); }, {"5"}},
        {"undeleted only", [&](auto& f) { Ui().SetItemIndex(f.Status.Combo, 2); }, {"1", "2", "3", "4", "6"}},
        {"a date range",
         [&](auto& f) {
             Ui().SetChecked(f.Dates.C, true);
             PickDate(f.Dates.btnPickDate_a, 2024, 3, 5);
             PickDate(f.Dates.btnPickDate_b, 2024, 3, 9);
         },
         {"5", "6"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto& f = Open<TRep411>();
        c.set(f);
        EXPECT_EQ(PrintedColumn(f, "Trans_id"), c.rows);
        Ui().CloseForm(f);
    }
}

TEST_P(Rep411Test, TheRangeOpensOnTodayAndRefusalsOpenNothing) {
    auto& f = Open<TRep411>();
    EXPECT_EQ(f.Dates.DateRange_a.Text(), IntDateToText(TodayIntDate(), false));
    // Ticked as it opens: today's vouchers, none here.
    Ui().SetChecked(f.Dates.C, true);
    EXPECT_EQ(PrintedColumn(f, "Trans_id"), Rows{});
    Ui().SetChecked(f.Trans.C, true);
    EXPECT_EQ(Refused(f), "Please enter transaction(s) number(s).");
    Ui().SetText(f.Store.F1, "");
    EXPECT_EQ(Refused(f), "Please, Enter the Store Number.");
}

TEST_P(Rep411Test, PrintsInBothLanguages) {
    for (bool arabic : {false, true}) {
        SCOPED_TRACE(arabic ? "Arabic" : "English");
        Language(arabic);
        auto& f = Open<TRep411>();
        const TPrintRun run = Confirm(f);
        ASSERT_TRUE(run.printed) << run.message;
        for (const char* text :
             {arabic ? "حركات" : "Items' transactions", arabic ? "تسوية" : "Adjustment", "Note 6", "ali"})
            EXPECT_NE(run.text.find(text), std::string::npos) << text << "\n" << run.text;
        EXPECT_EQ(LayoutContractFaults([&f] { return f.LastPrint(); }, arabic), "");
        Ui().CloseForm(f);
    }
}

TALLYRA_DB_ENGINES(Rep411Test);
