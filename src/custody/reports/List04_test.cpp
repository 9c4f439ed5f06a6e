// The locations tree: Main and Add, the save's refusals, and the locations that are kept.
#include "custody/reports/List04.h"

#include <gtest/gtest.h>

#include "masterdata/MasterListsTestSupport.h"

using namespace tallyra;
using namespace tallyra::ui;

namespace {

class List04Test : public tallyra::testing::MasterListsTest {
protected:
    // The login has to come first, because ShowList04 returns without a word when the Open right
    // is missing.
    TList04& OpenTree() {
        LoginStaff();
        Ui().Run([] { ShowList04(); });
        return Module().Form<TList04>();
    }
    // Add under a location (0: Main), the names typed, Save: the message shown.
    std::string AddLocation(TList04& f, int under, const std::string& nameA, const std::string& nameE) {
        if (under > 0) Ui().Run([&] { f.Tree.Choose(under); });
        Ui().Click(under > 0 ? f.btnAdd : f.btnMain);
        Type(f.xName_a, nameA);
        Type(f.xName_e, nameE);
        Ui().Click(f.btnSave);
        const std::string message = TakeMessage();
        // A refused save leaves the new record pending; Cancel drops it so that the next call can
        // begin a fresh one.
        if (!message.empty()) Ui().Click(f.btnCancel);
        return message;
    }
    // Reads the stored row from the database as "parent|Arabic|English", so the tests check what
    // was saved and not what the form shows. "none" stands for a row that does not exist.
    std::string Row(int id) {
        db::RecordSet rs = Conn().Db().Query("Select Parent_id, Name_a, Name_e From L04 Where Item_id = ?", {id});
        return rs.Empty()
                   ? "none"
                   : rs.Value(0, 0).AsString() + "|" + rs.Value(0, 1).AsString() + "|" + rs.Value(0, 2).AsString();
    }
};

}  // namespace

// Builds location 1 with 2 under it and 3 under 2, then 4 at the top level, and afterwards tries
// names that must be refused.
TEST_P(List04Test, MainAndAddBuildTheTree) {
    TList04& f = OpenTree();
    // Add on an empty tree makes a top-level location.
    Ui().Click(f.btnAdd);
    Type(f.xName_e, "Head office");
    Ui().Click(f.btnSave);
    EXPECT_EQ(TakeMessage(), "");
    EXPECT_EQ(Row(1), "0|Head office|Head office");
    EXPECT_EQ(AddLocation(f, 1, "المخزن", ""), "");
    EXPECT_EQ(AddLocation(f, 2, "", "Shelf A"), "");
    EXPECT_EQ(AddLocation(f, 0, "فرع جدة", "Jeddah branch"), "");
    EXPECT_EQ(Row(2), "1|المخزن|المخزن");
    EXPECT_EQ(Row(3), "2|Shelf A|Shelf A");
    EXPECT_EQ(Row(4), "0|فرع جدة|Jeddah branch");
    // The two top-level nodes are 1 and 4. Location 1 has one child, since 3 hangs below 2 and not
    // below 1.
    ASSERT_EQ(f.Firms.Items().size(), 2u);
    EXPECT_EQ(f.Firms.Items()[0]->Children().size(), 1u);

    struct Case {
        const char* nameA;
        const char* nameE;
        const char* message;
    };
    // A lone space counts as blank. The second case clashes in spite of its letter case, and the
    // third through its Arabic name alone. That name belongs to a location under 1 while the new
    // one would be top-level, so names are unique across the whole tree and not just among
    // siblings.
    for (const Case& c : {Case{"", " ", "Incorrect name."},
                          {"", "HEAD OFFICE", "Name already exists in another record."},
                          {"المخزن", "Store", "Name already exists in another record."}}) {
        SCOPED_TRACE(c.nameE);
        EXPECT_EQ(AddLocation(f, 0, c.nameA, c.nameE), c.message);
        EXPECT_EQ(Count("L04"), 4);
    }
}

TEST_P(List04Test, LocationsOthersNeedAreKept) {
    // Locations 1, 2 and 3 form a chain and the others stand alone. The desk is in 5 and was moved
    // there from 4, so 4 is held only by the record of the move; nothing refers to 6.
    Conn().Db().Execute(
        "Insert Into L04 (Item_id, Name_a, Name_e, Parent_id) Values (1, 'أ', 'A', 0), (2, 'ب', 'B', 1), "
        "(3, 'ج', 'C', 2), (4, 'د', 'D', 0), (5, 'هـ', 'E', 0), (6, 'و', 'F', 0)");
    Conn().Db().Execute("Insert Into Assets (Asset_id, Asset_name, Location_id) Values (1, 'Desk', 5)");
    Conn().Db().Execute("Insert Into Trans_2 (Asset_id, Trans_id, Location_1, Location_2) Values (1, 1, 4, 5)");
    TList04& f = OpenTree();
    const std::string children = "Can't delete this records because there are child records.";
    const std::string deployed = "Can't delete this record because it is already deployed.";
    // The order of the cases matters: 2 is refused at first because of 3, and goes through at the
    // end because the case before it has deleted 3.
    struct Case {
        int id;
        std::string message;
    };
    // Below the top level too; a location a move left; no question before a deletion.
    for (const Case& c : {Case{2, children}, {1, children}, {4, deployed}, {5, deployed}, {6, ""}, {3, ""}, {2, ""}}) {
        SCOPED_TRACE(c.id);
        Ui().Run([&] { f.Tree.Choose(c.id); });
        Ui().Click(f.btnDel);
        EXPECT_EQ(TakeMessage(), c.message);
        // The row must be gone exactly when no message came, so a deletion that silently did
        // nothing fails as well.
        EXPECT_EQ(Row(c.id) == "none", c.message.empty());
    }
}

TALLYRA_DB_ENGINES(List04Test);
