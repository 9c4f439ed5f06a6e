// Zones and cities: names bound and unique without case, finds, refused deletions, and the
// area picker's flags.
#include "masterdata/Area_Tree.h"

#include <gtest/gtest.h>

#include "common/StoredVersions.h"
#include "masterdata/MasterDataTestSupport.h"
#include "masterdata/MasterListsTestSupport.h"
#include "masterdata/Select_Area.h"

using namespace tallyra;
using namespace tallyra::ui;
using tallyra::testing::MasterListsTest;
using tallyra::testing::ShownForm;

namespace {
class AreaTreeTest : public MasterListsTest {};
}  // namespace

// The name prompt and the deletion's question stay open while an administrator may take
// the right the button asked for: the answer asks again, and a taken right writes nothing.
TEST_P(AreaTreeTest, ARightTakenWhileThePromptOrTheQuestionIsOpenStopsTheWrite) {
    LoginStaff();
    db::Connection& db = Conn().Db();
    db.Execute("Insert Into Areas (Area_id, Area_name, Parent_id) Values (1, 'Cairo', Null), (2, 'Giza', Null)");
    auto leaveRights = [&](int features) {
        db.Execute("Insert Into secUsersList (User_id, Sec_ID, Sec_name, Features) Values (2, 1, 'Area_Tree', ?)",
                   {features});
        RaiseStoredVersion(db, TStoredVersion::Accounts);
    };
    TAreaTree* f = nullptr;
    Ui().Run([&] { f = &OpenAreaTree(); });
    ASSERT_NE(f, nullptr);
    Ui().Run([&] { f->SelectArea(1); });
    Ui().Click(f->btnEdit);
    auto* prompt = ShownForm(Module(), "TextPrompt");
    ASSERT_NE(prompt, nullptr);
    leaveRights(1 | 2 | 8);
    Ui().SetText(*dynamic_cast<TUniEdit*>(prompt->FindControl("edtText")), "Alexandria");
    Ui().Click(*prompt->FindControl("btnOk"));
    EXPECT_EQ(TakeMessage(), "You do not have permission to do this task");
    EXPECT_EQ(Count("Areas", "Area_id = 1 And Area_name = 'Cairo'"), 1);

    db.Execute("Delete From secUsersList Where User_id = 2");
    RaiseStoredVersion(db, TStoredVersion::Accounts);
    Ui().Run([&] { f->SelectArea(2); });
    Ui().Click(f->btnDel);
    ASSERT_EQ(Ui().Dialogs().size(), 1u);
    leaveRights(1 | 2 | 4);
    Ui().Answer(mrYes);
    EXPECT_EQ(TakeMessage(), "You do not have permission to do this task");
    EXPECT_EQ(Count("Areas", "Area_id = 2"), 1);
}

TEST_P(AreaTreeTest, AreasAndTheirPicker) {
    LoginStaff();
    TAreaTree* f = nullptr;
    Ui().Run([&] { f = &OpenAreaTree(); });
    ASSERT_NE(f, nullptr);
    Ui().Run([&] { f->SaveArea(0, 0, "Cairo"); });
    Ui().Run([&] { f->SaveArea(1, 0, "Nasr City"); });
    EXPECT_EQ(Count("Areas", "Area_id = 1 And Parent_id Is Null"), 1);
    EXPECT_EQ(Count("Areas", "Area_id = 2 And Parent_id = 1"), 1);
    // Names are bound, unique without case, and never blank; refusals store nothing.
    struct Case {
        int32_t area;
        const char* name;
        const char* message;
    };
    for (const Case& c :
         {Case{0, "  ", "Enter the area's name."}, Case{0, "CAIRO", "This name is already used by another area."},
          Case{2, "cairo", "This name is already used by another area."}, Case{0, "O'Hara", ""},
          Case{2, "Nasr city", ""}}) {
        SCOPED_TRACE(c.name);
        Ui().Run([&] { f->SaveArea(0, c.area, c.name); });
        EXPECT_EQ(TakeMessage(), c.message);
    }
    EXPECT_EQ(Count("Areas"), 3);
    EXPECT_EQ(Count("Areas", "Area_id = 2 And Area_name = 'Nasr city' And Parent_id = 1"), 1);
    Ui().Run([&] { f->FindText("cai*"); });
    EXPECT_EQ(f->SelectedArea, 1);
    Ui().Run([&] { f->FindText("cai"); });  // no wildcard: the whole name
    EXPECT_EQ(TakeMessage(), "Not matched name found.");

    // A zone with cities, an area a customer names: kept.
    Ui().Run([&] { f->SelectArea(1); });
    Ui().Click(f->btnDel);
    EXPECT_EQ(TakeMessage(), "Can't delete this node because it has children. Please delete children first.");
    Conn().Db().Execute(
        "Insert Into Customers (Cust_id, Cust_Code, Cust_name, Cust_nameE, Area_id) "
        "Values (1, 'C1', 'ع', 'C', 2)");
    Ui().Run([&] { f->SelectArea(2); });
    Ui().Click(f->btnDel);
    EXPECT_EQ(TakeMessage(), "Can't delete this record because it is already deployed.");
    Ui().Run([&] { f->SelectArea(3); });
    Ui().Click(f->btnDel);
    ASSERT_EQ(Ui().Dialogs().size(), 1u);
    EXPECT_EQ(Ui().Dialogs().back().Text, "Attempt to delete the following branch:3:0: O'Hara");
    Ui().Answer(mrYes);
    EXPECT_EQ(Count("Areas"), 2);

    // Arabic names are found as the searches fold them, here and in the picker below.
    Ui().Run([&] { f->SaveArea(1, 0, "مدينة الضحى"); });
    EXPECT_EQ(TakeMessage(), "");
    Ui().Run([&] { f->FindText("مدينه الضحي"); });
    EXPECT_EQ(TakeMessage(), "");
    EXPECT_EQ(f->SelectedArea, 3);
    // An area is not stored under a parent deleted meanwhile.
    Ui().Run([&] { f->SaveArea(77, 0, "Orphan"); });
    EXPECT_EQ(TakeMessage(), "The specified record number not found.");
    EXPECT_EQ(Count("Areas"), 3);

    // The picker: flag 0 cannot be confirmed; flag 1 hands back the selected area.
    for (uint8_t flags : {uint8_t(0), uint8_t(1)}) {
        int chosen = -1;
        TUniFormSelectArea* picker = nullptr;
        Ui().Run([&] {
            ShowSelectArea([&](TUniFormSelectArea& p, TModalResult r) { chosen = r == mrOk ? p.Area_id : 0; }, flags);
            picker = &Module().Form<TUniFormSelectArea>();
        });
        Ui().Run([&] { picker->FindText("مدينه*"); });
        EXPECT_EQ(TakeMessage(), "");
        EXPECT_EQ(picker->Area_id, 3);
        Ui().Run([&] { picker->FindText("nasr*"); });
        Ui().Click(picker->btnOk);
        if (flags == 0) {
            EXPECT_EQ(chosen, -1);
            Ui().Click(picker->btnCancel);
            EXPECT_EQ(chosen, 0);
        } else {
            EXPECT_EQ(chosen, 2);
        }
    }
}

TALLYRA_DB_ENGINES(AreaTreeTest);
