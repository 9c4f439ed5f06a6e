// The additional-information items: the items of the chosen class, the items that stay,
// the rights an item needs, and a class deleted while another user adds an item to it.
#include "custody/reports/List02.h"

#include <gtest/gtest.h>

#include <thread>

#include "custody/reports/AssetReportsTestSupport.h"
#include "custody/reports/List05.h"
#include "masterdata/MasterListsTestSupport.h"

using namespace tallyra;
using namespace tallyra::ui;
using tallyra::testing::TScreenSession;

namespace {

// The helpers that drive the screen take a session, so the same steps can be run for either of two
// users.
class List02Test : public tallyra::testing::MasterListsTest {
protected:
    TList02& OpenItems(TScreenSession& s) {
        s.Ui().Run([] { ShowList02(); });
        return s.Module().Form<TList02>();
    }
    // Returns the text of the last dialog, or "" when there is none. The text is taken before the
    // loop, because answering removes the dialogs; the loop then presses the first button of the
    // last one until none is open.
    static std::string Answer(TScreenSession& s) {
        auto dialogs = s.Ui().Dialogs();
        std::string text = dialogs.empty() ? "" : dialogs.back().Text;
        while (!s.Ui().Dialogs().empty()) s.Ui().Answer(s.Ui().Dialogs().back().Buttons.front());
        return text;
    }
    // Returns the first message met: the refusal of Add itself or, later, that of Save; "" means
    // the item went in. After a refused save Cancel drops the pending row, so the next call does
    // not start on a half-entered item. An empty nameE types nothing and so tries the save with
    // both names blank.
    static std::string AddItem(TScreenSession& s, TList02& f, const std::string& nameE) {
        s.Ui().Click(f.btnAdd);
        const std::string refused = Answer(s);
        if (!refused.empty()) return refused;
        // The row being added comes after the loaded ones, so its index equals the record count:
        // with items in rows 0 and 1 it is row 2. Column 2 is the English name.
        if (!nameE.empty()) s.Ui().EditCell(f.G, f.DataSet().RecordCount(), 2, nameE);
        s.Ui().Click(f.btnSave);
        const std::string message = Answer(s);
        if (!message.empty()) s.Ui().Click(f.btnCancel);
        return message;
    }
    std::vector<int> Items(TList02& f) {
        std::vector<int> keys;
        for (int row = 0; row < f.DataSet().RecordCount(); ++row)
            keys.push_back(f.DataSet().RowValue(row, f.DataSet().FieldByName("Item_id").Index()).AsInt());
        return keys;
    }
};

}  // namespace

TEST_P(List02Test, WithoutClassesItSaysSoAndOpensNothing) {
    LoginStaff();
    // Nothing is put into L05 here, so the refusal is met in both languages, and in neither round
    // may the form be left showing.
    for (auto [arabic, text] :
         {std::pair{false, "No records for asset classes."}, {true, "لاتوجد سجلات لتصنيف الأصول."}}) {
        Ui().Run([&] { Module().SetRTL(arabic); });
        Ui().Run([] { ShowList02(); });
        EXPECT_EQ(TakeMessage(), text);
        for (ui::TUniForm* f : Module().ShownForms()) EXPECT_NE(f->Name(), "List02");
    }
}

TEST_P(List02Test, ItemsOfTheChosenClassAndTheItemsThatStay) {
    tallyra::testing::SeedAssets(Conn().Db());
    LoginStaff();
    TList02& f = OpenItems(Session());
    EXPECT_EQ(f.CurrentClass(), 1);
    EXPECT_EQ(Items(f), std::vector<int>{3});
    // Row 1 is the second class; selecting it runs G1's OnSelect, which hands that class to
    // SelectClass.
    Ui().SelectCell(f.G1, 1, 0);
    EXPECT_EQ(f.CurrentClass(), 2);
    EXPECT_EQ(Items(f), (std::vector<int>{1, 2}));
    // Numbered over every class; one name serves both.
    EXPECT_EQ(AddItem(Session(), f, "Warranty"), "");
    // The new item is 4 although the highest in its own class is 2, because item 3 of class 1
    // counts too.
    EXPECT_EQ(Count("L02", "Item_id = 4 And Class_id = 2 And Name_a = 'Warranty' And Name_e = 'Warranty'"), 1);
    EXPECT_EQ(AddItem(Session(), f, ""), "Please enter Arabic and English names.");

    struct Case {
        int item;
        const char* message;
    };
    // Item 1 is refused by its number, item 2 by a reference, and item 4 is the one added above,
    // which nothing names.
    for (const Case& c : {Case{1, "You do not have permission to do this task"},
                          {2, "Can't delete this record because it is already deployed."},  // an asset's information
                          {4, ""}}) {
        SCOPED_TRACE(c.item);
        Ui().Run([&] { f.LocateRecord(c.item); });
        Ui().Click(f.btnDel);
        // The refusals come without a question before them, so a dialog is answered with Yes only
        // where the deletion is expected to go through.
        if (!*c.message) {
            ASSERT_EQ(Ui().Dialogs().size(), 1u);
            Ui().Answer(mrYes);
        }
        EXPECT_EQ(TakeMessage(), c.message);
        EXPECT_EQ(Count("L02", "Item_id = " + std::to_string(c.item)), *c.message ? 1 : 0);
    }

    // Adding needs the Edit right as well as the Add right.
    Session().LoginStaff({{"List_02", true, true, false, true}});
    EXPECT_EQ(AddItem(Session(), f, "Colour"), "You do not have permission to do this task");
    // Items 1, 2 and 3 are left: 4 was deleted in the loop and "Colour" was refused at Add.
    EXPECT_EQ(Count("L02"), 3);
}

TEST_P(List02Test, AClassDeletedWhileAnItemIsAddedToItOneWins) {
    Conn().Db().Execute("Insert Into L05 (Item_id, Name_a, Name_e) Values (1, 'أثاث', 'Furniture')");
    TScreenSession other(Session(), false);
    LoginStaff();
    other.LoginStaff({}, 3, "sara");
    // Each round uses a class of its own, 10, 11 and 12, so what an earlier round left behind
    // cannot change the counts.
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        const int cls = 10 + round;
        Conn().Db().Execute("Insert Into L05 (Item_id, Name_a, Name_e) Values (?, ?, ?)",
                            {cls, "ص" + std::to_string(cls), "C" + std::to_string(cls)});
        other.Ui().Run([] { ShowList05(); });
        TList05& classes = other.Module().Form<TList05>();
        // The classes form may still be open from the round before, so it is refreshed to bring in
        // the class just inserted before the row is looked up.
        other.Ui().Run([&] {
            classes.Refresh();
            classes.LocateRecord(cls);
        });
        TList02& items = OpenItems(Session());
        Ui().Run([&] { items.SelectClass(cls); });
        // The deletion runs on its own thread and drives only the other session, while this thread
        // adds the item. Its last step clears whatever dialog a refusal left open.
        std::thread deletion([&] {
            other.Ui().Click(classes.btnDel);
            if (!other.Ui().Dialogs().empty()) other.Ui().Answer(mrYes);
            Answer(other);
        });
        // The returned message is ignored, since a refusal is a proper result when the deletion
        // came first.
        AddItem(Session(), items, "Item " + std::to_string(cls));
        deletion.join();
        // At most one class and one item can be counted, so equal counts allow 0 and 0 or 1 and 1.
        // An item without its class gives 0 and 1, and both users being refused gives 1 and 0;
        // either fails.
        const int classLeft = Count("L05", "Item_id = " + std::to_string(cls));
        const int itemsUnder = Count("L02", "Class_id = " + std::to_string(cls));
        // The class went and no item was added to it, or the item was added and the class
        // stayed.
        EXPECT_EQ(classLeft, itemsUnder);
        Ui().CloseForm(items);
    }
}

TALLYRA_DB_ENGINES(List02Test);
