// Makers and dealers: numbering, normalised names, the save's refusals, the records that
// are kept, Go to, Cancel on an empty table, the print, and two users adding at once.
#include "custody/reports/AssetParties.h"

#include <gtest/gtest.h>

#include <thread>

#include "common/FormSetup.h"
#include "custody/reports/AssetReportsTestSupport.h"
#include "custody/reports/Dealers_Edit.h"
#include "custody/reports/Makers_Edit.h"
#include "custody/staff/Ask_For.h"

using namespace tallyra;
using namespace tallyra::ui;
using tallyra::testing::TScreenSession;

namespace {

// Helpers that take a TScreenSession can drive a second user's screens as well as the fixture's
// own. Count and Prompt look only at the fixture's database and main session.
class AssetPartiesTest : public tallyra::testing::PrintTest {
protected:
    // Opens the screen by running its command, then fetches the resulting form from that session's
    // module.
    template <class F>
    F& OpenForm(TScreenSession& s, void (*command)()) {
        s.Ui().Run(command);
        return s.Module().Form<F>();
    }
    // Gives the text of the last dialog, or an empty string when none is open. It then presses the
    // first button of each remaining dialog until none is left, so the next step starts without
    // one in the way.
    static std::string Answer(TScreenSession& s) {
        auto dialogs = s.Ui().Dialogs();
        // The text is copied before any button is pressed, because answering takes the dialog
        // away.
        std::string text = dialogs.empty() ? "" : dialogs.back().Text;
        while (!s.Ui().Dialogs().empty()) s.Ui().Answer(s.Ui().Dialogs().back().Buttons.front());
        return text;
    }
    // The record typed into the form's new record (number "" leaves it as proposed), Save:
    // the message shown; a refused record is cancelled.
    static std::string Save(TScreenSession& s, TAssetPartyEdit& f, const std::string& number, const std::string& name,
                            const std::string& contact = "") {
        // A form that already stands on a new record is used as it is; Add is clicked only from
        // browse.
        if (f.DataSet().State() == TDataSetState::dsBrowse) s.Ui().Click(f.btnAdd);
        if (!number.empty()) {
            s.Ui().SetText(f.xKey, number);
            s.Ui().Change(f.xKey);
        }
        // The contact is written even when empty. Pointers let the pairs be copied without copying
        // the edits or texts.
        for (auto [edit, text] : {std::pair{&f.xName, &name}, {&f.xContact_name, &contact}}) {
            s.Ui().SetText(*edit, *text);
            s.Ui().Change(*edit);
        }
        s.Ui().Click(f.btnSave);
        const std::string message = Answer(s);
        // Leaves the form in browse after a refusal, so the next call can begin with Add.
        if (!message.empty() && f.DataSet().State() != TDataSetState::dsBrowse) s.Ui().Click(f.btnCancel);
        return message;
    }
    int Count(const std::string& table, const std::string& where = "1 = 1") {
        return Db().Scalar("Select Count(*) From " + table + " Where " + where).AsInt();
    }
    // Returns null when no prompt is shown, so callers assert on it before touching its controls.
    TUniFormAskFor* Prompt() {
        for (ui::TUniForm* f : Module().ShownForms())
            if (auto* p = dynamic_cast<TUniFormAskFor*>(f)) return p;
        return nullptr;
    }
};

}  // namespace

TEST_P(AssetPartiesTest, MakersAreNumberedAtTheSaveAndCheckedBeforeIt) {
    tallyra::testing::SeedAssetLookups(Db());
    TMakersEdit& f = OpenForm<TMakersEdit>(Session(), MakersEdit);
    // A new maker shows 0 until it is saved; names and contacts are kept normalised.
    EXPECT_EQ(f.xKey.Text(), "0");
    // Makers 1 and 2 are seeded, so this one gets 3. The outer and repeated spaces, the full stop
    // and the hamza and madda marks on alef are gone from the stored name and contact, and "عبد
    // الله" is joined into one word.
    EXPECT_EQ(Save(Session(), f, "", "  إبراهيم   للأثاث.", "عبد الله آل سعد"), "");
    EXPECT_EQ(Count("Makers", "Maker_id = 3 And Maker_name = 'ابراهيم للاثاث' And Contact_name = 'عبدالله ال سعد'"), 1);
    struct Case {
        const char* number;
        const char* name;
        const char* message;
    };
    // The refusals in turn: a name of only spaces, number 1 already held by Dell, "DELL" matching
    // "Dell" despite letter case, and 40000 above the 32767 limit. The count stays at 3, the two
    // seeded makers and the one saved above.
    for (const Case& c : {Case{"", " ", "Incorrect manufacturer name."},
                          {"1", "Acme", "Duplicated record number."},
                          {"", "DELL", "Maker name already exists in another record."},
                          {"40000", "Acme", "The number must be between 1 and 32767."}}) {
        SCOPED_TRACE(c.message);
        EXPECT_EQ(Save(Session(), f, c.number, c.name), c.message);
        EXPECT_EQ(Count("Makers"), 3);
    }
    // A dealer's name changed to another dealer's, in another letter case.
    TDealersEdit& d = OpenForm<TDealersEdit>(Session(), DealersEdit);
    // The form opens on a new record, which is cancelled before moving to dealer 2.
    Ui().Click(d.btnCancel);
    Ui().Run([&] { d.LocateRecord(2); });
    Ui().SetText(d.xName, "JARIR");
    Ui().Change(d.xName);
    Ui().Click(d.btnSave);
    EXPECT_EQ(TakeMessage(), "Dealer name already exists in another record.");
    // The refused rename must leave the stored name of dealer 2 untouched.
    EXPECT_EQ(Count("Dealers", "Dealer_name = 'مكتبة العبيكان'"), 1);
}

TEST_P(AssetPartiesTest, DeletionsAskAndKeepWhatAssetsName) {
    tallyra::testing::SeedAssets(Db());
    // No seeded asset names maker 3, so it can be deleted, while maker 0 exercises the kept
    // record.
    Db().Execute("Insert Into Makers (Maker_id, Maker_name) Values (3, 'Acme'), (0, 'Unknown')");
    TMakersEdit& f = OpenForm<TMakersEdit>(Session(), MakersEdit);
    Ui().Click(f.btnCancel);
    // Maker 0 stays as it is.
    Ui().Run([&] { f.LocateRecord(0); });
    Ui().Click(f.btnDel);
    EXPECT_EQ(TakeMessage(), "Maker 0 is kept as it is: it is neither edited nor deleted.");
    // The refusal is expected as soon as the name changes, without a click on Save.
    Ui().SetText(f.xName, "Other");
    Ui().Change(f.xName);
    EXPECT_EQ(TakeMessage(), "Maker 0 is kept as it is: it is neither edited nor deleted.");
    Ui().Run([&] { f.LocateRecord(1); });
    EXPECT_TRUE(f.xKey.ReadOnly());  // an asset names maker 1
    Ui().Click(f.btnDel);
    EXPECT_EQ(TakeMessage(), "Can't delete this record because it is already deployed.");
    Ui().Run([&] { f.LocateRecord(3); });
    Ui().Click(f.btnDel);
    // Stops the test here if no question appeared, since the next line reads the last dialog.
    ASSERT_EQ(Ui().Dialogs().size(), 1u);
    EXPECT_EQ(Ui().Dialogs().back().Text, "Attempt to delete manufacturer record number (3: Acme)");
    // No must keep the row; the same deletion is then repeated with Yes to show that it goes.
    Ui().Answer(mrNo);
    EXPECT_EQ(Count("Makers", "Maker_id = 3"), 1);
    Ui().Click(f.btnDel);
    Ui().Answer(mrYes);
    EXPECT_EQ(Count("Makers", "Maker_id = 3"), 0);

    TDealersEdit& d = OpenForm<TDealersEdit>(Session(), DealersEdit);
    Ui().Click(d.btnCancel);
    // Assets 2, 4 and 5 name dealer 2, so its deletion is refused without a question and both
    // dealers remain.
    Ui().Run([&] { d.LocateRecord(2); });
    Ui().Click(d.btnDel);
    EXPECT_EQ(TakeMessage(), "Can't delete this record because it is already deployed.");
    EXPECT_EQ(Count("Dealers"), 2);
}

TEST_P(AssetPartiesTest, DealersGoToPrintAndCancelOnAnEmptyTable) {
    // On an empty table the new dealer is numbered 1 at once; Cancel leaves nothing to show.
    TDealersEdit& d = OpenForm<TDealersEdit>(Session(), DealersEdit);
    EXPECT_EQ(d.xKey.Text(), "1");
    Ui().Click(d.btnCancel);
    for (ui::TUniForm* f : Module().ShownForms()) EXPECT_NE(f->Name(), "DealersEdit");

    // The rows go in only after the empty-table part is done. Reopened, the form proposes 3, the
    // number after the two seeded dealers.
    tallyra::testing::SeedAssetLookups(Db());
    TDealersEdit& e = OpenForm<TDealersEdit>(Session(), DealersEdit);
    EXPECT_EQ(e.xKey.Text(), "3");
    // Saving ends the insert, so the go-to and print steps below start from a stored record.
    EXPECT_EQ(Save(Session(), e, "", "Extra"), "");
    // Go to by number; a number without a dealer keeps the record.
    for (auto [typed, message, at] : {std::tuple{"2", "", 2}, {"9", "The specified record number not found.", 2}}) {
        // The order of the cases matters: "2" moves to dealer 2, and the failed search for "9"
        // must then still stand on 2.
        Ui().Click(e.btnGoto);
        ASSERT_NE(Prompt(), nullptr);
        Ui().SetText(Prompt()->F1, typed);
        Ui().Click(Prompt()->btnOk);
        EXPECT_EQ(TakeMessage(), message);
        EXPECT_EQ(e.DataSet().FieldByName("Dealer_id").AsInteger(), at);
    }
    // Dealer 2 is still current, so the printed text must hold that dealer's name.
    const tallyra::testing::TPrintRun run = ClickPrint(e.btnPrint);
    ASSERT_TRUE(run.printed) << run.message;
    EXPECT_NE(run.text.find("مكتبة العبيكان"), std::string::npos) << run.text;

    // Makers go to by number or by the start of the name.
    TMakersEdit& m = OpenForm<TMakersEdit>(Session(), MakersEdit);
    Ui().Click(m.btnCancel);
    // Typing "2" moves to maker 2, then "de" moves to maker 1, Dell, which shows that the search
    // by name ignores letter case.
    for (auto [item, typed, at] : {std::tuple{"mID", "2", 2}, {"mName", "de", 1}}) {
        Ui().Click(*FindFormComponent(m, item));
        ASSERT_NE(Prompt(), nullptr);
        Ui().SetText(Prompt()->F1, typed);
        Ui().Click(Prompt()->btnOk);
        EXPECT_EQ(TakeMessage(), "");
        EXPECT_EQ(m.DataSet().FieldByName("Maker_id").AsInteger(), at);
    }
}

TEST_P(AssetPartiesTest, CommandsShowTheirRefusalAndTwoUsersGetTwoNumbers) {
    Session().LoginStaff({{"Makers_Edit", false}});
    // The command is run directly because a refusal leaves no form for OpenForm to fetch.
    Ui().Run([] { MakersEdit(); });
    EXPECT_EQ(TakeMessage(), "You do not have permission to do this task");

    TScreenSession other(Session(), false);
    // Logs the first session in again, replacing the login that lacked the right, before both
    // users open their forms.
    LoginStaff();
    other.LoginStaff({}, 3, "sara");
    TMakersEdit& f = OpenForm<TMakersEdit>(Session(), MakersEdit);
    TMakersEdit& g = OpenForm<TMakersEdit>(other, MakersEdit);
    TDealersEdit& d = OpenForm<TDealersEdit>(Session(), DealersEdit);
    TDealersEdit& e = OpenForm<TDealersEdit>(other, DealersEdit);
    // This thread saves only through the second session's forms and the main thread only through
    // its own, so the two meet only in the database. The name prefixes differ, so no save is
    // refused for a duplicate name.
    std::thread second([&] {
        for (int i = 0; i < 3; ++i) {
            Save(other, g, "", "B maker " + std::string(1, char('a' + i)));
            Save(other, e, "", "B dealer " + std::string(1, char('a' + i)));
        }
    });
    for (int i = 0; i < 3; ++i) {
        Save(Session(), f, "", "A maker " + std::string(1, char('a' + i)));
        Save(Session(), d, "", "A dealer " + std::string(1, char('a' + i)));
    }
    // The join comes before the counts, so all saves are finished by then. The tables start empty,
    // and two users saving three records each give 6 rows per table.
    second.join();
    EXPECT_EQ(Count("Makers"), 6);
    EXPECT_EQ(Count("Dealers"), 6);
    // Six rows with a highest number of 6 mean that the dealers were numbered 1 to 6 without a
    // gap.
    EXPECT_EQ(Db().Scalar("Select Max(Dealer_id) From Dealers").AsInt(), 6);
}

TALLYRA_DB_ENGINES(AssetPartiesTest);
