// The cash book, on both engines: the cash vouchers it lists by the setting
// PurchaseAffectCashBox (vendor slips in or out, levelings never, cheques, cards and
// deleted vouchers never, a deposit without a pay mode always), a period, the refusal of
// a period without dates, and the PDF with its running balance and page model in both
// languages.
#include "reports/Rep435_CashBook.h"

#include <gtest/gtest.h>

#include "reports/CriteriaReportTestSupport.h"
#include "reports/PrintSeeds.h"

using namespace tallyra;

namespace {

class Rep435Test : public tallyra::testing::CriteriaReportTest {
protected:
    void SetUp() override {
        CriteriaReportTest::SetUp();
        if (IsSkipped()) return;
        SeedCustomers();
        tallyra::testing::SeedCashVouchers(Db());
    }
};

}  // namespace

TEST_P(Rep435Test, ListsTheBoxsCashVouchers) {
    auto purchases = [&](bool on) { return [this, on](auto&) { SavePurchaseAffectCashBox(on); }; };
    ExpectRows<TRep435>(
        {
            {"vendor slips left out", purchases(false), {"1", "2", "3", "4"}},
            {"vendor slips move the box", purchases(true), {"1", "2", "3", "4", "5", "6"}},
            {"a period",
             [&](auto& f) {
                 SavePurchaseAffectCashBox(true);
                 Ui().SetChecked(f.Dates.C, true);
                 PickDate(f.Dates.btnPickDate_a, 2024, 3, 2);
                 PickDate(f.Dates.btnPickDate_b, 2024, 3, 5);
             },
             {"2", "3", "4", "5"}},
            {"one day",
             [&](auto& f) {
                 Ui().SetChecked(f.Dates.C, true);
                 PickDate(f.Dates.btnPickDate_a, 2024, 3, 3);
                 PickDate(f.Dates.btnPickDate_b, 2024, 3, 3);
             },
             {"3"}},
        },
        "Trans_id");
    ExpectRefusals<TRep435>({
        {"a period without dates", [&](auto& f) { Ui().SetChecked(f.Dates.C, true); },
         "Please enter date or date range."},
    });
}

TEST_P(Rep435Test, PrintsInBothLanguages) {
    // 100 in, 30 out, 50 in, 20 out: a balance of 100.
    ExpectPrints<TRep435>(
        "435", [&](auto&) { SavePurchaseAffectCashBox(false); },
        [](bool arabic) -> std::vector<std::string> {
            return {arabic ? "يومية الصندوق" : "Cash book",
                    arabic ? "عمر الحربي" : "Omar O'Hara",
                    arabic ? "إيداع" : "Deposit",
                    "70.00",
                    "120.00",
                    "150.00",
                    "50.00",
                    "100.00"};
        });
}

TALLYRA_DB_ENGINES(Rep435Test);
