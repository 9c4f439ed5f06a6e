// The sales offers (429), on both engines: the offers of one store each set of criteria
// selects, the deleted ones after the others (a representative, a customer, the status,
// numbers); a customer removed meanwhile; and the PDF in both languages.
#include "reports/Rep429_SalesOffers.h"

#include <gtest/gtest.h>

#include "reports/CriteriaReportTestSupport.h"

using namespace tallyra;
using tallyra::testing::TPrintRun;

namespace {

using Rows = std::vector<std::string>;

class Rep429Test : public tallyra::testing::CriteriaReportTest {
protected:
    void SetUp() override {
        CriteriaReportTest::SetUp();
        // A skip in the base SetUp ends only that function, so without this test the seeding below
        // would still run.
        if (IsSkipped()) return;
        SeedStores(3, {1, 3});
        Db().Execute("Insert Into Commissary (Comm_id, Comm_name) Values (1, 'خالد'), (2, 'Sami')");
        Db().Execute(
            "Insert Into Customers (Cust_id, Cust_Code, Cust_name, Cust_nameE) Values (5, 'C5', 'عمر الحربي', "
            "'Omar O''Hara'), (6, 'C6', 'سالم', 'Salem')");
        struct Offer {
            int store, id, cust, comm, deleted;
        };
        // Offer 1 has the lowest number but is deleted, so number order alone cannot pass for the
        // wanted order. Offer 4 is customer 5's too, but lies in store 3.
        for (const Offer& o : {Offer{1, 1, 5, 1, 1}, Offer{1, 2, 6, 2, 0}, Offer{1, 3, 5, 2, 0}, Offer{3, 4, 5, 1, 0}})
            Db().Execute(
                "Insert Into Offers_a (Store_id, Trans_id, Trans_date, Valid_end, Cust_id, Comm_id, Net_cost, User_id, "
                "Deleted) Values (?, ?, ?, 20240331, ?, ?, 99.5, 2, ?)",
                {o.store, o.id, 20240300 + o.id, o.cust, o.comm, o.deleted});
    }
    // The colon is part of the prefix, so code 1 does not match an entry starting with "10:". -1
    // means no such entry.
    static int EntryOf(const TCodeCriterion& list, const std::string& code) {
        for (int i = 0; i < list.Combo.ItemCount(); ++i)
            if (list.Combo.Items()[i].starts_with(code + ":")) return i;
        return -1;
    }
    void PickCustomer(TRep429& f, int id) {
        Ui().SetChecked(f.Customer.C, true);
        Ui().Click(f.Customer.B);
        ChooseInPicker("FormSelectCust", "Cust_id", id);
    }
};

}  // namespace

TEST_P(Rep429Test, EachSetOfCriteriaSelectsItsOffersTheDeletedLast) {
    using F = TRep429&;
    const struct {
        const char* name;
        std::function<void(F)> set;
        Rows rows;
    } cases[] = {
        {"at once: the current store's offers, the deleted last", [](F) {}, {"2", "3", "1"}},
        {"a sales representative", [&](F f) { Ui().SetItemIndex(f.Commid.Combo, EntryOf(f.Commid, "2")); }, {"2", "3"}},
        {"a customer", [&](F f) { PickCustomer(f, 5); }, {"3", "1"}},
        {"undeleted", [&](F f) { Ui().SetItemIndex(f.Status.Combo, 2); }, {"2", "3"}},
        {"another store", [&](F f) { Ui().SetText(f.Store.F1, "3"); }, {"4"}},
        {"numbers",
         [&](F f) {
             // Trans is built with a last argument of true here and takes a range; Rep432 leaves
             // it out and refuses one. Offers 1 and 2 match, and the deleted 1 comes second.
             Ui().SetChecked(f.Trans.C, true);
             Ui().SetText(f.Trans.F, "1-2");
         },
         {"2", "1"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case sets its criteria on a form opened for it and closed at the end, so the cases
        // do not build on each other.
        auto& f = Open<TRep429>();
        c.set(f);
        const TPrintRun run = Confirm(f);
        ASSERT_TRUE(run.printed) << run.message;
        EXPECT_EQ(Column(f, "Trans_id"), c.rows);
        Ui().CloseForm(f);
    }
}

// One form gathers faults against the order of the checks: customer, then numbers, then store. The
// numbers are still missing when the store is emptied, so the last message shows that the store is
// checked first.
TEST_P(Rep429Test, Refusals) {
    auto& f = Open<TRep429>();
    PickCustomer(f, 6);
    // The form still holds id 6 after this, so the refusal can only come from looking the customer
    // up again on confirmation.
    Db().Execute("Delete From Customers Where Cust_id = 6");
    TPrintRun run = Confirm(f);
    EXPECT_FALSE(run.printed);
    EXPECT_EQ(run.message, "Incorrect customer number.");
    Ui().SetChecked(f.Customer.C, false);
    Ui().SetChecked(f.Trans.C, true);
    run = Confirm(f);
    EXPECT_EQ(run.message, "Please enter transaction(s) number(s).");
    Ui().SetText(f.Store.F1, "");
    run = Confirm(f);
    EXPECT_EQ(run.message, "Please, Enter Store number.");
    EXPECT_FALSE(run.printed);
}

// Offers 2 and 3 cost 99.50 each, which gives 199.00. Counting the deleted offer 1 as well would
// give 298.50, so the total also shows that it is left out.
TEST_P(Rep429Test, PrintsInBothLanguages) {
    for (bool arabic : {true, false}) {
        SCOPED_TRACE(arabic ? "Arabic" : "English");
        Language(arabic);
        auto& f = Open<TRep429>();
        const TPrintRun run = Confirm(f);
        ASSERT_TRUE(run.printed) << run.message;
        for (const char* text :
             {arabic ? "عروض" : "Sales offers", arabic ? "عمر الحربي" : "Omar O'Hara", "Sami", "99.50", "199.00"})
            EXPECT_NE(run.text.find(text), std::string::npos) << text << "\n" << run.text;
        EXPECT_EQ(LayoutContractFaults([&f] { return f.LastPrint(); }, arabic), "");
        Ui().CloseForm(f);
    }
}

// TEST_P only defines the tests; they need an instantiation to run.
TALLYRA_DB_ENGINES(Rep429Test);
