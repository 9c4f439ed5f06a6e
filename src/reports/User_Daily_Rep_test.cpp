// The user daily report, on both engines: each user's undeleted vouchers of a day or a
// period (one date alone is that day, written with "="), one user, the vendor slips by
// the setting PurchaseAffectCashBox and levelings never, the refusals (no user, an
// unknown user, no date), the period in the title, and the PDF and page model in both
// languages.
#include "reports/User_Daily_Rep.h"

#include <gtest/gtest.h>

#include "reports/CriteriaReportTestSupport.h"
#include "reports/PrintSeeds.h"

using namespace tallyra;

namespace {

using Rows = std::vector<std::string>;

class Rep454Test : public tallyra::testing::CriteriaReportTest {
protected:
    void SetUp() override {
        CriteriaReportTest::SetUp();
        if (IsSkipped()) return;
        SeedCustomers();
        tallyra::testing::SeedCashVouchers(Db());
        Db().Execute("Insert Into secUsers (User_id, Parent_id, User_name) Values (3, 1, 'huda')");
        SavePurchaseAffectCashBox(false);
    }
    void PickDays(TRep454& f, int from, int to) {
        PickDate(f.Dates.btnPickDate_a, 2024, 3, from);
        if (to) PickDate(f.Dates.btnPickDate_b, 2024, 3, to);
    }
};

}  // namespace

TEST_P(Rep454Test, EachUsersVouchersOfTheDays) {
    ExpectRows<TRep454>(
        {
            // By user, then date.
            {"every user, the whole month", [&](auto& f) { PickDays(f, 1, 31); }, {"1", "2", "4", "9", "3", "10"}},
            {"one user",
             [&](auto& f) {
                 PickDays(f, 1, 31);
                 Ui().SetChecked(f.cbSpecificUser, true);
                 Ui().SetItemIndex(f.UserIdlist.Combo, 1);
             },
             {"3", "10"}},
            {"the same day twice", [&](auto& f) { PickDays(f, 3, 3); }, {"3"}},
            {"the first date alone is that day", [&](auto& f) { PickDays(f, 2, 0); }, {"2"}},
            {"vendor slips move the box",
             [&](auto& f) {
                 SavePurchaseAffectCashBox(true);
                 PickDays(f, 1, 31);
             },
             {"1", "2", "4", "5", "9", "3", "6", "10"}},
        },
        "Trans_id");
    auto& f = Open<TRep454>();
    EXPECT_EQ(f.UserIdlist.Combo.Items(), (Rows{"2: ali", "3: huda"}));
    PickDays(f, 3, 3);
    ASSERT_TRUE(Confirm(f).printed);
    EXPECT_NE(f.LastPrint().DataSets.at(0).Sql.find("(Vouchers.Trans_date = ?)"), std::string::npos);
    EXPECT_EQ(f.LastVariables().at(0).second.ToText(), "(03-03-2024)  -  (03-03-2024)");
}

TEST_P(Rep454Test, Refusals) {
    ExpectRefusals<TRep454>({
        {"a specific user, none chosen",
         [&](auto& f) {
             PickDays(f, 1, 2);
             Ui().SetChecked(f.cbSpecificUser, true);
         },
         "Please Select User "},
        {"a user no row has",
         [&](auto& f) {
             Ui().SetChecked(f.cbSpecificUser, true);
             Ui().SetItemIndex(f.UserIdlist.Combo, -1, "99");
         },
         "Incorrect User ID "},
        {"a group is no user",
         [&](auto& f) {
             Ui().SetChecked(f.cbSpecificUser, true);
             Ui().SetItemIndex(f.UserIdlist.Combo, -1, "1: Administrators");
         },
         "Incorrect User ID "},
        {"no integer",
         [&](auto& f) {
             Ui().SetChecked(f.cbSpecificUser, true);
             Ui().SetItemIndex(f.UserIdlist.Combo, -1, "2 or 1=1: ali");
         },
         "Incorrect User ID "},
        {"no date", [](auto&) {}, "Please Select Date"},
        {"only the second date", [&](auto& f) { PickDate(f.Dates.btnPickDate_b, 2024, 3, 2); }, "Please Select Date"},
        // Picked backwards the period would select nothing and print an empty report.
        {"31 March back to 1 March", [&](auto& f) { PickDays(f, 31, 1); }, "The range starts after it ends."},
    });
    Language(true);
    ExpectRefusals<TRep454>({
        {"backwards, in Arabic", [&](auto& f) { PickDays(f, 31, 1); }, "تاريخ بداية الفترة بعد تاريخ نهايتها."},
    });
}

TEST_P(Rep454Test, PrintsInBothLanguages) {
    // User 2: 100 in, 30 out, 20 out, 15 in; user 3: 50 and 25 in.
    ExpectPrints<TRep454>(
        "454", [&](auto& f) { PickDays(f, 1, 31); },
        [](bool arabic) -> std::vector<std::string> {
            return {arabic ? "اليومى للمستخدم" : "User Daily Funds Income",
                    "huda",
                    arabic ? "سارة" : "Sara",
                    "115.00",
                    "75.00",
                    "190.00",
                    arabic ? "31-03-2024" : "(01-03-2024) - (31-03-2024)"};
        });
}

TALLYRA_DB_ENGINES(Rep454Test);
