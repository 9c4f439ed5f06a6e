/*
 * Plays a user's session against the settings screen, then reads the database back, so the cases
 * check what was stored as well as what the form shows. A case opens the form, fills boxes, clicks
 * OK or Cancel and compares dialogs, table rows and freshly loaded settings. The refused-save case
 * loops over bad inputs that share one starting state; the others follow one setting from box to
 * row. Two short cases at the end do the same for the backup options and the about box.
 */
#include "shell/GeneralOptions.h"

#include <gtest/gtest.h>

#include "shell/AppAbout.h"
#include "shell/BackupOptions.h"
#include "testing/FormShown.h"
#include "testing/ScreenFixture.h"

using namespace tallyra;
using namespace tallyra::testing;

namespace {

class GeneralOptionsTest : public ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        // A skip raised in the base SetUp only returns from that function, so without this check
        // the login would still run in a skipped test.
        if (IsSkipped()) return;
        LoginStaff();
    }
    int32_t Int(const std::string& sql) { return Conn().Db().Scalar(sql).AsInt(); }
    // Reloads the user's settings inside the session and copies them out, so the result comes from
    // storage and not from what the form left in memory. It also leaves the module's SetupData
    // holding the loaded user, so it is more than a plain read. The cases that click OK find their
    // values under the default id, 2.
    TAppSetupDataRec Stored(int32_t user = 2) {
        TAppSetupDataRec rec;
        Ui().Run([&] {
            Module().LoadSettings(user);
            rec = Module().SetupData;
        });
        return rec;
    }
    TGeneralOptions& Open() { return ScreenTest::Open<TGeneralOptions>(); }
    // Yields an empty string when no dialog was shown, so the assertions can print it as failure
    // text without reading from an empty list.
    std::string LastDialog() { return Ui().Dialogs().empty() ? std::string() : Ui().Dialogs().back().Text; }
};

// Runs each bad input through the same steps: valid changes first, then the input at fault, then
// OK. Only store 1 exists, so 99 names no store. The settings to compare with are read once,
// before the loop, so a value leaked by one refused save also fails the cases after it.
TEST_P(GeneralOptionsTest, ARefusedSaveChangesNothing) {
    Conn().Db().Execute("Insert Into Stores (Store_id, Store_name, Store_nameE) Values (1, 'م1', 'Store 1')");
    const TAppSetupDataRec before = Stored();
    struct Case {
        const char* name;
        std::function<void(TGeneralOptions&)> input;
        std::string message;
        std::function<ui::TUniControl&(TGeneralOptions&)> box;  // the box at fault
    };
    // The two inputs expecting this text have 200 and 129 characters; 129 is the shortest length
    // over the limit.
    const std::string tooLong = "The text is longer than the 128 characters a setting holds.";
    const Case cases[] = {
        {"default store without number",
         [&](TGeneralOptions& f) {
             // Ticking the box makes a store number required, so even an empty one is refused. The
             // unticked case further down shows that a number naming no store is refused although
             // it isn't used.
             Ui().SetChecked(f.DefStoreName, true);
             Ui().SetText(f.StoreNo, "");
         },
         "Incorrect default Store number.", [](TGeneralOptions& f) -> ui::TUniControl& { return f.StoreNo; }},
        {"default store naming no store",
         [&](TGeneralOptions& f) {
             Ui().SetChecked(f.DefStoreName, true);
             Ui().SetText(f.StoreNo, "99");
         },
         "Incorrect default Store number.", [](TGeneralOptions& f) -> ui::TUniControl& { return f.StoreNo; }},
        {"unused default store naming no store", [&](TGeneralOptions& f) { Ui().SetText(f.StoreNo, "99"); },
         "Incorrect default Store number.", [](TGeneralOptions& f) -> ui::TUniControl& { return f.StoreNo; }},
        {"web store naming no store",
         [&](TGeneralOptions& f) {
             Ui().ChooseTab(f.Pages, f.pgWeb);
             Ui().SetText(f.webStoreNo, "99");
             // Goes back to another page so that the faulty box is hidden when OK is clicked; the
             // Showing check then proves that the refusal switched pages.
             Ui().ChooseTab(f.Pages, f.pgGeneral);
         },
         "Incorrect web store number.", [](TGeneralOptions& f) -> ui::TUniControl& { return f.webStoreNo; }},
        // The box takes no more than its setting holds; the save does not rely on that.
        {"address longer than its setting",
         [&](TGeneralOptions& f) { Ui().Run([&] { f.Address.Text = std::string(200, 'a'); }); }, tooLong,
         [](TGeneralOptions& f) -> ui::TUniControl& { return f.Address; }},
        {"order message longer than its setting",
         [&](TGeneralOptions& f) { Ui().Run([&] { f.txtMessageOrderE.Text = std::string(129, 'm'); }); }, tooLong,
         [](TGeneralOptions& f) -> ui::TUniControl& { return f.txtMessageOrderE; }},
        {"port out of range",
         [&](TGeneralOptions& f) {
             Ui().ChooseTab(f.Pages, f.pgMail);
             Ui().SetChecked(f.cAllowMailSender, true);
             Ui().Change(f.cAllowMailSender);
             // 99999 lies above 65535, the highest port number TCP has.
             Ui().SetText(f.edtPort, "99999");
         },
         "Incorrect mail port number.", [](TGeneralOptions& f) -> ui::TUniControl& { return f.edtPort; }},
        {"no columns",
         [&](TGeneralOptions& f) {
             Ui().ChooseTab(f.Pages, f.pgWeb);
             Ui().SetText(f.xNoOfColumnMainPage, "0");
         },
         "The number of columns in the main window must be at least 1.",
         [](TGeneralOptions& f) -> ui::TUniControl& { return f.xNoOfColumnMainPage; }},
    };
    for (const Case& c : cases) {
        TGeneralOptions& f = Open();
        // These two ticks and the new firm name are valid changes. Had anything been written
        // before the refusal, a customer or vendor row 0 or the changed name would show it.
        Ui().SetChecked(f.cbUseCashCustomer, true);
        Ui().SetChecked(f.cbUseGeneralVendor, true);
        Ui().ChooseTab(f.Pages, f.pgFirm);
        Ui().SetText(f.FirmName, "Changed firm");
        Ui().ChooseTab(f.Pages, f.pgGeneral);
        c.input(f);
        Ui().Click(f.btnOk);
        EXPECT_EQ(LastDialog(), c.message) << c.name;
        // The page of the box at fault is shown.
        EXPECT_TRUE(c.box(f).Showing()) << c.name;
        Ui().Answer(ui::mrOk);
        EXPECT_TRUE(f.Visible()) << c.name;
        EXPECT_EQ(Int("Select Count(*) From Customers Where Cust_id = 0"), 0) << c.name;
        EXPECT_EQ(Int("Select Count(*) From Vendors Where Vendor_id = 0"), 0) << c.name;
        const TAppSetupDataRec after = Stored();
        EXPECT_EQ(after.FirmInfo.FirmName, before.FirmInfo.FirmName) << c.name;
        EXPECT_EQ(after.FirmInfo.Address, before.FirmInfo.Address) << c.name;
        EXPECT_EQ(after.DStoreNo, before.DStoreNo) << c.name;
        EXPECT_EQ(after.WebDStoreNo, before.WebDStoreNo) << c.name;
        Ui().Click(f.btnCancel);
    }
    // A store that exists is taken, in both boxes.
    TGeneralOptions& g = Open();
    Ui().SetChecked(g.DefStoreName, true);
    Ui().SetText(g.StoreNo, "1");
    Ui().ChooseTab(g.Pages, g.pgWeb);
    Ui().SetText(g.webStoreNo, "1");
    Ui().Click(g.btnOk);
    ASSERT_TRUE(Ui().Dialogs().empty()) << LastDialog();
    EXPECT_EQ(Stored().DStoreNo, "1");
    EXPECT_EQ(Stored().WebDStoreNo, "1");
    // Unchecking "Use expire date" with a stocked batch.
    Conn().Db().Execute(
        "Insert Into Items_stock (Store_id, Item_id, Batch_id, Exp_date, Qty_in, Qty_out) Values (1, 'A', 7, 0, 1, 0)");
    // The stock row just added has batch 7, no expiry date (0) and a balance of 1 - 0 = 1, which
    // is enough to refuse unticking the option.
    TGeneralOptions& f = Open();
    Ui().SetChecked(f.UseExpireDate, false);
    Ui().Click(f.btnOk);
    EXPECT_EQ(LastDialog(),
              "Can't disable [Use expire date] because some items has multiple stocks using expire date.");
}

// The three passes insert the row, switch it off and switch it on again. The count stays 1
// throughout, so unticking must not delete the row and ticking again must not add a second one.
TEST_P(GeneralOptionsTest, CashCustomerZeroInsertedDeactivatedReactivated) {
    for (bool use : {true, false, true}) {
        TGeneralOptions& f = Open();
        const int options = f.Id();  // OK closes and frees the form
        Ui().SetChecked(f.cbUseCashCustomer, use);
        Ui().Click(f.btnOk);
        ASSERT_TRUE(Ui().Dialogs().empty()) << LastDialog();
        EXPECT_FALSE(FormShown(Ui(), options));
        EXPECT_EQ(Int("Select Count(*) From Customers Where Cust_id = 0"), 1);
        EXPECT_EQ(Int("Select IS_Active From Customers Where Cust_id = 0"), use ? 1 : 0);
        EXPECT_EQ(Stored().UseCashCustomer, use);
    }
    // Read after the last pass, so these values must also have come through the deactivation and
    // reactivation.
    EXPECT_EQ(Conn().Db().Scalar("Select Cust_nameE From Customers Where Cust_id = 0").AsString(),
              "Sales Cash Customer");
    EXPECT_EQ(Int("Select User_id From Customers Where Cust_id = 0"), -1);
}

TEST_P(GeneralOptionsTest, MailPasswordNeverReachesTheBrowser) {
    // Stores a password through the module first, so that the screen has one to hide.
    Ui().Run([&] {
        Module().LoadSettings(2);
        Module().SetupData.MailSenderPassword = "old-Secret";
        Module().SaveSettings(2);
    });
    TGeneralOptions& f = Open();
    EXPECT_EQ(f.edtPassword.Text(), "");
    // Has to be checked before the next click, while the last answer is still the one that opened
    // the form. An empty box alone would not prove that the text was absent from the response.
    EXPECT_EQ(Ui().LastAnswer().find("old-Secret"), std::string::npos);
    Ui().Click(f.btnOk);
    ASSERT_TRUE(Ui().Dialogs().empty()) << LastDialog();
    EXPECT_EQ(Stored().MailSenderPassword, "old-Secret") << "an empty box keeps it";
    TGeneralOptions& g = Open();
    Ui().ChooseTab(g.Pages, g.pgMail);
    Ui().SetChecked(g.cAllowMailSender, true);
    Ui().Change(g.cAllowMailSender);
    Ui().SetText(g.edtPassword, "new-Secret");
    Ui().Click(g.btnOk);
    EXPECT_EQ(Stored().MailSenderPassword, "new-Secret");
}

// The terminal starts inactive with a serial. One save must activate it, empty the serial and
// record number 3 in the user's settings.
TEST_P(GeneralOptionsTest, TheChosenTerminalIsActivated) {
    Conn().Db().Execute("Insert Into POS (POS_id, POS_name, Is_active, POS_Serial) Values (3, 'Till 3', 0, 'X1')");
    TGeneralOptions& f = Open();
    Ui().SetChecked(f.chPOS, true);
    Ui().Change(f.chPOS);
    EXPECT_TRUE(f.btnGetPOS.Enabled());
    Ui().SetText(f.edtPOSID, "3");
    Ui().Click(f.btnOk);
    ASSERT_TRUE(Ui().Dialogs().empty()) << LastDialog();
    EXPECT_EQ(Int("Select Is_active From POS Where POS_id = 3"), 1);
    EXPECT_EQ(Conn().Db().Scalar("Select POS_Serial From POS Where POS_id = 3").AsString(), "");
    EXPECT_EQ(Stored().POSNo, 3);
}

// These settings are saved and read under user 0, not the default user of Stored. OK must keep the
// flag, path and count, while the last backup date goes from 20240101 to 0.
TEST_P(GeneralOptionsTest, BackupOptionsKeepPathAndCountAndResetTheLastDate) {
    Ui().Run([&] {
        Module().LoadSettings(0);
        Module().SetupData.DoBackup = true;
        Module().SetupData.BackupPath = "/srv/backup";
        Module().SetupData.BackupCount = 4;
        Module().SetupData.BackupLastDate = 20240101;
        Module().SaveSettings(0);
    });
    TBackupOptions* f = nullptr;
    Ui().Run([&] {
        ShowBackupOptions();
        f = &Module().Form<TBackupOptions>();
    });
    EXPECT_FALSE(f->pg2.TabVisible());
    EXPECT_FALSE(f->pnlBackup.Enabled()) << "path and count are shown only";
    Ui().Click(f->btnOk);
    const TAppSetupDataRec s = Stored(0);
    EXPECT_TRUE(s.DoBackup);
    EXPECT_EQ(s.BackupPath, "/srv/backup");
    EXPECT_EQ(s.BackupCount, 4);
    EXPECT_EQ(s.BackupLastDate, 0);
}

TEST_P(GeneralOptionsTest, AboutShowsTheVersion) {
    TAppAbout* f = nullptr;
    Ui().Run([&] {
        ShowAppAbout();
        f = &Module().Form<TAppAbout>();
    });
    // The version is a literal here, so raising the program's version means changing this line
    // too.
    EXPECT_EQ(f->LVer.Caption(), "3.0.24");
    const int about = f->Id();  // Escape closes and frees the form
    Ui().Key(*f, "Escape");
    EXPECT_FALSE(FormShown(Ui(), about));
}

// TEST_P only declares patterns; they run once the suite is instantiated with its parameters, so
// the fixture named here must be the one used above.
TALLYRA_DB_ENGINES(GeneralOptionsTest);

}  // namespace
