/*
 * Runs form setup against live sessions. TSetupForm hands its captions, message holder and
 * optional dataset to a TFormSetup, InitUniForm applies them, and the tests read the results back
 * from the controls in English and in Arabic. RecordButtons then takes a real table through add,
 * save and delete, and compares which buttons are enabled after each step. The dataset reaches the
 * form through a static pointer, which has to be set before the form is opened. The remaining
 * tests cover the picture rules and the small text and edit helpers.
 */
#include "common/FormSetup.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "lib/AdoTestFixture.h"
#include "lib/Tx11Controls.h"
#include "lib/Tx60ADODataSet.h"
#include "lib/Tx60MsgHolder.h"
#include "platform/ui/UiTester.h"
#include "testing/TempDir.h"
#include "testing/ShippedResources.h"

using namespace tallyra;
using namespace tallyra::ui;

namespace {

// A form with the record buttons of one dataset and a few styled controls.
struct TSetupForm : TUniForm {
    // The panel caption and the right alignment are set before InitUniForm so that it has
    // something to change: the tests expect the caption to become a blank and the alignment to
    // turn to the left in Arabic.
    explicit TSetupForm(TUniSession& s) : TUniForm(s, "SetupForm") {
        pnlBody.Caption = "Type the caption";
        lblName.Alignment = taRightJustify;
        Setup.Caption(*this, "بيانات المخازن", "Stores")
            .Caption(lblName, "الاسم", "Name")
            .Caption(btnClose, "إغلاق", "Close")
            .Holder(Fx);
        if (ds) Setup.DataSet(*ds, "db1");
        InitUniForm(*this, Setup);
    }
    // Open creates the form from the session alone, so the dataset is passed here. The constructor
    // reads it once; null leaves the form without a dataset.
    static inline Tx60ADODataSet* ds = nullptr;

    TUniPanel FormCap{*this, "FormCap"};
    // Members are built in the order of declaration, so the panel has to stand before the controls
    // that take it as their parent.
    TUniPanel pnlBody{*this, "pnlBody"};
    TUniLabel lblName{pnlBody, "lblName"};
    TUniButton btnClose{pnlBody, "btnClose"};
    TUniButton btn_Add_db1{pnlBody, "btn_Add_db1"};
    TUniButton btnEdit_db1{pnlBody, "btnEdit_db1"};
    TUniButton btn_Save_db1{pnlBody, "btn_Save_db1"};
    TUniButton btn_Cancel_db1{pnlBody, "btn_Cancel_db1"};
    TUniButton btnDel_db1{pnlBody, "btnDel_db1"};
    TUniButton btnFirst_db1{pnlBody, "btnFirst_db1"};
    // No dataset is registered as dbX, so this button is expected to stay disabled in every state.
    TUniButton btn_Add_dbX{pnlBody, "btn_Add_dbX"};
    Tx60MsgHolder Fx{"Fx", {{1, "نص", "Text"}}};
    TFormSetup Setup{*this};
};

}  // namespace

TEST(FormSetup, ButtonPictures) {
    // The expected picture for one button name, left to right and right to left. Only the First,
    // Last, Prev and Next pictures trade places.
    struct Case {
        const char* name;
        const char* ltr;
        const char* rtl;
    } cases[] = {
        {"btnAddNew", "add", "add"},       {"btn_SaveAndClose", "Exit", "Exit"},  // "save", then "close": the later
                                                                                  // rule wins
        {"btnFirst_db1", "First", "Last"}, {"btn_Prior", "Prev", "Next"},        {"btnNext_db1", "Next", "Prev"},
        {"btnLast_db1", "Last", "First"},  {"btnDel_db1", "Delete2", "Delete2"}, {"btnOK", "OK2", "OK2"},
        {"btnCollectPay", "Pay2", "Pay2"}, {"btnAddress", "add", "add"},  // containment, as the names rely on
        {"btnSomething", "", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ButtonPictureFor(c.name, false), c.ltr) << c.name;
        EXPECT_EQ(ButtonPictureFor(c.name, true), c.rtl) << c.name;
    }
}

TEST(ButtonPictures, EveryNameHasAShippedPicture) {
    const std::filesystem::path imgs = tallyra::testing::ShippedResources() / "imgs";
    const std::vector<std::string> names = ButtonPictureNames();
    // Pins the size of the list: a picture name added or removed needs this number changed too.
    EXPECT_EQ(names.size(), 21u);
    for (const std::string& name : names) {
        // Either format will do, since the names carry no extension.
        const bool found =
            std::filesystem::exists(imgs / (name + ".svg")) || std::filesystem::exists(imgs / (name + ".png"));
        EXPECT_TRUE(found) << name;
    }
    for (const char* file : {"Logo.png", "favicon.svg"}) EXPECT_TRUE(std::filesystem::exists(imgs / file)) << file;
}

TEST(FormSetup, FormTakesTheSessionsLanguageAndStyles) {
    tallyra::testing::TempDir dir;
    // The pointer is static, so it is cleared here to keep this form free of whatever an earlier
    // test left in it.
    TSetupForm::ds = nullptr;
    for (bool arabic : {false, true}) {
        TUiTester t(PlainSession(TSessionStart{"1.2.3.4", dir / "c"}, arabic));
        auto& f = t.Open<TSetupForm>();
        EXPECT_EQ(f.RTL(), arabic);
        EXPECT_EQ(f.Caption(), arabic ? "بيانات المخازن" : "Stores");
        EXPECT_EQ(f.lblName.Caption(), arabic ? "الاسم" : "Name");
        EXPECT_EQ(f.lblName.Alignment(), arabic ? taLeftJustify : taRightJustify);
        EXPECT_EQ(f.Fx.GetItem(1), arabic ? "نص" : "Text");
        // A single space, not an empty string.
        EXPECT_EQ(f.pnlBody.Caption(), " ");
        EXPECT_EQ(f.btnClose.Picture(), "Exit");
        EXPECT_EQ(f.btnFirst_db1.Picture(), arabic ? "Last" : "First");
        EXPECT_EQ(f.FormCap.Color(), 0xDCE1DC);
        EXPECT_TRUE(f.FormCap.FontBold());
        EXPECT_EQ(f.FormCap.FontColor(), clNavy);
        // The caption has to reach the client's copy of the label too, not just the server's
        // object.
        EXPECT_EQ(t.Client(f.lblName).value("caption", ""), arabic ? "الاسم" : "Name");
    }
}

TEST(FormSetup, OnlyControlsWithCaptionsTakeCaptions) {
    tallyra::testing::TempDir dir;
    TUiTester t(PlainSession(TSessionStart{"1.2.3.4", dir / "c"}, false));
    t.Run([&] {
        TUniForm& f = t.Session().CreateForm<TUniForm>("F");
        TUniEdit& edit = f.Add<TUniEdit>("edt");
        TFormSetup setup{f};
        // A plain edit has no caption to set, so registering one throws instead of being ignored.
        EXPECT_THROW(setup.Caption(edit, "أ", "A"), std::logic_error);
    });
}

class RecordButtons : public tallyra::testing::AdoTest {};

TEST_P(RecordButtons, FollowTheDataSetState) {
    Run("CREATE TABLE Stores (Store_id INTEGER PRIMARY KEY, Store_name VARCHAR(50))");
    tallyra::testing::TempDir dir;
    Tx60ADODataSet db1(&conn);
    db1.CommandText = "Select Store_id, Store_name From Stores";
    db1.Open();
    TSetupForm::ds = &db1;
    TUiTester t(PlainSession(TSessionStart{"1.2.3.4", dir / "c"}, false));
    auto& f = t.Open<TSetupForm>();
    // The form has already read the pointer in its constructor. Clearing it keeps later forms from
    // picking up a dataset that ends with this test.
    TSetupForm::ds = nullptr;
    // Recomputes the buttons before reading them, so each call reflects the dataset's state at
    // that moment.
    auto state = [&] {
        t.Run([&] { SetupDataFormButtons(f.Setup); });
        return std::vector<bool>{f.btn_Add_db1.Enabled,    f.btnEdit_db1.Enabled, f.btn_Save_db1.Enabled,
                                 f.btn_Cancel_db1.Enabled, f.btnDel_db1.Enabled,  f.btnFirst_db1.Enabled,
                                 f.btn_Add_dbX.Enabled};
    };
    //                      add    edit   save   cancel del    first  (no dataset)
    EXPECT_EQ(state(), (std::vector<bool>{true, true, false, false, false, false, false}));  // empty
    t.Run([&] { HandleDataFormButton(f.Setup, f.btn_Add_db1); });
    EXPECT_EQ(db1.State(), TDataSetState::dsInsert);
    // While a record is being inserted, just Save and Cancel are open.
    EXPECT_EQ(state(), (std::vector<bool>{false, false, true, true, false, false, false}));
    t.Run([&] {
        db1.FieldByName("Store_id").SetValue(1);
        db1.FieldByName("Store_name").SetValue("Main");
        HandleDataFormButton(f.Setup, f.btn_Save_db1);
    });
    // With one saved record, Delete and First open up as well; on the empty table they were
    // closed.
    EXPECT_EQ(state(), (std::vector<bool>{true, true, false, false, true, true, false}));

    // Delete asks first; No keeps the record, Yes deletes it.
    t.Run([&] { HandleDataFormButton(f.Setup, f.btnDel_db1); });
    // ASSERT rather than EXPECT, because the next line indexes the first dialog.
    ASSERT_EQ(t.Dialogs().size(), 1u);
    EXPECT_EQ(t.Dialogs()[0].Text, "This record will be deleted ");
    t.Answer(mrNo);
    EXPECT_EQ(conn.DCount("Stores"), 1);
    t.Run([&] { HandleDataFormButton(f.Setup, f.btnDel_db1); });
    t.Answer(mrYes);
    EXPECT_EQ(conn.DCount("Stores"), 0);
    // Deleting the last record brings back the flags of the empty table, where Add and Edit are
    // enabled.
    EXPECT_EQ(state(), (std::vector<bool>{true, true, false, false, false, false, false}));
}
TALLYRA_DB_ENGINES(RecordButtons);

TEST(FormSetup, SmallHelpers) {
    EXPECT_TRUE(SameTextTrimmed(" db1 ", "DB1"));
    EXPECT_EQ(CompareTextUpper("abc", "ABC"), 0);
    EXPECT_LT(CompareTextUpper("abc", "abd"), 0);
    // The blank, hyphen, dot and comma each become one underscore, so the length stays the same.
    EXPECT_EQ(MakeComponentNameSafe("a b-c.d,e"), "a_b_c_d_e");
}

TEST(FormSetup, SetEditsEditable) {
    tallyra::testing::TempDir dir;
    TUiTester t(PlainSession(TSessionStart{"1.2.3.4", dir / "c"}, false));
    t.Run([&] {
        TUniForm& f = t.Session().CreateForm<TUniForm>("F");
        Tx11Edit& edit = f.Add<Tx11Edit>("edt");
        TUniButton& button = f.Add<TUniButton>("btn");
        // One call treats the two kinds differently: the edit turns read-only and grey, while the
        // button is disabled. The second call has to undo both, colour included.
        SetEditsEditable({&edit, &button}, false);
        EXPECT_TRUE(edit.ReadOnly());
        EXPECT_EQ(edit.Color(), 0xF0F0F0);
        EXPECT_FALSE(button.Enabled());
        SetEditsEditable({&edit, &button}, true);
        EXPECT_FALSE(edit.ReadOnly());
        EXPECT_EQ(edit.Color(), clWhite);
        EXPECT_TRUE(button.Enabled());
    });
}
