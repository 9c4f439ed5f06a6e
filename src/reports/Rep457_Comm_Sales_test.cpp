// A commissary's sales, on both engines: the chosen commissary's undeleted, not postponed
// sales invoices of any of the user's stores, the period and its title variable, the
// refusals, and the PDF and page model in both languages.
#include "reports/Rep457_Comm_Sales.h"

#include <gtest/gtest.h>

#include "reports/CriteriaReportTestSupport.h"
#include "reports/PrintSeeds.h"

using namespace tallyra;
using tallyra::testing::Money;
using tallyra::testing::TPrintRun;

namespace {

using Rows = std::vector<std::string>;

// The seeded bills after the first two each break exactly one of the report's conditions, so a
// dropped filter shows as one extra Trans_ID in the result.
class Rep457Test : public tallyra::testing::CriteriaReportTest {
protected:
    void SetUp() override {
        CriteriaReportTest::SetUp();
        // A skip raised in the base's SetUp returns from that function only, so this one has to
        // stop by itself before it seeds.
        if (IsSkipped()) return;
        // ali works in stores 1 and 3.
        SeedStores(3, {1, 3});
        // The gap between ids 1 and 3 keeps list position and Comm_id apart: index 1 in the combo
        // is commissary 3.
        Db().Execute("Insert Into Commissary (Comm_id, Comm_name) Values (1, 'خالد'), (3, 'سعيد')");
        SeedCustomers();
        struct Bill {
            int store, type, id, comm, date, postponed, deleted;
            const char *net, *paid;
        };
        // Bills 1 and 2 are the ones expected: net 100 + 50 = 150 and paid 40 + 0 = 40, the totals
        // PrintsInBothLanguages looks for.
        for (Bill b : {
                 Bill{1, 7, 1, 3, 20240301, 0, 0, "100", "40"}, Bill{3, 7, 2, 3, 20240310, 0, 0, "50", "0"},
                 Bill{2, 7, 3, 3, 20240310, 0, 0, "70", "0"},  // a store not the user's
                 Bill{1, 7, 4, 1, 20240310, 0, 0, "80", "0"},  // another commissary
                 Bill{1, 7, 5, 3, 20240310, 1, 0, "90", "0"},  // postponed
                 Bill{1, 7, 6, 3, 20240310, 0, 1, "60", "0"},  // deleted
                 Bill{1, 8, 7, 3, 20240310, 0, 0, "30", "0"},  // a return
             })
            Db().Execute(
                "Insert Into Trans_a (Store_id, Trans_type, Trans_ID, Trans_date, Cust_id, Comm_id, Postponed, "
                "Deleted, "
                "Net_cost, Amount, User_id) Values (?, ?, ?, ?, 5, ?, ?, ?, ?, ?, 9)",
                {b.store, b.type, b.id, b.date, b.comm, b.postponed, b.deleted, Money(b.net), Money(b.paid)});
        // Bill 1's 40 was paid by its receipt.
        tallyra::testing::InsertVoucher(
            Db(), {.type = 0, .id = 1, .custId = 5, .credits = Money("40"), .payMode = 0, .sourceId = 1});
    }
    // Reads the variables left by the last print; "missing" tells an absent variable from the two
    // blanks of a print without a period.
    static std::string DateName(const TRep457& f) {
        for (const auto& [name, value] : f.LastVariables())
            if (name == "DateName") return value.AsText();
        return "missing";
    }
};

}  // namespace

TEST_P(Rep457Test, TheCommissarysSalesWithAndWithoutAPeriod) {
    // RestrictUser does not apply: the bills are user 9's.
    Module().SetupData.RestrictUser = true;
    auto& f = Open<TRep457>();
    EXPECT_EQ(f.CommIdlist.Combo.Items(), (Rows{"1: خالد", "3: سعيد"}));
    Ui().SetItemIndex(f.CommIdlist.Combo, 1);
    TPrintRun run = Confirm(f);
    ASSERT_TRUE(run.printed) << run.message;
    EXPECT_EQ(Column(f, "Trans_ID"), (Rows{"1", "2"}));
    EXPECT_EQ(DateName(f), "  ");

    // The same form is confirmed again with its commissary still chosen. From 5 to 31 March, bill
    // 1 of 1 March drops out and bill 2 of 10 March stays.
    Ui().SetChecked(f.Dates.C, true);
    PickDate(f.Dates.btnPickDate_a, 2024, 3, 5);
    PickDate(f.Dates.btnPickDate_b, 2024, 3, 31);
    run = Confirm(f);
    ASSERT_TRUE(run.printed) << run.message;
    EXPECT_EQ(Column(f, "Trans_ID"), (Rows{"2"}));
    EXPECT_EQ(DateName(f), "(05-03-2024 )(31-03-2024)");
    // The value handed to the layout is checked above; this checks that it also reaches the
    // printed text.
    EXPECT_NE(run.text.find("(05-03-2024 )(31-03-2024)"), std::string::npos) << run.text;
}

TEST_P(Rep457Test, Refusals) {
    ExpectRefusals<TRep457>({
        {"no commissary", [](auto&) {}, "Please Select  commissary Name."},
        {"a period without dates",
         [&](auto& f) {
             // A commissary is chosen first, otherwise its own refusal could answer in place of
             // the period's.
             Ui().SetItemIndex(f.CommIdlist.Combo, 0);
             Ui().SetChecked(f.Dates.C, true);
         },
         "Please enter date or date range."},
        {"a commissary typed that is no number", [&](auto& f) { Ui().SetItemIndex(f.CommIdlist.Combo, -1, "3'"); },
         "No numbers."},
    });
}

TEST_P(Rep457Test, PrintsInBothLanguages) {
    ExpectPrints<TRep457>(
        "457", [&](auto& f) { Ui().SetItemIndex(f.CommIdlist.Combo, 1); },
        [](bool arabic) -> std::vector<std::string> {
            // The commissary's name is the same in both languages, as the seed gives it a single
            // Comm_name; the other names change with the language.
            return {arabic ? "مبيعات مندوب" : "Commissary Sales", "سعيد",   arabic ? "مكة" : "Makkah",
                    arabic ? "عمر الحربي" : "Omar O'Hara",        "150.00", "40.00"};
        });
}

TALLYRA_DB_ENGINES(Rep457Test);
