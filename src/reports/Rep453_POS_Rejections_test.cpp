// The point of sale's sales and returns, on both engines: the documents each criterion
// selects (a store list, the store box cleared for all the user's stores, returns,
// status, numbers, a period, RestrictUser), a store that is not the user's refused with
// the other refusals, and the PDF and page model in both languages.
#include "reports/Rep453_POS_Rejections.h"

#include <gtest/gtest.h>

#include "reports/CriteriaReportTestSupport.h"
#include "reports/PrintSeeds.h"

using namespace tallyra;
using tallyra::testing::Money;
using tallyra::testing::TPosDocRow;

namespace {

class Rep453Test : public tallyra::testing::CriteriaReportTest {
protected:
    void SetUp() override {
        CriteriaReportTest::SetUp();
        // Stops here when the base has skipped the test, since a skip does not leave this function
        // by itself.
        if (IsSkipped()) return;
        // ali works in stores 1 and 3.
        SeedStores(3, {1, 3});
        SeedCustomers();
        // The documents differ so that each criterion has something to leave out: 2 is a return, 3
        // and 4 lie in other stores, 5 is deleted and 6 belongs to user 9. Fields not named keep
        // the defaults of TPosDocRow; the expected lists treat document 1 as an undeleted invoice
        // of store 1.
        for (const TPosDocRow& d : {
                 TPosDocRow{.id = 1, .date = 20240301, .net = Money("100"), .custId = 5},
                 TPosDocRow{.type = 8, .id = 2, .date = 20240302, .net = Money("40"), .custId = 5, .rejId = 1},
                 TPosDocRow{.store = 3, .cashier = 2, .id = 3, .date = 20240303, .net = Money("30")},
                 TPosDocRow{.store = 2, .id = 4, .date = 20240304, .net = Money("999")},
                 TPosDocRow{.id = 5, .date = 20240305, .net = Money("50"), .deleted = 1},
                 TPosDocRow{.id = 6, .date = 20240306, .net = Money("60"), .userId = 9, .custId = 7},
             })
            tallyra::testing::InsertPosDocument(Db(), d);
    }
};

}  // namespace

// Each case changes one thing against the untouched form, which lists store 1's invoices, deleted
// ones included. Clearing the store box adds document 3 but not 4, because store 2 is not one of
// the user's. RestrictUser is set on the module and not on the form, so its case stands last; it
// drops document 6.
TEST_P(Rep453Test, EachCriterionSelectsItsDocuments) {
    ExpectRows<TRep453>(
        {
            {"store 1's invoices", [](auto&) {}, {"1", "5", "6"}},
            {"returns", [&](auto& f) { Ui().SetItemIndex(f.Kind, 1); }, {"2"}},
            {"stores 1 and 3", [&](auto& f) { Ui().SetText(f.Store.F1, "1,3"); }, {"1", "3", "5", "6"}},
            {"the store box cleared: all the user's stores",
             [&](auto& f) { Ui().SetChecked(f.Store.C1, false); },
             {"1", "3", "5", "6"}},
            {"deleted only", [&](auto& f) { Ui().SetItemIndex(f.Status.Combo, 1); }, {"5"}},
            {"undeleted only", [&](auto& f) { Ui().SetItemIndex(f.Status.Combo, 2); }, {"1", "6"}},
            {"numbers",
             [&](auto& f) {
                 // Number 7 does not exist, and a number without a document is passed over and not
                 // refused.
                 Ui().SetChecked(f.Trans.C, true);
                 Ui().SetText(f.Trans.F, "5,6,7");
             },
             {"5", "6"}},
            {"a period",
             [&](auto& f) {
                 // Both ends count: document 5 is dated 5 March, the last day of the range.
                 // Documents 2 to 4 also fall inside it, but drop out by type or store.
                 Ui().SetChecked(f.Dates.C, true);
                 PickDate(f.Dates.btnPickDate_a, 2024, 3, 2);
                 PickDate(f.Dates.btnPickDate_b, 2024, 3, 5);
             },
             {"5"}},
            {"the user's own", [&](auto& f) { Module().SetupData.RestrictUser = true; }, {"1", "5"}},
        },
        "Trans_id");
}

TEST_P(Rep453Test, StoresAreTheUsersAndTheOtherRefusals) {
    ExpectRefusals<TRep453>({
        {"a store not the user's", [&](auto& f) { Ui().SetText(f.Store.F1, "1,2"); },
         "Store 2 is not one of your stores."},
        {"no store", [&](auto& f) { Ui().SetText(f.Store.F1, ""); }, "Please,Enter the store number."},
        {"numbers ticked, none typed", [&](auto& f) { Ui().SetChecked(f.Trans.C, true); },
         "Please enter transaction(s) number(s)."},
        {"a period without dates",
         [&](auto& f) {
             // The store typed next is not the user's either, so this case also fixes the order of
             // the checks: the date message has to win.
             Ui().SetChecked(f.Dates.C, true);
             Ui().SetText(f.Store.F1, "2");
         },
         "Please enter date or date range."},
    });
    // A cleared store box names no store in the title.
    auto& f = Open<TRep453>();
    // Printing with the box cleared also shows that an empty store choice is refused only while
    // the box is ticked.
    Ui().SetChecked(f.Store.C1, false);
    ASSERT_TRUE(Confirm(f).printed);
    EXPECT_EQ(f.LastVariables().at(0).second.ToText(), "");
}

TEST_P(Rep453Test, PrintsInBothLanguages) {
    ExpectPrints<TRep453>(
        "453", [&](auto& f) { Ui().SetText(f.Store.F1, "1,3"); },
        [](bool arabic) -> std::vector<std::string> {
            // The total 190.00 is 100 + 30 + 60 for documents 1, 3 and 6. Document 5 is deleted,
            // and although the criteria select it, its 50 is not in that sum. The text 1,3 is the
            // store list as typed.
            return {arabic ? "المبيعات والمرتجعات" : "P.O.S sales and returns", arabic ? "سارة" : "Sara",
                    arabic ? "عمر الحربي" : "Omar O'Hara", "190.00", "1,3"};
        });
}

// Runs the suite's tests on the database engines; a TEST_P suite that is never instantiated does
// not run them.
TALLYRA_DB_ENGINES(Rep453Test);
