// The main menu: a crawl over every leaf, the handlers' rules, the stock recalculation,
// the language switch and log off, and a forged click from a customer's session.
#include "shell/MainMenu.h"

#include <gtest/gtest.h>

#include <fstream>
#include <set>

#include "common/StoredVersions.h"
#include "engine/StockTestSupport.h"
#include "platform/rtl/IniFile.h"
#include "platform/rtl/ProgramFolders.h"
#include "shell/MainForm.h"
#include "testing/FormShown.h"
#include "testing/ScreenFixture.h"

using namespace tallyra;
using namespace tallyra::testing;

namespace {

// Matches the whole message, brackets and final full stop included, so rewording it in the
// registry breaks the crawl for each name that is not registered.
std::string NotRegistered(const std::string& name) { return "The specified procedure [" + name + "] not registered."; }
const std::string kSelectBranch = "Please Select Branch";
// Built from the notice function itself, so the notice can be reworded without touching these
// tests; only the first line is fixed here.
const std::string kRecalcQuestion = "Recalc Stock Items\n" + StockRebuildNoticeText().english;

// What one click left on the page: the message boxes and the forms it opened.
struct TOutcome {
    std::vector<std::string> texts, forms;
};

// Gives each test a fresh session on the engine under test, with the main form shown and nobody
// logged in. A test picks its own login, then clicks real menu items or calls the form's handlers
// directly, and reads the result from Collect.
class MainMenuTest : public ::testing::TestWithParam<EngineParam> {
protected:
    void SetUp() override {
        // GTEST_SKIP returns from this function only, so a derived SetUp must test IsSkipped
        // before it uses the session.
        if (!TestDatabase::Available(GetParam())) GTEST_SKIP() << "engine not available here";
        session_ = std::make_unique<TScreenSession>(GetParam());
        Ui().Run([&] {
            form_ = &Module().Form<TMainForm>();
            form_->Show();
        });
        ASSERT_NE(form_, nullptr);
    }
    ui::TUiTester& Ui() { return session_->Ui(); }
    TUniMainModule& Module() { return session_->Module(); }
    TMainForm& Form() { return *form_; }
    db::Connection& Db() { return session_->Conn().Db(); }

    // A staff login as the login dialog leaves the page: "Operations" and its menu shown.
    void LoginStaff(int32_t store, const std::vector<TScreenRight>& rights = {}) {
        session_->LoginStaff(rights, 2, "ali", store);
        // 0 stands for no store chosen, which is what makes the store test answer with
        // kSelectBranch.
        Module().CurrStore_id = store;
        Ui().Run([&] {
            Form().btnoperation.Visible = true;
            Form().Menu.Visible = true;
        });
    }

    // Captions must match exactly and the first match in the group wins. An unknown caption
    // throws, so a renamed leaf fails its test instead of being passed over.
    const TMenuRow& Row(TMenuGroup group, std::string_view captionE) {
        for (const TMenuRow& r : MenuRows())
            if (r.Group == group && captionE == r.CaptionE) return r;
        throw std::logic_error("no menu row " + std::string(captionE));
    }
    ui::TUniMenuItem& Item(TMenuGroup group, std::string_view captionE) {
        const TMenuRow* row = &Row(group, captionE);
        // Rows are matched by address, not by caption, so the form's items must point into the
        // same array that MenuRows returns.
        for (const auto& [r, item] : Form().MenuItems())
            if (r == row) return *item;
        throw std::logic_error("no menu item " + std::string(captionE));
    }

    // Runs an action, collects what it showed, then closes it all again.
    TOutcome Collect(const std::function<void()>& action) {
        // The main form is already shown before the action; remembering what was there keeps it
        // out of the opened forms and out of the closing below.
        std::set<ui::TUniForm*> before;
        for (ui::TUniForm* f : Module().ShownForms()) before.insert(f);
        action();
        TOutcome o;
        for (const ui::TDialogInfo& d : Ui().Dialogs()) o.texts.push_back(d.Text);
        std::vector<ui::TUniForm*> opened;
        // Message boxes are reported through their texts, so their form is not counted as an
        // opened screen.
        for (ui::TUniForm* f : Module().ShownForms())
            if (!before.count(f) && f->Name() != "MessageDlg") {
                o.forms.push_back(f->Name());
                opened.push_back(f);
            }
        // No is tried first so that clearing a question does not confirm it; Ok is for boxes that
        // do not take No. An answer may bring up another box, hence the loop, and the guard ends
        // it after ten rounds if a box refuses both.
        for (int guard = 0; !Ui().Dialogs().empty() && guard < 10; ++guard)
            if (!Ui().Answer(ui::mrNo)) Ui().Answer(ui::mrOk);
        Ui().Run([&] {
            for (ui::TUniForm* f : opened) f->Close();
        });
        return o;
    }
    TOutcome Click(ui::TUniMenuItem& item) {
        return Collect([&] { Ui().Click(item); });
    }

    std::string ErrorLines() {
        // A log that does not exist yet gives an empty text, so comparing before and after works
        // on a fresh folder too.
        std::ifstream in(Module().FilesPath + "Tallyra.LOG");
        std::string line, errors;
        while (std::getline(in, line))
            if (line.find("Error") != std::string::npos) errors += line + "\n";
        return errors;
    }

    std::unique_ptr<TScreenSession> session_;
    TMainForm* form_ = nullptr;
};

// The store rule comes from two places: the whole group, or the single row. "Units" and "Receiving
// vouchers" are both in Items, yet only the second asks for a store, because of its own action.
bool NeedsStore(const TMenuRow& row) {
    return row.Action == TMenuAction::StoreThenOpen || row.Group == TMenuGroup::Purchases ||
           row.Group == TMenuGroup::Sales || row.Group == TMenuGroup::POS || row.Group == TMenuGroup::Accounting;
}

// The name a leaf reaches and the table it is looked up in; no table for the shell's own
// screens, which are always there.
std::pair<std::string, const TRegistries*> TargetOf(const TMenuRow& row) {
    // A null table tells the crawl to expect a shell screen instead of a lookup. An empty Hint is
    // looked up like any other name.
    switch (row.Action) {
        case TMenuAction::Open:
        case TMenuAction::StoreThenOpen:
            return {row.Opener, &MenuOpeners()};
        case TMenuAction::Command:
            return {row.Hint, &Registries()};
        default:
            return {"", nullptr};
    }
}

// The form of a leaf that opens one of the shell's own screens.
std::string ShellScreenOf(const TMenuRow& row) {
    // An action that is crawled but has no case here yields "", which no opened form matches, so
    // the crawl fails until the new action is added.
    switch (row.Action) {
        case TMenuAction::UsersManager:
            return "GroupsUsersSec";
        case TMenuAction::StoresAllowed:
            return "StoresAllowed";
        case TMenuAction::Options:
            return "GeneralOptions";
        case TMenuAction::About:
            return "AppAbout";
        default:
            return "";
    }
}

// Leaves that end the session or ask before they act have tests of their own.
bool Crawled(const TMenuRow& row) {
    switch (row.Action) {
        case TMenuAction::EndProgram:
        case TMenuAction::LogOff:
        case TMenuAction::ChangeLanguage:
        case TMenuAction::RecalcStock:
            return false;
        default:
            return row.Group != TMenuGroup::Customer && !row.Hidden;
    }
}

// Clicks each crawled leaf twice, first with store 0 and then with store 1, and works out the
// expected result from the row's own data. A leaf added to the table is therefore covered without
// a change here.
TEST_P(MainMenuTest, CrawlOverEveryLeafWithAndWithoutStore) {
    const std::string errorsBefore = ErrorLines();
    for (int store : {0, 1}) {
        SCOPED_TRACE(store ? "with a store" : "without a store");
        LoginStaff(store);
        for (const auto& [row, item] : Form().MenuItems()) {
            if (!Crawled(*row)) continue;
            SCOPED_TRACE(row->CaptionE);
            const TOutcome o = Click(*item);
            // The store test comes before the name is looked up: with store 0 even a leaf whose
            // screen is not registered shows only the branch message.
            if (NeedsStore(*row) && !store) {
                EXPECT_EQ(o.texts, std::vector<std::string>{kSelectBranch});
                EXPECT_TRUE(o.forms.empty());
                continue;
            }
            const auto [name, table] = TargetOf(*row);
            if (!table) {
                EXPECT_EQ(o.forms, std::vector<std::string>{ShellScreenOf(*row)});
                EXPECT_TRUE(o.texts.empty());
            } else if (!table->FindProc(name)) {
                // Which screens are registered depends on the units linked into the program, so a
                // missing one is a valid result as long as it is reported by name and opens
                // nothing.
                EXPECT_EQ(o.texts, std::vector<std::string>{NotRegistered(name)});
                EXPECT_TRUE(o.forms.empty());
            } else {
                // A registered target may show messages of its own; all that is ruled out is the
                // registry's complaint.
                for (const std::string& t : o.texts) EXPECT_EQ(t.find("not registered"), std::string::npos) << t;
            }
        }
        // "Reports" is a leaf of the top level.
        ui::TUniMenuItem* reports = nullptr;
        // It has no row in MenuItems, so it is found by its control name among the menu's direct
        // children.
        for (ui::TUniControl* c : Form().Menu.Controls())
            if (c->Name() == "mReports") reports = static_cast<ui::TUniMenuItem*>(c);
        ASSERT_NE(reports, nullptr);
        const TOutcome o = Click(*reports);
        EXPECT_EQ(o.texts, store ? std::vector<std::string>{} : std::vector<std::string>{kSelectBranch});
        EXPECT_EQ(o.forms, store ? std::vector<std::string>{"RepGenric"} : std::vector<std::string>{});
    }
    // Catches a leaf that looked right on the page but wrote an error line to the log.
    EXPECT_EQ(ErrorLines(), errorsBefore);
}

// Hidden items stay hidden: the server takes no click for them.
TEST_P(MainMenuTest, HiddenItemsTakeNoClick) {
    LoginStaff(1);
    for (const auto& [row, item] : Form().MenuItems()) {
        if (!row->Hidden) continue;
        EXPECT_FALSE(item->Visible()) << row->CaptionE;
        // The click is sent although the item is not visible, so it is the server's refusal that
        // is tested and not just the missing picture.
        const TOutcome o = Click(*item);
        EXPECT_TRUE(o.texts.empty()) << row->CaptionE;
    }
}

// Calls the handlers directly, past the menu's visibility, so that their own login and store tests
// decide. The vectors of a case stand in the order of the five calls below, and an empty one means
// that nothing was shown.
TEST_P(MainMenuTest, HandlerRules) {
    enum Who { Nobody, Customer, StaffNoStore, StaffStore };
    struct Case {
        Who who;
        std::vector<std::string> units, users, custody, purchasesGroup, receiving;
    };
    const std::vector<std::string> none;
    const Case cases[] = {
        {Nobody, none, none, none, none, none},
        {Customer, none, none, none, none, none},
        {StaffNoStore,
         {"form:ListUnits"},
         {"form:GroupsUsersSec"},
         {"form:CustodyType"},
         {kSelectBranch},
         {kSelectBranch}},
        {StaffStore,
         {"form:ListUnits"},
         {"form:GroupsUsersSec"},
         {"form:CustodyType"},
         none,
         {"form:StockIn"}},
    };
    // Joins both kinds of result in one list, message texts first, then forms with a prefix:
    // StockIn opening without a message gives {"form:StockIn"}.
    const auto shown = [&](const std::function<void()>& handler) {
        const TOutcome o = Collect([&] { Ui().Run(handler); });
        std::vector<std::string> all = o.texts;
        for (const std::string& f : o.forms) all.push_back("form:" + f);
        return all;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.who));
        // Login and store are cleared for each case, so nothing left by the case before can let a
        // handler through.
        session_->Logout();
        Module().CurrStore_id = 0;
        if (c.who == Customer) session_->LoginCustomer();
        if (c.who == StaffNoStore) LoginStaff(0);
        if (c.who == StaffStore) LoginStaff(1);
        EXPECT_EQ(shown([&] { Form().mItemsClick(&Row(TMenuGroup::Items, "Units")); }), c.units);
        EXPECT_EQ(shown([&] { Form().mToolsClick(&Row(TMenuGroup::Users, "Users")); }), c.users);
        EXPECT_EQ(shown([&] { Form().CustodyType1Click(&Row(TMenuGroup::Custody, "Custody Type")); }), c.custody);
        // A null row is a click on the group itself: it asks for a store when none is chosen and
        // otherwise shows nothing.
        EXPECT_EQ(shown([&] { Form().mPurchasesClick(nullptr); }), c.purchasesGroup);
        EXPECT_EQ(shown([&] { Form().mItemsClick(&Row(TMenuGroup::Items, "Receiving vouchers")); }), c.receiving);
        // Only the sessions that must be refused try this; for staff the command would close the
        // form that the next case still uses.
        if (c.who == Nobody || c.who == Customer) {
            Ui().Run([&] { Form().mEndClick(); });
            EXPECT_TRUE(Form().Visible()) << "End program";
        }
    }
}

// A customer's page has no "Operations"; a click posted for one of its items anyway is
// refused, and nothing runs.
TEST_P(MainMenuTest, ForgedClickFromCustomerSessionRunsNothing) {
    session_->LoginCustomer();
    // "Log off" would show up only as a requested restart, not as a text or a form, so the count
    // is compared as well.
    const int restartsBefore = Ui().ReloadRequested();
    for (const auto& [group, caption] : {std::pair{TMenuGroup::Users, "Users"},
                                         {TMenuGroup::Items, "Units"},
                                         {TMenuGroup::Users, "Log off"},
                                         {TMenuGroup::Items, "End program"}}) {
        const TOutcome o = Click(Item(group, caption));
        EXPECT_TRUE(o.texts.empty()) << caption;
        EXPECT_TRUE(o.forms.empty()) << caption;
    }
    EXPECT_EQ(int(Ui().ReloadRequested()), restartsBefore);
    EXPECT_FALSE(Form().btnoperation.Visible());
}

TEST_P(MainMenuTest, LanguageSwitchRestartsInTheOtherLanguage) {
    LoginStaff(1);
    Click(Item(TMenuGroup::Tools, "عربي"));
    EXPECT_TRUE(Ui().ReloadRequested());
    // The same shape as MakeLanguageKey gives: the first part is the client's address and the
    // other three are the "0" parts passed when the session was created. SaveLanguage stores "1"
    // for Arabic, and writes nothing if the first part is empty.
    const std::string key = "RTL_" + Module().LangKeyParts[0] + "_0_0_0";
    EXPECT_EQ(IniFile(Folders().iniFile).Read("Lang", key), "1");
    // The next session of that address opens right to left.
    Module().LoadLanguage(Module().LangKeyParts[0], "0", "0", "0");
    EXPECT_TRUE(Module().RTL());
}

TEST_P(MainMenuTest, LogOffRestartsAndEndProgramClosesTheMainForm) {
    LoginStaff(1);
    const int mainForm = Form().Id();  // closed and freed by the command
    Click(Item(TMenuGroup::Items, "End program"));
    EXPECT_FALSE(FormShown(Ui(), mainForm)) << "closing the session's main form ends the session";
    // form_ still points to the freed form, so a new session and main form are needed before the
    // second half.
    SetUp();
    LoginStaff(1);
    Click(Item(TMenuGroup::Users, "Log off"));
    EXPECT_TRUE(Ui().ReloadRequested());
}

// One item with a broken stock row, one with an issue beyond its receipts that its rows
// record faithfully: "problems only" rebuilds the first, "all" both.
class MainMenuRecalcTest : public MainMenuTest {
protected:
    void SetUp() override {
        MainMenuTest::SetUp();
        if (IsSkipped()) return;
        // The test session's connection is opened for it, so its engine is made here.
        if (!Module().Stock) Module().Stock = TTStock::CreateUser(Module().Conn);
        for (const char* item : {"A", "N"}) AddItem(Db(), item);
        // A receives 10 and N issues 5 with nothing received, so N ends at -5.
        AddLine(Db(), 1, 1, 1, 1, "A", 20190310, 10, 0);
        AddLine(Db(), 1, 7, 2, 1, "N", 20190310, 0, 5);
        // The rows are first built correctly and only then is A damaged, from 10 to 1. In the
        // other order this rebuild would repair A before the test begins.
        ASSERT_TRUE(Module().Stock->RecalcItemsStock(false));
        Db().Execute("UPDATE Items_stock SET Qty_in = 1 WHERE Item_id = 'A'");
    }
    // Notes each box's text before answering it, then the texts of the boxes still open, and
    // closes those with Ok. With no answers given, the result is just what the click itself
    // showed.
    TOutcome Recalc(std::vector<ui::TModalResult> answers) {
        TOutcome o;
        Ui().Click(Item(TMenuGroup::Tools, "Recalculate Items stock and ledger"));
        for (ui::TModalResult a : answers) {
            if (Ui().Dialogs().empty()) break;
            o.texts.push_back(Ui().Dialogs().back().Text);
            Ui().Answer(a);
        }
        for (const ui::TDialogInfo& d : Ui().Dialogs()) o.texts.push_back(d.Text);
        while (!Ui().Dialogs().empty()) Ui().Answer(ui::mrOk);
        return o;
    }
    Currency StockIn(const char* item) { return ReadStock(Db(), 1, item).in; }
};

TEST_P(MainMenuRecalcTest, YesThenNoRecalculatesAll) {
    LoginStaff(1);
    const TOutcome o = Recalc({ui::mrYes, ui::mrNo});
    EXPECT_EQ(o.texts,
              (std::vector<std::string>{kRecalcQuestion, "fix problem only ", "Items stock and Ledger Recalculated"}));
    EXPECT_EQ(StockIn("A"), Currency(10));
    // Asserted rather than expected, because the next line reads the first element.
    ASSERT_EQ(Module().Stock->RebuildReport.negativeStock.size(), 1u);
    EXPECT_EQ(Module().Stock->RebuildReport.negativeStock[0].item, "N");
}

TEST_P(MainMenuRecalcTest, YesThenYesOnlyItemsWithProblems) {
    LoginStaff(1);
    const TOutcome o = Recalc({ui::mrYes, ui::mrYes});
    EXPECT_EQ(o.texts.back(), "Items stock and Ledger Recalculated");
    EXPECT_EQ(StockIn("A"), Currency(10));
    // The report covers only the items that were rebuilt, so N's negative stock goes unlisted here
    // although it is still there.
    EXPECT_TRUE(Module().Stock->RebuildReport.negativeStock.empty()) << "N has no problem and is left alone";
}

TEST_P(MainMenuRecalcTest, NoAtFirstAndMissingRights) {
    LoginStaff(1);
    EXPECT_EQ(Recalc({ui::mrNo}).texts, std::vector<std::string>{kRecalcQuestion});
    const std::string refusal = "You do not have permission to do this task";
    // Without the open right the click has no visible effect; with it, lacking either add or edit
    // gives the refusal in place of the first question.
    struct Case {
        bool open, add, edit;
        std::vector<std::string> shown;
    } cases[] = {
        {false, true, true, {}},
        {true, true, false, {refusal}},
        {true, false, true, {refusal}},
    };
    for (const Case& c : cases) {
        session_->Logout();
        LoginStaff(1, {{"Recalc_Ledger", c.open, c.add, c.edit, false}});
        EXPECT_EQ(Recalc({}).texts, c.shown);
    }
    EXPECT_EQ(StockIn("A"), Currency(1)) << "nothing recalculated";
}

// The rebuild waits for two answers; a right the administrator takes meanwhile stops it at
// the last answer, and nothing is rebuilt.
TEST_P(MainMenuRecalcTest, TheRightTakenWhileTheQuestionsAreAskedStopsTheRebuild) {
    LoginStaff(1);
    Ui().Click(Item(TMenuGroup::Tools, "Recalculate Items stock and ledger"));
    ASSERT_EQ(Ui().Dialogs().size(), 1u);
    Ui().Answer(ui::mrYes);
    ASSERT_EQ(Ui().Dialogs().size(), 1u);
    // A login without any rights rows may run the rebuild, as the tests above show; this row for
    // user 2, the one LoginStaff logs in, now limits it.
    Db().Execute("Insert Into secUsersList (User_id, Sec_ID, Sec_name, Features) Values (2, 1, 'Recalc_Ledger', 1)");
    // The session reads its rights again only when this counter has moved or the day has changed;
    // without the raise the new row would go unnoticed.
    RaiseStoredVersion(Db(), TStoredVersion::Accounts);
    // No to the second question would rebuild all items, so the refusal that follows comes from
    // the rights and not from the answer.
    Ui().Answer(ui::mrNo);
    ASSERT_EQ(Ui().Dialogs().size(), 1u);
    EXPECT_EQ(Ui().Dialogs().back().Text, "You do not have permission to do this task");
    Ui().Answer(ui::mrOk);
    EXPECT_EQ(StockIn("A"), Currency(1)) << "nothing recalculated";
}

// A rebuild that fails says so; it is never taken for done.
TEST_P(MainMenuRecalcTest, FailureIsShown) {
    LoginStaff(1);
    Db().Execute("DROP TABLE Items_ledger");
    const TOutcome o = Recalc({ui::mrYes, ui::mrNo});
    ASSERT_EQ(o.texts.size(), 3u);
    // Tests the start of the message only, since the rest depends on the error.
    EXPECT_EQ(o.texts[2].rfind("Failed to fix", 0), 0u) << o.texts[2];
    EXPECT_EQ(StockIn("A"), Currency(1));
}

// A derived fixture does not take over its base's parameters, so each of the two suites is
// instantiated separately.
TALLYRA_DB_ENGINES(MainMenuTest);
TALLYRA_DB_ENGINES(MainMenuRecalcTest);

}  // namespace
