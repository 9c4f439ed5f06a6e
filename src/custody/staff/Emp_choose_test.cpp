// The employee picker: a search inside the name of the session's language, typed text
// searched as typed, and an empty list that still answers.
#include "custody/staff/Emp_choose.h"

#include <gtest/gtest.h>

#include "custody/staff/StaffTestSupport.h"

using namespace tallyra;
using namespace tallyra::ui;
using tallyra::testing::TScreenSession;

namespace {

class EmpChooseTest : public tallyra::testing::MasterListsTest {};

// The starting "-" stands for no answer yet, which keeps it apart from "" (OK without a row) and
// "cancel".
struct Picked {
    TEmpChoose* picker = nullptr;
    std::string chosen = "-";
};

Picked OpenPicker(TScreenSession& s) {
    Picked p;
    s.Ui().Run([&] {
        ShowEmpChoose([&p](TEmpChoose& f, TModalResult r) { p.chosen = r == mrOk ? f.SelectedEmpId : "cancel"; });
        p.picker = &s.Module().Form<TEmpChoose>();
    });
    return p;
}

// Types into the search box and returns the first column, Emp_id, of the rows then shown, in their
// order on the screen.
std::vector<std::string> Typed(TScreenSession& s, TEmpChoose& picker, const std::string& text) {
    s.Ui().SetText(picker.xName, text);
    s.Ui().Change(picker.xName);
    std::vector<std::string> numbers;
    for (const auto& row : s.Ui().Rows(picker.G, 0, 50)) numbers.push_back(row[0]);
    return numbers;
}

}  // namespace

TEST_P(EmpChooseTest, SearchesInsideTheNameOfTheSessionsLanguage) {
    tallyra::testing::SeedEmployees(Conn().Db());
    for (bool arabic : {false, true}) {
        SCOPED_TRACE(arabic ? "Arabic" : "English");
        TScreenSession s(Session(), arabic);
        s.LoginStaff();
        Picked p = OpenPicker(s);
        ASSERT_TRUE(p.picker->PickerShown());
        EXPECT_EQ(p.picker->G.Columns()[1].FieldName, arabic ? "Name_a" : "Name_e");
        EXPECT_EQ(Typed(s, *p.picker, ""), (std::vector<std::string>{"1", "2", "3", "5", "17"}));
        struct Case {
            const char* typed;
            std::vector<std::string> found;
        };
        // Typed wildcards must be taken literally. As a LIKE pattern "%" would find all five
        // employees, but 17 alone is expected in English and nobody in Arabic, and "_" finds
        // nobody. "LI" and "ali" both find 1 and 2, so case does not count, and "o'b" carries a
        // quote into the search.
        const std::vector<Case> cases =
            arabic ? std::vector<Case>{{"علي", {"1", "2"}}, {"احمد", {"1"}}, {"امنه", {"5"}}, {"%", {}}}
                   : std::vector<Case>{{"ali", {"1", "2"}}, {"LI", {"1", "2"}}, {"o'b", {"17"}},
                                       {"50%", {"17"}},     {"%", {"17"}},      {"_", {}}};
        for (const Case& c : cases) EXPECT_EQ(Typed(s, *p.picker, c.typed), c.found) << c.typed;
        // The search leaves 1 and 2 on the list; rows count from 0, so the double click on row 1
        // chooses employee 2.
        Typed(s, *p.picker, arabic ? "علي" : "ali");
        s.Ui().DblClickRow(p.picker->G, 1);
        EXPECT_EQ(p.chosen, "2");
    }
}

// No employees are seeded. Enter must answer as OK, since any other result would set "cancel"
// instead of "".
TEST_P(EmpChooseTest, AnEmptyListOpensAndEnterHandsBackNothing) {
    LoginStaff();
    Picked p = OpenPicker(Session());
    ASSERT_TRUE(p.picker->PickerShown());
    EXPECT_EQ(TakeMessage(), "");
    Ui().Key(*p.picker, "Enter");
    EXPECT_EQ(p.chosen, "");
}

TALLYRA_DB_ENGINES(EmpChooseTest);
