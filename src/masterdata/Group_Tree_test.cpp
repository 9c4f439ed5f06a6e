// The item groups tree: opening without the Open right, adding with refusals that store
// nothing, names compared without case, numbers taken under a lock (two sessions at once),
// deleting with its refusals, finding by a folded prefix; and the group picker.
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <thread>

#include "common/StoredVersions.h"
#include "masterdata/MasterDataTestSupport.h"
#include "masterdata/Pickers.h"

using namespace tallyra;
using namespace tallyra::ui;
using tallyra::testing::ShownForm;

namespace {

// The seeded rows give each rule its own group: 1 Drinks has a sub-group but no items, 2 Tea lies
// under 1 and holds item T1, and 3 Food has neither. The next number (4), the counts and the
// expected refusals below rest on these rows, so a changed seed changes many tests.
class GroupTreeTest : public tallyra::testing::ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        // A skip raised in the base SetUp leaves only that function, so this one must stop by
        // itself before it uses the connection.
        if (IsSkipped()) return;
        db::Connection& db = Conn().Db();
        db.Execute(
            "Insert Into IGroups (Group_id, Group_name, Group_name_e, Parent_id) Values "
            "(1, 'مشروبات', 'Drinks', Null), (2, 'شاي', 'Tea', 1), (3, 'أغذية', 'Food', Null)");
        db.Execute("Insert Into LUnit (Item_id, Name_a, Name_e) Values (1, 'حبة', 'Piece')");
        db.Execute(
            "Insert Into Items (Item_id, Name_a, Name_e, Unit_id, Group_id) Values ('T1', 'شاي أخضر', 'Green tea', 1, "
            "2)");
    }
    // Takes the session as an argument so that a second thread can drive its own. It checks
    // nothing: a refusal stays open as a dialog for the caller to read. With main false the new
    // group goes under the selected one, so SelectGroup comes first.
    static void Add(tallyra::testing::TScreenSession& s, TGroupTree& f, const std::string& a, const std::string& e,
                    bool main = true) {
        s.Ui().Click(main ? f.btnAddMain : f.btnAdd);
        s.Ui().SetText(f.edtName, a);
        s.Ui().SetText(f.edtNameE, e);
        s.Ui().Click(f.btnOk);
    }
    void Add(TGroupTree& f, const std::string& a, const std::string& e, bool main = true) {
        Add(Session(), f, a, e, main);
    }
    // Reads the newest dialog, then answers every open one with its first button, so that a later
    // count of dialogs starts from none. The text is copied first because answering closes the
    // dialogs. An open question is answered too, so check that before calling this.
    std::string LastMessage() {
        auto dialogs = Ui().Dialogs();
        std::string text = dialogs.empty() ? "" : dialogs.back().Text;
        while (!Ui().Dialogs().empty()) Ui().Answer(Ui().Dialogs().back().Buttons.front());
        return text;
    }
    int Groups() { return Conn().Db().Scalar("Select Count(*) From IGroups").AsInt(); }
};

}  // namespace

TEST_P(GroupTreeTest, OpensWithoutTheOpenRightButNotForVisitors) {
    // Nobody has logged in yet, which is what makes opening throw.
    EXPECT_THROW(Open<TGroupTree>(), std::runtime_error);
    LoginStaff({{"Group_Tree", false, true, true, true}});
    auto& f = Open<TGroupTree>();
    // Items() counts top nodes only: Drinks and Food make 2, while Tea sits under Drinks.
    EXPECT_EQ(f.tv.Items().size(), 2u);
    EXPECT_EQ(f.Caption(), "  Items groups");
}

TEST_P(GroupTreeTest, AddsMainAndSubGroupsWithTheNextNumber) {
    LoginStaff();
    auto& f = Open<TGroupTree>();
    Add(f, "عصائر", "");  // a blank name takes the other
    EXPECT_EQ(LastMessage(), "");
    // The highest seeded number is 3, so this group takes 4 and the sub-group added below takes 5.
    db::RecordSet row = Conn().Db().Query("Select Group_name, Group_name_e, Parent_id From IGroups Where Group_id = 4");
    ASSERT_FALSE(row.Empty());
    EXPECT_EQ(row.Value(0, 1).AsString(), "عصائر");
    // A main group is stored with a Null parent, although the form and the node text write it as
    // 0.
    EXPECT_TRUE(row.Value(0, 2).IsNull());

    f.SelectGroup(1);  // holds only sub-groups
    Add(f, "قهوة", "Coffee", false);
    EXPECT_EQ(Conn().Db().Scalar("Select Parent_id From IGroups Where Group_id = 5").AsInt(), 1);
}

TEST_P(GroupTreeTest, RefusalsShowTheirTextAndStoreNothing) {
    LoginStaff();
    auto& f = Open<TGroupTree>();
    struct Case {
        const char* arabic;
        const char* english;
        int selected;  // 0: a main group
        const char* message;
    };
    // The order of the cases matters: the third is accepted and stores a group with the Arabic
    // name TEA, which the lower-case attempt after the loop then runs into. The seeded Tea is an
    // English name and doesn't stand in its way.
    for (const Case& c :
         {Case{"", " ", 0, "Enter the group's name."},
          Case{"مشروبات", "Other", 0, "This name is already used by another group."},
          Case{"TEA", "x", 0, ""},  // Arabic names differ only from Arabic ones
          Case{"فرعي", "Sub", 2,
               "There are items belongs to current group. Can't convert current group to main-group."}}) {
        SCOPED_TRACE(c.arabic);
        // Counted afresh for each case, since the accepted one raises the count for those after
        // it.
        int before = Groups();
        if (c.selected) f.SelectGroup(c.selected);
        Add(f, c.arabic, c.english, c.selected == 0);
        EXPECT_EQ(LastMessage(), c.message);
        EXPECT_EQ(Groups(), before + (*c.message ? 0 : 1));
    }
    // Letter case does not make a new name.
    Add(f, "tea", "y");
    EXPECT_EQ(LastMessage(), "This name is already used by another group.");
    // The one match is the stored TEA; a second would mean that "tea" got in beside it.
    EXPECT_EQ(Conn().Db().Scalar("Select Count(*) From IGroups Where lower(Group_name) = 'tea'").AsInt(), 1);
}

TEST_P(GroupTreeTest, NumbersPastTheSmallIntegerRangeAreRefused) {
    // The next number follows the highest, so it would be 32768. The free numbers from 4 to 32766
    // are not used to fill the gap.
    Conn().Db().Execute("Insert Into IGroups (Group_id, Group_name, Group_name_e) Values (32767, 'أخير', 'Last')");
    LoginStaff();
    auto& f = Open<TGroupTree>();
    Add(f, "جديد", "New");
    EXPECT_EQ(LastMessage(), "No more group numbers are available.");
    EXPECT_EQ(Groups(), 4);
}

TEST_P(GroupTreeTest, MissingRightsDoNothingSilently) {
    LoginStaff({{"Group_Tree", true, false, false, false}});
    auto& f = Open<TGroupTree>();
    Ui().Click(f.btnAddMain);
    EXPECT_FALSE(f.pnlEdit.Visible());
    // A group is selected so that the silence comes from the missing rights and not from having
    // nothing selected.
    f.SelectGroup(3);
    Ui().Click(f.btnDelete);
    Ui().Click(f.btnEdit);
    EXPECT_TRUE(Ui().Dialogs().empty());
    EXPECT_FALSE(f.pnlEdit.Visible());
    EXPECT_EQ(Groups(), 3);
}

TEST_P(GroupTreeTest, DeleteRefusesParentsAndUsedGroupsThenAsks) {
    LoginStaff();
    auto& f = Open<TGroupTree>();
    f.SelectGroup(1);
    Ui().Click(f.btnDelete);
    EXPECT_EQ(LastMessage(), "Can't delete this node because it has children. Please delete children first.");
    f.SelectGroup(2);
    Ui().Click(f.btnDelete);
    EXPECT_EQ(LastMessage(), "Can't delete this record because it is already deployed.");
    f.SelectGroup(3);
    Ui().Click(f.btnDelete);
    ASSERT_EQ(Ui().Dialogs().size(), 1u);
    // The question names the node by its text: number 3, parent 0 for a main group, then the name.
    EXPECT_EQ(Ui().Dialogs()[0].Text, "Attempt to delete the following branch:\n3:0: Food");
    Ui().Answer(mrYes);
    EXPECT_EQ(Groups(), 2);
    EXPECT_EQ(f.tv.Items().size(), 1u);
}

// The Add panel remembers its parent while other actions go on: a parent deleted, or given
// items, by then is refused when OK saves, and nothing is stored.
TEST_P(GroupTreeTest, ASubGroupIsNeverStoredUnderAParentThatChangedMeanwhile) {
    LoginStaff();
    auto& f = Open<TGroupTree>();
    struct Case {
        const char* name;
        std::function<void()> meanwhile;
        const char* message;
    };
    // The item comes first because that case leaves group 3 in place, while the second deletes it
    // for good.
    const Case cases[] = {
        {"given an item by another user",
         [&] {
             Conn().Db().Execute(
                 "Insert Into Items (Item_id, Name_a, Name_e, Unit_id, Group_id) Values ('T2', 'بن', 'Beans', 1, 3)");
         },
         "There are items belongs to current group. Can't convert current group to main-group."},
        {"deleted from this tree",
         [&] {
             // Group 3 is both the selected group and the parent the open panel remembers, so this
             // deletes the parent under the panel.
             Ui().Click(f.btnDelete);
             Ui().Answer(mrYes);
         },
         "The specified record number not found."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears the item left by the first case, which would otherwise make the second case's
        // deletion refuse.
        Conn().Db().Execute("Delete From Items Where Item_id = 'T2'");
        const int before = Groups();
        f.SelectGroup(3);
        Ui().Click(f.btnAdd);
        ASSERT_TRUE(f.pnlEdit.Visible());
        c.meanwhile();
        // Counted after the change, because the second case itself takes a group away (3 become 2)
        // and only the save must leave the count alone.
        const int now = Groups();
        Ui().SetText(f.edtName, "فرعي");
        Ui().SetText(f.edtNameE, "Sub");
        Ui().Click(f.btnOk);
        EXPECT_EQ(LastMessage(), c.message);
        EXPECT_EQ(Groups(), now);
        EXPECT_LE(now, before);
        // Looks for a self-parent too: with group 3 deleted the highest number is 2, so a
        // sub-group wrongly stored under 3 could take the number 3 and become its own parent.
        EXPECT_EQ(
            Conn().Db().Scalar("Select Count(*) From IGroups Where Group_id = Parent_id Or Parent_id = 3").AsInt(), 0);
    }
}

// The question is asked before the deletion: the children and items are looked at again
// when Yes deletes, so a group used meanwhile stays.
TEST_P(GroupTreeTest, ADeletionLooksAgainAfterTheQuestion) {
    LoginStaff();
    auto& f = Open<TGroupTree>();
    struct Case {
        const char* meanwhile;
        const char* message;
    };
    for (const Case& c :
         {Case{"Insert Into Items (Item_id, Name_a, Name_e, Unit_id, Group_id) Values ('T3', 'أرز', 'Rice', 1, 3)",
               "Can't delete this record because it is already deployed."},
          Case{"Insert Into IGroups (Group_id, Group_name, Group_name_e, Parent_id) Values (9, 'حبوب', 'Grains', 3)",
               "Can't delete this node because it has children. Please delete children first."}}) {
        SCOPED_TRACE(c.meanwhile);
        f.SelectGroup(3);
        Ui().Click(f.btnDelete);
        // Group 3 is still free of children and items here, so the first look passes and only the
        // question is open. The row slipped in next can be caught only by the second look.
        ASSERT_EQ(Ui().Dialogs().size(), 1u);
        Conn().Db().Execute(c.meanwhile);
        Ui().Answer(mrYes);
        EXPECT_EQ(LastMessage(), c.message);
        EXPECT_EQ(Conn().Db().Scalar("Select Count(*) From IGroups Where Group_id = 3").AsInt(), 1);
        // Both rows are removed whichever case ran, since the next one again needs group 3 without
        // items or children to reach the question.
        Conn().Db().Execute("Delete From Items Where Item_id = 'T3'");
        Conn().Db().Execute("Delete From IGroups Where Group_id = 9");
    }
}

TEST_P(GroupTreeTest, EditRenamesAndFindSelectsByFoldedPrefix) {
    LoginStaff();
    auto& f = Open<TGroupTree>();
    f.SelectGroup(3);
    Ui().Click(f.btnEdit);
    EXPECT_EQ(f.edtName.Text(), "أغذية");
    Ui().SetText(f.edtNameE, "Groceries");
    Ui().Click(f.btnOk);
    EXPECT_EQ(Conn().Db().Scalar("Select Group_name_e From IGroups Where Group_id = 3").AsString(), "Groceries");

    // "gro" fits only the name saved just above, so this shows that the search reads the stored
    // name and ignores letter case.
    Ui().Run([&] { EXPECT_EQ(FindGroupByName("gro", false), 3); });
    // The typed text has a bare alef and a final heh where the stored name has a hamza and a teh
    // marbuta; folding makes them equal.
    Ui().Run([&] { EXPECT_EQ(FindGroupByName("اغذيه", true), 3); });
    Ui().Run([&] { EXPECT_EQ(FindGroupByName("zzz", false), 0); });
}

// Enter in the edit panel saves as OK does, and asks for the same right as it stands then:
// an Edit right taken since the edit began refuses it and the group keeps its name.
TEST_P(GroupTreeTest, EnterInTheEditPanelAsksForTheRightAsOKDoes) {
    LoginStaff();
    auto& f = Open<TGroupTree>();
    f.SelectGroup(3);
    Ui().Click(f.btnEdit);
    Ui().SetText(f.edtNameE, "Groceries");
    db::Connection& db = Conn().Db();
    // The new row grants 1 + 2 + 8 = 11; the missing 4 is the Edit right. It is stored before the
    // Accounts version is raised, so whoever sees the new version finds the new rights.
    db.Execute("Insert Into secUsersList (User_id, Sec_ID, Sec_name, Features) Values (2, 1, 'Group_Tree', ?)",
               {1 | 2 | 8});
    RaiseStoredVersion(db, TStoredVersion::Accounts);
    Ui().Key(f, "Enter");
    EXPECT_EQ(LastMessage(), "Sorry, you are not permitted to edit.");
    EXPECT_EQ(db.Scalar("Select Group_name_e From IGroups Where Group_id = 3").AsString(), "Food");
}

// The deletion's question stays open while an administrator may take the Delete right: the
// answer asks again, and the group stays.
TEST_P(GroupTreeTest, TheDeleteRightTakenWhileTheQuestionIsOpenKeepsTheGroup) {
    LoginStaff();
    auto& f = Open<TGroupTree>();
    f.SelectGroup(3);
    Ui().Click(f.btnDelete);
    ASSERT_EQ(Ui().Dialogs().size(), 1u);
    db::Connection& db = Conn().Db();
    // Here the sum is 1 + 2 + 4 = 7, and the missing 8 is the Delete right.
    db.Execute("Insert Into secUsersList (User_id, Sec_ID, Sec_name, Features) Values (2, 1, 'Group_Tree', ?)",
               {1 | 2 | 4});
    RaiseStoredVersion(db, TStoredVersion::Accounts);
    Ui().Answer(mrYes);
    EXPECT_EQ(LastMessage(), "Sorry, you are not permitted to delete.");
    EXPECT_EQ(Groups(), 3);
}

TEST_P(GroupTreeTest, TwoSessionsAddingAtOnceGetTwoNumbers) {
    tallyra::testing::TScreenSession other(Session(), false);
    LoginStaff();
    other.LoginStaff({}, 3, "sara");
    auto& f = Open<TGroupTree>();
    auto& g = other.Open<TGroupTree>();
    constexpr int kEach = 8;
    // Each thread uses only its own session and form, both opened before the thread starts. The
    // names differ between the sessions too, so a refusal for a used name can't hide a clash of
    // numbers.
    std::thread second([&] {
        for (int i = 0; i < kEach; ++i) Add(other, g, "ب" + std::to_string(i), "b" + std::to_string(i));
    });
    for (int i = 0; i < kEach; ++i) Add(f, "أ" + std::to_string(i), "a" + std::to_string(i));
    // Joined before any check, so that the other session's dialogs and the table are read only
    // once both have finished.
    second.join();
    EXPECT_TRUE(Ui().Dialogs().empty());
    EXPECT_TRUE(other.Ui().Dialogs().empty());
    db::RecordSet ids = Conn().Db().Query("Select Group_id From IGroups Order By Group_id");
    std::set<int> distinct;
    for (size_t r = 0; r < ids.RowCount(); ++r) distinct.insert(ids.Value(r, 0).AsInt());
    EXPECT_EQ(distinct.size(), size_t(3 + 2 * kEach));
    // 3 seeded groups and 2 x 8 new ones make 19 different numbers; with 19 also the highest, none
    // was skipped or given twice.
    EXPECT_EQ(*distinct.rbegin(), 3 + 2 * kEach);
}

TEST_P(GroupTreeTest, GroupPickerChoosesAnyNodeAndRefusesNone) {
    LoginStaff();
    TUniFormSelectGroup* picker = nullptr;
    // Stays -1 until the picker closes, so a callback that never ran differs from a cancel (0).
    // The callback runs at the later OK click and writes here by reference, so this variable must
    // outlive the picker's showing.
    int chosen = -1;
    Ui().Run([&] {
        picker = &UniFormSelectGroup();
        picker->ShowModal([&](TModalResult r) { chosen = r == mrOk ? picker->SelectedGroupId : 0; });
    });
    // OK with nothing selected shows the text and leaves the picker open, as the searches after it
    // need.
    Ui().Click(picker->btnOk);
    EXPECT_EQ(LastMessage(), "Please select node first");
    Ui().Run([&] { picker->FindGroup("foo"); });
    EXPECT_EQ(picker->SelectedGroupId, 3);
    // A search without a match keeps the earlier selection, which the OK below then returns as 3.
    Ui().Run([&] { picker->FindGroup("nothing"); });
    EXPECT_EQ(LastMessage(), "Not matched name found.");
    Ui().Click(picker->btnOk);
    EXPECT_EQ(chosen, 3);

    Conn().Db().Execute("Delete From Items");
    Conn().Db().Execute("Delete From IGroups");
    // With no groups left there is nothing to choose, so the picker gives its message and is not
    // shown.
    Ui().Run([&] { UniFormSelectGroup().ShowModal(); });
    EXPECT_EQ(ShownForm(Module(), "FormSelectGroup"), nullptr);
    EXPECT_EQ(LastMessage(), "No records.");
}

// TEST_P bodies run only for an instantiated suite; without one, none of the tests above would
// run.
TALLYRA_DB_ENGINES(GroupTreeTest);
