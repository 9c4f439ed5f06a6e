// The stock vouchers with their values, on both engines: the rows each kind, store, date
// range and deleted state selects (vouchers without lines left out, lines summed once per
// voucher), the refusals, and the PDF with its layout's contract in both languages.
#include "reports/Rep404_Additions_Outlay.h"

#include <gtest/gtest.h>

#include "reports/StockVoucherReportTest.h"

using namespace tallyra;

namespace {

using Rows = std::vector<std::string>;

class Rep404Test : public tallyra::testing::StockVoucherReportTest {};

}  // namespace

TEST_P(Rep404Test, RowsByTheCriteria) {
    ExpectRows<TRep404_>(
        {
            // Store 1: the voucher without lines (6) and the sales invoice (7) are not listed.
            {"defaults", [](auto&) {}, {"1", "2", "3", "4", "5"}},
            {"outlays and transfers of store 2",
             [&](auto& f) {
                 Ui().SetText(f.Store.F1, "2");
                 Ui().SetChecked(f.C4, true);
                 Ui().SetChecked(f.C5, true);
             },
             {"8", "9"}},
            {"adjustments", [&](auto& f) { Ui().SetChecked(f.C6, true); }, {"3"}},
            {"both stores",
             [&](auto& f) { Ui().SetText(f.Store.F1, "1-2"); },
             {"1", "2", "3", "4", "5", "8", "9", "10"}},
            {"deleted only", [&](auto& f) { Ui().SetItemIndex(f.G2, 1); }, {"5"}},
            {"undeleted only", [&](auto& f) { Ui().SetItemIndex(f.G2, 2); }, {"1", "2", "3", "4"}},
            {"a date range",
             [&](auto& f) {
                 Ui().SetChecked(f.Dates.C, true);
                 PickDate(f.Dates.btnPickDate_a, 2024, 3, 2);
                 PickDate(f.Dates.btnPickDate_b, 2024, 3, 3);
             },
             {"2", "3"}},
        },
        "Trans_id");
}

TEST_P(Rep404Test, EachVouchersLinesAreSummedOnce) {
    auto& f = Open<TRep404_>();
    ASSERT_TRUE(Confirm(f).printed);
    EXPECT_EQ(Column(f, "Netpurch"), (Rows{"30", "8", "1", "10", "10"}));
    EXPECT_EQ(Column(f, "NetSale"), (Rows{"46", "12", "1", "15", "15"}));
}

TEST_P(Rep404Test, RefusalsOpenNothing) {
    ExpectRefusals<TRep404_>({
        {"no store", [&](auto& f) { Ui().SetText(f.Store.F1, ""); }, "Please, Enter the Store number."},
        {"a range without its bounds", [&](auto& f) { Ui().SetChecked(f.Dates.C, true); },
         "Choose both dates of the range."},
    });
}

TEST_P(Rep404Test, PrintsInBothLanguages) {
    // The totals leave the deleted voucher out: cost 49, sales 74.
    ExpectPrints<TRep404_>(
        "404", [](auto&) {},
        [](bool arabic) -> std::vector<std::string> {
            return {arabic ? "والتحويل" : "Additions and outlays and transfers", arabic ? "تحويل" : "Transfer", "ali",
                    "49.00", "74.00"};
        });
}

TALLYRA_DB_ENGINES(Rep404Test);
