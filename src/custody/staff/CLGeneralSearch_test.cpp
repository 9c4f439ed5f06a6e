// The custody search over its three lists: a match inside either name, key 0 and name "0"
// without a row, and one search at a time.
#include "custody/staff/CLGeneralSearch.h"

#include <gtest/gtest.h>

#include "custody/staff/StaffTestSupport.h"

using namespace tallyra;
using namespace tallyra::ui;

namespace {

class CLGeneralSearchTest : public tallyra::testing::MasterListsTest {
protected:
    // Opens a search seeded with key 9 and the name "seeded", so an answer of "0|0" proves that OK
    // replaced the seeds and did not just leave them. The callback keeps a reference to answer,
    // which therefore has to outlive the search.
    TCLGeneralSearch& Show(TCLSearchKind kind, std::string& answer) {
        TCLGeneralSearch* shown = nullptr;
        Ui().Run([&] {
            ShowCLGeneralSearch(
                [&answer](TCLGeneralSearch& s, TModalResult r) {
                    answer = r == mrOk ? s.SelectedKey.AsString() + "|" + s.SelectedName : "cancel";
                },
                kind, Variant(9), "seeded");
            // ShowCLGeneralSearch returns nothing, so the form is picked out by its name; the cast
            // relies on that name belonging to this class alone.
            for (TUniForm* f : Module().ShownForms())
                if (f->Name() == "CLGeneralSearch") shown = static_cast<TCLGeneralSearch*>(f);
        });
        if (!shown) throw std::runtime_error("no search shown");
        return *shown;
    }
    // Sets the text and then raises the change event, as typing would, and returns how many rows
    // are left.
    int Typed(TCLGeneralSearch& s, const std::string& text) {
        Ui().SetText(s.xName, text);
        Ui().Change(s.xName);
        return s.List.RecordCount();
    }
};

}  // namespace

TEST_P(CLGeneralSearchTest, EmployeesAreFoundByAPartOfEitherName) {
    tallyra::testing::SeedEmployees(Conn().Db());
    LoginStaff();
    std::string answer;
    TCLGeneralSearch& s = Show(TCLSearchKind::Employees, answer);
    // Nothing is listed before the first keystroke, and OK then hands back no choice.
    EXPECT_FALSE(s.List.Active());
    // The seed is still in place before OK.
    EXPECT_EQ(s.SelectedKey.AsString(), "9");
    Ui().Click(s.btnOk);
    EXPECT_EQ(answer, "0|0");

    TCLGeneralSearch& again = Show(TCLSearchKind::Employees, answer);
    struct Case {
        const char* typed;
        int rows;
    };
    // The "%" and "_" cases show that these are matched as plain characters: as wildcards they
    // would find more than one row and more than none. The quote in "o'b" must reach the query as
    // text too.
    for (const Case& c :
         {Case{"ali", 2}, Case{"علي", 2}, Case{"أمنة", 1}, Case{"o'b", 1}, Case{"%", 1}, Case{"_", 0}, Case{"zz", 0}}) {
        SCOPED_TRACE(c.typed);
        EXPECT_EQ(Typed(again, c.typed), c.rows);
    }
    // The last case, "zz", left no rows, so Enter accepts without a current one.
    Ui().Key(again, "Enter");  // OK on an empty result
    EXPECT_EQ(answer, "0|0");

    TCLGeneralSearch& third = Show(TCLSearchKind::Employees, answer);
    Typed(third, "ali");
    // Rows count from 0, so this is the second of the two rows found for "ali".
    Ui().DblClickRow(third.G, 1);
    EXPECT_EQ(answer, "2|Ali Hassan");
}

TEST_P(CLGeneralSearchTest, VoucherKindsAndUsersAreListedAtOnceAndOneSearchIsShown) {
    LoginStaff();
    std::string first, second;
    TCLGeneralSearch& kinds = Show(TCLSearchKind::VoucherKinds, first);
    // Compared with the table's own count, so this line holds whatever number of kinds is seeded.
    EXPECT_EQ(kinds.List.RecordCount(), Count("cVoucherTypes"));
    EXPECT_EQ(Typed(kinds, "insurance"), 4);
    // A second caller meets the shown search, which keeps its first caller.
    Ui().Run([&] {
        ShowCLGeneralSearch([&second](TCLGeneralSearch&, TModalResult) { second = "called"; }, TCLSearchKind::Users,
                            Variant(0), "");
    });
    Ui().DblClickRow(kinds.G, 0);
    EXPECT_EQ(first, "5|Insurance Collecting slip");
    EXPECT_EQ(second, "");

    TCLGeneralSearch& users = Show(TCLSearchKind::Users, first);
    EXPECT_EQ(users.List.RecordCount(), Count("secUsers"));
    // Capitals find the user "ali", so case is ignored, and Enter takes the current row without a
    // click in the grid.
    Typed(users, "AL");
    Ui().Key(users, "Enter");
    EXPECT_EQ(first, "2|ali");
}

TALLYRA_DB_ENGINES(CLGeneralSearchTest);
