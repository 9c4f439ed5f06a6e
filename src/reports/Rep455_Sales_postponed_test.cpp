// Postponed sales bills, on both engines: which bills are listed (postponed, postponed
// pay method, not deleted, not fully paid, the user's stores and with RestrictUser the
// user's own), the refusals, and the PDF and page model in both languages.
#include "reports/Rep455_Sales_postponed.h"

#include <gtest/gtest.h>

#include "reports/CriteriaReportTestSupport.h"
#include "reports/PrintSeeds.h"

using namespace tallyra;
using tallyra::testing::Money;
using tallyra::testing::TPrintRun;

namespace {

using Rows = std::vector<std::string>;

// Seeds bills that each miss the report for one reason, next to a few that belong in it.
class Rep455Test : public tallyra::testing::CriteriaReportTest {
protected:
    void SetUp() override {
        CriteriaReportTest::SetUp();
        // Without this return the inserts below would still run after a skip in the base.
        if (IsSkipped()) return;
        // ali works in stores 1 and 3.
        SeedStores(3, {1, 3});
        SeedCustomers();
        // Amounts are kept as text and go through Money at the insert, so no floating-point value
        // comes between the test and the database.
        struct Bill {
            int store, type, id, pay, postponed, deleted;
            const char *net, *paid;
            int user;
        };
        // The bill number also sets the day: 20240300 + 4 is 4 March 2024. This works only for
        // numbers 1 to 31, and the period case below relies on it.
        for (Bill b : {
                 Bill{1, 7, 1, 1, 1, 0, "100", "100", 2},  // fully paid
                 Bill{1, 7, 2, 1, 1, 0, "100", "60", 2},   // 40 due
                 Bill{1, 7, 3, 0, 1, 0, "100", "0", 2},    // pay method 0
                 Bill{1, 11, 4, 1, 1, 0, "50", "0", 9},    // another user's
                 Bill{1, 7, 5, 1, 0, 0, "80", "0", 2},     // not postponed
                 Bill{1, 7, 6, 1, 1, 1, "90", "0", 2},     // deleted
                 Bill{3, 7, 7, 1, 1, 0, "70", "10", 2},    // store 3
                 Bill{2, 7, 8, 1, 1, 0, "70", "0", 2},     // store 2
             })
            Db().Execute(
                "Insert Into Trans_a (Store_id, Trans_type, Trans_ID, Trans_date, Cust_id, Pay_Method_no, Postponed, "
                "Deleted, Net_cost, Amount, User_id) Values (?, ?, ?, ?, 5, ?, ?, ?, ?, ?, ?)",
                {b.store, b.type, b.id, 20240300 + b.id, b.pay, b.postponed, b.deleted, Money(b.net), Money(b.paid),
                 b.user});
    }
};

}  // namespace

// The untouched form lists store 1, where bills 2 and 4 remain after the paid, pay method 0,
// unpostponed and deleted ones fall out. Bill 4 is of type 11, so it also shows that the report is
// not limited to type 7. Store 2's bill 8 is unpaid and postponed, yet appears in no list.
TEST_P(Rep455Test, UnpaidPostponedBillsOfTheChosenStores) {
    ExpectRows<TRep455>(
        {
            {"store 1", [](auto&) {}, {"2", "4"}},
            {"stores 1 and 3", [&](auto& f) { Ui().SetText(f.Store.F1, "1,3"); }, {"2", "4", "7"}},
            {"numbers",
             [&](auto& f) {
                 // Typed in reverse to show that the order of the stores does not matter. Of the
                 // four numbers, 1 is fully paid and 8 is in store 2, which leaves 2 and 7.
                 Ui().SetText(f.Store.F1, "3,1");
                 Ui().SetChecked(f.Trans.C, true);
                 Ui().SetText(f.Trans.F, "1,2,7,8");
             },
             {"2", "7"}},
            {"a period",
             [&](auto& f) {
                 // Bills 3 and 4 fall on these two days, but 3 has pay method 0 and stays out.
                 Ui().SetChecked(f.Dates.C, true);
                 PickDate(f.Dates.btnPickDate_a, 2024, 3, 3);
                 PickDate(f.Dates.btnPickDate_b, 2024, 3, 4);
             },
             {"4"}},
            // Last: the setting stays on.
            {"the user's own",
             [&](auto& f) {
                 // Bill 4 belongs to user 9 and drops out, while store 3's bill 7 stays.
                 Module().SetupData.RestrictUser = true;
                 Ui().SetText(f.Store.F1, "1,3");
             },
             {"2", "7"}},
        },
        "Trans_id");
}

// The store box takes a list such as 1,3 but not a range: 1-3 is refused as holding no numbers. A
// period without dates gives a different message here than in Rep453, so the two texts cannot be
// shared between the tests.
TEST_P(Rep455Test, Refusals) {
    ExpectRefusals<TRep455>({
        {"no store", [&](auto& f) { Ui().SetText(f.Store.F1, ""); }, "Please,Enter the store number."},
        {"a store range", [&](auto& f) { Ui().SetText(f.Store.F1, "1-3"); }, "No numbers."},
        {"a store not the user's", [&](auto& f) { Ui().SetText(f.Store.F1, "2"); },
         "Store 2 is not one of your stores."},
        {"numbers ticked, none typed", [&](auto& f) { Ui().SetChecked(f.Trans.C, true); },
         "Please enter transaction(s) number(s)."},
        {"a period without dates", [&](auto& f) { Ui().SetChecked(f.Dates.C, true); },
         "Choose both dates of the range."},
    });
}

TEST_P(Rep455Test, PrintsInBothLanguages) {
    // Bills 2 and 4: 150 net, 60 paid, 90 due.
    ExpectPrints<TRep455>(
        "455", [](auto&) {},
        [](bool arabic) -> std::vector<std::string> {
            // The single 40.00 is what bill 2 still owes, 100 - 60. Bill 4 adds its whole 50,
            // which makes the 90.00 due.
            return {arabic ? "مبيعات" : "Postponed sales invoices",
                    arabic ? "عمر الحربي" : "Omar O'Hara",
                    arabic ? "الرئيسي" : "Main",
                    "40.00",
                    "150.00",
                    "60.00",
                    "90.00"};
        });
}

// Instantiates the suite for the database engines, without which its TEST_P bodies would not run.
TALLYRA_DB_ENGINES(Rep455Test);
