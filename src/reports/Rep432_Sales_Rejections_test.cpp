// Sales and returns, on both engines: the rows each set of criteria selects (kinds with and
// without postponed invoices, store lists, status, numbers, a customer, RestrictUser), the
// condition as the report writes it, the refusals in their order, and the PDF and page
// model in both languages.
#include "reports/Rep432_Sales_Rejections.h"

#include <gtest/gtest.h>

#include "reports/CriteriaReportTestSupport.h"
#include "reports/Rep457_Comm_Sales.h"
#include "reports/RepGenric.h"

using namespace tallyra;
using tallyra::testing::TPrintRun;

namespace {

using Rows = std::vector<std::string>;

// The document numbers are unique across stores and types, so a list of Trans_ID values is enough
// to say which rows a case expects.
class Rep432Test : public tallyra::testing::CriteriaReportTest {
protected:
    void SetUp() override {
        CriteriaReportTest::SetUp();
        if (IsSkipped()) return;
        // ali works in every store but 2.
        SeedStores(5, {1, 3, 4, 5});
        db::Connection& db = Db();
        SeedCustomers();
        // The amount is kept as text and parsed into Currency, so it does not pass through a
        // binary fraction on its way to the database.
        struct Doc {
            int store, type, id, cust, postponed, deleted;
            const char* net;
            int user, pay;
        };
        // Most documents differ from the plain invoice 1 in a way some criterion must notice: 2 is
        // postponed, 3 a return, 4 deleted, 5 of another type, 6 in a store that is not the
        // user's, and 7 entered by user 9. Document 8, a return in store 4, serves the printed
        // totals. Each date is 20240300 plus the number, so document 3 falls on 3 March.
        for (Doc d :
             {Doc{1, 7, 1, 5, 0, 0, "100.5", 2, 1}, Doc{1, 7, 2, 7, 1, 0, "20", 2, 0},
              Doc{1, 8, 3, 5, 0, 0, "30", 2, 1}, Doc{1, 7, 4, 5, 0, 1, "40", 2, 1}, Doc{1, 5, 5, 5, 0, 0, "50", 2, 1},
              Doc{2, 7, 6, 5, 0, 0, "60", 2, 1}, Doc{3, 7, 7, 7, 0, 0, "70", 9, 1}, Doc{4, 8, 8, 7, 0, 0, "80", 2, 1}})
            db.Execute(
                "Insert Into Trans_a (Store_id, Trans_type, Trans_ID, Trans_date, Cust_id, Postponed, Deleted, "
                "Net_cost, User_id, Pay_Method_no) Values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                {d.store, d.type, d.id, 20240300 + d.id, d.cust, d.postponed, d.deleted, *Currency::Parse(d.net),
                 d.user, d.pay});
    }
    // Picks without ticking the criterion; a caller who wants it applied ticks C as well.
    void PickCustomer(TRep432& f, int custId) {
        Ui().Click(f.Customer.B);
        ChooseInPicker("FormSelectCust", "Cust_id", custId);
    }
};

}  // namespace

// Each case gives a name, the criteria to set on the form and the expected numbers in printed
// order. The column to compare is named once, after the list.
TEST_P(Rep432Test, EachSetOfCriteriaSelectsItsDocuments) {
    ExpectRows<TRep432>(
        {
            // Undeleted first, then by date. Store 1, both kinds without postponed invoices.
            {"defaults", [](auto&) {}, {"1", "3", "4"}},
            {"store list, store 3 of another user",
             [&](auto& f) { Ui().SetText(f.Store.F1, "1,3"); },
             {"1", "3", "7", "4"}},
            {"invoices take postponed ones in", [&](auto& f) { Ui().SetChecked(f.C5, true); }, {"1", "2", "4"}},
            {"returns", [&](auto& f) { Ui().SetChecked(f.C6, true); }, {"3"}},
            {"deleted only", [&](auto& f) { Ui().SetItemIndex(f.Status.Combo, 1); }, {"4"}},
            {"undeleted only", [&](auto& f) { Ui().SetItemIndex(f.Status.Combo, 2); }, {"1", "3"}},
            {"numbers",
             [&](auto& f) {
                 // 9 belongs to no document and is passed over without a refusal. 4 is listed
                 // although deleted, since no status is chosen.
                 Ui().SetChecked(f.Trans.C, true);
                 Ui().SetText(f.Trans.F, "3,4,9");
             },
             {"3", "4"}},
            {"a period",
             [&](auto& f) {
                 // Documents 2 and 3 fall in the period, but 2 is postponed and no kind is ticked,
                 // so 3 remains. Its date is the last day, which shows that the end of the period
                 // is included.
                 Ui().SetChecked(f.Dates.C, true);
                 PickDate(f.Dates.btnPickDate_a, 2024, 3, 2);
                 PickDate(f.Dates.btnPickDate_b, 2024, 3, 3);
             },
             {"3"}},
            {"a customer's postponed invoice",
             [&](auto& f) {
                 // Customer 7 has just one document in store 1, the postponed invoice 2. Without
                 // the tick on C5 the list would be empty.
                 Ui().SetChecked(f.Customer.C, true);
                 PickCustomer(f, 7);
                 Ui().SetChecked(f.C5, true);
             },
             {"2"}},
            {"the user's own documents",
             [&](auto& f) {
                 // The same stores gave 7 as well in the second case; it drops out here because
                 // user 9 entered it. The setting belongs to the module and not to the form, so
                 // this case stands after those that count on every user's documents.
                 Module().SetupData.RestrictUser = true;
                 Ui().SetText(f.Store.F1, "1,3");
             },
             {"1", "3", "4"}},
        },
        "Trans_ID");
}

// The expected text runs from Where to Order By without a gap, so a criterion that was left alone
// but still added something would break the match. The user's id travels as a parameter, hence the
// question mark.
TEST_P(Rep432Test, TheDefaultConditionIsFollowedByTheUsersStores) {
    auto& f = Open<TRep432>();
    // The status starts without a choice, which lists every record.
    EXPECT_EQ(f.Status.Combo.ItemIndex(), -1);
    ASSERT_TRUE(Confirm(f).printed);
    const std::string sql = f.LastPrint().DataSets.at(0).Sql;
    EXPECT_NE(sql.find(" Where (Trans_a.Trans_type In (7,8))and(Trans_a.Postponed=0) And ((Trans_a.Store_id In (1)) "
                       "And ((Trans_a.Store_id In (Select Store_id From Stores_user Where User_id = ?)))) Order By"),
              std::string::npos)
        << sql;
    EXPECT_EQ(f.LastPrint().DataSets.at(0).Name, "dbX");
}

// The cases follow the order of CheckCriteria: store, numbers, period, customer. Each leaves the
// other criteria usable, so the message can be traced to one cause.
TEST_P(Rep432Test, RefusalsComeInOrderAndOpenNothing) {
    ExpectRefusals<TRep432>({
        {"no store", [&](auto& f) { Ui().SetText(f.Store.F1, ""); }, "Please,Enter the store number."},
        {"a store range", [&](auto& f) { Ui().SetText(f.Store.F1, "1-3"); }, "No numbers."},
        {"a store not the user's", [&](auto& f) { Ui().SetText(f.Store.F1, "1,2"); },
         "Store 2 is not one of your stores."},
        {"numbers ticked, none typed", [&](auto& f) { Ui().SetChecked(f.Trans.C, true); },
         "Please enter transaction(s) number(s)."},
        {"a number range",
         [&](auto& f) {
             // This form's numbers take single values and lists such as 3,4,9, but no range.
             Ui().SetChecked(f.Trans.C, true);
             Ui().SetText(f.Trans.F, "1-3");
         },
         "No numbers."},
        {"a period without dates", [&](auto& f) { Ui().SetChecked(f.Dates.C, true); },
         "Please enter date or date range."},
        {"a period with one date",
         [&](auto& f) {
             // Only the first end is picked. A half-filled period gets the same message as an
             // empty one.
             Ui().SetChecked(f.Dates.C, true);
             PickDate(f.Dates.btnPickDate_a, 2024, 3, 2);
         },
         "Please enter date or date range."},
        {"a customer ticked, none chosen", [&](auto& f) { Ui().SetChecked(f.Customer.C, true); },
         "Incorrect customer number."},
        {"a customer chosen, then the code emptied",
         [&](auto& f) {
             // F holds the customer's id and Code what the user sees. The checks in between prove
             // that the pick had filled F, so its being empty afterwards comes from the change of
             // the code. Were the id to stay, customer 5 would pass although no code is shown.
             Ui().SetChecked(f.Customer.C, true);
             PickCustomer(f, 5);
             EXPECT_EQ(f.Customer.F.Text(), "5");
             EXPECT_EQ(f.Customer.Name.Text(), "Omar O'Hara");
             Ui().SetText(f.Customer.Code, "");
             Ui().Change(f.Customer.Code);
             EXPECT_EQ(f.Customer.F.Text(), "");
         },
         "Incorrect customer number."},
        {"a customer removed meanwhile",
         [&](auto& f) {
             // The id is still in the form when the row goes, so the check has to ask the database
             // and not just test for an empty field.
             Ui().SetChecked(f.Customer.C, true);
             PickCustomer(f, 7);
             Db().Execute("Delete From Customers Where Cust_id = 7");
         },
         "Incorrect customer number."},
    });
    // A letter never reaches the numbers: the edit keeps what it had.
    auto& f = Open<TRep432>();
    // 12 has to be taken first, so that the edit has a value to fall back on when 12a is turned
    // down.
    Ui().SetText(f.Trans.F, "12");
    Ui().Click(f.pnlCriteria);
    Ui().SetText(f.Trans.F, "12a");
    Ui().Click(f.pnlCriteria);
    EXPECT_EQ(f.Trans.F.Text(), "12");
}

TEST_P(Rep432Test, PrintsInBothLanguages) {
    // Invoices 100.50 and returns 30 + 80; the deleted invoice of 40 counts in neither.
    ExpectPrints<TRep432>(
        "432", [&](auto& f) { Ui().SetText(f.Store.F1, "1,4"); },
        [](bool arabic) -> std::vector<std::string> {
            // -9.50 is 100.50 less 110.00. The postponed invoice of 20 in store 1 is not read at
            // all, as no kind is ticked; with it the invoices would come to 120.50. The last text
            // is the store list as typed.
            return {arabic ? "المبيعات والمرتجعات" : "Sales & rejections",
                    arabic ? "عمر الحربي" : "Omar O'Hara",
                    arabic ? "مرتجع بيع" : "Return",
                    "100.50",
                    "110.00",
                    "-9.50",
                    "1,4"};
        });
}

// The sales and customer reports from the catalogue in both languages: each leaf opens its
// criteria form, which prints with its defaults (457 once a commissary is chosen), or, for
// the debt ages, prints at once.
TEST_P(Rep432Test, TheSalesAndCustomerReportsOpenFromTheCatalogueAndPrint) {
    // The form of report 457 picks the first entry of its commissary list below, so the list needs
    // at least one.
    Db().Execute("Insert Into Commissary (Comm_id, Comm_name) Values (1, 'خالد')");
    for (bool arabic : {false, true}) {
        Language(arabic);
        // Opened after the language is set and closed at the end of each round, so each language
        // gets its own catalogue.
        auto& catalogue = Open<TRepGenric>();
        // Each row names the entry, the form it must open and a text the print must contain.
        // Report 457 adds a step that makes its choice; the cast to a reference throws if the leaf
        // opened some other form.
        ExpectLeavesPrint(
            catalogue, arabic,
            {
                {"PrintRep432", "Rep432", arabic ? "المبيعات والمرتجعات" : "Sales & rejections"},
                {"PrintRep455", "Rep455", arabic ? "مبيعات" : "Postponed sales invoices"},
                {"PrintRep433", "Rep433", arabic ? "أرصدة" : "Customers' balance"},
                {"PrintRep434", "Rep434", arabic ? "سندات" : "Customers' vouchers"},
                {"PrintRep457", "Rep457", arabic ? "مبيعات مندوب" : "Commissary Sales",
                 [&](TCriteriaReportForm& f) { Ui().SetItemIndex(dynamic_cast<TRep457&>(f).CommIdlist.Combo, 0); }},
                {"PrintRep456", "Rep456", arabic ? "مشتريات" : "Postponed purchase invoices"},
            });
        // The debt ages have no criteria: the leaf prints at once.
        {
            SCOPED_TRACE(std::string("PrintRep445") + (arabic ? " Arabic" : " English"));
            // There is no form to confirm here, so a print is recognised by the last file's path
            // being different after the click.
            std::filesystem::path before;
            Ui().Run([&] { before = DataFrTools().LastFile(); });
            ClickLeaf(catalogue, "PrintRep445", arabic);
            TPrintRun run;
            Ui().Run([&] { run.printed = DataFrTools().LastFile() != before; });
            if (run.printed) {
                // The path must be set before ReadBack, which works from the run it is given; the
                // text checked below depends on it.
                Ui().Run([&] { run.pdf = DataFrTools().LastFile(); });
                ReadBack(run);
            }
            // Closed before the assertion, which leaves the test at once on failure and would skip
            // the closing.
            CloseReportWindows();
            ASSERT_TRUE(run.printed) << run.message;
            EXPECT_NE(run.text.find(arabic ? "اعمار الديون" : "Debts Ages"), std::string::npos) << run.text;
        }
        Ui().CloseForm(catalogue);
    }
}

TALLYRA_DB_ENGINES(Rep432Test);
