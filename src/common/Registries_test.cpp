/*
 * Checks how the registries store and find screens, commands and report entries. The fixture's
 * tests fill a TRegistries of their own, so nothing leaks between them, while one test goes
 * through the program-wide functions. Commands run inside a TUiTester session, because their
 * refusals come out as dialogs there; the registered callbacks append a word to a shared list,
 * which shows which of them ran and in what order.
 */
#include "common/Registries.h"

#include <gtest/gtest.h>

#include "common/UserRights.h"
#include "platform/ui/UiTester.h"
#include "testing/TempDir.h"

using namespace tallyra;
using namespace tallyra::ui;

namespace {

// A session with a staff user logged in (the commands here serve staff).
struct TPlainSession : TUniSession, TSessionUser {
    // Text direction decides the language here: with right-to-left on, ScreenName answers the
    // Arabic title.
    TPlainSession(TSessionStart s, bool arabic) : TUniSession(std::move(s)) {
        SetRTL(arabic);
        UserInfo.User_ID = 1;
    }
};

// SetUp plants one repeated key of each kind: the screen key repeats letter for letter, the
// command key differs only in case. Neither call throws, so a repeat is accepted and the tests ask
// which entry answers.
struct RegistriesTest : ::testing::Test {
    tallyra::testing::TempDir dir;
    TRegistries reg;
    std::vector<std::string> ran;

    void SetUp() override {
        reg.RegisterScreen("Book_Edit", "Items booking details", "سند حجز أصناف");
        reg.RegisterScreen("Book_Edit", "Book Customers Delivery List", "سند حجز أصناف");
        reg.RegisterProc("PurchaseInvoice", [this] { ran.push_back("first"); });
        reg.RegisterProc("PURCHASEINVOICE", [this] { ran.push_back("second"); });
    }
    std::unique_ptr<TUiTester> Tester(bool arabic) {
        return std::make_unique<TUiTester>(std::make_unique<TPlainSession>(TSessionStart{"1.2.3.4", dir / "c"}, arabic));
    }
};

}  // namespace

TEST_F(RegistriesTest, CommandsAreFoundIgnoringCaseAndTheFirstRegistrationWins) {
    auto t = Tester(false);
    // A null message means the command is expected to run without a dialog. Blanks count as part
    // of the name, so " PurchaseInvoice" is refused and quoted with its blank.
    struct Case { const char* name; std::vector<std::string> ran; const char* message; } cases[] = {
        {"PurchaseInvoice", {"first"}, nullptr},
        {"purchaseinvoice", {"first"}, nullptr},
        {" PurchaseInvoice", {}, "The specified procedure [ PurchaseInvoice] not registered."},
        {"PurchaseInvoice ", {}, "The specified procedure [PurchaseInvoice ] not registered."},
        {"", {}, "The specified procedure [] not registered."},
    };
    for (const Case& c : cases) {
        ran.clear();
        // All cases share one tester, so the expected number of dialogs is taken relative to the
        // count before the run.
        size_t boxes = t->Dialogs().size();
        t->Run([&] { CallRegisteredProcIn(reg, c.name); });
        EXPECT_EQ(ran, c.ran) << c.name;
        if (c.message) {
            // ASSERT rather than EXPECT, since back() on an empty list would be undefined.
            ASSERT_EQ(t->Dialogs().size(), boxes + 1) << c.name;
            EXPECT_EQ(t->Dialogs().back().Text, c.message);
            t->Answer(mrOk);
        } else {
            EXPECT_EQ(t->Dialogs().size(), boxes) << c.name;
        }
    }
}

TEST_F(RegistriesTest, ScreenLookupsKeepLetterCaseAndTakeTheFirstEntry) {
    ASSERT_NE(reg.FindScreen("Book_Edit"), nullptr);
    EXPECT_EQ(reg.FindScreen("Book_Edit")->ScreenNameE, "Items booking details");
    // Unlike commands, screen keys must match in case: "book_edit" finds nothing, where
    // "purchaseinvoice" would run.
    EXPECT_EQ(reg.FindScreen("book_edit"), nullptr);
    EXPECT_EQ(reg.Screens().size(), 2u);  // the walk keeps repeated keys
}

TEST(Registries, ScreenNameFollowsTheSessionLanguage) {
    tallyra::testing::TempDir dir;
    // The program's registries: a key no other test registers.
    RegisterScreen("Registries_Test_Screen", "Test screen", "شاشة اختبار");
    EXPECT_EQ(ScreenName("Registries_Test_Screen"), "Test screen");  // outside a session: English
    // A key in the wrong case or an unknown one gives an empty title, with no exception.
    EXPECT_EQ(ScreenName("registries_test_screen"), "");
    EXPECT_EQ(ScreenName("No_Such_Screen"), "");
    for (bool arabic : {false, true}) {
        TUiTester t(std::make_unique<TPlainSession>(TSessionStart{"1.2.3.4", dir / "c"}, arabic));
        std::string title;
        // The lookup has to happen inside Run, where the session is current; the title is carried
        // out in a local.
        t.Run([&] { title = ScreenName("Registries_Test_Screen"); });
        EXPECT_EQ(title, arabic ? "شاشة اختبار" : "Test screen");
    }
}

TEST_F(RegistriesTest, ShopCommandsServeEveryoneStaffCommandsOnlyStaff) {
    // The two commands from SetUp name no audience and turn out to be for staff, so this one call
    // is the exception under test.
    reg.RegisterProc("CartListInvoice", [this] { ran.push_back("shop"); }, TProcAudience::Shop);
    auto t = Tester(false);
    auto& user = t->SessionAs<TPlainSession>();
    struct Case { const char* who; TzSecUserInfo info; std::vector<std::string> ran; } cases[] = {
        {"visitor", {}, {"shop"}},
        {"customer", {true, 15, "mona", 0, 3, {}}, {"shop"}},
        {"staff", {false, 7, "ali", 2, 0, {}}, {"shop", "first"}},
    };
    for (const Case& c : cases) {
        // One session serves all three cases: replacing its user data before the run is enough, as
        // the permission is judged at the moment of the call.
        user.UserInfo = c.info;
        ran.clear();
        t->Run([&] {
            CallRegisteredProcIn(reg, "CartListInvoice");
            CallRegisteredProcIn(reg, "PurchaseInvoice");
        });
        EXPECT_EQ(ran, c.ran) << c.who;
        // One word in the list means that PurchaseInvoice was refused. The dialog must be answered
        // here, or the check for an empty list below would fail.
        if (c.ran.size() == 1) {
            ASSERT_EQ(t->Dialogs().size(), 1u) << c.who;
            EXPECT_EQ(t->Dialogs()[0].Text, "You do not have permission to do this task");
            t->Answer(mrOk);
        }
        EXPECT_TRUE(t->Dialogs().empty()) << c.who;
    }
}

TEST_F(RegistriesTest, RefusedRegistrations) {
    EXPECT_THROW(reg.RegisterScreen("A|TRUE", "A", "A"), RegistrationError);
    EXPECT_EQ(reg.Screens().size(), 2u);
    reg.RegisterReportEntry("PrintRep403", "Rep403_Items", [] {});
    // A repeated report entry throws, ignoring case, whereas repeated screens and commands are
    // accepted and the first one answers.
    EXPECT_THROW(reg.RegisterReportEntry("PRINTREP403", "Other_Key", [] {}), RegistrationError);
    // After Freeze all three kinds of registration throw, and the counts below show that the
    // refused calls added nothing.
    reg.Freeze();
    EXPECT_THROW(reg.RegisterScreen("Late", "Late", "Late"), RegistrationError);
    EXPECT_THROW(reg.RegisterProc("Late", [] {}), RegistrationError);
    EXPECT_THROW(reg.RegisterReportEntry("PrintRep406", "Rep406_ItemsStock", [] {}), RegistrationError);
    EXPECT_EQ(reg.Screens().size(), 2u);
    EXPECT_EQ(reg.Procs().size(), 2u);
    ASSERT_EQ(reg.ReportEntries().size(), 1u);
    EXPECT_EQ(reg.ReportEntries()[0].ScreenKey, "Rep403_Items");
}

TEST_F(RegistriesTest, ReportEntriesAreFoundIgnoringCase) {
    reg.RegisterReportEntry("PrintRep445", "Rep434_CustomersVouchers", [this] { ran.push_back("445"); });
    for (const char* key : {"PrintRep445", "PRINTREP445", "printrep445"}) {
        const TReportEntry* entry = reg.FindReportEntry(key);
        ASSERT_NE(entry, nullptr) << key;
        EXPECT_EQ(entry->ScreenKey, "Rep434_CustomersVouchers");
    }
    // Near misses: a shorter key, a trailing blank, the empty key and a neighbouring number.
    for (const char* key : {"PrintRep44", "PrintRep445 ", "", "PrintRep444"}) EXPECT_EQ(reg.FindReportEntry(key), nullptr);
    // An entry is no command, and a command no entry.
    EXPECT_EQ(reg.FindProc("PrintRep445"), nullptr);
    EXPECT_EQ(reg.FindReportEntry("PurchaseInvoice"), nullptr);
}
