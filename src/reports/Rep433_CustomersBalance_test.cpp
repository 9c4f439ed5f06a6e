// Customers' balance, on both engines: the customers each status, balance type and list of
// picked customers selects, the refusals, and the PDF and page model in both languages.
#include "reports/Rep433_CustomersBalance.h"

#include <gtest/gtest.h>

#include "reports/CriteriaReportTestSupport.h"

using namespace tallyra;
using tallyra::testing::TPrintRun;

namespace {

using Rows = std::vector<std::string>;

class Rep433Test : public tallyra::testing::CriteriaReportTest {
protected:
    void SetUp() override {
        CriteriaReportTest::SetUp();
        if (IsSkipped()) return;
        // 3 a creditor (a return of 50.25), 5 a debtor (an invoice of 120), 7 inactive, owing 5
        // of an invoice of 10 after a receipt of 5; 0 the cash customer. All in the user's store
        // 1; the customers' own columns hold what the whole account would, and are not read.
        Db().Execute(
            "Insert Into Customers (Cust_id, Cust_Code, Cust_name, Cust_nameE, Is_active, Debits, Credits) Values "
            "(7, 'C7', 'سارة', 'Sara', 0, 99, 0), (0, 'C0', 'عميل نقدي', 'Cash', 1, 0, 0), "
            "(3, 'C3', 'خالد', 'Khalid', 1, 0, 99), (5, 'C5', 'عمر الحربي', 'Omar O''Hara', 1, 99, 0)");
        Db().Execute(
            "Insert Into Trans_a (Store_id, Trans_type, Trans_ID, Trans_date, Cust_id, Net_cost, Deleted, Postponed) "
            "Values (1, 8, 1, 20240301, 3, 50.25, 0, 0), (1, 7, 1, 20240301, 5, 120, 0, 0), "
            "(1, 7, 2, 20240301, 7, 10, 0, 0)");
        Db().Execute(
            "Insert Into Vouchers (Trans_type, Trans_id, Trans_date, Cust_id, Debits, Credits, Source_id) "
            "Values (3, 1, 20240302, 7, 0, 5, 2)");
    }
    void PickCustomer(TRep433& f, int custId) {
        Ui().Click(f.Customers.B);
        ChooseInPicker("FormSelectCust", "Cust_id", custId);
    }
};

}  // namespace

TEST_P(Rep433Test, StatusBalanceAndPickedCustomersSelectTheRows) {
    ExpectRows<TRep433>(
        {
            {"first items: everyone", [](auto&) {}, {"0", "3", "5", "7"}},
            {"active only", [&](auto& f) { Ui().SetItemIndex(f.Status.Combo, 1); }, {"0", "3", "5"}},
            {"non-active only", [&](auto& f) { Ui().SetItemIndex(f.Status.Combo, 2); }, {"7"}},
            {"creditors", [&](auto& f) { Ui().SetItemIndex(f.Balance.Combo, 1); }, {"3"}},
            {"debtors", [&](auto& f) { Ui().SetItemIndex(f.Balance.Combo, 2); }, {"5", "7"}},
            {"picked customers",
             [&](auto& f) {
                 Ui().SetChecked(f.Customers.C, true);
                 PickCustomer(f, 7);
                 PickCustomer(f, 3);
                 EXPECT_EQ(f.Customers.F.Text(), "7,3");
                 EXPECT_EQ(f.Customers.Code.Text(), "C7,C3");
             },
             {"3", "7"}},
        },
        "Cust_id");
}

TEST_P(Rep433Test, TheConditionOfPicksAndOfTheFirstItems) {
    auto& f = Open<TRep433>();
    EXPECT_EQ(f.Status.Combo.ItemIndex(), 0);
    EXPECT_EQ(f.Balance.Combo.ItemIndex(), 0);
    ASSERT_TRUE(Confirm(f).printed);
    // The first items add no condition of their own on the balances.
    EXPECT_EQ(f.LastPrint().DataSets.at(0).Sql.find("Balances Where "), std::string::npos)
        << f.LastPrint().DataSets[0].Sql;
    Ui().SetChecked(f.Customers.C, true);
    // The space bar in the codes opens the picker.
    Ui().Key(f.Customers.Code, "Space");
    ChooseInPicker("FormSelectCust", "Cust_id", 3);
    PickCustomer(f, 7);
    ASSERT_TRUE(Confirm(f).printed);
    const std::string sql = f.LastPrint().DataSets.at(0).Sql;
    EXPECT_NE(sql.find(" Where ((Cust_id In (3,7))) Order By"), std::string::npos) << sql;
}

TEST_P(Rep433Test, Refusals) {
    ExpectRefusals<TRep433>({
        {"customers ticked, none picked", [&](auto& f) { Ui().SetChecked(f.Customers.C, true); },
         "Incorrect customer number."},
        {"no status", [&](auto& f) { Ui().SetItemIndex(f.Status.Combo, -1); }, "Please specify records status."},
        {"no balance type", [&](auto& f) { Ui().SetItemIndex(f.Balance.Combo, -1); }, "Please specify balance type."},
    });
}

TEST_P(Rep433Test, PrintsInBothLanguages) {
    // Balances: 50.25 of Khalid, -120 of Omar, -5 of Sara; totals 125, 50.25, -74.75.
    ExpectPrints<TRep433>(
        "433", [](auto&) {},
        [](bool arabic) -> std::vector<std::string> {
            return {arabic ? "أرصدة" : "Customers' balance",
                    arabic ? "عمر الحربي" : "Omar O'Hara",
                    "50.25",
                    "-120.00",
                    "125.00",
                    "-74.75"};
        });
}

TALLYRA_DB_ENGINES(Rep433Test);
