// The stock vouchers with their values, on both engines: the rows each kind, store, date
// range and deleted state selects (vouchers without lines left out, lines summed once per
// voucher), the refusals, and the PDF with its layout's contract in both languages.
#include "reports/Rep404_Additions_Outlay.h"

#include <gtest/gtest.h>

#include "reports/CriteriaReportTestSupport.h"
#include "reports/PrintSeeds.h"

using namespace tallyra;
using tallyra::testing::TPrintRun;

namespace {

using Rows = std::vector<std::string>;

class Rep404Test : public tallyra::testing::CriteriaReportTest {
protected:
    void SetUp() override {
        CriteriaReportTest::SetUp();
        if (IsSkipped()) return;
        SeedStores(2, {1, 2});
        tallyra::testing::SeedStockVouchers(Db());
    }
};

}  // namespace

TEST_P(Rep404Test, RowsByTheCriteria) {
    const struct {
        const char* name;
        std::function<void(TRep404_&)> set;
        const char* column;
        Rows rows;
    } cases[] = {
        // Store 1: the voucher without lines (6) and the sales invoice (7) are not listed.
        {"defaults", [](auto&) {}, "Trans_id", {"1", "2", "3", "4", "5"}},
        {"lines summed once per voucher", [](auto&) {}, "Netpurch", {"30", "8", "1", "10", "10"}},
        {"sales values", [](auto&) {}, "NetSale", {"46", "12", "1", "15", "15"}},
        {"outlays and transfers of store 2",
         [&](auto& f) {
             Ui().SetText(f.Store.F1, "2");
             Ui().SetChecked(f.C4, true);
             Ui().SetChecked(f.C5, true);
         },
         "Trans_id",
         {"8", "9"}},
        {"adjustments", [&](auto& f) { Ui().SetChecked(f.C6, true); }, "Trans_id", {"3"}},
        {"both stores",
         [&](auto& f) { Ui().SetText(f.Store.F1, "1-2"); },
         "Trans_id",
         {"1", "2", "3", "4", "5", "8", "9", "10"}},
        {"deleted only", [&](auto& f) { Ui().SetItemIndex(f.G2, 1); }, "Trans_id", {"5"}},
        {"undeleted only", [&](auto& f) { Ui().SetItemIndex(f.G2, 2); }, "Trans_id", {"1", "2", "3", "4"}},
        {"a date range",
         [&](auto& f) {
             Ui().SetChecked(f.Dates.C, true);
             PickDate(f.Dates.btnPickDate_a, 2024, 3, 2);
             PickDate(f.Dates.btnPickDate_b, 2024, 3, 3);
         },
         "Trans_id",
         {"2", "3"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto& f = Open<TRep404_>();
        c.set(f);
        EXPECT_EQ(PrintedColumn(f, c.column), c.rows);
        Ui().CloseForm(f);
    }
}

TEST_P(Rep404Test, RefusalsOpenNothing) {
    auto& f = Open<TRep404_>();
    Ui().SetText(f.Store.F1, "");
    EXPECT_EQ(Refused(f), "Please, Enter the Store number.");
    Ui().SetText(f.Store.F1, "1");
    Ui().SetChecked(f.Dates.C, true);
    EXPECT_EQ(Refused(f), "Choose both dates of the range.");
}

TEST_P(Rep404Test, PrintsInBothLanguages) {
    for (bool arabic : {false, true}) {
        SCOPED_TRACE(arabic ? "Arabic" : "English");
        Language(arabic);
        auto& f = Open<TRep404_>();
        const TPrintRun run = Confirm(f);
        ASSERT_TRUE(run.printed) << run.message;
        // The totals leave the deleted voucher out: cost 49, sales 74.
        for (const char* text : {arabic ? "والتحويل" : "Additions and outlays and transfers",
                                 arabic ? "تحويل" : "Transfer", "ali", "49.00", "74.00"})
            EXPECT_NE(run.text.find(text), std::string::npos) << text << "\n" << run.text;
        EXPECT_EQ(LayoutContractFaults([&f] { return f.LastPrint(); }, arabic), "");
        Ui().CloseForm(f);
    }
}

TALLYRA_DB_ENGINES(Rep404Test);
