// The stock vouchers with their remarks, on both engines: the rows each kind, number,
// store, date range and deleted state selects (vouchers without lines listed), the range
// that opens on today, the refusals, and the PDF with its layout's contract in both
// languages.
#include "reports/Rep411_ItemsTrans.h"

#include <gtest/gtest.h>

#include "common/DateTexts.h"
#include "reports/StockVoucherReportTest.h"

using namespace tallyra;

namespace {

using Rows = std::vector<std::string>;

class Rep411Test : public tallyra::testing::StockVoucherReportTest {};

}  // namespace

TEST_P(Rep411Test, RowsByTheCriteria) {
    ExpectRows<TRep411>(
        {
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
            // The range opens on today, ready when ticked: nothing today here.
            {"the range as it opens", [&](auto& f) { Ui().SetChecked(f.Dates.C, true); }, {}},
        },
        "Trans_id");
    auto& f = Open<TRep411>();
    EXPECT_EQ(f.Dates.DateRange_a.Text(), IntDateToText(TodayIntDate(), false));
}

TEST_P(Rep411Test, RefusalsOpenNothing) {
    ExpectRefusals<TRep411>({
        {"no store", [&](auto& f) { Ui().SetText(f.Store.F1, ""); }, "Please, Enter the Store Number."},
        {"numbers ticked, none typed", [&](auto& f) { Ui().SetChecked(f.Trans.C, true); },
         "Please enter transaction(s) number(s)."},
    });
}

TEST_P(Rep411Test, PrintsInBothLanguages) {
    ExpectPrints<TRep411>(
        "411", [](auto&) {},
        [](bool arabic) -> std::vector<std::string> {
            return {arabic ? "حركات" : "Items' transactions", arabic ? "تسوية" : "Adjustment", "Note 6", "ali"};
        });
}

TALLYRA_DB_ENGINES(Rep411Test);
