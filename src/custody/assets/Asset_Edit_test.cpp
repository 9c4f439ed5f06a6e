// The asset master: a new asset saved with its schedule, the save's refusals leaving the
// tables as they were, the guards of assets other screens have moved, deletion with what
// goes with it, Find, scrap-out, documents, and two sessions at once.
#include "custody/assets/Asset_Edit.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <thread>

#include "common/DataFrTools.h"
#include "common/StoredVersions.h"
#include "custody/assets/AssetTestSupport.h"
#include "custody/reports/List04.h"
#include "custody/staff/Ask_For.h"
#include "engine/BusinessRuleAudit.h"
#include "masterdata/MasterDataTestSupport.h"
#include "platform/image/Image.h"
#include "testing/Race.h"
#include "testing/StaffRights.h"

using namespace tallyra;
using namespace tallyra::ui;
using tallyra::testing::TAssetSpec;
using tallyra::testing::TScreenSession;

namespace {

void TypeIn(TScreenSession& s, TUniCustomEdit& edit, const std::string& text) {
    s.Ui().SetText(edit, text);
    s.Ui().Change(edit);
}

// The session's asset screen, opened by its command.
TAssetEdit& OpenEditIn(TScreenSession& s) {
    TAssetEdit* f = nullptr;
    s.Ui().Run([&] {
        ShowAssetEdit();
        f = &s.Module().Form<TAssetEdit>();
    });
    return *f;
}

class AssetEditTest : public tallyra::testing::AssetTest {
protected:
    // Chooses the row of a lookup combo whose key is key, as the user picks it.
    void Choose(TUniDBLookupComboBox& combo, int key) { Choose(Ui(), combo, key); }
    static void Choose(TUiTester& ui, TUniDBLookupComboBox& combo, int key) {
        tallyra::testing::ChooseComboKey(ui, combo, key);
    }
    // The fields of a valid straight-line asset, typed.
    void FillAsset(TAssetEdit& f, const char* name = "Laptop") {
        Type(f.xAsset_name, name);
        Choose(f.cmbLocation, 1);
        Choose(f.cmbClass, 2);
        Ui().ChooseTab(f.Pages, f.pgDepreciation);
        Choose(f.cmbDep_method, kStraightLine);
        Type(f.xValue_start, "1000");
        Type(f.xLife_count, "3");
        Ui().ChooseTab(f.Pages, f.pgPurchase);
        Type(f.xPurchase_date, "20240115");
    }
    // The page that holds a control is chosen before the control is used.
    void OnPageOf(TAssetEdit& f, TUniControl& control) {
        for (TUniTabSheet* page : {&f.pgAdditional, &f.pgPurchase, &f.pgDepreciation, &f.pgDocuments})
            for (TUniControl* c = &control; c; c = c->Parent())
                if (c == page) Ui().ChooseTab(f.Pages, *page);
    }
    bool Shown(const char* name) {
        for (TUniForm* f : Module().ShownForms())
            if (f->Name() == name) return true;
        return false;
    }
    TAssetEdit& OpenEdit() { return OpenEditIn(Session()); }
    std::string AssetRow(int id) {
        db::RecordSet rs = Db().Query(
            "Select Asset_name, Bar_code, Qty, Value_start, Value_salvage, Life_count, Dep_method, Dep_percent, "
            "Dep_date, Status_id, User_id From Assets Where Asset_id = ?",
            {id});
        if (rs.Empty()) return "none";
        std::string out;
        for (int c = 0; c < rs.FieldCount(); ++c)
            out += (c ? "|" : "") +
                   (rs.Value(0, c).IsText() ? rs.Value(0, c).AsString() : rs.Value(0, c).AsCurrency().ToString());
        return out;
    }
};

TEST_P(AssetEditTest, ANewAssetIsSavedWithItsSchedule) {
    LoginStaff();
    TAssetEdit& f = OpenEdit();
    // An empty register opens on a new asset.
    ASSERT_EQ(f.DataSet().State(), TDataSetState::dsInsert);
    FillAsset(f);
    Type(f.xBar_code, "ab-12x");
    Ui().Click(f.btnSave);
    EXPECT_EQ(TakeMessage(), "");
    // The service date is the purchase date when none was given.
    EXPECT_EQ(AssetRow(1), "Laptop|AB-12X|1|1000|0|3|1|0|20240115|0|2");
    EXPECT_EQ(StoredRows(1),
              (std::vector<std::string>{"20250115 333.3333/333.3333/666.6667", "20260115 333.3333/666.6666/333.3334",
                                        "20270115 333.3334/1000/0"}));
    EXPECT_EQ(f.db3.RecordCount(), 3);

    // Method 0 with nothing entered: 1 %, a life of 100, no salvage value.
    Ui().Click(f.btnAdd);
    Type(f.xAsset_name, "Desk");
    Choose(f.cmbLocation, 2);
    Ui().ChooseTab(f.Pages, f.pgDepreciation);
    Type(f.xValue_start, "500");
    Ui().Click(f.btnSave);
    EXPECT_EQ(TakeMessage(), "");
    EXPECT_EQ(Count("Assets", "Asset_id = 2 And Dep_percent = 1 And Life_count = 100 And Value_salvage = 0"), 1);
    EXPECT_EQ(Count("Trans_1", "Asset_id = 2 And Amount = 5"), 100);

    // An edit rebuilds the schedule from the saved fields.
    Ui().Click(f.btnFirst);
    Type(f.xLife_count, "2");
    Ui().Click(f.btnSave);
    EXPECT_EQ(TakeMessage(), "");
    EXPECT_EQ(StoredRows(1).back(), "20260115 500/1000/0");
    ExpectAudited();
}

TEST_P(AssetEditTest, RefusedSavesLeaveTheTablesAsTheyWere) {
    LoginStaff();
    TAssetEdit& f = OpenEdit();
    FillAsset(f);
    Ui().Click(f.btnSave);
    ASSERT_EQ(TakeMessage(), "");
    const std::string saved = AssetRow(1);
    struct Case {
        const char* field;
        const char* typed;
        const char* message;
    };
    for (const Case& c : {
             Case{"xAsset_name", " ", "Please enter breif description for asset."},
             Case{"xValue_salvage", "1000", "Initial asset value and/or salvage value is incorrect."},
             // The date boxes read the session's format (and yyyymmdd) and name the format.
             Case{"xPurchase_date", "20240230", "Invalid date value. Type it as dd-mm-yyyy."},
             Case{"xDep_date", "2024011", "Invalid date value. Type it as dd-mm-yyyy."},
             Case{"xLife_count", "40000", "The life count must be between 1 and 32767."},
             Case{"xAsset_id", "40000", "The number must be between 1 and 32767."},
         }) {
        SCOPED_TRACE(c.field);
        Ui().Click(f.btnFirst);
        OnPageOf(f, Edit(f, c.field));
        Type(Edit(f, c.field), c.typed);
        Ui().Click(f.btnSave);
        EXPECT_EQ(TakeMessage(), c.message);
        Ui().Click(f.btnCancel);
        EXPECT_EQ(AssetRow(1), saved);
        EXPECT_EQ(Count("Trans_1", "Asset_id = 1"), 3);
    }
    // Codes outside the lists, as a tampered browser might send them.
    for (const char* column : {"Dep_method", "Life_unit"}) {
        Ui().Run([&] {
            f.DataSet().Edit();
            f.DataSet().FieldByName(column).SetValue(5);
        });
        Ui().Click(f.btnSave);
        EXPECT_NE(TakeMessage(), "") << column;
        Ui().Click(f.btnCancel);
        EXPECT_EQ(AssetRow(1), saved);
    }
    // No location, even with everything else filled; an initial value of 0 is saved as 1,
    // which then refuses a salvage value of 1.
    Ui().Click(f.btnAdd);
    Type(f.xAsset_name, "Chair");
    Ui().Click(f.btnSave);
    EXPECT_EQ(TakeMessage(), "please select Asset location");
    Choose(f.cmbLocation, 1);
    Ui().ChooseTab(f.Pages, f.pgDepreciation);
    Type(f.xValue_salvage, "1");
    Ui().Click(f.btnSave);
    EXPECT_EQ(TakeMessage(), "Initial asset value and/or salvage value is incorrect.");
    EXPECT_EQ(Count("Assets"), 1);
    Type(f.xValue_salvage, "0");
    Ui().Click(f.btnSave);
    EXPECT_EQ(TakeMessage(), "");
    EXPECT_EQ(Count("Assets", "Asset_id = 2 And Value_start = 1"), 1);
    ExpectAudited();
}

TEST_P(AssetEditTest, RefusalsSpeakTheSessionsLanguage) {
    TScreenSession arabic(GetParam(), true);
    arabic.LoginStaff();
    TAssetEdit* f = &OpenEditIn(arabic);
    EXPECT_TRUE(f->RTL());
    TypeIn(arabic, f->xAsset_name, "كرسي");
    arabic.Ui().Click(f->btnSave);
    ASSERT_FALSE(arabic.Ui().Dialogs().empty());
    EXPECT_EQ(arabic.Ui().Dialogs().back().Text, "قم باختيار القسم/الموقع");
}

TEST_P(AssetEditTest, MovedAssetsKeepTheirDataAndStay) {
    AddAsset(1, {.name = "Moved"});
    AddAsset(2, {.status = 1, .name = "Out"});
    AddAsset(3, {.name = "Removed"});
    AddAsset(4, {.name = "Free"});
    for (int id : {1, 2, 3, 4}) Build(id);
    Db().Execute(
        "Insert Into Trans_3 (Asset_id, Trans_id, Emp_id, Date_out, Date_in) Values (1, 1, 7, 20240105, "
        "20240120), (2, 2, 7, 20240201, 0)");
    Db().Execute("Update Assets Set Locked = 1, Qty = 1 Where Asset_id = 3");
    Db().Execute(
        "Insert Into Trans_4 (Asset_id, Trans_id, Trans_Date, Trans_Pos, Removed_Qty, Locked) Values "
        "(3, 1, 20260101, 0, 1, 1)");
    LoginStaff();
    TAssetEdit& f = OpenEdit();
    // Once checked out, even back again: no data edits, no location, no deletion.
    EXPECT_TRUE(f.xAsset_name.ReadOnly());
    EXPECT_TRUE(f.cmbLocation.ReadOnly());
    Ui().Click(f.btnDel);
    EXPECT_EQ(TakeMessage(), "Can't delete this record because it is being deployed.");
    Ui().Click(f.btnNext);
    EXPECT_EQ(f.CurrentAsset(), 2);
    Type(f.xRemarks, "x");
    EXPECT_EQ(TakeMessage(), "This item can't be edited");
    Ui().Click(f.btnDel);
    EXPECT_EQ(TakeMessage(), "This item can't be deleted");
    Ui().Click(f.btnNext);
    Type(f.xRemarks, "x");
    EXPECT_EQ(TakeMessage(), "This item can't be edited");
    Ui().Click(f.btnDel);
    EXPECT_EQ(TakeMessage(), "Can't delete this record because it is being deployed.");

    // Scrap-out: the asset is re-saved unavailable, then neither edited nor deleted.
    Ui().Click(f.btnNext);
    ASSERT_EQ(f.CurrentAsset(), 4);
    EXPECT_FALSE(f.xAsset_name.ReadOnly());
    Ui().Click(f.btnScrap);
    EXPECT_EQ(TakeMessage(), "The asset will be set unavailable");  // answered with Yes
    EXPECT_EQ(Count("Assets", "Asset_id = 4 And Status_id = 3"), 1);
    EXPECT_EQ(Count("Trans_1", "Asset_id = 4"), 3);
    Type(f.xRemarks, "x");
    EXPECT_EQ(TakeMessage(), "This item can't be edited");
    Ui().Click(f.btnDel);
    EXPECT_EQ(TakeMessage(), "This item can't be deleted");
    EXPECT_EQ(Count("Assets"), 4);
    ExpectAudited();
}

TEST_P(AssetEditTest, DeletionTakesTheAssetsRowsAndFilesAndTheLastClosesTheScreen) {
    AddAsset(1, {});
    Build(1);
    Db().Execute("Insert Into Assets_info (Asset_id, Item_id, Info) Values (1, 1, 'Core i7')");
    std::filesystem::create_directories(Module().FilesPath + "files");
    const std::string stored = Module().FilesPath + "files/1_1_1_F00D";
    std::ofstream(stored) << "pdf";
    Db().Execute(
        "Insert Into Asset_Docs (Asset_id, Doc_id, Row_ID, Doc_name, Doc_path, Doc_Extention) Values (1, 1, "
        "1, 'Contract', '1_1_1_F00D', '.pdf')");
    LoginStaff();
    TAssetEdit& f = OpenEdit();
    Ui().Click(f.btnDel);
    auto dialogs = Ui().Dialogs();
    ASSERT_EQ(dialogs.size(), 1u);
    EXPECT_EQ(dialogs[0].Text, "Attempt to delete record number (1).");
    Ui().Answer(mrYes);
    for (const char* table : {"Assets", "Assets_info", "Trans_1", "Asset_Docs"}) EXPECT_EQ(Count(table), 0) << table;
    EXPECT_FALSE(std::filesystem::exists(stored));
    EXPECT_FALSE(Shown("AsseTEdit"));
    ExpectAudited();
}

TEST_P(AssetEditTest, FindMovesToTheAssetOrStays) {
    for (int id : {1, 2, 3}) AddAsset(id, {});
    LoginStaff();
    TAssetEdit& f = OpenEdit();
    for (auto [typed, message, current] : {std::tuple{"3", "", 3}, std::tuple{"9", "Record not found.", 3},
                                           std::tuple{"-4", "Record not found.", 3}, std::tuple{"1", "", 1}}) {
        Ui().Click(f.btnFind);
        auto& prompt = Module().Form<TUniFormAskFor>();
        EXPECT_EQ(prompt.Prompt_1.Caption(), "Asset no.");
        Ui().SetText(prompt.F1, typed);
        Ui().Click(prompt.btnOk);
        EXPECT_EQ(TakeMessage(), message) << typed;
        EXPECT_EQ(f.CurrentAsset(), current) << typed;
    }
}

TEST_P(AssetEditTest, TheFirstAssetNotSavedClosesTheScreen) {
    LoginStaff();
    TAssetEdit& f = OpenEdit();
    Ui().Click(f.btnCancel);
    EXPECT_FALSE(Shown("AsseTEdit"));
    EXPECT_EQ(Count("Assets"), 0);
}

TEST_P(AssetEditTest, AdditionalInformationOfTheClassesItems) {
    AddAsset(1, {});
    Build(1);
    LoginStaff();
    TAssetEdit& f = OpenEdit();
    // Class 2 has the items 1 and 2; item 3 belongs to class 1.
    EXPECT_EQ(f.G2.Column(0).PickList, (std::vector<std::string>{"Processor", "Memory"}));
    Ui().Click(f.btnAdd_db2);
    Ui().Click(f.btnSave_db2);
    EXPECT_EQ(TakeMessage(), "Incorrect item for additional information.");
    Ui().EditCell(f.G2, 0, 0, "Memory");
    Ui().Click(f.btnSave_db2);
    EXPECT_EQ(TakeMessage(), "Please enter information.");
    Ui().EditCell(f.G2, 0, 1, "16 GB");
    Ui().Click(f.btnSave_db2);
    EXPECT_EQ(TakeMessage(), "");
    EXPECT_EQ(Count("Assets_info", "Asset_id = 1 And Item_id = 2 And Info = '16 GB'"), 1);
    EXPECT_EQ(Ui().Rows(f.G2, 0, 1)[0][0], "Memory");
    // A class change lists the new class's items.
    Choose(f.cmbClass, 1);
    EXPECT_EQ(f.G2.Column(0).PickList, (std::vector<std::string>{"Colour"}));
    Ui().Click(f.btnCancel);
}

// A location, class, maker or dealer chosen for an asset and deleted on its own screen
// before the save: the save names it and writes nothing.
TEST_P(AssetEditTest, ARowChosenAndDeletedMeanwhileIsNamedAndNothingIsSaved) {
    AddAsset(1, {});
    Build(1);
    LoginStaff();
    TAssetEdit& f = OpenEdit();
    struct Case {
        const char* name;
        std::function<void()> choose;
        const char* removal;
        const char* message;
    };
    for (const Case& c : {
             Case{"location", [&] { Choose(f.cmbLocation, 2); }, "Delete From L04 Where Item_id = 2",
                  "The chosen location (no. 2) no longer exists. Choose another."},
             Case{"class", [&] { Choose(f.cmbClass, 1); }, "Delete From L05 Where Item_id = 1",
                  "The chosen class (no. 1) no longer exists. Choose another."},
             Case{"maker",
                  [&] {
                      OnPageOf(f, f.cmbMaker);
                      Choose(f.cmbMaker, 2);
                  },
                  "Delete From Makers Where Maker_id = 2",
                  "The chosen manufacturer (no. 2) no longer exists. Choose another."},
             Case{"dealer",
                  [&] {
                      OnPageOf(f, f.cmbDealer);
                      Choose(f.cmbDealer, 2);
                  },
                  "Delete From Dealers Where Dealer_id = 2",
                  "The chosen dealer (no. 2) no longer exists. Choose another."},
         }) {
        SCOPED_TRACE(c.name);
        Ui().Click(f.btnAdd);
        FillAsset(f, "Scanner");
        c.choose();
        Db().Execute(c.removal);  // on its own screen, in another session
        Ui().Click(f.btnSave);
        EXPECT_EQ(TakeMessage(), c.message);
        EXPECT_EQ(Count("Assets"), 1);
        EXPECT_EQ(Count("Trans_1", "Asset_id <> 1"), 0);
        Ui().Click(f.btnCancel);
    }
    ExpectAudited();

    // In Arabic, in another session on the same books.
    TScreenSession arabic(Session(), true);
    arabic.LoginStaff({}, 3, "omar");
    TAssetEdit* a = &OpenEditIn(arabic);
    arabic.Ui().Click(a->btnAdd);
    TypeIn(arabic, a->xAsset_name, "ماسح");
    Choose(arabic.Ui(), a->cmbLocation, 1);
    Db().Execute("Delete From L04 Where Item_id = 1");
    arabic.Ui().Click(a->btnSave);
    ASSERT_FALSE(arabic.Ui().Dialogs().empty());
    EXPECT_EQ(arabic.Ui().Dialogs().back().Text, "السجل المختار (الموقع رقم 1) لم يعد موجوداً. اختر غيره.");
}

// A location deleted on its screen while an asset is saved into it: one of the two wins,
// and no asset stands in a location that is gone.
TEST_P(AssetEditTest, AnAssetSavedWhileItsLocationIsDeleted) {
    AddAsset(1, {});
    Build(1);
    LoginStaff();
    TScreenSession other(Session(), false);
    other.LoginStaff({}, 3, "omar");
    for (int location = 10; location < 16; ++location)
        Db().Execute("Insert Into L04 (Item_id, Name_a, Name_e, Parent_id) Values (?, ?, ?, 0)",
                     {location, "م" + std::to_string(location), "L" + std::to_string(location)});
    TAssetEdit& f = OpenEdit();
    TList04* tree = nullptr;
    other.Ui().Run([&] {
        ShowList04();
        tree = &other.Module().Form<TList04>();
    });
    for (int round = 0; round < 6; ++round) {
        SCOPED_TRACE(round);
        const int location = 10 + round;
        other.Ui().Run([&] {
            tree->Load();
            tree->Tree.Choose(location);
        });
        Ui().Click(f.btnAdd);
        FillAsset(f, "Racing");
        Choose(f.cmbLocation, location);
        tallyra::testing::RunTogether([&] { Ui().Click(f.btnSave); }, [&] { other.Ui().Click(tree->btnDel); });
        const std::string saved = TakeMessage();
        tallyra::testing::TakeLastMessage(other);
        if (!saved.empty()) Ui().Click(f.btnCancel);
        EXPECT_EQ(Count("Assets", "Not Exists (Select 1 From L04 Where L04.Item_id = Assets.Location_id)"), 0);
        EXPECT_EQ(Count("L04", "Item_id = " + std::to_string(location)),
                  Count("Assets", "Location_id = " + std::to_string(location)));
    }
    ExpectAudited();
}

// The salvage value is what the asset is worth at the end: never below nothing, never the
// whole value; no schedule takes an asset below zero.
TEST_P(AssetEditTest, TheSalvageValueLiesBetweenNothingAndTheInitialValue) {
    AddAsset(1, {});
    Build(1);
    LoginStaff();
    TAssetEdit& f = OpenEdit();
    const char* negative = "The salvage value cannot be below zero.";
    struct Case {
        int method;
        const char* salvage;
        const char* message;
    };
    for (const Case& c : {Case{kStraightLine, "-500", negative}, Case{kDecliningBalance, "-500", negative},
                          Case{kYearsDigits, "-0.01", negative},
                          Case{kStraightLine, "1000",
                               "Initial asset value and/or salvage value is "
                               "incorrect."},
                          Case{kYearsDigits, "0", ""}, Case{kDecliningBalance, "999.99", ""}}) {
        SCOPED_TRACE(std::to_string(c.method) + " " + c.salvage);
        Ui().ChooseTab(f.Pages, f.pgDepreciation);
        Choose(f.cmbDep_method, c.method);
        Type(f.xValue_start, "1000");
        Type(f.xLife_count, "4");
        Type(f.xValue_salvage, c.salvage);
        Ui().Click(f.btnSave);
        EXPECT_EQ(TakeMessage(), c.message);
        if (*c.message) {
            EXPECT_EQ(Count("Assets", "Asset_id = 1 And Value_salvage >= 0"), 1);
            Ui().Click(f.btnCancel);
        } else {
            EXPECT_EQ(Count("Assets", "Asset_id = 1 And Value_salvage = " + std::string(c.salvage)), 1);
        }
        EXPECT_EQ(Count("Trans_1", "Cur_Val < 0"), 0);
        EXPECT_EQ(DescribeBreaches(AuditBusinessRules(Db(), {"asset-value-not-below-zero"})), "");
    }
    ExpectAudited();

    // Books written below zero before: the audit names them.
    Db().Execute("Update Assets Set Value_salvage = -500, Dep_method = 1, Life_count = 4 Where Asset_id = 1");
    Build(1);
    const std::string found = DescribeBreaches(AuditBusinessRules(Db(), {"asset-value-not-below-zero"}));
    EXPECT_NE(found.find("asset-value-not-below-zero: asset_id 1"), std::string::npos) << found;
}

// The information rows are the class's items: a class change waits until the old class's
// information is deleted, and an information row is saved only for an item of the asset's
// class as stored, which is still there.
TEST_P(AssetEditTest, InformationRowsFollowTheAssetsClass) {
    AddAsset(1, {});  // class 2: items 1 and 2
    Build(1);
    Db().Execute("Insert Into Assets_info (Asset_id, Item_id, Info) Values (1, 1, 'Core i7')");
    LoginStaff();
    TAssetEdit& f = OpenEdit();
    Choose(f.cmbClass, 1);
    Ui().Click(f.btnSave);
    EXPECT_EQ(TakeMessage(),
              "This asset has additional information of its class: delete it before changing the class.");
    EXPECT_EQ(Count("Assets", "Asset_id = 1 And Class_id = 2"), 1);
    Ui().Click(f.btnCancel);
    ASSERT_EQ(f.db2.RecordCount(), 1);
    Ui().Click(f.btnDel_db2);
    Ui().Answer(mrYes);
    Choose(f.cmbClass, 1);
    Ui().Click(f.btnSave);
    EXPECT_EQ(TakeMessage(), "");
    EXPECT_EQ(Count("Assets", "Asset_id = 1 And Class_id = 1"), 1);

    // Another session moves the asset back to class 2 while this one adds an item of class
    // 1 (item 3); then an item of the right class that another session deleted.
    Ui().Click(f.btnAdd_db2);
    Ui().EditCell(f.G2, 0, 0, "Colour");
    Ui().EditCell(f.G2, 0, 1, "Oak");
    Db().Execute("Update Assets Set Class_id = 2 Where Asset_id = 1");
    Ui().Click(f.btnSave_db2);
    EXPECT_EQ(TakeMessage(), "Incorrect item for additional information.");
    EXPECT_EQ(Count("Assets_info"), 0);
    Db().Execute("Update Assets Set Class_id = 1 Where Asset_id = 1");
    Db().Execute("Delete From L02 Where Item_id = 3");
    Ui().Click(f.btnSave_db2);
    EXPECT_EQ(TakeMessage(), "Incorrect item for additional information.");
    EXPECT_EQ(Count("Assets_info"), 0);
    Ui().Click(f.btnCancel_db2);
    ExpectAudited();
}

// ---- documents -----------------------------------------------------------------------------

std::string JpegBytes() {
    std::vector<std::uint8_t> bytes = image::Encode(image::Bitmap(4, 4), image::Format::Jpeg);
    return std::string(bytes.begin(), bytes.end());
}

// An asset's document row is written only under the right the write needs as stored when
// it writes: a row added or changed while the right stood, or a deletion whose question
// stood open, is refused once an administrator took the right (Open 1, Add 2, Edit 4,
// Delete 8), as the asset's own save and deletion are.
TEST_P(AssetEditTest, TheDocumentsAskTheirRightWhenTheyWrite) {
    AddAsset(1, {});
    Build(1);
    Db().Execute(
        "Insert Into Asset_Docs (Asset_id, Doc_id, Row_ID, Doc_name, Doc_Extention) Values (1, 1, 1, 'Contract', "
        "'.pdf')");
    LoginStaff();
    auto leaveRights = [&](int features) { tallyra::testing::LeaveStaffRights(Db(), "Asset_Edit", features); };
    struct Case {
        const char* name;
        std::function<void(TAssetEdit&)> begin;
        int left;  // the rights the administrator leaves meanwhile
        std::function<void(TAssetEdit&)> write;
    };
    const std::vector<Case> cases{
        {"a row added", [&](TAssetEdit& f) { Ui().Click(f.btnAdd_Doc); }, 1 | 4 | 8,
         [&](TAssetEdit& f) { Ui().Click(f.btnSave_Doc); }},
        {"a row changed",
         [&](TAssetEdit& f) {
             Ui().Run([&] {
                 f.dbDocD.Edit();
                 f.dbDocD.FieldByName("Doc_name").SetValue("Deed");
             });
         },
         1 | 2 | 8, [&](TAssetEdit& f) { Ui().Click(f.btnSave_Doc); }},
        {"a row deleted", [&](TAssetEdit& f) { Ui().Click(f.btnDel_Doc); }, 1 | 2 | 4,
         [&](TAssetEdit& f) { Ui().Answer(mrYes); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        leaveRights(15);
        TAssetEdit& f = OpenEdit();
        Ui().ChooseTab(f.Pages, f.pgDocuments);
        c.begin(f);
        leaveRights(c.left);
        c.write(f);
        EXPECT_EQ(TakeMessage(), "You do not have permission to do this task");
        EXPECT_EQ(Count("Asset_Docs"), 1);
        EXPECT_EQ(Count("Asset_Docs", "Doc_name = 'Contract'"), 1);
        ExpectAudited();
        Ui().CloseForm(f);
    }
}

TEST_P(AssetEditTest, UploadsStorePicturesAsGifAndOtherFilesAsTheyAre) {
    AddAsset(1, {});
    Build(1);
    LoginStaff();
    TAssetEdit& f = OpenEdit();
    Ui().ChooseTab(f.Pages, f.pgDocuments);
    Ui().Click(f.btnDocAddCurrent);
    ASSERT_TRUE(f.upDoc.Visible());
    Ui().Upload(f.upDoc, "Scan.JPG", JpegBytes());
    EXPECT_EQ(TakeMessage(), "File Upload done");
    db::RecordSet doc = Db().Query("Select Doc_id, Doc_name, Doc_Extention, Doc_path From Asset_Docs");
    ASSERT_EQ(doc.RowCount(), 1u);
    EXPECT_EQ(doc.Value(0, 1).AsString(), "(1)");
    EXPECT_EQ(doc.Value(0, 2).AsString(), ".gif");
    const std::string gifName = doc.Value(0, 3).AsString();
    EXPECT_EQ(gifName.rfind("1_1_1_", 0), 0u);
    std::ifstream gif(Module().FilesPath + "files/" + gifName, std::ios::binary);
    std::string head(4, '\0');
    gif.read(head.data(), 4);
    EXPECT_EQ(head, "GIF8");

    // The row has a file: the overwrite question first; the replaced file goes.
    Ui().Click(f.btnDocAddCurrent);
    EXPECT_EQ(Ui().Dialogs().back().Text.rfind("Document has attachment file do you want overwrite it", 0), 0u);
    Ui().Answer(mrYes);
    Ui().Upload(f.upDoc, "Contract.pdf", "%PDF-1.4 contract");
    EXPECT_EQ(TakeMessage(), "File Upload done");
    doc = Db().Query("Select Doc_Extention, Doc_path From Asset_Docs");
    ASSERT_EQ(doc.RowCount(), 1u);
    EXPECT_EQ(doc.Value(0, 0).AsString(), ".pdf");
    EXPECT_FALSE(std::filesystem::exists(Module().FilesPath + "files/" + gifName));

    // The preview copies the stored file to the session's cache and shows it.
    Ui().Click(f.btnCopyDoc);
    EXPECT_EQ(TakeMessage(), "file copied successfully");
    EXPECT_TRUE(Shown("FastReportShow"));

    // Refused uploads write nothing and keep the stored file.
    Ui().Click(f.btnAdd_Doc);
    Ui().Click(f.btnSave_Doc);
    EXPECT_EQ(TakeMessage(), "");
    EXPECT_EQ(Count("Asset_Docs", "Doc_id = 2 And Doc_name = '(1)'"), 1);
    for (auto [name, bytes, message] :
         {std::tuple{std::string("big.pdf"), std::string(10485761, 'x'), "The file is larger than 10240 KB."},
          std::tuple{std::string("a.tar-gz"), std::string("x"),
                     "The file's extension is not accepted: letters and digits only, at most 9."},
          std::tuple{std::string("a.abcdefghij"), std::string("x"),
                     "The file's extension is not accepted: letters and digits only, at most 9."},
          std::tuple{std::string("broken.png"), std::string("not a picture"),
                     "The file's content does not match its kind."}}) {
        Ui().Click(f.btnDocAddCurrent);
        if (f.upDoc.Visible()) Ui().Upload(f.upDoc, name, bytes);
        EXPECT_EQ(TakeMessage(), message) << name;
        EXPECT_EQ(Count("Asset_Docs", "Doc_path Is Not Null"), 1) << name;
    }
    ExpectAudited();
}

// ---- two sessions ------------------------------------------------------------------------------

void SaveFrom(TScreenSession& s, const std::function<void(TAssetEdit&)>& change, std::string& message) {
    TAssetEdit* f = &OpenEditIn(s);
    change(*f);
    s.Ui().Click(f->btnSave);
    auto dialogs = s.Ui().Dialogs();
    message = dialogs.empty() ? "" : dialogs.back().Text;
}

TEST_P(AssetEditTest, TwoSessionsSaveAtOnce) {
    AddAsset(1, {.life = 3});
    Build(1);
    LoginStaff();
    TScreenSession other(Session(), false);
    other.LoginStaff({}, 3, "omar");
    std::string m1, m2;
    // One asset saved by both with different lives: the rows are one schedule, 1 to its life.
    std::thread a([&] {
        SaveFrom(
            Session(),
            [&](TAssetEdit& f) {
                Ui().ChooseTab(f.Pages, f.pgDepreciation);
                Type(f.xLife_count, "40");
            },
            m1);
    });
    std::thread b([&] {
        SaveFrom(
            other,
            [&](TAssetEdit& f) {
                other.Ui().ChooseTab(f.Pages, f.pgDepreciation);
                TypeIn(other, f.xLife_count, "25");
            },
            m2);
    });
    a.join();
    b.join();
    // The later save may find the row changed under it; either way the schedule is one.
    for (const std::string& m : {m1, m2})
        EXPECT_TRUE(m.empty() || m == "This record was changed or deleted by another user.") << m;
    const int life = Db().Scalar("Select Life_count From Assets Where Asset_id = 1").AsInt();
    EXPECT_TRUE(life == 40 || life == 25);
    EXPECT_EQ(Count("Trans_1", "Asset_id = 1"), life);
    EXPECT_EQ(Db().Scalar("Select Max(Trans_id) From Trans_1 Where Asset_id = 1").AsInt(), life);
    ExpectAudited();
}

TEST_P(AssetEditTest, TwoNewAssetsGetTwoNumbers) {
    AddAsset(1, {});
    Build(1);
    LoginStaff();
    TScreenSession other(Session(), false);
    other.LoginStaff({}, 3, "omar");
    std::string m1, m2;
    auto addOne = [&](TScreenSession& s, const char* name) {
        return [&s, name](TAssetEdit& f) {
            s.Ui().Click(f.btnAdd);
            TypeIn(s, f.xAsset_name, name);
            Choose(s.Ui(), f.cmbLocation, 1);
        };
    };
    std::thread a([&] { SaveFrom(Session(), addOne(Session(), "A"), m1); });
    std::thread b([&] { SaveFrom(other, addOne(other, "B"), m2); });
    a.join();
    b.join();
    EXPECT_EQ(m1 + m2, "");
    EXPECT_EQ(Count("Assets", "Asset_id In (2, 3) And Asset_name In ('A', 'B')"), 2);
    ExpectAudited();
}

TEST_P(AssetEditTest, ASaveAfterAnotherSessionsCheckOutIsRefused) {
    AddAsset(1, {});
    Build(1);
    LoginStaff();
    TAssetEdit& f = OpenEdit();
    Type(f.xRemarks, "edited");  // the edit began while the asset was available
    // Another session checks it out meanwhile, under the asset's lock.
    {
        auto other = Session().Database().Connect();
        db::TransactionGuard unit(*other);
        other->LockForUnit("asset:1");
        other->Execute("Update Assets Set Status_id = 1 Where Asset_id = 1");
        other->Execute("Insert Into Trans_3 (Asset_id, Trans_id, Emp_id, Date_out) Values (1, 1, 7, 20240301)");
        unit.Commit();
    }
    Ui().Click(f.btnSave);
    EXPECT_EQ(TakeMessage(), "This item can't be edited");
    EXPECT_EQ(Count("Assets", "Asset_id = 1 And Status_id = 1 And Remarks Is Null"), 1);
    ExpectAudited();
}

TEST_P(AssetEditTest, TwoUploadsToOneAssetGetTwoDocuments) {
    AddAsset(1, {});
    Build(1);
    LoginStaff();
    TScreenSession other(Session(), false);
    other.LoginStaff({}, 3, "omar");
    // Both screens show the asset without documents; both upload at once.
    auto ready = [](TScreenSession& s) {
        TAssetEdit* f = &OpenEditIn(s);
        s.Ui().ChooseTab(f->Pages, f->pgDocuments);
        s.Ui().Click(f->btnDocAddCurrent);
        return f;
    };
    TAssetEdit* fa = ready(Session());
    TAssetEdit* fb = ready(other);
    std::thread a([&] { Ui().Upload(fa->upDoc, "a.pdf", "%PDF-1.4 a"); });
    std::thread b([&] { other.Ui().Upload(fb->upDoc, "b.pdf", "%PDF-1.4 b"); });
    a.join();
    b.join();
    EXPECT_EQ(Count("Asset_Docs", "Asset_id = 1 And Doc_path Is Not Null"), 2);
    EXPECT_EQ(Count("Asset_Docs", "Asset_id = 1 And Doc_id In (1, 2)"), 2);
    ExpectAudited();
}

// A row of the information or the documents list that another session changed or deleted
// after this screen read it: saving this screen's change of it is refused and the row stays
// as the other session left it; a change of another column is kept beside this one's; read
// again, this screen's change saves.
TEST_P(AssetEditTest, AListRowChangedElsewhereIsNotWrittenOver) {
    struct Case {
        const char* name;
        bool documents;      // the documents list, else the information list
        const char* theirs;  // the other session's write
        bool refused;
        const char* stored;  // the row afterwards, as RowText reads it
    };
    const Case cases[] = {
        {"information changed", false, "Update Assets_info Set Info = 'Core i5'", true, "Core i5"},
        {"information deleted", false, "Delete From Assets_info", true, "none"},
        {"information unchanged", false, "Update Assets_info Set Info = Info", false, "Core i9"},
        {"document renamed", true, "Update Asset_Docs Set Doc_name = 'Receipt'", true, "Receipt|"},
        {"document deleted", true, "Delete From Asset_Docs", true, "none"},
        {"document remarked", true, "Update Asset_Docs Set Doc_Data = 'signed'", false, "Warranty|signed"},
    };
    AddAsset(1, {});  // class 2: items 1 and 2
    Build(1);
    LoginStaff();
    auto rowText = [&](bool documents) {
        const db::RecordSet rs = Db().Query(documents ? "Select Doc_name, Doc_Data From Asset_Docs Where Asset_id = 1"
                                                      : "Select Info From Assets_info Where Asset_id = 1");
        if (rs.Empty()) return std::string("none");
        return documents ? rs.Value(0, 0).AsString() + "|" + rs.Value(0, 1).AsString() : rs.Value(0, 0).AsString();
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Db().Execute("Delete From Assets_info");
        Db().Execute("Delete From Asset_Docs");
        Db().Execute("Insert Into Assets_info (Asset_id, Item_id, Info) Values (1, 1, 'Core i7')");
        Db().Execute(
            "Insert Into Asset_Docs (Asset_id, Doc_id, Row_ID, DocAdd_date, Doc_name) Values (1, 1, 1, 20240301, "
            "'Invoice')");
        // This screen's change of the row, typed into a screen opened now, not saved.
        auto typeChange = [&]() -> TAssetEdit& {
            TAssetEdit& f = OpenEdit();
            if (c.documents) {
                Ui().ChooseTab(f.Pages, f.pgDocuments);
                Ui().EditCell(f.GDocs, 0, 1, "Warranty");
            } else {
                Ui().ChooseTab(f.Pages, f.pgAdditional);
                Ui().EditCell(f.G2, 0, 1, "Core i9");
            }
            return f;
        };
        auto save = [&](TAssetEdit& f) { Ui().Click(c.documents ? f.btnSave_Doc : f.btnSave_db2); };
        TAssetEdit& f = typeChange();
        {
            auto other = Session().Database().Connect();
            other->Execute(c.theirs);
        }
        save(f);
        EXPECT_EQ(TakeMessage(), c.refused ? "This record was changed or deleted by another user." : "");
        EXPECT_EQ(rowText(c.documents), c.stored);
        Ui().Click(c.documents ? f.btnCancel_Doc : f.btnCancel_db2);
        Ui().CloseForm(f);
        if (c.refused && c.stored != std::string("none")) {
            // Read again, the same change saves.
            TAssetEdit& again = typeChange();
            save(again);
            EXPECT_EQ(TakeMessage(), "");
            EXPECT_EQ(rowText(c.documents), c.documents ? "Warranty|" : "Core i9");
            Ui().CloseForm(again);
        }
    }
    ExpectAudited();
}

// A file uploaded onto, or a deletion of, a list row that another session deleted or stored
// another file on after this screen read it: refused in the same words as a save, the row
// as the other session left it, and no stored file of this screen's left behind.
TEST_P(AssetEditTest, AnUploadOrADeletionOfAListRowChangedElsewhereIsRefused) {
    struct Case {
        const char* name;
        const char* theirs;
        bool upload;         // else the row's deletion
        bool information;    // the information list, else the documents list
        const char* stored;  // the row's stored file afterwards, or "none"
        bool arabic = false;
    };
    const Case cases[] = {
        {"upload onto a deleted row", "Delete From Asset_Docs", true, false, "none"},
        {"upload onto another file", "Update Asset_Docs Set Doc_path = '1_1_1_theirs.pdf'", true, false,
         "1_1_1_theirs.pdf"},
        {"document deleted twice", "Delete From Asset_Docs", false, false, "none"},
        {"information deleted twice", "Delete From Assets_info", false, true, ""},
        {"information deleted twice, in Arabic", "Delete From Assets_info", false, true, "", true},
    };
    AddAsset(1, {});
    Build(1);
    LoginStaff();
    const std::filesystem::path files = Module().FilesPath + "files";
    auto storedFiles = [&] {
        int n = 0;
        if (std::filesystem::exists(files))
            for (const auto& entry : std::filesystem::directory_iterator(files))
                n += entry.path().filename().string().rfind("1_", 0) == 0;
        return n;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Db().Execute("Delete From Assets_info");
        Db().Execute("Delete From Asset_Docs");
        Db().Execute("Insert Into Assets_info (Asset_id, Item_id, Info) Values (1, 1, 'Core i7')");
        Db().Execute(
            "Insert Into Asset_Docs (Asset_id, Doc_id, Row_ID, DocAdd_date, Doc_name) Values (1, 1, 1, 20240301, "
            "'Invoice')");
        const int filesBefore = storedFiles();
        Ui().Run([&] { Module().SetRTL(c.arabic); });
        TAssetEdit& f = OpenEdit();
        Ui().ChooseTab(f.Pages, c.information ? f.pgAdditional : f.pgDocuments);
        if (c.upload) Ui().Click(f.btnDocAddCurrent);
        {
            auto other = Session().Database().Connect();
            other->Execute(c.theirs);
        }
        if (c.upload) {
            ASSERT_TRUE(f.upDoc.Visible());
            Ui().Upload(f.upDoc, "Contract.pdf", "%PDF-1.4 contract");
        } else {
            Ui().Click(c.information ? f.btnDel_db2 : f.btnDel_Doc);
            Ui().Answer(mrYes);
        }
        EXPECT_EQ(TakeMessage(), c.arabic ? "تم تعديل هذا السجل أو حذفه من قبل مستخدم آخر."
                                          : "This record was changed or deleted by another user.");
        const db::RecordSet doc = Db().Query("Select Doc_path From Asset_Docs");
        EXPECT_EQ(doc.Empty() ? "none" : doc.Value(0, 0).AsString(), c.stored);
        EXPECT_EQ(storedFiles(), filesBefore);
        Ui().CloseForm(f);
    }
    ExpectAudited();
}

TALLYRA_DB_ENGINES(AssetEditTest);

}  // namespace
