// Postponed purchase bills, on both engines: the unpaid postponed purchase bills with what
// is due to each vendor, and the PDF and page model in both languages.
#include "reports/Rep456_Purchase_postponed.h"

#include <gtest/gtest.h>

#include "reports/CriteriaReportTestSupport.h"
#include "reports/PrintSeeds.h"

using namespace tallyra;
using tallyra::testing::Money;
using tallyra::testing::TPrintRun;

namespace {

// One store and one vendor are enough here, since the tests of Rep455 cover the criteria on
// stores, numbers and periods.
class Rep456Test : public tallyra::testing::CriteriaReportTest {
protected:
    void SetUp() override {
        CriteriaReportTest::SetUp();
        // Ends the seeding when the base has skipped.
        if (IsSkipped()) return;
        SeedStores(1, {1});
        Db().Execute(
            "Insert Into Vendors (Vendor_id, Vendor_Code, Vendor_name, Vendor_nameE) Values (5, 'V5', 'مؤسسة النور', "
            "'Al Noor Est.')");
        struct Bill {
            int type, id, pay, postponed;
            const char *net, *paid;
        };
        // Only bills 1 and 4 qualify, one of each purchase type. Bill 2 is fully paid, 3 has pay
        // method 0, 5 is of type 7, a sale, and 6 is not postponed.
        for (Bill b : {Bill{5, 1, 1, 1, "100", "60"}, Bill{10, 2, 1, 1, "100", "100"}, Bill{5, 3, 0, 1, "100", "0"},
                       Bill{10, 4, 1, 1, "25.5", "0"}, Bill{7, 5, 1, 1, "100", "0"}, Bill{5, 6, 1, 0, "100", "0"}})
            Db().Execute(
                "Insert Into Trans_a (Store_id, Trans_type, Trans_ID, Trans_date, Vendor_id, Pay_Method_no, Postponed, "
                "Net_cost, Amount, User_id) Values (1, ?, ?, ?, 5, ?, ?, ?, ?, 2)",
                {b.type, b.id, 20240300 + b.id, b.pay, b.postponed, Money(b.net), Money(b.paid)});
    }
};

}  // namespace

// Goes through the report once in each language, comparing first the rows behind the print and
// then the printed text.
TEST_P(Rep456Test, UnpaidPostponedPurchaseBillsWithWhatIsDue) {
    for (bool arabic : {false, true}) {
        SCOPED_TRACE(arabic ? "Arabic" : "English");
        Language(arabic);
        auto& f = Open<TRep456>();
        const TPrintRun run = Confirm(f);
        ASSERT_TRUE(run.printed) << run.message;
        // Fully paid, cash and not postponed bills and sales are left out.
        EXPECT_EQ(Column(f, "Trans_id"), (std::vector<std::string>{"1", "4"}));
        // Bill 1 owes 100 - 60 = 40, and bill 4 its whole 25.5. The data set holds plain values;
        // the two decimals appear only in the printed text.
        EXPECT_EQ(Column(f, "Due"), (std::vector<std::string>{"40", "25.5"}));
        // The last figure is the total due, 40 + 25.5.
        for (const char* text : {arabic ? "مؤسسة النور" : "Al Noor Est.", "40.00", "25.50", "65.50"})
            EXPECT_NE(run.text.find(text), std::string::npos) << text << "\n" << run.text;
        EXPECT_EQ(LayoutContractFaults([&f] { return f.LastPrint(); }, arabic), "");
        // The expected pages are stored per language, so a layout change can call for both files
        // to be renewed.
        ExpectPageModel([&f] { return f.LastPrint(); }, arabic ? "456.golden.txt" : "456e.golden.txt");
        // Closed so that the next pass opens the form again after the language has changed.
        Ui().CloseForm(f);
    }
}

// Gives the TEST_P suite its database engines, so that the test above is run.
TALLYRA_DB_ENGINES(Rep456Test);
