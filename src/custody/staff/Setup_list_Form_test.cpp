// The setup lists: the seeds on empty and seeded databases, items numbered within their
// list, and the items that are kept.
#include "custody/staff/Setup_list_Form.h"

#include <gtest/gtest.h>

#include <thread>

#include "custody/staff/StaffTestSupport.h"

using namespace tallyra;
using namespace tallyra::ui;
using tallyra::testing::TScreenSession;

namespace {

// The tests drive the real screen through the simulated user interface and then check the stored
// rows, once for each database engine.
class SetupListTest : public tallyra::testing::MasterListsTest {
protected:
    TSetupList& OpenLists() {
        Ui().Run([] { ShowSetupLists(); });
        return Module().Form<TSetupList>();
    }
    std::vector<std::string> ListNames(TSetupList& f) {
        std::vector<std::string> names;
        // Index 2 is the English name: the hidden List_Id column still counts as 0 and the Arabic
        // name as 1.
        for (const auto& row : Ui().Rows(f.GLists, 0, 50)) names.push_back(row[2]);
        return names;
    }
    void AddItem(TSetupList& f, const std::string& nameE) {
        Ui().Click(f.btnAdd);
        // Rows count from 0, so with two stored items the new one is edited at row 2. Only the
        // English name is typed; the Arabic one is left to the form's name check.
        Ui().EditCell(f.G, f.DataSet().RecordCount(), 2, nameE);
        Ui().Click(f.btnSave);
    }
    void ChooseList(TSetupList& f, int listId) {
        for (int row = 0; row < f.db.RecordCount(); ++row)
            if (f.db.ValueOf(row, "List_Id").AsInt() == listId) Ui().SelectCell(f.GLists, row, 1);
        // A list missing from the grid leaves the old choice in place and fails here. The
        // assertion ends this helper only, not the test that called it.
        ASSERT_EQ(f.CurrentList(), listId);
    }
};

}  // namespace

TEST_P(SetupListTest, TheSeedsFillOnlyEmptyTables) {
    // A database of this system: nothing changes, and the eight lists are shown.
    const int names = Count("List_Names"), items = Count("Lists"), nationals = Count("LNational");
    LoginStaff();
    TSetupList& f = OpenLists();
    EXPECT_EQ(Count("List_Names"), names);
    EXPECT_EQ(Count("Lists"), items);
    EXPECT_EQ(Count("LNational"), nationals);
    // These names come from the database's own schema, in List_Id order; they differ from the
    // screen's seed rows, which shows that the filled table was left alone.
    EXPECT_EQ(ListNames(f), (std::vector<std::string>{"Job titles", "Task titles", "Months", "Jobs", "Religion",
                                                      "Social Status", "Visa types", "Expense Types"}));
    Ui().CloseForm(f);

    // Empty tables are filled from the screen's own rows, each once although two sessions
    // open the screen at the same moment.
    Conn().Db().Execute("Delete From List_Names");
    Conn().Db().Execute("Delete From Lists");
    Conn().Db().Execute("Delete From LNational");
    TScreenSession other(Session(), false);
    other.LoginStaff({}, 3, "sara");
    // The second session opens the screen on its own thread while this one does the same, so both
    // may find the tables empty and meet at the seeding lock.
    std::thread second([&] { other.Ui().Run([] { ShowSetupLists(); }); });
    TSetupList& g = OpenLists();
    // Both openings must be finished before the rows are counted.
    second.join();
    // All seven lists are stored, but the grid names checked below are six, because Schedule types
    // is a system list.
    EXPECT_EQ(Count("List_Names"), 7);
    EXPECT_EQ(Count("Lists"), 18);  // 12 months, 2 schedules, 4 religions
    EXPECT_EQ(Count("LNational"), nationals);
    // Pins one seeded month exactly, including the leading space of its name.
    EXPECT_EQ(Count("Lists", "List_Id = 6 And Item_Id = 2 And Name_e = ' Feb' And Can_Edit = 0"), 1);
    Ui().Run([&] { g.Prepare(); });
    EXPECT_EQ(ListNames(g), (std::vector<std::string>{"Job titles", "Task titles", "Months", "Religion",
                                                      "Attendance remarks", "Vacation Type"}));
}

TEST_P(SetupListTest, ItemsAreNumberedWithinTheirListAndKeptWhereUsed) {
    tallyra::testing::SeedDepartments(Conn().Db());
    tallyra::testing::SeedEmployees(Conn().Db());
    // List 2 starts with items 1 and 2, so the next number there is 3. Item number 1 occurs in
    // three lists, which the scoped key allows.
    Conn().Db().Execute(
        "Insert Into Lists (List_Id, Item_Id, Name_a, Name_e) Values (2, 1, 'م', 'Driver'), "
        "(2, 2, 'ح', 'Guard'), (1, 1, 'و', 'Clerk'), (11, 1, 'ص', 'Fuel')");
    // Makes item 2 of list 2 used by an employee; the voucher below does the same for item 1 of
    // list 11. Item 1 of list 2 stays free to be deleted.
    Conn().Db().Execute("Update Employees Set Task_id = 2 Where Emp_id = 1");
    Conn().Db().Execute("Insert Into CVouchers (Voucher_type, Voucher_id, Cust_id, ExpenseType) Values (1, 1, 1, 1)");
    LoginStaff();
    TSetupList& f = OpenLists();
    ChooseList(f, 2);
    AddItem(f, "Cook");
    EXPECT_EQ(TakeMessage(), "");
    // The one name typed was saved in both languages.
    EXPECT_EQ(Count("Lists", "List_Id = 2 And Item_Id = 3 And Name_a = 'Cook' And Name_e = 'Cook'"), 1);
    ChooseList(f, 8);  // seeded with items 1 to 4
    AddItem(f, "");
    EXPECT_EQ(TakeMessage(), " Lis name  required");
    // Drops the refused row; otherwise choosing the next list would first try to save it and be
    // refused again.
    Ui().Click(f.btnCancel);
    ChooseList(f, 9);
    AddItem(f, "Married");
    // Numbering starts at 1 in a list without items, whatever numbers the other lists have
    // reached.
    EXPECT_EQ(Count("Lists", "List_Id = 9 And Item_Id = 1"), 1);

    struct Case {
        int list, item;
        const char* message;
    };
    const std::string inUse = "Can't delete this record because it is already deployed.";
    // The cases cover the ban on list 1, a use by an employee, a use by a voucher, and a free
    // item, where the confirmation question appears instead of a refusal.
    for (const Case& c : {Case{1, 1, "You do not have permission to do this task"}, Case{2, 2, inUse.c_str()},
                          Case{11, 1, inUse.c_str()}, Case{2, 1, "Delete this record"}}) {
        SCOPED_TRACE(std::to_string(c.list) + "/" + std::to_string(c.item));
        ChooseList(f, c.list);
        // The item number alone is enough to find the row, since the data set holds only the
        // chosen list's items.
        Ui().Run([&] { f.DataSet().Locate("Item_Id", Variant(c.item)); });
        Ui().Click(f.btnDel);
        EXPECT_EQ(TakeMessage(), c.message);  // the question answered Yes
    }
    // Two inserted plus the added Cook make three, less the one deleted.
    EXPECT_EQ(Count("Lists", "List_Id = 2"), 2);  // item 1 gone; 2 and 3 stay
    // One item in each of the two lists, both refused above and so still stored.
    EXPECT_EQ(Count("Lists", "List_Id = 1 Or List_Id = 11"), 2);
}

TALLYRA_DB_ENGINES(SetupListTest);
