/*
 * Drives the log form through clicks and keys against a database and checks both what the form
 * shows and what secLog holds afterwards. SetUp gives users 2 and 5 the same four days, so that
 * user 2's rows reveal a delete that reaches too far. Open and AskToClear bring the form and its
 * range dialog to the point where a test takes over, and Rows counts in the table itself, past the
 * form's dataset.
 */
#include "shell/UserLog.h"

#include <gtest/gtest.h>

#include "common/DataFrTools.h"
#include "common/StoredVersions.h"
#include "platform/rtl/BiTextError.h"
#include "shell/AskForRange.h"
#include "testing/FormShown.h"
#include "testing/ScreenFixture.h"
#include "testing/ShippedResources.h"

using namespace tallyra;
using namespace tallyra::testing;

namespace {

class UserLogTest : public ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        // A skip in the base SetUp only returns from that function, so this one has to stop by
        // itself before it uses the connection.
        if (IsSkipped()) return;
        LoginStaff();
        db::Connection& db = Conn().Db();
        db.Execute("Insert Into secUsers (User_id, Parent_id, User_name) Values (5, 1, 'sara')");
        for (int32_t day : {20240101, 20240105, 20240110, 20240120})
            for (int32_t user : {2, 5})
                db.Execute("Insert Into secLog (Log_date, Log_time, User_id, OP_Remarks) Values (?, 900, ?, ?)",
                           {day, user, "day " + std::to_string(day)});
    }
    TUserLog& Open(int32_t user) {
        Ui().Run([&] { ShowUserLog(user); });
        return Module().Form<TUserLog>();
    }
    // Clear clicked and the range typed in its dialog, which waits for OK.
    TAskForRangeF& AskToClear(TUserLog& f, int32_t from, int32_t to) {
        Ui().Click(f.btnClear);
        // ShowUserLog's form does not hand out the dialog, so it is looked up by type among the
        // shown forms.
        TAskForRangeF* range = nullptr;
        for (ui::TUniForm* form : Module().ShownForms())
            if (auto* r = dynamic_cast<TAskForRangeF*>(form)) range = r;
        if (!range) throw std::runtime_error("no range dialog");
        // The numbers are set directly, without the calendar, which also lets a test enter a
        // backwards range.
        Ui().Run([&] {
            range->DateFrom = from;
            range->DateTo = to;
        });
        return *range;
    }
    int32_t Rows(int32_t user) {
        return Conn().Db().Scalar("Select Count(*) From secLog Where User_id = ?", {user}).AsInt();
    }
};

TEST_P(UserLogTest, FromAndToBoundTheSearch) {
    TUserLog& f = Open(5);
    EXPECT_EQ(f.db.RecordCount(), 4) << "the whole log at opening";
    EXPECT_EQ(f.xUserName.Caption(), "sara");
    struct Case {
        int32_t from, to;
        int rows;
    };
    // A 0 is a blank box. From 20240105 alone leaves the 5th, 10th and 20th; up to 20240105 alone
    // leaves the 1st and 5th; 20240102 to 20240110 leaves the 5th and 10th.
    for (const Case& c : {Case{20240105, 0, 3}, Case{0, 20240105, 2}, Case{20240102, 20240110, 2}, Case{0, 0, 4}}) {
        Ui().Run([&] {
            f.DateFrom = c.from;
            f.DateTo = c.to;
            f.xDateFrom.Text = c.from ? std::to_string(c.from) : "";
            f.xDateTo.Text = c.to ? std::to_string(c.to) : "";
        });
        Ui().Click(f.btnSearch);
        EXPECT_EQ(f.db.RecordCount(), c.rows) << c.from << "-" << c.to;
    }
    // Backspace in a box removes its bound.
    Ui().Run([&] {
        f.DateFrom = 20240110;
        f.xDateFrom.Text = "20240110";
    });
    // The last case left the To box blank, so once this bound is gone all four rows must return.
    Ui().Key(f.xDateFrom, "Backspace");
    Ui().Click(f.btnSearch);
    EXPECT_EQ(f.DateFrom, 0);
    EXPECT_EQ(f.db.RecordCount(), 4);
}

TEST_P(UserLogTest, ClearLogDeletesOnlyThatUsersRangeBothDaysIncluded) {
    TUserLog& f = Open(5);
    TAskForRangeF& range = AskToClear(f, 20240105, 20240110);
    Ui().Click(range.btnOk);
    // The 5th and the 10th are the two ends of the range and both go, which leaves two of the four
    // rows.
    EXPECT_EQ(Rows(5), 2);
    EXPECT_EQ(Rows(2), 4);
    // With two rows left and the 20th the first after the 1st, the survivors are exactly the 1st
    // and the 20th.
    EXPECT_EQ(Conn().Db().Scalar("Select Min(Log_date) From secLog Where User_id = 5 And Log_date > 20240101").AsInt(),
              20240120);
}

// A range picked backwards would find nothing, or clear nothing while the dialog closed as
// if it had: refused, the list and the log as they were, the dialog still open.
TEST_P(UserLogTest, RangesPickedBackwardsAreRefused) {
    TUserLog& f = Open(5);
    Ui().Run([&] {
        f.DateFrom = 20240110;
        f.DateTo = 20240105;
        f.xDateFrom.Text = "20240110";
        f.xDateTo.Text = "20240105";
    });
    Ui().Click(f.btnSearch);
    ASSERT_EQ(Ui().Dialogs().size(), 1u);
    EXPECT_EQ(Ui().Dialogs()[0].Text, "The range starts after it ends.");
    Ui().Answer(ui::mrOk);
    // Still the four rows from opening: the refused search did not replace them.
    EXPECT_EQ(f.db.RecordCount(), 4);

    TAskForRangeF& range = AskToClear(f, 20240110, 20240105);
    Ui().Click(range.btnOk);
    ASSERT_EQ(Ui().Dialogs().size(), 1u);
    EXPECT_EQ(Ui().Dialogs()[0].Text, "The range starts after it ends.");
    Ui().Answer(ui::mrOk);
    EXPECT_TRUE(FormShown(Ui(), range.Id()));
    EXPECT_EQ(Rows(5), 4);
}

// A clear the database fails tells the user so, in plain words, and deletes nothing.
// The range's dialog may stand open a while: OK clears only while the Delete right stands
// as stored (Open 1, Add 2, Edit 4, Delete 8).
TEST_P(UserLogTest, AClearConfirmedAfterTheRightWasTakenDeletesNothing) {
    TUserLog& f = Open(5);
    TAskForRangeF& range = AskToClear(f, 20240105, 20240110);
    Conn().Db().Execute("Delete From secUsersList Where User_id = 2");
    // Features 7 is 1 + 2 + 4: Open, Add and Edit stay, and Delete, worth 8, is missing.
    Conn().Db().Execute("Insert Into secUsersList (User_id, Sec_ID, Sec_name, Features) Values (2, 1, 'User_Log', 7)");
    // Marks the accounts as changed, as UpdateAccountInfo does when it saves, since the rows above
    // were written without it.
    RaiseStoredVersion(Conn().Db(), TStoredVersion::Accounts);
    Ui().Click(range.btnOk);
    ASSERT_FALSE(Ui().Dialogs().empty());
    EXPECT_EQ(Ui().Dialogs().back().Text, "You do not have permission to do this task");
    EXPECT_EQ(Rows(5), 4);
}

TEST_P(UserLogTest, AClearTheDatabaseFailsIsShownAndDeletesNothing) {
    TUserLog& f = Open(5);
    TAskForRangeF& range = AskToClear(f, 20240105, 20240110);
    // Without its table the delete must fail. The name is put back before the checks, because Rows
    // reads secLog as well.
    Conn().Db().ExecuteDirect("Alter Table secLog Rename To Gone_table");
    Ui().Click(range.btnOk);
    Conn().Db().ExecuteDirect("Alter Table Gone_table Rename To secLog");
    ASSERT_EQ(Ui().Dialogs().size(), 1u);
    EXPECT_EQ(Ui().Dialogs()[0].Text, FailureText().english);
    Ui().Answer(ui::mrOk);
    EXPECT_EQ(Rows(5), 4);
}

TEST_P(UserLogTest, PrintLoadsTheEnglishLayoutAndShowsAReport) {
    const std::filesystem::path reports = Session().ProgramFolder() / "files" / "Reports";
    std::filesystem::create_directories(reports);
    for (const char* name : {"UserLog.fr3", "eUserLog.fr3"})
        std::filesystem::copy_file(tallyra::testing::ShippedResources() / "Reports" / name, reports / name);
    TUserLog& f = Open(5);
    Ui().Click(f.btnPrint);
    // The streamed text is evaluated only when the assertion fails, so back() is not called on an
    // empty list.
    ASSERT_TRUE(Ui().Dialogs().empty()) << Ui().Dialogs().back().Text;
    EXPECT_EQ(f.LastLayout.filename(), "eUserLog.fr3");
    bool shown = false;
    for (ui::TUniForm* form : Module().ShownForms()) shown |= dynamic_cast<TFormUrlView*>(form) != nullptr;
    EXPECT_TRUE(shown);
    // A report window closes at once when nobody is logged in.
    Session().Logout();
    // The window closes and is freed within its own showing: only its id is kept.
    int view = 0;
    Ui().Run([&] {
        TFormUrlView& shownView = Module().CreateForm<TFormUrlView>();
        view = shownView.Id();
        shownView.Show();
    });
    // Shows that the window was really created; otherwise the next check would pass for an id of 0
    // that belongs to no form.
    EXPECT_NE(view, 0);
    EXPECT_FALSE(FormShown(Ui(), view));
}

// Supplies the parameters for the TEST_P cases above, which do not run without an instantiation.
TALLYRA_DB_ENGINES(UserLogTest);

}  // namespace
