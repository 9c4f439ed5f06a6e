/*
 * Drives the registration form as a browser user would, on the database engines the suite is
 * instantiated for, and compares the messages told and the customer rows stored with what is
 * expected. The tests share one path: open the form by its command, type a set of entries, press
 * Save, collect and dismiss the messages, then query the table. The first fixture works on one
 * session with customer 15 already stored, so a new registration gets number 16. The second
 * fixture starts without customers and lets several sessions save at the same moment from threads.
 * Dialogs have to be dismissed between steps, since a message left open would be counted with the
 * next ones.
 */
#include "webshop/Cust_REg_Edit.h"

#include <latch>
#include <thread>

#include "common/DateTexts.h"
#include "common/Registries.h"
#include "common/UniMiscellaneousGoogleMaps.h"
#include "lib/TextUtils.h"
#include "masterdata/Select_Area.h"
#include "platform/rtl/IniFile.h"
#include "platform/rtl/ProgramFolders.h"
#include "platform/rtl/Text.h"
#include "shell/PasswordHash.h"
#include "testing/StaffRights.h"
#include "webshop/ShopTestSupport.h"

namespace tallyra {
namespace {

using testing::EngineParam;
using testing::ShopTest;
using testing::TScreenSession;

// What a visitor types into the form.
struct TEntries {
    // The defaults pass all the checks of a save against the seeded area and stores, so a test
    // changes just the entry it is about. Two registrations in one test need a different name and
    // user name; the e-mail may be the same.
    std::string name = "سارة", email = "sara@example.com", phone = "050-1234567", address = "حي النخيل";
    std::string area = "4";
    int storeIndex = 0;  // Main
    std::string user = "sara", password = "Pass-1", confirm = "Pass-1";
};

// Sets the text and then raises the change event. Checks that a box makes on its text have
// answered by the time this returns: a refused text leaves a message open and the box empty.
void Type(ui::TUiTester& ui, ui::TUniCustomEdit& edit, const std::string& text) {
    ui.SetText(edit, text);
    ui.Change(edit);
}

// The returned reference is to the session's own form, so it is valid even when the command
// refused to show it. A caller that cares has to ask whether the form is showing.
TCustREgEdit& OpenRegistration(ui::TUiTester& ui, TUniMainModule& m) {
    ui.Run([] { CallRegisteredProc("CusTReguniEdit"); });
    return m.Form<TCustREgEdit>();
}

// Types over whatever the boxes held, empty entries included. The second phone, the mobile and the
// location are not touched, and the store is chosen by its position in the list, not by its
// number: position 0 is store 1, position 1 is store 2.
void Fill(ui::TUiTester& ui, TCustREgEdit& f, const TEntries& e) {
    Type(ui, f.xCust_name, e.name);
    Type(ui, f.xPhone_1, e.phone);
    Type(ui, f.xEMail, e.email);
    Type(ui, f.xAddress, e.address);
    Type(ui, f.xArea_id, e.area);
    ui.SetItemIndex(f.xStoreN, e.storeIndex);
    ui.Change(f.xStoreN);
    Type(ui, f.xUser_name, e.user);
    Type(ui, f.xUser_pass, e.password);
    Type(ui, f.xConfirm, e.confirm);
}

// Copies the texts first, because answering removes the dialogs they are read from. It then
// presses the first button of the last dialog until none is left. A dialog opened by one of those
// answers is dismissed too, but its text is not in the result.
std::vector<std::string> Messages(ui::TUiTester& ui) {
    std::vector<std::string> texts;
    for (const ui::TDialogInfo& d : ui.Dialogs()) texts.push_back(d.Text);
    while (!ui.Dialogs().empty()) ui.Answer(ui.Dialogs().back().Buttons.front());
    return texts;
}

// Call it once per database: area 4 is inserted without looking whether it is there. The stores
// are added only to an empty table, so a database that already has stores keeps its own.
void SeedCustomerData(db::Connection& db) {
    db.Execute("Insert Into Areas (Area_id, Parent_id, Area_name) Values (4, 0, 'الرياض')");
    if (db.Scalar("Select Count(*) From Stores").AsInt() == 0)
        db.Execute(
            "Insert Into Stores (Store_id, Store_name, Store_nameE) Values (1, 'الرئيسي', 'Main'), "
            "(2, 'الثاني', 'Second')");
}

// Adds one customer who can log in as "mona" with "Secret1". Her row has no e-mail, which a save
// demands, so a test that saves her account has to supply one first.
class RegistrationTest : public ShopTest {
protected:
    void SetUp() override {
        ShopTest::SetUp();
        // A skip in the base SetUp returns only from that function. Without this line the seeding
        // would go on and use a connection that the skipped set-up never made ready.
        if (IsSkipped()) return;
        SeedCustomerData(Db());
        Db().Execute(
            "Insert Into Customers (Cust_id, Cust_Code, Cust_name, Cust_nameE, User_name, User_pass, EnableLogin) "
            "Values (15, '15', 'منى', 'Mona', ?, ?, 1)",
            {EncodeLetterPairs("mona"), HashPassword("Secret1")});
    }
    int Customers() { return int(Db().Scalar("Select Count(*) From Customers").AsInt64()); }
    TCustREgEdit& Open() { return OpenRegistration(Ui(), Module()); }
};

TEST_P(RegistrationTest, AVisitorRegistersAndLogsIn) {
    // From the customer menu of the page.
    Ui().Click(Form().mnuNewCust);
    TCustREgEdit& f = Module().Form<TCustREgEdit>();
    ASSERT_TRUE(Showing(f));
    TEntries e;
    // Emptied so that Fill does not type the Arabic default; the English name typed afterwards is
    // then the only one the form has seen. Both name columns are expected to get it, as the form
    // has a single name box.
    e.name = "";
    Fill(Ui(), f, e);
    Type(Ui(), f.xCust_name, "Sara Ali");  // an English name only
    Ui().Click(f.btnSave);
    EXPECT_EQ(Messages(Ui()),
              (std::vector<std::string>{"Registration done, system will call you or send you email for activation"}));
    EXPECT_FALSE(Showing(f));
    db::RecordSet row = Db().Query("Select * From Customers Where Cust_id = 16");
    ASSERT_EQ(row.RowCount(), 1u) << "one more than the highest number";
    EXPECT_EQ(row.Value(0, "Cust_Code").AsString(), "16");
    EXPECT_EQ(row.Value(0, "Cust_name").AsString(), "Sara Ali");
    EXPECT_EQ(row.Value(0, "Cust_nameE").AsString(), "Sara Ali");
    EXPECT_EQ(row.Value(0, "User_name").AsString(), EncodeLetterPairs("sara"));
    EXPECT_TRUE(VerifyPassword(row.Value(0, "User_pass").AsString(), "Pass-1")) << "kept only as its hash";
    EXPECT_EQ(row.Value(0, "Area_id").AsInt(), 4);
    EXPECT_EQ(row.Value(0, "Favourite_Store_id").AsInt(), 1);
    EXPECT_EQ(row.Value(0, "User_id").AsInt(), 0);
    // Neither flag stands in the way of the login at the end of this test, which succeeds while
    // both are still 0.
    for (const char* flag : {"Is_active", "Approved"}) EXPECT_EQ(row.Value(0, flag).AsInt(), 0) << flag;
    EXPECT_EQ(row.Value(0, "EnableLogin").AsInt(), 1) << "a registered customer may log in at once";
    EXPECT_EQ(row.Value(0, "Features").AsInt(), 4095);
    EXPECT_FALSE(Module().CustomerLoggedIn()) << "a registration leaves the visitor logged out";

    // Logs in through the real login form with the plain name and password. This shows that the
    // stored code and hash are the ones the login looks for, and that a customer's session carries
    // the customer number as its user number.
    Ui().Run([&] { Form().MakeCustLogin(); });
    TCustSecLogin& login = Module().Form<TCustSecLogin>();
    Ui().SetText(login.XUserName, "sara");
    Ui().SetText(login.XPassword, "Pass-1");
    Ui().Click(login.btnOk);
    EXPECT_TRUE(Module().CustomerLoggedIn());
    EXPECT_EQ(Module().UserInfo.User_ID, 16);
}

// Staff register a customer on the Add right as it stands when Save is pressed: an
// administrator may have taken it since the form opened.
TEST_P(RegistrationTest, StaffRegisterOnlyWhileTheAddRightStandsAtTheSave) {
    Session().LoginStaff();
    tallyra::testing::LeaveStaffRights(Db(), "Cust_REg_Edit", 1 | 2 | 4 | 8);
    TCustREgEdit& f = Open();
    // The form is opened and filled while the right is still held. The second rights call then
    // leaves out only the 2, so the refusal can come from nothing but a check made at Save.
    Fill(Ui(), f, TEntries{});
    tallyra::testing::LeaveStaffRights(Db(), "Cust_REg_Edit", 1 | 4 | 8);
    Ui().Click(f.btnSave);
    EXPECT_EQ(Messages(Ui()), (std::vector<std::string>{"You do not have permission to do this task"}));
    // The one customer is the seeded number 15.
    EXPECT_EQ(Customers(), 1);
    EXPECT_TRUE(testing::Audited(Db()));
}

TEST_P(RegistrationTest, ChecksRefuseInTheirOrderAndWriteNothing) {
    // A case changes one thing in valid entries and names the single message expected. The first
    // case breaks two rules at once, name and e-mail, and is told only about the name: that pins
    // the order and shows that the first refusal ends the save. The 26-letter user name is
    // accepted by its box and refused only at Save.
    struct Case {
        const char* what;
        std::function<void(TEntries&)> change;
        const char* told;
    } cases[] = {
        {"no name, no mail", [](TEntries& e) { e.name = "", e.email = ""; }, "Incorrect customer name."},
        {"no mail", [](TEntries& e) { e.email = " "; }, "Incorrect Email"},
        {"two mails", [](TEntries& e) { e.email = "a@b.com,c@d.com"; }, "Incorrect Email"},
        {"mails by semicolon", [](TEntries& e) { e.email = "a@b.com;c@d.com"; }, "Incorrect Email"},
        {"a blank in the mail", [](TEntries& e) { e.email = "a b@c.com"; }, "Incorrect Email"},
        {"no @", [](TEntries& e) { e.email = "sara.example.com"; }, "Incorrect Email"},
        {"two @", [](TEntries& e) { e.email = "a@b@c.com"; }, "Incorrect Email"},
        {"a taken name", [](TEntries& e) { e.name = "منى"; }, "Customer name already exists in another record."},
        {"no such area", [](TEntries& e) { e.area = "99"; }, "incorrect city/zone number."},
        {"no user name", [](TEntries& e) { e.user = ""; }, "Incorrect user name"},
        {"no password", [](TEntries& e) { e.password = e.confirm = ""; }, "Incorrect password"},
        {"confirmed in other case", [](TEntries& e) { e.confirm = "pass-1"; }, "Password does not match"},
        {"a taken user name", [](TEntries& e) { e.user = "mona"; }, "User name is repeated"},
        {"a user name too long to keep", [](TEntries& e) { e.user = std::string(26, 'x'); },
         "The user name is too long."},
    };
    const int before = Customers();
    for (const Case& c : cases) {
        TEntries e;
        c.change(e);
        TCustREgEdit& f = Open();
        Fill(Ui(), f, e);
        Ui().Click(f.btnSave);
        // Filling the form could have left messages as well, so an exact match of one text also
        // proves that no box refused its entry before Save was pressed.
        EXPECT_EQ(Messages(Ui()), (std::vector<std::string>{c.told})) << c.what;
        EXPECT_TRUE(Showing(f)) << c.what << ": the form stays with the entries";
        EXPECT_EQ(f.xUser_name.Text(), e.user) << c.what;
        EXPECT_EQ(Customers(), before) << c.what;
        // A refused save leaves the form open with the bad entries; cancelling lets the next case
        // start from a new registration.
        Ui().Click(f.btnCancel);
        EXPECT_FALSE(Showing(f));
    }
    // A store that does not exist, as a forged request could set it.
    TCustREgEdit& f = Open();
    Fill(Ui(), f, TEntries{});
    // Written to the row directly, because the list can only choose a store it holds. It has to
    // come after Fill, whose own choice of store would otherwise replace the 9.
    Ui().Run([&] { f.db_.FieldByName("Favourite_Store_id").SetValue(9); });
    Ui().Click(f.btnSave);
    EXPECT_EQ(Messages(Ui()), (std::vector<std::string>{"Incorrect store number."}));
    EXPECT_EQ(Customers(), before);
}

// A taken name typed with blanks around it or in another letter case is the name taken, as
// on the staff's customers screen, and a name is kept trimmed. Invisible marks, which would
// make one name look like another, are refused by the name and login boxes themselves.
TEST_P(RegistrationTest, ANameIsTakenWhateverItsBlanksCaseOrInvisibleMarks) {
    // The seeded name is Arabic, which has no letter case, so a Latin name is needed for the upper
    // and lower case variants to mean anything.
    Db().Execute("Update Customers Set Cust_name = 'Mona Ali' Where Cust_id = 15");
    const int before = Customers();
    for (const char* name : {" Mona Ali", "Mona Ali  ", "MONA ALI", "mona ali"}) {
        TEntries e;
        e.name = name;
        TCustREgEdit& f = Open();
        Fill(Ui(), f, e);
        Ui().Click(f.btnSave);
        EXPECT_EQ(Messages(Ui()), (std::vector<std::string>{"Customer name already exists in another record."}))
            << "[" << name << "]";
        EXPECT_EQ(Customers(), before) << name;
        Ui().Click(f.btnCancel);
    }
    // One open form serves all 18 pairs of box and mark. That works because a refused text leaves
    // the box empty and the message is dismissed within the same round.
    TCustREgEdit& f = Open();
    for (ui::TUniCustomEdit* box : {&f.xCust_name, &f.xUser_name})
        for (const char* mark :
             {"\u200F", "\u200E", "\u061C", "\u200B", "\u200C", "\u200D", "\u2060", "\uFEFF", "\u00AD"}) {
            // The mark stands in the middle of the name, where trimming the ends could not remove
            // it.
            Type(Ui(), *box, std::string("Mona") + mark + " Ali");
            EXPECT_EQ(Messages(Ui()),
                      (std::vector<std::string>{
                          "The text holds control characters or direction marks that are not allowed."}))
                << box->Name() << " U+" << std::hex << int(Utf8ToUtf16(mark)[0]);
            EXPECT_EQ(box->Text(), "") << box->Name();
        }
    TEntries e;
    e.name = "  Sara Ali ";
    Fill(Ui(), f, e);
    Ui().Click(f.btnSave);
    Messages(Ui());
    // Number 16 is still free at this point because none of the refused attempts wrote a row.
    // Joining both columns checks them in one read.
    EXPECT_EQ(Db().Scalar("Select Cust_name || '|' || Cust_nameE From Customers Where Cust_id = 16").AsString(),
              "Sara Ali|Sara Ali");
}

TEST_P(RegistrationTest, BoxesRefuseWhatTheColumnsCannotHold) {
    TCustREgEdit& f = Open();
    // The long texts are each one character over the limit: 61 against 60, 45 plus 6 for "@b.com"
    // against 50, and 16 digits against 15. The last two have a legal length but hold a letter or
    // a plus sign.
    struct Case {
        ui::TUniCustomEdit* box;
        std::string text;
        const char* told;
    } cases[] = {
        {&f.xCust_name, std::string(61, 'a'), "The text is longer than 60 characters."},
        {&f.xEMail, std::string(45, 'a') + "@b.com", "The text is longer than 50 characters."},
        {&f.xPhone_1, "0123456789012345", "The text is longer than 15 characters."},
        {&f.xMobile, "05x", "The text holds characters this box does not take."},
        {&f.xPhone_2, "+966", "The text holds characters this box does not take."},
    };
    for (const Case& c : cases) {
        Type(Ui(), *c.box, c.text);
        EXPECT_EQ(Messages(Ui()), (std::vector<std::string>{c.told})) << c.text;
        EXPECT_EQ(c.box->Text(), "") << c.text;
    }
    // After five refusals the same form must still save. The stored phone keeps its dash, so the
    // phone box takes that character although it refuses letters and the plus sign.
    Fill(Ui(), f, TEntries{});
    Ui().Click(f.btnSave);
    Messages(Ui());
    EXPECT_EQ(Db().Scalar("Select Phone_1 From Customers Where Cust_id = 16").AsString(), "050-1234567");
}

TEST_P(RegistrationTest, ACustomerEditsTheAccountWithoutSeeingThePassword) {
    Fill(Ui(), Open(), TEntries{});
    Ui().Click(Module().Form<TCustREgEdit>().btnSave);
    Messages(Ui());
    // The hash is kept as text so that it can be compared exactly later. Verifying the password
    // would not be enough: hashing the same password again with a fresh salt gives another text
    // that also verifies.
    const std::string hash = Db().Scalar("Select User_pass From Customers Where Cust_id = 16").AsString();
    Session().LoginCustomer(16, EncodeLetterPairs("sara"), 1);

    TCustREgEdit& f = Open();
    ASSERT_TRUE(Showing(f));
    EXPECT_EQ(f.xCust_name.Text(), "سارة");
    EXPECT_EQ(f.xUser_name.Text(), "sara");
    EXPECT_EQ(f.xUser_pass.Text(), "");
    // An encoded Argon2id hash starts with this prefix, so searching for the prefix finds any such
    // hash in the answer, not only hers.
    EXPECT_EQ(Ui().LastAnswer().find("$argon2id$"), std::string::npos) << "the hash never reaches the browser";
    Type(Ui(), f.xPhone_1, "011-999");
    Ui().SetItemIndex(f.xStoreN, 1);
    Ui().Change(f.xStoreN);
    Ui().Click(f.btnSave);
    EXPECT_EQ(Messages(Ui()), (std::vector<std::string>{"Your account was saved."}));
    // Looked up by login name instead of number: one row found, still numbered 16, shows that the
    // save updated her row and did not add a second one.
    db::RecordSet row = Db().Query("Select * From Customers Where User_name = ?", {EncodeLetterPairs("sara")});
    ASSERT_EQ(row.RowCount(), 1u);
    EXPECT_EQ(row.Value(0, "Cust_id").AsInt(), 16);
    EXPECT_EQ(row.Value(0, "Cust_Code").AsString(), "16");
    EXPECT_EQ(row.Value(0, "User_pass").AsString(), hash) << "both boxes empty keep the password";
    EXPECT_EQ(row.Value(0, "Phone_1").AsString(), "011-999");
    EXPECT_EQ(row.Value(0, "Favourite_Store_id").AsInt(), 2);
    EXPECT_EQ(Module().UserInfo.Favourite_Store_id, 2) << "the shop sells from the new store at once";

    // A new password, typed twice, replaces the hash.
    TCustREgEdit& again = Open();
    Type(Ui(), again.xUser_pass, "New-2");
    Type(Ui(), again.xConfirm, "New-2");
    Ui().Click(again.btnSave);
    Messages(Ui());
    EXPECT_TRUE(VerifyPassword(Db().Scalar("Select User_pass From Customers Where Cust_id = 16").AsString(), "New-2"));
}

// Staff end the customer's account while her account window is open: its save finds the
// session logged out, writes nothing (a new password neither) and closes the window.
TEST_P(RegistrationTest, AnAccountEndedMeanwhileSavesNothing) {
    Session().LoginCustomer(15, EncodeLetterPairs("mona"), 1);
    TCustREgEdit& f = Open();
    ASSERT_TRUE(Showing(f));
    Type(Ui(), f.xPhone_1, "011-999");
    // Her seeded row has no e-mail. With this entry the rest of the form is valid, and the ended
    // account is the only reason left to refuse.
    Type(Ui(), f.xEMail, "mona@example.com");
    Type(Ui(), f.xUser_pass, "New-2");
    Type(Ui(), f.xConfirm, "New-2");
    // An expiry date of today already counts as ended; the account does not last until the end of
    // that day.
    Db().Execute("Update Customers Set Expires = 1, Expire_date = ? Where Cust_id = 15", {TodayIntDate()});
    Ui().Click(f.btnSave);
    EXPECT_EQ(Messages(Ui()), (std::vector<std::string>{"This customer account has ended: log in again."}));
    EXPECT_FALSE(Module().CustomerLoggedIn());
    EXPECT_FALSE(Showing(f));
    db::RecordSet row = Db().Query("Select Phone_1, User_pass From Customers Where Cust_id = 15");
    EXPECT_TRUE(row.Value(0, "Phone_1").IsNull() || row.Value(0, "Phone_1").AsString().empty());
    EXPECT_TRUE(VerifyPassword(row.Value(0, "User_pass").AsString(), "Secret1"));
    EXPECT_TRUE(testing::Audited(Db()));
}

// Staff change her row while her account window is open: a save over the box they changed
// is refused and the row stays as staff left it; a change of another box is kept beside
// hers; read again, her change saves. Her row deleted, the save writes nothing back.
TEST_P(RegistrationTest, AnAccountStaffChangedMeanwhileIsNotWrittenOver) {
    struct Case {
        const char* name;
        const char* staffWrite;
        bool refused;
        const char* phone;    // Phone_1 afterwards
        const char* address;  // Address afterwards
    };
    const Case cases[] = {
        {"the box she typed", "Update Customers Set Phone_1 = '012-777' Where Cust_id = 15", true, "012-777", ""},
        {"another box", "Update Customers Set Address = 'حي الورود' Where Cust_id = 15", false, "011-999", "حي الورود"},
    };
    Session().LoginCustomer(15, EncodeLetterPairs("mona"), 1);
    // A second session on the same database, with a connection of its own, so the staff's write
    // reaches the customer's row without passing through her open form.
    TScreenSession staff(Session(), false);
    staff.LoginStaff();
    // Null is read as an empty text, which lets the table of cases state an unset column as "".
    // The column name becomes part of the statement, so pass only literals.
    auto stored = [&](const char* column) {
        return Db()
            .Scalar(std::string("Select Coalesce(") + column + ", '') From Customers Where Cust_id = 15")
            .AsString();
    };
    // Leaves the form open with an unsaved phone, so a test can change the row between her reading
    // it and her saving it. It uses EXPECT because ASSERT returns without a value, which a lambda
    // that returns a pointer cannot do.
    auto typePhone = [&] {
        TCustREgEdit& f = Open();
        EXPECT_TRUE(Showing(f));
        Type(Ui(), f.xPhone_1, "011-999");
        return &f;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Puts the row back before each case. The first case ends with 011-999 stored, and typing
        // the same number again in the second would then change nothing. The e-mail is set because
        // a save is refused without one.
        Db().Execute(
            "Update Customers Set Phone_1 = Null, Address = Null, EMail = 'mona@example.com' Where Cust_id = 15");
        TCustREgEdit* f = typePhone();
        staff.Conn().Db().Execute(c.staffWrite);
        Ui().Click(f->btnSave);
        EXPECT_EQ(Messages(Ui()),
                  (std::vector<std::string>{c.refused ? "This record was changed or deleted by another user."
                                                      : "Your account was saved."}));
        EXPECT_EQ(stored("Phone_1"), c.phone);
        EXPECT_EQ(stored("Address"), c.address);
        // A form that has closed means the save was accepted and the case is finished. Only the
        // refused case goes on to cancel, read the row again with the staff's 012-777 in it, and
        // save over that.
        if (!Showing(*f)) continue;
        Ui().Click(f->btnCancel);
        // Read again, her change saves.
        Ui().Click(typePhone()->btnSave);
        EXPECT_EQ(Messages(Ui()), (std::vector<std::string>{"Your account was saved."}));
        EXPECT_EQ(stored("Phone_1"), "011-999");
    }
    TCustREgEdit* f = typePhone();
    staff.Conn().Db().Execute("Delete From Customers Where Cust_id = 15");
    Ui().Click(f->btnSave);
    EXPECT_EQ(Messages(Ui()),
              (std::vector<std::string>{"Your customer account no longer exists: log in again or register."}));
    // A save that inserted the row when it found nothing to update would bring the deleted
    // customer back and give a count of 1.
    EXPECT_EQ(Db().Scalar("Select Count(*) From Customers Where Cust_id = 15").AsInt(), 0);
    EXPECT_TRUE(testing::Audited(Db()));
}

// A session is the account's it logged into, as the account stands at each event: staff
// clearing "Enable Login" stop the login and an open session; a session whose customer was
// deleted does not show the customer given her number since; a customer who renames her own
// login keeps her session.
TEST_P(RegistrationTest, ASessionFollowsItsAccountAsStoredNow) {
    // Goes through the login form itself, so the password and the state of the account are checked
    // as for a real visitor. A refused login leaves the form showing; it is closed here so that
    // the next attempt starts clean.
    auto logIn = [&](const std::string& user, const std::string& password) {
        Ui().Run([&] { Form().MakeCustLogin(); });
        TCustSecLogin& login = Module().Form<TCustSecLogin>();
        Ui().SetText(login.XUserName, user);
        Ui().SetText(login.XPassword, password);
        Ui().Click(login.btnOk);
        Messages(Ui());
        if (Showing(login)) Ui().CloseForm(login);
        return Module().CustomerLoggedIn();
    };
    const std::string ended = "This customer account has ended: log in again.";

    // "Enable Login" cleared while she is logged in: her next window refuses, and so does the login.
    ASSERT_TRUE(logIn("mona", "Secret1"));
    Db().Execute("Update Customers Set EnableLogin = 0 Where Cust_id = 15");
    Open();
    EXPECT_EQ(Messages(Ui()), (std::vector<std::string>{ended}));
    EXPECT_FALSE(Module().CustomerLoggedIn());
    EXPECT_FALSE(Showing(Module().Form<TCustREgEdit>()));
    EXPECT_FALSE(logIn("mona", "Secret1"));
    // Enabled again because the next part logs in as the same customer.
    Db().Execute("Update Customers Set EnableLogin = 1 Where Cust_id = 15");

    // She renames her own login: saved, and the session stays hers.
    ASSERT_TRUE(logIn("mona", "Secret1"));
    TCustREgEdit& f = Open();
    ASSERT_TRUE(Showing(f));
    Type(Ui(), f.xEMail, "mona@example.com");
    Type(Ui(), f.xUser_name, "mona2");
    Ui().Click(f.btnSave);
    EXPECT_EQ(Messages(Ui()), (std::vector<std::string>{"Your account was saved."}));
    EXPECT_TRUE(Module().CustomerLoggedIn());
    // Opening once more makes the form look at the account again, now under its new login name.
    // The form showing with no message proves that the rename did not count as the end of the
    // session.
    EXPECT_TRUE(Showing(Open()));
    EXPECT_EQ(Messages(Ui()), std::vector<std::string>{});
    Ui().CloseForm(Module().Form<TCustREgEdit>());

    // Deleted, and number 15 given to another customer: her window shows nothing of his.
    Db().Execute("Delete From Customers Where Cust_id = 15");
    // The newcomer has the same number and may log in, so neither the number nor the flag tells
    // the two apart. The old session must still be recognised as not his.
    Db().Execute(
        "Insert Into Customers (Cust_id, Cust_Code, Cust_name, Cust_nameE, User_name, User_pass, EMail, EnableLogin) "
        "Values (15, '15', 'نور', 'Nour', ?, ?, 'nour@example.com', 1)",
        {EncodeLetterPairs("nour"), HashPassword("Other1")});
    Open();
    EXPECT_EQ(Messages(Ui()), (std::vector<std::string>{ended}));
    EXPECT_FALSE(Module().CustomerLoggedIn());
    EXPECT_FALSE(Showing(Module().Form<TCustREgEdit>()));
    EXPECT_TRUE(testing::Audited(Db()));
}

TEST_P(RegistrationTest, TheAreaAndTheLocationComeFromTheirPickers) {
    TCustREgEdit& f = Open();
    // The area is typed as empty, so the 4 found in the row afterwards can only have come from the
    // picker.
    Fill(Ui(), f, TEntries{.area = ""});
    Ui().Click(f.btnPickArea);
    TUniFormSelectArea& areas = Module().Form<TUniFormSelectArea>();
    ASSERT_TRUE(Showing(areas));
    Ui().Run([&] { areas.FindText("الرياض"); });
    Ui().Click(areas.btnOk);
    EXPECT_EQ(f.AreaName.Caption(), "الرياض");
    Ui().Click(f.UniSpeedButton1);
    TUniMiscellaneousGoogleMaps& map = Module().Form<TUniMiscellaneousGoogleMaps>();
    ASSERT_TRUE(Showing(map));
    Ui().SelectCell(map.UniDBGrid1, 0, 0);  // a preset city
    Ui().Click(map.btnOk);
    Ui().Click(f.btnSave);
    Messages(Ui());
    db::RecordSet row = Db().Query("Select Area_id, gps_location From Customers Where Cust_id = 16");
    ASSERT_EQ(row.RowCount(), 1u);
    EXPECT_EQ(row.Value(0, "Area_id").AsInt(), 4);
    // A result of 0 from rfind at position 0 means that the text starts with "Lat:". The
    // coordinates themselves are not compared, only the form in which the two are kept.
    EXPECT_EQ(row.Value(0, "gps_location").AsString().rfind("Lat:", 0), 0u) << row.Value(0, "gps_location").AsString();
    EXPECT_NE(row.Value(0, "gps_location").AsString().find("| Long:"), std::string::npos);
}

TEST_P(RegistrationTest, RegistrationsPerAddressAreLimited) {
    // With a limit of 2 the expected run is: a refused input, visitor 0 saved, visitor 1 saved,
    // visitor 2 turned away. If the refused input counted, visitor 1 would already be the third
    // and the test would fail there.
    IniFile(Folders().iniFile).Write("Registration", "PerAddressPerHour", "2");
    const int before = Customers();
    for (int i = 0; i < 3; ++i) {
        TEntries e;
        e.name = "زائر " + std::to_string(i);
        e.user = "visitor" + std::to_string(i);
        if (i == 0) {
            // Refused for its input: it does not count.
            TEntries bad = e;
            bad.email = "";
            TCustREgEdit& f = Open();
            Fill(Ui(), f, bad);
            Ui().Click(f.btnSave);
            Messages(Ui());
            Ui().Click(f.btnCancel);
        }
        TCustREgEdit& f = Open();
        Fill(Ui(), f, e);
        Ui().Click(f.btnSave);
        const std::vector<std::string> told = Messages(Ui());
        // Stops the test before told[0] is read from an empty list.
        ASSERT_EQ(told.size(), 1u);
        EXPECT_EQ(told[0], i < 2 ? "Registration done, system will call you or send you email for activation"
                                 : "Too many registrations; try again later.");
        if (i == 2) Ui().Click(f.btnCancel);
    }
    EXPECT_EQ(Customers(), before + 2);
}

TEST_P(RegistrationTest, TheLastNumberIsRefused) {
    // 32767 is the highest value of the 16-bit customer number. One more than the highest would be
    // 32768, which does not fit, so the registration has to be refused and not wrapped round to a
    // negative number.
    Db().Execute("Update Customers Set Cust_id = 32767 Where Cust_id = 15");
    TCustREgEdit& f = Open();
    Fill(Ui(), f, TEntries{});
    Ui().Click(f.btnSave);
    EXPECT_EQ(Messages(Ui()), (std::vector<std::string>{"No more customers can be registered."}));
    EXPECT_EQ(Customers(), 1);
}

TALLYRA_DB_ENGINES(RegistrationTest);

// Registrations in sessions of their own, let go at once by a latch, round after round.
class RegistrationConcurrency : public ::testing::TestWithParam<EngineParam> {
protected:
    // Unlike the other fixture, this one seeds no customer, so the counts in its tests start from
    // zero.
    void SetUp() override {
        if (!testing::TestDatabase::Available(GetParam())) GTEST_SKIP() << "engine not available here";
        first_ = std::make_unique<TScreenSession>(GetParam());
        SeedCustomerData(first_->Conn().Db());
    }
    void TearDown() override {
        // The further sessions were made from the first one and use its database, so they go
        // before it.
        sessions_.clear();
        first_.reset();
    }
    // n sessions on the first one's database (the first among them).
    std::vector<TScreenSession*> Sessions(size_t n) {
        // Sessions already made are used again and only the lacking ones are added. The final
        // resize cuts the list when an earlier call made more than n. The pointers stay valid
        // while the vector grows, because it holds owning pointers and not the sessions
        // themselves.
        std::vector<TScreenSession*> all{first_.get()};
        while (sessions_.size() + 1 < n) sessions_.push_back(std::make_unique<TScreenSession>(*first_, false));
        for (auto& s : sessions_) all.push_back(s.get());
        all.resize(n);
        return all;
    }
    // Every session saves its entries at once; the messages each session was told.
    std::vector<std::vector<std::string>> SaveAtOnce(const std::vector<TScreenSession*>& sessions,
                                                     const std::vector<TEntries>& entries) {
        std::vector<TCustREgEdit*> forms;
        // Opening and filling are done one session after another, before any thread exists, so
        // that only the saves compete. There must be at least as many entries as sessions.
        for (size_t i = 0; i < sessions.size(); ++i) {
            TCustREgEdit& f = OpenRegistration(sessions[i]->Ui(), sessions[i]->Module());
            Fill(sessions[i]->Ui(), f, entries[i]);
            forms.push_back(&f);
        }
        std::latch start(std::ptrdiff_t(sessions.size()));
        // Sized before the threads start: each thread writes only its own element and the vector
        // never moves, so no lock is needed.
        std::vector<std::vector<std::string>> told(sessions.size());
        std::vector<std::thread> threads;
        for (size_t i = 0; i < sessions.size(); ++i)
            threads.emplace_back([&, i] {
                // Holds each thread until the last one has arrived, which brings the saves as
                // close together as possible. The count must equal the number of threads, or they
                // would wait for ever.
                start.arrive_and_wait();
                sessions[i]->Ui().Click(forms[i]->btnSave);
                told[i] = Messages(sessions[i]->Ui());
                // A session that was refused still shows its form; cancelling it here lets the
                // next round open a fresh one.
                if (Showing(*sessions[i], *forms[i])) sessions[i]->Ui().Click(forms[i]->btnCancel);
            });
        for (auto& t : threads) t.join();
        return told;
    }
    static bool Showing(TScreenSession& s, const ui::TUniForm& form) {
        for (ui::TUniForm* f : s.Module().ShownForms())
            if (f == &form) return true;
        return false;
    }
    db::Connection& Db() { return first_->Conn().Db(); }

    std::unique_ptr<TScreenSession> first_;
    std::vector<std::unique_ptr<TScreenSession>> sessions_;
};

TEST_P(RegistrationConcurrency, NumbersAndUserNamesAreTakenOnce) {
    const std::vector<TScreenSession*> two = Sessions(2);
    // Every session has the same address: the limit is another test's.
    IniFile(Folders().iniFile).Write("Registration", "PerAddressPerHour", "1000");
    // Six rounds of four saves make 24 attempts, far below both limits, so the throttle cannot be
    // what refuses one.
    IniFile(Folders().iniFile).Write("Registration", "PerHour", "1000");
    for (int round = 0; round < 6; ++round) {
        const std::string r = std::to_string(round);
        // Two visitors with names of their own get two numbers.
        TEntries a, b;
        a.name = "أ" + r, a.user = "a" + r;
        b.name = "ب" + r, b.user = "b" + r;
        SaveAtOnce(two, {a, b});
        // A round adds three rows: two here and one from the shared user name below. The expected
        // count at this point is therefore 2 in round 0, 5 in round 1 and 17 in round 5. Two
        // visitors given the same number would make it one less.
        EXPECT_EQ(Db().Scalar("Select Count(Distinct Cust_id) From Customers").AsInt64(), 3 * round + 2);
        // Two visitors taking one user name: one row has it.
        TEntries c = a, d = b;
        // The customer names differ, so the duplicate name check cannot refuse either of them and
        // the user name alone decides.
        c.name = "ج" + r, d.name = "د" + r;
        c.user = d.user = "same" + r;
        const auto told = SaveAtOnce(two, {c, d});
        EXPECT_EQ(Db().Scalar("Select Count(*) From Customers Where User_name = ?", {EncodeLetterPairs("same" + r)})
                      .AsInt64(),
                  1);
        // Which of the two sessions loses depends on timing, so the refusals are counted and not
        // expected from a particular one.
        size_t repeated = 0;
        for (const auto& t : told) repeated += t == std::vector<std::string>{"User name is repeated"};
        EXPECT_EQ(repeated, 1u) << "round " << round;
    }
    // After the last round there are 18 customers, and as many different codes: no code was given
    // out twice.
    EXPECT_EQ(Db().Scalar("Select Count(*) From Customers").AsInt64(),
              Db().Scalar("Select Count(Distinct Cust_Code) From Customers").AsInt64());
}

TEST_P(RegistrationConcurrency, AnAddressCannotPassItsCount) {
    const std::vector<TScreenSession*> six = Sessions(6);
    // The program folder is the last session's.
    IniFile(Folders().iniFile).Write("Registration", "PerAddressPerHour", "3");
    std::vector<TEntries> entries(6);
    for (size_t i = 0; i < entries.size(); ++i) {
        entries[i].name = "زائر " + std::to_string(i);
        entries[i].user = "v" + std::to_string(i);
    }
    // Names and user names all differ, so only the limit can refuse. If counting and writing could
    // interleave between sessions, several would see a count below 3 and more than three rows
    // would be stored.
    SaveAtOnce(six, entries);
    EXPECT_EQ(Db().Scalar("Select Count(*) From Customers").AsInt64(), 3) << "every session has the same address";
}

TALLYRA_DB_ENGINES(RegistrationConcurrency);

// Calls the check directly, without a form or a database. A domain without a dot passes, as "a@b"
// shows: the rule asks only for text on both sides of the sign.
TEST(MailAddress, OneAddressOnly) {
    struct Case {
        const char* text;
        bool ok;
    } cases[] = {{"sara@example.com", true},
                 {"a@b", true},
                 {"", false},
                 {"@b.com", false},
                 {"a@", false},
                 {"a@b.com,c@d", false},
                 {"a@b.com;c@d", false},
                 {"a@b.com\r\nBcc:x@y", false},
                 {"a b@c.com", false},
                 {"a@@b.com", false}};
    for (const Case& c : cases) EXPECT_EQ(IsSingleMailAddress(c.text), c.ok) << c.text;
}

}  // namespace
}  // namespace tallyra
