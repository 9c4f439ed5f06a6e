// The grid lists of the assets (custody states, custody types, asset classes): names that
// serve both languages, rows other data names, Find and Go to, unique class names and
// numbers taken by two sessions at once.
#include "custody/reports/LookupGrid.h"

#include <gtest/gtest.h>

#include <thread>

#include "custody/reports/AssetReportsTestSupport.h"
#include "custody/reports/Custody_Type.h"
#include "custody/reports/Custody_status.h"
#include "custody/reports/List05.h"
#include "custody/staff/Ask_For.h"
#include "masterdata/MasterListsTestSupport.h"

using namespace tallyra;
using namespace tallyra::ui;
using tallyra::testing::TScreenSession;

namespace {

class LookupGridTest : public tallyra::testing::MasterListsTest {
protected:
    void SetUp() override {
        MasterListsTest::SetUp();
        // A skip in the base SetUp returns only from that function, so without this test the login
        // would still run for a skipped test.
        if (IsSkipped()) return;
        LoginStaff();
    }
    ui::TUniForm* FindForm(std::string_view name) {
        for (ui::TUniForm* f : Module().ShownForms())
            if (f->Name() == name) return f;
        return nullptr;
    }
    template <class F>
    F& OpenList(TScreenSession& s, void (*show)()) {
        s.Ui().Run(show);
        return s.Module().Form<F>();
    }
    // Add, the two names typed into the new row, Save: the message shown, "" for none.
    static std::string AddRow(TScreenSession& s, TLookupGrid& f, const std::string& nameA, const std::string& nameE) {
        s.Ui().Click(f.btnAdd);
        // Read after Add, the record count is the index of the new row: with rows 0 and 1 loaded
        // it is 2.
        const int row = f.DataSet().RecordCount();
        // An empty name is not typed at all, while a single space is, which lets a test tell an
        // untouched cell from a blank one.
        if (!nameA.empty()) s.Ui().EditCell(f.G, row, 1, nameA);
        if (!nameE.empty()) s.Ui().EditCell(f.G, row, 2, nameE);
        s.Ui().Click(f.btnSave);
        auto dialogs = s.Ui().Dialogs();
        std::string text = dialogs.empty() ? "" : dialogs.back().Text;
        while (!s.Ui().Dialogs().empty()) s.Ui().Answer(s.Ui().Dialogs().back().Buttons.front());
        // The refused row is still pending, and Cancel removes it before the next Add.
        if (!text.empty()) s.Ui().Click(f.btnCancel);
        return text;
    }
    // Returns the stored names as "Arabic|English", or "none" for a missing row. The table and key
    // names are joined into the SQL, so they come from kLists; only the id is a parameter.
    std::string Names(const std::string& table, const std::string& key, int id) {
        db::RecordSet rs = Conn().Db().Query("Select Name_a, Name_e From " + table + " Where " + key + " = ?", {id});
        return rs.Empty() ? "none" : rs.Value(0, 0).AsString() + "|" + rs.Value(0, 1).AsString();
    }
    // Moves to the row of the key and presses Delete (Yes to the question): the message.
    std::string Delete(TLookupGrid& f, int key) {
        Ui().Run([&] { f.LocateRecord(key); });
        Ui().Click(f.btnDel);
        auto dialogs = Ui().Dialogs();
        // Only the deletion question is answered here. A refusal shows another text and is left
        // open for TakeMessage to return.
        if (!dialogs.empty() && dialogs.back().Text == "This record will be deleted ") Ui().Answer(mrYes);
        return TakeMessage();
    }
};

// Describes one list by its form name, command, table and key column, so that a single test body
// can run on forms of different classes.
struct TListCase {
    const char* name;
    void (*show)();
    const char* table;
    const char* key;
};
// The tests pick entries by position, 0 for states, 1 for types and 2 for classes, so a new list
// belongs at the end.
const TListCase kLists[] = {{"Custodystatus", ShowCustodystatus, "Custody_status", "Custody_status_id"},
                            {"CustodyType", ShowCustodyType, "Custody_Type", "Custody_Type_id"},
                            {"List05", ShowList05, "L05", "Item_id"}};

// Finds the form by name because its class differs from list to list, and hands it back as the
// common base. A form that is not shown ends the test with an exception, as does one that is not a
// TLookupGrid, since a dynamic_cast to a reference throws.
TLookupGrid& OpenAny(TScreenSession& s, const TListCase& c) {
    s.Ui().Run(c.show);
    for (ui::TUniForm* f : s.Module().ShownForms())
        if (f->Name() == c.name) return dynamic_cast<TLookupGrid&>(*f);
    throw std::runtime_error(std::string("not shown: ") + c.name);
}

}  // namespace

// In each list the first row gets number 1 and the second number 2, one typed only in English and
// one only in Arabic. The third, a lone space, counts as blank and leaves the count at 2.
TEST_P(LookupGridTest, ANameAloneServesBothAndBlankRowsAreRefused) {
    for (const TListCase& c : kLists) {
        SCOPED_TRACE(c.name);
        TLookupGrid& f = OpenAny(Session(), c);
        EXPECT_EQ(AddRow(Session(), f, "", "Good"), "");
        EXPECT_EQ(AddRow(Session(), f, "جديد", ""), "");
        EXPECT_EQ(Names(c.table, c.key, 1), "Good|Good");
        EXPECT_EQ(Names(c.table, c.key, 2), "جديد|جديد");
        EXPECT_EQ(AddRow(Session(), f, " ", ""), "Please enter Arabic and English names.");
        EXPECT_EQ(Count(c.table), 2);
    }
}

TEST_P(LookupGridTest, RowsOtherDataNamesKeepTheirNamesAndStay) {
    tallyra::testing::SeedAssets(Conn().Db());
    Conn().Db().Execute(
        "Insert Into L05 (Item_id, Name_a, Name_e) Values (3, 'أدوات', 'Tools'), (4, 'سيارات', 'Cars')");
    // Item 3 moves to class 3, so that class is named by an information item and by no asset,
    // while class 4 is named by neither.
    Conn().Db().Execute("Update L02 Set Class_id = 3 Where Item_id = 3");
    Conn().Db().Execute(
        "Insert Into Custody_status (Custody_status_id, Name_a, Name_e) Values (1, 'جديد', 'New'), "
        "(2, 'تالف', 'Broken')");
    Conn().Db().Execute("Insert Into Custody_Type (Custody_Type_id, Name_a, Name_e) Values (1, 'مكتبية', 'Office')");
    // State 1 is used by this request line and type 1 by the custody below; state 2 stays free and
    // can be deleted.
    Conn().Db().Execute(
        "Insert Into Custody_b_REQ (Store_id, Trans_id, Row_id, Custody_id, Custody_status_id, Unit_id) "
        "Values (1, 1, 1, 'K1', 1, 1)");
    Conn().Db().Execute("Insert Into Custody_List (Custody_id, Custody_Type_id, Unit_id) Values ('K1', 1, 1)");
    const std::string deployed = "Can't delete this record because it is already deployed.";
    // Locked names and a refused deletion are separate rules, and class 3 shows the difference.
    // The lock follows the InUse list, which for classes holds only Assets, so its names stay open
    // to change. The deletion is still refused, by the L02 check in TList05::CheckDeletion.
    struct Case {
        const TListCase* list;
        int key;
        const char* message;
        bool locked;  // its names cannot be changed
    };
    for (const Case& c : {Case{&kLists[2], 2, deployed.c_str(), true},   // an asset's class
                          Case{&kLists[2], 3, deployed.c_str(), false},  // a class with information items
                          Case{&kLists[2], 4, "", false}, Case{&kLists[0], 1, deployed.c_str(), true},
                          Case{&kLists[0], 2, "", false}, Case{&kLists[1], 1, deployed.c_str(), true}}) {
        SCOPED_TRACE(std::string(c.list->name) + " " + std::to_string(c.key));
        TLookupGrid& f = OpenAny(Session(), *c.list);
        int row = -1;
        // RecNo counts from 1 and grid rows from 0. A key that is not found gives -1, which the
        // assertion below catches.
        Ui().Run([&] { row = f.LocateRecord(c.key) ? f.DataSet().RecNo() - 1 : -1; });
        ASSERT_GE(row, 0);
        EXPECT_EQ(f.G.CellReadOnly(row, 1), c.locked);
        EXPECT_EQ(f.G.CellReadOnly(row, 0), true);  // numbers are given, never typed
        const int before = Count(c.list->table);
        EXPECT_EQ(Delete(f, c.key), c.message);
        // A refusal must leave the count as it was, and a deletion must lower it by exactly one.
        EXPECT_EQ(Count(c.list->table), before - (*c.message ? 0 : 1));
    }
}

TEST_P(LookupGridTest, FindGoToAndUniqueClassNames) {
    tallyra::testing::SeedAssetLookups(Conn().Db());
    // The third class gives a second name starting with "Comp" and one with a real percent sign in
    // it.
    Conn().Db().Execute("Insert Into L05 (Item_id, Name_a, Name_e) Values (3, 'حواسيب محمولة', 'Comp 50%')");
    TList05& f = OpenList<TList05>(Session(), ShowList05);
    // "comp" fits classes 2 and 3 and stops at the first. "*ture" reaches "Furniture" because the
    // star covers "Furni", while "puters" fails because it stands inside a name and not at its
    // start. "%" would fit every name if it were taken as the SQL wildcard, so finding nothing
    // shows that it is compared as a plain character.
    struct Case {
        const char* typed;
        int key;  // the row found; 0: the message
    };
    // A prefix of the name in the text's own script; "*" stands for any run, "%" is a
    // character like any other.
    for (const Case& c : {Case{"comp", 2}, {"Comp 5", 3}, {"*ture", 1}, {"حواسيب م", 3}, {"%", 0}, {"puters", 0}}) {
        SCOPED_TRACE(c.typed);
        // Each case starts from row 1, so its result does not depend on where the one before it
        // ended.
        Ui().Run([&] { f.LocateRecord(1); });
        Ui().Click(f.btnFind);
        auto* prompt = dynamic_cast<TUniFormAskFor*>(FindForm("UniFormAskFor"));
        ASSERT_NE(prompt, nullptr);
        Ui().SetText(prompt->F1, c.typed);
        Ui().Click(prompt->btnOk);
        EXPECT_EQ(TakeMessage(), c.key ? "" : "The specified record number not found.");
        if (c.key) {
            EXPECT_EQ(f.DataSet().FieldByName("Item_id").AsInteger(), c.key);
        }
    }
    Ui().Click(f.btnGoto);
    auto* number = dynamic_cast<TUniFormAskFor*>(FindForm("UniFormAskFor"));
    ASSERT_NE(number, nullptr);
    // The list holds only classes 1 to 3, so 99 is a number the prompt accepts but the search
    // cannot find.
    Ui().SetText(number->F1, "99");
    Ui().Click(number->btnOk);
    EXPECT_EQ(TakeMessage(), "The specified record number not found.");

    // A class name twice, in any letter case, in either language: refused, nothing written.
    for (auto [nameA, nameE] : {std::pair{"", "FURNITURE"}, {"أثاث", "Chairs"}}) {
        // In the first pair the English text also fills the Arabic name and clashes with
        // "Furniture" despite its capitals. In the second only the Arabic name is taken; "Chairs"
        // is new.
        EXPECT_EQ(AddRow(Session(), f, nameA, nameE), "Name already exists in another record.");
        EXPECT_EQ(Count("L05"), 3);
    }
}

// Both sessions save into the same table at once, so two saves may want the same next number. Each
// session is driven by one thread only.
TEST_P(LookupGridTest, TwoSessionsAddingClassesAtOnceGetTwoNumbers) {
    TScreenSession other(Session(), false);
    other.LoginStaff({}, 3, "sara");
    TList05& f = OpenList<TList05>(Session(), ShowList05);
    TList05& g = OpenList<TList05>(other, ShowList05);
    std::thread second([&] {
        for (int i = 0; i < 4; ++i) AddRow(other, g, "", "B" + std::to_string(i));
    });
    for (int i = 0; i < 4; ++i) AddRow(Session(), f, "", "A" + std::to_string(i));
    second.join();
    // AddRow's messages are not looked at here, so the counts have to reveal a failure. A save
    // lost to a clash would leave fewer than 8 rows, and a skipped number would push the highest
    // above 8.
    EXPECT_EQ(Count("L05"), 8);
    EXPECT_EQ(Conn().Db().Scalar("Select Max(Item_id) From L05").AsInt(), 8);
}

// GoogleTest runs TEST_P cases only for the parameters a suite is instantiated with, so a new
// suite needs such a line of its own.
TALLYRA_DB_ENGINES(LookupGridTest);
