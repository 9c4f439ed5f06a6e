// Customers' vouchers, on both engines: the vouchers each criterion selects (never one
// without a customer), the voucher type and pay method codes, the refusals, the two titles
// of the shared screen key, and the PDF and page model in both languages.
#include "reports/Rep434_CustomersVouchers.h"

#include <gtest/gtest.h>

#include "common/Registries.h"
#include "reports/CriteriaReportTestSupport.h"
#include "reports/PrintSeeds.h"

using namespace tallyra;
using tallyra::testing::InsertVoucher;
using tallyra::testing::Money;
using tallyra::testing::SeedVendors;
using tallyra::testing::TPrintRun;
using tallyra::testing::TVoucherRow;

namespace {

using Rows = std::vector<std::string>;

// Seeds six vouchers, four of them a customer's (1, 2, 3 and 6), so that each criterion has rows
// to keep and rows to leave out.
class Rep434Test : public tallyra::testing::CriteriaReportTest {
protected:
    void SetUp() override {
        CriteriaReportTest::SetUp();
        // A skip in the base SetUp only returns from that function, so it is tested again here
        // before the database is used.
        if (IsSkipped()) return;
        db::Connection& db = Db();
        SeedCustomers();
        SeedVendors(db, {5});
        // Numbers and dates rise together, but voucher 3 is deleted, so the report's order differs
        // from the order of entry. Vouchers 4 and 5 must stay out of every result.
        for (const TVoucherRow& v :
             {TVoucherRow{.type = 0,
             .id = 1,
             .date = 20240301,
             .custId = 5,
             .credits = Money("100"),
             .payMode = 0,
             .sourceId = 11},
              TVoucherRow{.type = 1, .id = 2, .date = 20240302, .custId = 7, .debits = Money("30"), .payMode = 1},
              TVoucherRow{
                  .type = 2, .id = 3, .date = 20240303, .custId = 5, .debits = Money("5"), .payMode = 0, .deleted = 1},
              // The cash customer's and a vendor's vouchers are no customer's.
              TVoucherRow{.type = 0, .id = 4, .date = 20240304, .custId = 0, .credits = Money("70"), .payMode = 0},
              TVoucherRow{.type = 5, .id = 5, .date = 20240305, .vendorId = 5, .credits = Money("9"), .payMode = 0},
              TVoucherRow{.type = 0,
              .id = 6,
              .date = 20240310,
              .custId = 7,
              .credits = Money("20.5"),
              .payMode = 2,
              .sourceId = 12}})
            InsertVoucher(db, v);
    }
};

}  // namespace

TEST_P(Rep434Test, EachCriterionSelectsCustomersVouchers) {
    // Each row gives a name, the choices made on the form and the Trans_id values expected, in
    // order. With no choices, voucher 6 of 10 March comes before voucher 3 of 3 March, because 3
    // is deleted.
    ExpectRows<TRep434>(
        {
            // Undeleted first, then by date.
            {"every customer's voucher", [](auto&) {}, {"1", "2", "6", "3"}},
            {"a period",
             [&](auto& f) {
                 // Vouchers 2 to 5 all fall within 2 to 5 March; 4 and 5 go because neither has a
                 // customer.
                 Ui().SetChecked(f.Dates.C, true);
                 PickDate(f.Dates.btnPickDate_a, 2024, 3, 2);
                 PickDate(f.Dates.btnPickDate_b, 2024, 3, 5);
             },
             {"2", "3"}},
            {"the sales invoices settled",
             [&](auto& f) {
                 // Only vouchers 1 and 6 carry a source, 11 and 12.
                 Ui().SetChecked(f.Invoices.C, true);
                 Ui().SetText(f.Invoices.F, "11,12");
             },
             {"1", "6"}},
            {"voucher numbers, the cash customer's left out",
             [&](auto& f) {
                 // Asking for 4 and 5 by number does not bring them in: the customer filter is
                 // joined with And to the typed list.
                 Ui().SetChecked(f.Trans.C, true);
                 Ui().SetText(f.Trans.F, "2,3,4,5");
             },
             {"2", "3"}},
            {"a customer",
             [&](auto& f) {
                 Ui().SetChecked(f.Customer.C, true);
                 Ui().Key(f.Customer.Code, "Space");
                 ChooseInPicker("FormSelectCust", "Cust_id", 7);
             },
             {"2", "6"}},
            {"deleted only", [&](auto& f) { Ui().SetItemIndex(f.Status.Combo, 1); }, {"3"}},
            {"undeleted only", [&](auto& f) { Ui().SetItemIndex(f.Status.Combo, 2); }, {"1", "2", "6"}},
            {"voucher type 1", [&](auto& f) { Ui().SetItemIndex(f.VType.Combo, 1); }, {"2"}},
            {"pay method 2", [&](auto& f) { Ui().SetItemIndex(f.PayMode.Combo, 2); }, {"6"}},
            {"pay method cleared",
             [&](auto& f) {
                 // Choosing a method and then clearing it must lift the limit again; if code 2
                 // stayed in force, only voucher 6 would be listed. With no item selected the text
                 // decides: empty means every method, while " 0" in the next row is read as code
                 // 0.
                 Ui().SetItemIndex(f.PayMode.Combo, 2);
                 Ui().SetItemIndex(f.PayMode.Combo, -1, "");
             },
             {"1", "2", "6", "3"}},
            {"a code typed", [&](auto& f) { Ui().SetItemIndex(f.PayMode.Combo, -1, " 0"); }, {"1", "3"}},
        },
        "Trans_id");
    // The list holds codes 0 to 2 in order, so in the rows above an item's index is also its code.
    // Type 5, the vendor's voucher, is not offered.
    auto& f = Open<TRep434>();
    EXPECT_EQ(f.VType.Combo.Items(),
              (Rows{"0: Customer Collecting slip", "1: Customer Outlay slip", "2: Customer Leveling"}));
    // Nothing is selected at first, which means every type.
    EXPECT_EQ(f.VType.Combo.ItemIndex(), -1);
}

TEST_P(Rep434Test, Refusals) {
    // Each row leaves one criterion incomplete or wrong and names the message expected. The last
    // one types text that is no code into the pay method; its answer, "No numbers.", is not among
    // the form's own messages.
    ExpectRefusals<TRep434>({
        {"a period without dates", [&](auto& f) { Ui().SetChecked(f.Dates.C, true); },
         "Please enter date or date range."},
        {"invoices ticked, none typed", [&](auto& f) { Ui().SetChecked(f.Invoices.C, true); },
         "Please enter sales invoice number(s)."},
        {"vouchers ticked, none typed", [&](auto& f) { Ui().SetChecked(f.Trans.C, true); },
         "Please enter voucher number(s)."},
        {"a customer ticked, none chosen", [&](auto& f) { Ui().SetChecked(f.Customer.C, true); },
         "Incorrect customer number."},
        {"no status", [&](auto& f) { Ui().SetItemIndex(f.Status.Combo, -1); }, "Please select records' status."},
        {"a pay method that is no code", [&](auto& f) { Ui().SetItemIndex(f.PayMode.Combo, -1, "1 or 1=1: x"); },
         "No numbers."},
    });
    // The debt ages report shares the key; the key's title stays this report's.
    EXPECT_EQ(ScreenName("Rep434_CustomersVouchers"), "Customers' vouchers");
}

TEST_P(Rep434Test, PrintsInBothLanguages) {
    // Credits 100 + 20.50 and debits 30; the deleted 5 counts in neither.
    ExpectPrints<TRep434>(
        "434", [](auto&) {},
        [](bool arabic) -> std::vector<std::string> {
            // Among the customers' vouchers only number 6 has pay mode 2, so the card's name can
            // come from that row alone.
            return {arabic ? "سندات" : "Customers' vouchers", arabic ? "سارة" : "Sara", "120.50", "30.00",
                    arabic ? "بطاقة إئتمان" : "Credit card"};
        });
}

// TEST_P only defines the tests; they need this instantiation to run, once for each engine.
TALLYRA_DB_ENGINES(Rep434Test);
