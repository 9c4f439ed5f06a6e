// Vendors: numbers and codes, the general vendor, the deletion with its ledger rows in one
// unit (and a failure that keeps them), the vendor card, two sessions at once.
#include "masterdata/Vendor_Edit.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <thread>

#include "common/DataFrTools.h"
#include "masterdata/MasterListsTestSupport.h"
#include "masterdata/Rep418_VendorDetails.h"
#include "platform/rtl/BiTextError.h"
#include "testing/PdfText.h"
#include "testing/ShippedResources.h"

using namespace tallyra;
using namespace tallyra::ui;
using tallyra::testing::MasterListsTest;

namespace {
// Starts its tests with the general vendor 0 and an ordinary vendor 1. Vendor 1 has one item and
// two ledger months, which the deletion test counts before and after.
class VendorEditTest : public MasterListsTest {
protected:
    void SetUp() override {
        MasterListsTest::SetUp();
        // A skip in the base SetUp returns only from that function, so this one must stop by
        // itself before it uses the connection.
        if (IsSkipped()) return;
        db::Connection& db = Conn().Db();
        db.Execute(
            "Insert Into Vendors (Vendor_id, Vendor_Code, Vendor_name, Vendor_nameE, User_id) "
            "Values (0, '0', 'مورد عام', 'General Vendor', -1), (1, 'V1', 'عمر', 'Omar', 2)");
        db.Execute("Insert Into LUnit (Item_id, Name_a, Name_e) Values (1, 'حبة', 'Piece')");
        db.Execute(
            "Insert Into Items (Item_id, Name_a, Name_e, Unit_id, Vendor_id) Values ('A1', 'أرز', 'Rice', 1, 1)");
        db.Execute("Insert Into Vendors_ledger (Vendor_id, Year_id, Month_id) Values (1, 2024, 1), (1, 2024, 2)");
    }
    // Add is clicked only when the form is not already inserting, so calls can follow one another,
    // even after a refused save. A message from the save is left for the test to take.
    void NewVendor(TVendorEdit& f, const std::string& number, const std::string& code, const std::string& name) {
        if (f.DataSet().State() != TDataSetState::dsInsert) Ui().Click(f.btnAdd);
        Type(f.xVendor_id, number);
        Type(f.xVendor_Code, code);
        Type(f.xVendor_name, name);
        Ui().Click(f.btnSave);
    }
};
}  // namespace

TEST_P(VendorEditTest, NumbersCodesAndTheGeneralVendor) {
    LoginStaff();
    auto& f = Open<TVendorEdit>();
    NewVendor(f, "0", "0", "سالم");  // the defaults: number N, code N
    EXPECT_EQ(TakeMessage(), "");
    // The highest seeded number is 1, so the first new vendor gets 2. The English name was left
    // blank and is filled from the Arabic one, and User_id is that of the logged-in user.
    EXPECT_EQ(Count("Vendors", "Vendor_id = 2 And Vendor_Code = '2' And User_id = 2 And Vendor_nameE = 'سالم'"), 1);
    NewVendor(f, "0", "ABC", "خالد");  // a typed code without a number is replaced
    EXPECT_EQ(Count("Vendors", "Vendor_id = 3 And Vendor_Code = '3'"), 1);
    NewVendor(f, "25", "ABC", "ماجد");  // with a typed number both stay
    EXPECT_EQ(Count("Vendors", "Vendor_id = 25 And Vendor_Code = 'ABC'"), 1);
    NewVendor(f, "26", "abc", "فهد");  // codes compare without case
    EXPECT_EQ(TakeMessage(), "Duplicated Vendor code.");
    Ui().Click(f.btnCancel);

    // An emptied code comes back with its message; numbers below 1 are refused on edit.
    Ui().Run([&] { f.LocateRecord(25); });
    Type(f.xVendor_Code, "");
    Ui().Click(f.btnSave);
    EXPECT_EQ(TakeMessage(), "There Is No Vendor Code");
    // The refusal also put the old code back in the box, so the number can be tried next without
    // typing the code again.
    EXPECT_EQ(f.xVendor_Code.Text(), "ABC");
    for (const char* number : {"-1", "0"}) {
        Type(f.xVendor_id, number);
        Ui().Click(f.btnSave);
        EXPECT_EQ(TakeMessage(), "Incorrect vendor number.");
    }
    // Cancelling drops the refused number, and the count shows that the stored row still has 25.
    Ui().Click(f.btnCancel);
    EXPECT_EQ(Count("Vendors", "Vendor_id = 25"), 1);

    // The general vendor can be neither edited nor deleted.
    Ui().Run([&] { f.LocateRecord(0); });
    // The message comes from typing alone, before a save is tried.
    Type(f.xVendor_name, "تغيير");
    EXPECT_EQ(TakeMessage(), "You can't edit or delete general customer.");
    Ui().Click(f.btnDel);
    EXPECT_EQ(TakeMessage(), "You can't edit or delete general customer.");
    EXPECT_EQ(Count("Vendors", "Vendor_id = 0 And Vendor_name = 'مورد عام'"), 1);
}

TEST_P(VendorEditTest, DeletionTakesTheLedgerWithItInOneUnit) {
    LoginStaff();
    auto& f = Open<TVendorEdit>();
    Ui().Click(f.btnCancel);
    // A deletion that fails at the vendor's row keeps the ledger rows and the items' vendor.
    db::Connection& db = Conn().Db();
    // The trigger fails the last step, the deletion of the vendor's own row, when the ledger rows
    // are already deleted and the item already cleared. The counts further down can therefore hold
    // only if the whole unit is rolled back. SQLite takes the trigger body inline, while
    // PostgreSQL needs a function for it.
    if (db.Engine() == db::EngineType::Sqlite) {
        db.ExecuteDirect("Create Trigger KeepVendors Before Delete On Vendors Begin Select Raise(Abort, 'kept'); End");
    } else {
        db.ExecuteDirect(
            "Create Function keep_vendors() Returns Trigger As $$ Begin Raise Exception 'kept'; End $$ "
            "Language plpgsql; Create Trigger KeepVendors Before Delete On Vendors For Each Row Execute "
            "Function keep_vendors()");
    }
    Ui().Run([&] { f.LocateRecord(1); });
    Ui().Click(f.btnDel);
    ASSERT_EQ(Ui().Dialogs().size(), 1u);
    EXPECT_EQ(Ui().Dialogs().back().Text, "Attempt to delete vendor code (V1: عمر).");
    Ui().Answer(mrYes);
    EXPECT_EQ(TakeMessage(), FailureText().english);  // the engine's words go to the log
    EXPECT_EQ(Count("Vendors_ledger"), 2);
    EXPECT_EQ(Count("Items", "Vendor_id = 1"), 1);
    EXPECT_EQ(Count("Vendors", "Vendor_id = 1"), 1);

    // PostgreSQL requires the table name when a trigger is dropped; SQLite's statement has no such
    // clause.
    db.ExecuteDirect("Drop Trigger KeepVendors" +
                     std::string(db.Engine() == db::EngineType::Sqlite ? "" : " On Vendors"));
    Ui().Run([&] { f.LocateRecord(1); });
    Ui().Click(f.btnDel);
    Ui().Answer(mrYes);
    EXPECT_EQ(TakeMessage(), "");
    EXPECT_EQ(Count("Vendors_ledger"), 0);
    // The item outlives its vendor: its row is still there with an empty Vendor_id.
    EXPECT_EQ(Count("Items", "Vendor_id Is Null"), 1);
    EXPECT_EQ(Count("Vendors", "Vendor_id = 1"), 0);

    // A vendor on a purchase document is kept.
    db.Execute("Insert Into Purchase_a (Store_id, Trans_id, Trans_Type, Vendor_id) Values (1, 1, 1, 0)");
    Ui().Run([&] { f.LocateRecord(0); });
    EXPECT_TRUE(f.xVendor_id.ReadOnly());
}

TEST_P(VendorEditTest, VendorCardPrintsTheVendor) {
    // With every right on the report set to false, the print button must end in the refusal
    // message. The later LoginStaff call without arguments replaces these rights so that the
    // report can be printed.
    LoginStaff({{"Rep418_VendorDetails", false, false, false, false}});
    auto& f = Open<TVendorEdit>();
    Ui().Click(f.btnCancel);
    Ui().Run([&] { f.LocateRecord(1); });
    Ui().Click(f.btnPrint);
    EXPECT_EQ(TakeMessage(), "You do not have permission to do this task");
    LoginStaff();
    // The layouts shipped with the program.
    std::filesystem::create_directories(Session().ProgramFolder() / "Reports");
    for (const char* file : {"418.fr3", "418e.fr3"})
        std::filesystem::copy_file(tallyra::testing::ShippedResources() / "Reports" / file,
                                   Session().ProgramFolder() / "Reports" / file);
    bool printed = false;
    std::filesystem::path pdf;
    // Printing and reading LastFile share one Run, so the path is taken right after the report was
    // made.
    Ui().Run([&] {
        printed = PrintRep418(1);
        pdf = DataFrTools().LastFile();
    });
    EXPECT_TRUE(printed);
    EXPECT_EQ(TakeMessage(), "");
    ASSERT_TRUE(std::filesystem::exists(pdf));
    const std::string text = tallyra::testing::PdfText(pdf);
    // The vendor's English name and the English title are looked for in the PDF's text, which is
    // printed with the failure if either is absent.
    EXPECT_NE(text.find("Omar"), std::string::npos) << text;
    EXPECT_NE(text.find("Vendor details"), std::string::npos) << text;
}

// Both sessions leave number and code at their defaults, so every save has CheckRecord assign the
// next number. That is where two sessions could pick the same one.
TEST_P(VendorEditTest, TwoSessionsSavingNewVendorsAtOnce) {
    tallyra::testing::TScreenSession other(Session(), false);
    LoginStaff();
    other.LoginStaff({}, 3, "sara");
    auto& f = Open<TVendorEdit>();
    auto& g = other.Open<TVendorEdit>();
    // The session is a parameter because NewVendor works through the fixture's own session and
    // could not drive the second one.
    auto save = [](tallyra::testing::TScreenSession& s, TVendorEdit& form, const std::string& name) {
        if (form.DataSet().State() != TDataSetState::dsInsert) s.Ui().Click(form.btnAdd);
        s.Ui().SetText(form.xVendor_name, name);
        s.Ui().Change(form.xVendor_name);
        s.Ui().Click(form.btnSave);
    };
    std::thread second([&] {
        for (int i = 0; i < 4; ++i) save(other, g, "ب" + std::to_string(i));
        // Both sessions end with this same name, so whichever saves it second must be refused.
        save(other, g, "نفس الاسم");
    });
    for (int i = 0; i < 4; ++i) save(Session(), f, "أ" + std::to_string(i));
    save(Session(), f, "نفس الاسم");
    // The join must come before the counts and before the other session's dialogs are read, or the
    // second thread could still be saving.
    second.join();
    // Ten saves are tried, four distinct names and the shared one in each session, and one is
    // refused. Nine new vendors join the two seeded ones, numbered 2 to 10, so the refused save
    // leaves no gap in the numbers.
    EXPECT_EQ(Count("Vendors"), 2 + 9);
    EXPECT_EQ(Conn().Db().Scalar("Select Max(Vendor_id) From Vendors").AsInt(), 10);
    // Which session loses depends on timing, so the dialogs of both are gathered and exactly one
    // refusal is expected between them. A clash of numbers shown to a user would add a second
    // entry.
    std::vector<std::string> refusals;
    for (auto* s : {&Session(), &other})
        for (const auto& d : s->Ui().Dialogs()) refusals.push_back(d.Text);
    EXPECT_EQ(refusals, std::vector<std::string>{"Duplicated record."});
}

// TEST_P cases run only once their suite is instantiated, which this does for the database
// engines.
TALLYRA_DB_ENGINES(VendorEditTest);
