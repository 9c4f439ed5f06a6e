// Customers: the login name's code and the password's hash, never sent back; refused values;
// the cash customer; the deletion with its ledger rows; the mail tab through a test listener.
#include "masterdata/Cust_Edit.h"

#include <gtest/gtest.h>

#include "common/Registries.h"
#include "lib/TextUtils.h"
#include "masterdata/MasterListsTestSupport.h"
#include "platform/mail/SmtpListener.h"
#include "shell/PasswordHash.h"

using namespace tallyra;
using namespace tallyra::ui;
using tallyra::testing::MasterListsTest;

namespace {
class CustEditTest : public MasterListsTest {
protected:
    void SetUp() override {
        MasterListsTest::SetUp();
        if (IsSkipped()) return;
        db::Connection& db = Conn().Db();
        db.Execute(
            "Insert Into Customers (Cust_id, Cust_Code, Cust_name, Cust_nameE, User_id) "
            "Values (0, '0', 'عميل مبيعات نقدى', 'Sales Cash Customer', -1)");
        db.Execute("Insert Into Areas (Area_id, Area_name) Values (1, 'الرياض')");
        db.Execute("Insert Into Stores (Store_id, Store_name, Store_nameE) Values (1, 'الرئيسي', 'Main')");
    }
    TCustEdit& OpenForm() {
        TCustEdit* f = nullptr;
        Ui().Run([&] { f = &OpenCustEdit(); });
        if (!f) throw std::runtime_error("no customer form");
        return *f;
    }
    void Login(TCustEdit& f, const std::string& name, const std::string& pass, const std::string& confirm) {
        Ui().SetChecked(f.xEnableLogin, true);
        Ui().Change(f.xEnableLogin);
        Type(f.xUser_name, name);
        Type(f.xUser_pass, pass);
        Type(f.xpass, confirm);
    }
};
}  // namespace

TEST_P(CustEditTest, LoginPasswordsAreHashesNeverSentBack) {
    LoginStaff({{"Cust_Edit", true, true, false, true}});
    Ui().Run([] { CallRegisteredProc("CusTuniEdit"); });  // the Edit right opens the screen
    EXPECT_EQ(TakeMessage(), "You do not have permission to do this task");
    LoginStaff();
    auto& f = OpenForm();
    Type(f.xCust_name, "منى");
    Type(f.xCust_Code, "ABC");
    Login(f, "mona", "", "");
    Ui().Click(f.btnSave);
    EXPECT_EQ(TakeMessage(), "Incorrect password");
    Login(f, "mona", "Secret-1", "secret-1");
    Ui().Click(f.btnSave);
    EXPECT_EQ(TakeMessage(), "Password does not match");
    Login(f, "mona", "Secret-1", "Secret-1");
    Ui().Click(f.btnSave);
    EXPECT_EQ(TakeMessage(), "");
    db::RecordSet row = Conn().Db().Query(
        "Select Cust_id, Cust_Code, User_name, User_pass, Reg_Date, Approved "
        "From Customers Where Cust_name = 'منى'");
    ASSERT_FALSE(row.Empty());
    EXPECT_EQ(row.Value(0, 0).AsInt(), 1);
    EXPECT_EQ(row.Value(0, 1).AsString(), "1");  // a new customer's code is its number
    EXPECT_EQ(row.Value(0, 2).AsString(), EncodeLetterPairs("mona"));
    const std::string hash = row.Value(0, 3).AsString();
    EXPECT_TRUE(VerifyPassword(hash, "Secret-1"));
    EXPECT_EQ(f.xUser_pass.Text(), "");
    EXPECT_EQ(f.xUser_name.Text(), "mona");
    EXPECT_EQ(Ui().LastAnswer().find("Secret-1"), std::string::npos);
    EXPECT_EQ(Ui().LastAnswer().find(hash), std::string::npos);

    // Edited again: the boxes start empty, an empty box keeps the hash.
    Ui().Click(f.btnFirst);
    Ui().Run([&] { f.LocateRecord(1); });
    Type(f.xCust_Code, "C-1");
    Ui().Click(f.btnSave);
    EXPECT_EQ(TakeMessage(), "");
    EXPECT_EQ(Conn().Db().Scalar("Select User_pass From Customers Where Cust_id = 1").AsString(), hash);
    EXPECT_EQ(Count("Customers", "Cust_Code = 'C-1'"), 1);
    EXPECT_EQ(Ui().LastAnswer().find(hash), std::string::npos);

    // A second customer may not take the login name; a name too long for its code is refused.
    Ui().Click(f.btnAdd);
    Type(f.xCust_name, "سارة");
    Login(f, "mona", "x", "x");
    Ui().Click(f.btnSave);
    EXPECT_EQ(TakeMessage(), "User name is repeated");
    Login(f, std::string(26, 'a'), "x", "x");
    Ui().Click(f.btnSave);
    EXPECT_EQ(TakeMessage(), "The user name is too long.");
    EXPECT_EQ(Count("Customers"), 2);
}

TEST_P(CustEditTest, RefusedValuesAndTheCashCustomer) {
    LoginStaff();
    auto& f = OpenForm();
    struct Case {
        const char* field;
        const char* value;
        const char* message;
    };
    for (const Case& c : {Case{"Max_credits", "-500", "The credit limit cannot be negative."},
                          Case{"Max_period", "40000", "The payment period is too long."},
                          Case{"Area_id", "9", "incorrect city/zone number."}}) {
        SCOPED_TRACE(c.field);
        Ui().Run([&] {
            f.DataSet().FieldByName("Cust_name").SetValue("زبون");
            f.DataSet().FieldByName(c.field).SetValue(Variant(std::string(c.value)));
        });
        Ui().Click(f.btnSave);
        EXPECT_EQ(TakeMessage(), c.message);
        Ui().Run([&] { f.DataSet().FieldByName(c.field).SetValue(0); });
    }
    EXPECT_EQ(Count("Customers"), 1);
    Ui().Run([&] {
        f.SetArea(1);
        f.DataSet().FieldByName("Max_period").SetValue(-3);  // a negative period becomes 0
    });
    EXPECT_EQ(f.xAreaName.Text(), "الرياض");
    Ui().Click(f.btnSave);
    EXPECT_EQ(TakeMessage(), "");
    EXPECT_EQ(Count("Customers", "Area_id = 1 And Max_period = 0"), 1);

    // Invisible marks would let one name or code look like another: every name and code box
    // refuses them.
    for (ui::TUniCustomEdit* box : {&f.xCust_name, &f.xCust_nameE, &f.xCust_Code})
        for (const char* mark : {"\u200F", "\u061C", "\u200B"}) {
            const std::string was = box->Text();
            Type(*box, std::string("زبون") + mark);
            EXPECT_EQ(TakeMessage(), "The text holds control characters or direction marks that are not allowed.")
                << box->Name();
            EXPECT_EQ(box->Text(), was) << box->Name();
        }

    Ui().Run([&] { f.LocateRecord(0); });
    Type(f.xCust_name, "تغيير");
    EXPECT_EQ(TakeMessage(), "You can't delete or edit cash customer.");
    Ui().Click(f.btnDel);
    EXPECT_EQ(TakeMessage(), "You can't delete or edit cash customer.");

    // A customer's ledger rows go with it; a customer on a POS sale stays.
    Conn().Db().Execute("Insert Into Cust_ledger (Cust_id, Year_id, Month_id) Values (1, 2024, 1)");
    Ui().Run([&] { f.LocateRecord(1); });
    Conn().Db().Execute(
        "Insert Into Trans_pos_a (Store_id, Trans_type, Cashier_id, Trans_id, Cust_id) "
        "Values (1, 1, 1, 1, 1)");
    Ui().Click(f.btnDel);
    EXPECT_EQ(TakeMessage(), "Can't delete this record because it is already deployed.");
    Conn().Db().Execute("Delete From Trans_pos_a");
    // The custody vouchers and the custodian ledger name employees: custodian 1 is no
    // customer, and his records neither keep customer 1 nor go with it.
    Conn().Db().Execute("Insert Into CVouchers (Voucher_type, Voucher_id, Cust_id) Values (1, 1, 1)");
    Conn().Db().Execute("Insert Into cCust_ledger (Cust_id, Year_id, Month_id) Values (1, 2024, 1)");
    Ui().Click(f.btnDel);
    Ui().Answer(mrYes);
    EXPECT_EQ(TakeMessage(), "");
    EXPECT_EQ(Count("Cust_ledger"), 0);
    EXPECT_EQ(Count("Customers", "Cust_id = 1"), 0);
    EXPECT_EQ(Count("cCust_ledger") + Count("CVouchers"), 2);
}

TEST_P(CustEditTest, MailTabSendsWithoutShowingTheSettingsPassword) {
    mail::testing::SmtpListener smtp;
    Module().SetupData.AllowMailSender = true;
    Module().SetupData.MailSenderAdress = "shop@example.com";
    Module().SetupData.MailSenderPassword = "";  // a login needs an encrypted line; the listener has none
    Module().SetupData.MailHost = "127.0.0.1";
    Module().SetupData.MailPort = smtp.port();
    LoginStaff();
    auto& f = OpenForm();
    EXPECT_TRUE(f.UniTabSheet2.Visible());
    EXPECT_EQ(f.edtPassword.Text(), "");
    EXPECT_EQ(f.edTUniForm.Text(), "shop@example.com");
    // A line break in an address or the subject would add headers: refused before sending.
    for (auto [to, subject] : {std::pair{"mona@example.com\r\nBcc: evil@example.com", "Status"},
                               {"mona@example.com", "Status\nBcc: evil@example.com"}})
        EXPECT_FALSE(SendCustomerMail(Module().SetupData, "shop@example.com", "", to, subject, "x"));
    Ui().ChooseTab(f.UniPageControl1, f.UniTabSheet2);
    Type(f.MTo, "mona@example.com");
    Ui().Click(f.UniSpeedButton1);
    EXPECT_EQ(TakeMessage(), "");
    EXPECT_NE(smtp.dialogue().find("RCPT TO:<mona@example.com>"), std::string::npos) << smtp.dialogue();
    EXPECT_NE(smtp.data().find("Customer Status"), std::string::npos);
}

TALLYRA_DB_ENGINES(CustEditTest);
