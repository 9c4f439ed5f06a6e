// The vendors' balances (425), on both engines: the rows each criterion selects (the
// active state, creditors or debitors, a range of the balance owed with either bound
// blank), the refusals, and the PDF in both languages.
#include "reports/Rep425_VendorsBalance.h"

#include <gtest/gtest.h>

#include "reports/CriteriaReportTestSupport.h"
#include "reports/PrintSeeds.h"

using namespace tallyra;
using tallyra::testing::TPrintRun;

namespace {

using Rows = std::vector<std::string>;

// Runs the report against four seeded vendors, whose numbers are what the selection test compares.
class Rep425Test : public tallyra::testing::CriteriaReportTest {
protected:
    void SetUp() override {
        CriteriaReportTest::SetUp();
        // A skip raised in the base's SetUp only leaves that function, so without this return the
        // inserts below would still run.
        if (IsSkipped()) return;
        struct Vendor {
            int id;
            const char *debits, *credits;
            int active;
        };
        // The balances, credits less debits, are 500, -150, 0 and 990.5. Vendor 2 is the inactive
        // one. Vendors 2 and 4 have amounts on both sides and so count as creditors and debitors
        // alike, while vendor 3 has neither.
        for (const Vendor& v : {Vendor{1, "0", "500", 1}, Vendor{2, "200", "50", 0}, Vendor{3, "0", "0", 1},
                                Vendor{4, "10", "1000.5", 1}})
            Db().Execute(
                "Insert Into Vendors (Vendor_id, Vendor_Code, Vendor_name, Vendor_nameE, Debits, Credits, Is_active) "
                "Values (?, ?, ?, ?, ?, ?, ?)",
                {v.id, "V" + std::to_string(v.id), "مورد " + std::to_string(v.id), "Vendor " + std::to_string(v.id),
                 tallyra::testing::Money(v.debits), tallyra::testing::Money(v.credits), v.active});
    }
    void Range(TRep425& f, const char* from, const char* to) {
        Ui().SetText(f.Range.From, from);
        Ui().SetText(f.Range.To, to);
    }
};

}  // namespace

TEST_P(Rep425Test, EachCriterionSelectsItsVendors) {
    using F = TRep425&;
    // Rows are compared in order, by vendor number. Both bounds are inclusive: 0 to 500 keeps the
    // balances 0 and 500. From -1000 to 600 admits vendors 1, 2 and 3, and creditors only then
    // drops 3, whose credits are zero.
    const struct {
        const char* name;
        std::function<void(F)> set;
        Rows rows;
    } cases[] = {
        {"defaults", [](F) {}, {"1", "2", "3", "4"}},
        {"creditors only", [&](F f) { Ui().SetItemIndex(f.Balance.Combo, 1); }, {"1", "2", "4"}},
        {"debitors only", [&](F f) { Ui().SetItemIndex(f.Balance.Combo, 2); }, {"2", "4"}},
        {"active only", [&](F f) { Ui().SetItemIndex(f.Status.Combo, 1); }, {"1", "3", "4"}},
        {"a balance range", [&](F f) { Range(f, "0", "500"); }, {"1", "3"}},
        {"from alone", [&](F f) { Range(f, "500.01", ""); }, {"4"}},
        {"to alone, a debit balance", [&](F f) { Range(f, "", "-150"); }, {"2"}},
        {"a range and creditors",
         [&](F f) {
             Range(f, "-1000", "600");
             Ui().SetItemIndex(f.Balance.Combo, 1);
         },
         {"1", "2"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto& f = Open<TRep425>();
        c.set(f);
        const TPrintRun run = Confirm(f);
        // Ends the whole test if nothing was printed, as there would be no rows to compare; a
        // wrong row list below lets the later cases run.
        ASSERT_TRUE(run.printed) << run.message;
        EXPECT_EQ(Column(f, "Vendor_id"), c.rows);
        Ui().CloseForm(f);
    }
}

TEST_P(Rep425Test, Refusals) {
    using F = TRep425&;
    // Each case spoils one criterion and leaves the others at their defaults, so the message shows
    // which check refused. The last text is not among the form's own messages: it comes from the
    // range criterion's check.
    const struct {
        const char* name;
        std::function<void(F)> set;
        const char* message;
    } cases[] = {
        {"vendors ticked, none given", [&](F f) { Ui().SetChecked(f.Vendor.C, true); }, "Incorrect vendor number."},
        {"no status", [&](F f) { Ui().SetItemIndex(f.Status.Combo, -1); }, "Please specify records status."},
        {"no balance type", [&](F f) { Ui().SetItemIndex(f.Balance.Combo, -1); }, "Please specify balance type."},
        {"a bound that is no number", [&](F f) { Range(f, "1-2", ""); }, "Incorrect Balance Range."},
        {"from above to", [&](F f) { Range(f, "600", "100"); }, "The range starts after it ends."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto& f = Open<TRep425>();
        c.set(f);
        const TPrintRun run = Confirm(f);
        EXPECT_FALSE(run.printed);
        EXPECT_EQ(run.message, c.message);
        Ui().CloseForm(f);
    }
}

TEST_P(Rep425Test, PrintsInBothLanguages) {
    for (bool arabic : {true, false}) {
        SCOPED_TRACE(arabic ? "Arabic" : "English");
        Language(arabic);
        auto& f = Open<TRep425>();
        const TPrintRun run = Confirm(f);
        ASSERT_TRUE(run.printed) << run.message;
        // 990.50 is vendor 4's balance (1000.5 - 10) and -150.00 is vendor 2's (50 - 200).
        // 1,340.50 belongs to no vendor: it is the total, 500 - 150 + 0 + 990.5.
        for (const char* text : {arabic ? "أرصدة الموردين" : "Vendors' balance", arabic ? "مورد 4" : "Vendor 4",
                                 "990.50", "-150.00", "1,340.50"})
            EXPECT_NE(run.text.find(text), std::string::npos) << text << "\n" << run.text;
        // The lambda refers to the open form, so this has to come before CloseForm.
        EXPECT_EQ(LayoutContractFaults([&f] { return f.LastPrint(); }, arabic), "");
        Ui().CloseForm(f);
    }
}

TALLYRA_DB_ENGINES(Rep425Test);
