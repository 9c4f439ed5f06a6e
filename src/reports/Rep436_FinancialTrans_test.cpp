// Financial transactions, on both engines: the vouchers each criterion selects (either
// party, either kind of settled invoice, numbers, status, type, pay method with an empty
// one as cash), the types kept to 0 to 4 and the vendor criteria hidden when purchases do
// not move the cash box, the refusals in their order, and the PDF and page model in both
// languages.
#include "reports/Rep436_FinancialTrans.h"

#include <gtest/gtest.h>

#include "reports/CriteriaReportTestSupport.h"
#include "reports/PrintSeeds.h"

using namespace tallyra;

namespace {

using Rows = std::vector<std::string>;

// Starts each test with purchases moving the box, so the vendor criteria are available.
class Rep436Test : public tallyra::testing::CriteriaReportTest {
protected:
    void SetUp() override {
        CriteriaReportTest::SetUp();
        if (IsSkipped()) return;
        SeedCustomers();
        tallyra::testing::SeedCashVouchers(Db());
        // Saved before a form opens, because the constructor settles the type list and the vendor
        // criteria.
        SavePurchaseAffectCashBox(true);
    }
    void PickCustomer(TRep436& f, int id) {
        Ui().SetChecked(f.Customer.C, true);
        Ui().Click(f.Customer.B);
        ChooseInPicker("FormSelectCust", "Cust_id", id);
    }
    void PickVendor(TRep436& f, int id) {
        Ui().SetChecked(f.Vendor.C, true);
        Ui().Click(f.Vendor.B);
        ChooseInPicker("FormSelectVendor", "Vendor_id", id);
    }
};

}  // namespace

TEST_P(Rep436Test, EachCriterionSelectsItsVouchers) {
    // Makes the step that ticks a number list and types into it. The pointer to member lets one
    // helper serve all three lists, and the inner lambda copies its arguments because it runs
    // after this call has returned.
    auto numbers = [&](TNumbersCriterion TRep436::*criterion, const char* text) {
        return [this, criterion, text](TRep436& f) {
            Ui().SetChecked((f.*criterion).C, true);
            Ui().SetText((f.*criterion).F, text);
        };
    };
    // With the setting on and no type chosen there is no limit on types, so the first row expects
    // all eleven vouchers.
    ExpectRows<TRep436>(
        {
            {"every voucher", [](auto&) {}, {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11"}},
            {"a customer", [&](auto& f) { PickCustomer(f, 7); }, {"2", "9", "11"}},
            {"a customer or a vendor",
             [&](auto& f) {
                 // Customer 7 alone gives 2, 9 and 11; vendor 5 adds 5, 6 and 8. Joined with And,
                 // the two would not give this union.
                 PickCustomer(f, 7);
                 PickVendor(f, 5);
             },
             {"2", "5", "6", "8", "9", "11"}},
            {"sales invoices settled", numbers(&TRep436::Sales, "11,12"), {"1", "9"}},
            {"sales or purchase invoices settled",
             [&](auto& f) {
                 // Sales invoice 12 brings voucher 9 and purchase invoice 21 brings voucher 5,
                 // each matched with its own source type.
                 numbers(&TRep436::Sales, "12")(f);
                 numbers(&TRep436::Purchases, "21")(f);
             },
             {"5", "9"}},
            // Source 11 of a sales invoice is no purchase invoice.
            {"purchase invoices settled", numbers(&TRep436::Purchases, "11,21"), {"5"}},
            {"numbers", numbers(&TRep436::Trans, "3,7,40"), {"3", "7"}},
            {"deleted only", [&](auto& f) { Ui().SetItemIndex(f.Status.Combo, 1); }, {"11"}},
            {"undeleted, a period",
             [&](auto& f) {
                 // Status and period apply together. Item 2 keeps the undeleted vouchers, which
                 // leaves out 11, the only deleted one.
                 Ui().SetItemIndex(f.Status.Combo, 2);
                 Ui().SetChecked(f.Dates.C, true);
                 PickDate(f.Dates.btnPickDate_a, 2024, 3, 9);
                 PickDate(f.Dates.btnPickDate_b, 2024, 3, 11);
             },
             {"9", "10"}},
            {"a type", [&](auto& f) { Ui().SetItemIndex(f.VType.Combo, 1); }, {"2"}},
            // An empty pay mode is cash.
            {"cash",
             [&](auto& f) { Ui().SetItemIndex(f.PayMode.Combo, 0); },
             {"1", "2", "3", "4", "5", "6", "7", "8", "11"}},
            {"card", [&](auto& f) { Ui().SetItemIndex(f.PayMode.Combo, 2); }, {"10"}},
        },
        "Trans_id");
}

TEST_P(Rep436Test, WithoutPurchasesInTheBoxOnlyTypesZeroToFour) {
    SavePurchaseAffectCashBox(false);
    // With no type chosen, vouchers 5, 6 and 8 drop out, since their types lie outside 0 to 4. The
    // second row picks item 3, which exists only in the longer list.
    ExpectRows<TRep436>(
        {
            {"nothing chosen", [](auto&) {}, {"1", "2", "3", "4", "7", "9", "10", "11"}},
            {"a deposit chosen", [&](auto& f) { Ui().SetItemIndex(f.VType.Combo, 3); }, {"3"}},
        },
        "Trans_id");
    auto& f = Open<TRep436>();
    EXPECT_EQ(f.VType.Combo.Items(), (Rows{"0: Customer Collecting slip", "1: Customer Outlay slip",
                                           "2: Customer Leveling", "3: Deposit", "4: Draw"}));
    // One control of each vendor criterion stands for the group that the constructor hides.
    EXPECT_FALSE(f.Vendor.C.Visible);
    EXPECT_FALSE(f.Purchases.F.Visible);
    Ui().CloseForm(f);

    // The first form keeps what its constructor read, so it is closed and the setting saved before
    // the next one opens.
    SavePurchaseAffectCashBox(true);
    auto& g = Open<TRep436>();
    // The list is back to types 0 to 2.
    EXPECT_EQ(g.VType.Combo.Items().size(), 3u);
    EXPECT_TRUE(g.Vendor.C.Visible);
}

TEST_P(Rep436Test, RefusalsComeInOrder) {
    // Most rows leave two criteria incomplete and expect the message of the one checked first. The
    // order is dates, customer, vendor, sales invoices, purchase invoices, voucher numbers.
    ExpectRefusals<TRep436>({
        {"a period without dates",
         [&](auto& f) {
             // The customer is incomplete too, but the dates are checked before it.
             Ui().SetChecked(f.Dates.C, true);
             Ui().SetChecked(f.Customer.C, true);
         },
         "Please enter date or date range."},
        {"a customer ticked, none chosen",
         [&](auto& f) {
             Ui().SetChecked(f.Customer.C, true);
             Ui().SetChecked(f.Vendor.C, true);
         },
         "Incorrect customer number."},
        {"a vendor ticked, none chosen", [&](auto& f) { Ui().SetChecked(f.Vendor.C, true); },
         "Incorrect vendor number."},
        {"sales invoices ticked, none typed",
         [&](auto& f) {
             // Sales and purchase invoices are both empty; the sales message must win.
             Ui().SetChecked(f.Sales.C, true);
             Ui().SetChecked(f.Purchases.C, true);
         },
         "Please enter sales invoice number(s)."},
        {"purchase invoices ticked, none typed",
         [&](auto& f) {
             Ui().SetChecked(f.Purchases.C, true);
             Ui().SetChecked(f.Trans.C, true);
         },
         "Please enter purchase invoice number(s)."},
        {"vouchers ticked, none typed", [&](auto& f) { Ui().SetChecked(f.Trans.C, true); },
         "Please enter voucher number(s)."},
        {"a range of numbers",
         [&](auto& f) {
             // The list is not empty, so the message for missing numbers does not apply; "1-3" is
             // refused because a range is not a list of numbers.
             Ui().SetChecked(f.Trans.C, true);
             Ui().SetText(f.Trans.F, "1-3");
         },
         "No numbers."},
    });
}

TEST_P(Rep436Test, PrintsInBothLanguages) {
    // In 100 + 50 + 7 + 6 + 15 + 25 and out 30 + 20 + 9 + 4; the deleted 60 counts nowhere.
    ExpectPrints<TRep436>(
        "436", [](auto&) {},
        [](bool arabic) -> std::vector<std::string> {
            // The last three are the totals in and out and their difference: 203.00 - 63.00 =
            // 140.00. They include the vendors' vouchers, as the setting is on.
            return {arabic ? "الحركات المالية" : "Financial transactions",
                    arabic ? "النور" : "Al Noor",
                    arabic ? "شيك" : "Cheque",
                    "CHQ-778",
                    "4111-22",
                    "203.00",
                    "63.00",
                    "140.00"};
        });
}

// Runs the tests above on each engine; without it they would only be defined.
TALLYRA_DB_ENGINES(Rep436Test);
