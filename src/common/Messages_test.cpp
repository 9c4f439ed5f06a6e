/*
 * Exercises the message routines inside simulated Arabic and English sessions, and the application
 * log against temporary folders. A tester built for one language runs code or clicks a button
 * within its session, and the test then reads the recorded dialogs or the log file. Routines that
 * end in the silent abort are checked both for the box they show and for the code after them not
 * running. Expected texts are spelled out for the translated cases, so a change of wording in
 * Messages.cpp has to be made here too.
 */
#include "common/Messages.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>

#include "common/AppLog.h"
#include "lib/Tx60ADODataSet.h"
#include "platform/db/Conflict.h"
#include "platform/rtl/Abort.h"
#include "platform/rtl/BiTextError.h"
#include "platform/ui/UiTester.h"
#include "testing/TempDir.h"

using namespace tallyra;
using namespace tallyra::ui;

namespace {

// The handler reads `text` at click time, so a test can open the form first and choose the message
// afterwards. `clicks` proves the handler ran, without which a zero `afterAbort` would prove
// nothing.
struct TRefusalForm : TUniForm {
    explicit TRefusalForm(TUniSession& s) : TUniForm(s, "RefusalForm") {
        btn.OnClick = [this] {
            ++clicks;
            ShowTranslatedError(text);
            ++afterAbort;  // never reached
        };
    }
    std::string text;
    int clicks = 0, afterAbort = 0;
    TUniButton btn{*this, "btn"};
};

// Callers declare `dir` before the tester, so the tester is destroyed before the folder its
// session was given.
std::unique_ptr<TUiTester> Tester(const tallyra::testing::TempDir& dir, bool arabic) {
    return std::make_unique<TUiTester>(PlainSession(TSessionStart{"1.2.3.4", dir / "c"}, arabic));
}

}  // namespace

TEST(Messages, BiTextFollowsTheSessionLanguage) {
    tallyra::testing::TempDir dir;
    EXPECT_EQ(SessionBiText("أ", "A"), "A");  // no session on this thread
    for (bool arabic : {false, true}) {
        auto t = Tester(dir, arabic);
        std::string session, engine;
        // The texts are fetched inside Run, where the session is current; outside it both would
        // come back in English, as the check above shows.
        t->Run([&] {
            session = SessionBiText("أ", "A");
            engine = EngineBiText("أ", "A");
        });
        EXPECT_EQ(session, arabic ? "أ" : "A");
        EXPECT_EQ(engine, arabic ? "أ" : "A");
    }
}

TEST(Messages, TranslatedErrorsShowTheBoxAndEndTheAction) {
    tallyra::testing::TempDir dir;
    // Tagged input is split after "]\r\n" and the tag is put back in front of the translation. For
    // "Kit item (K1) contains itself." the head has 10 characters and the tail 18; the message has
    // 30, so the 2 between them, "K1", replace "@1". With empty parentheses the length is exactly
    // 28, which fails the strict comparison, and the English text is shown unchanged.
    struct Case { bool arabic; const char* text; const char* shown; } cases[] = {
        {true, "You do not have permission to do this task", "ليس لديك الصلاحية لعمل هذه الوظيفة"},
        {true, "Data Already used.It will not be deleted", "البيان مستخدم بالفعل . لن يتم حذف البيان"},
        {true, "select directory", "select directory"},  // letter case counts
        {true, "Item not found", "Item not found"},
        {true, "[OuTfrxomStock]\r\nOut of stock for item.", "[OuTfrxomStock]\r\nالصنف غير موجود بالمخزن."},
        {true, "[AddToStock]\r\nKit item (K1) contains itself.", "[AddToStock]\r\nالصنف المجمع (K1) يحتوي على نفسه."},
        {true, "Kit item () contains itself.", "Kit item () contains itself."},
        {false, "You do not have permission to do this task", "You do not have permission to do this task"},
    };
    for (auto& c : cases) {
        // A fresh tester for each case keeps the dialog count at one.
        auto t = Tester(dir, c.arabic);
        auto& f = t->Open<TRefusalForm>();
        f.text = c.text;
        t->Click(f.btn);
        EXPECT_EQ(f.clicks, 1);
        EXPECT_EQ(f.afterAbort, 0);
        // ASSERT rather than EXPECT, because the next lines index the first dialog.
        ASSERT_EQ(t->Dialogs().size(), 1u) << c.text;
        EXPECT_EQ(t->Dialogs()[0].Text, c.shown);
        EXPECT_EQ(t->Dialogs()[0].Type, mtError);
    }
}

TEST(Messages, ShowMsgNeverFailsAndInfoAbortEnds) {
    tallyra::testing::TempDir dir;
    // Must run before the tester exists: an exception from the box is caught in ShowMsg, and so is
    // one from writing the trace.
    EXPECT_NO_THROW(ShowMsg(nullptr, "no session here"));
    auto t = Tester(dir, false);
    bool aborted = false;
    t->Run([&] {
        try {
            ShowInfoAbort("Saved.");
        } catch (const SilentAbort&) {
            aborted = true;
            // Passed on so that Run meets the abort as it would from a real action; the checks
            // below depend on Run returning normally.
            throw;
        }
    });
    EXPECT_TRUE(aborted);
    ASSERT_EQ(t->Dialogs().size(), 1u);
    EXPECT_EQ(t->Dialogs()[0].Type, mtInformation);
}

// What a user reads of an error that ended an action: the program's own refusal in the
// session's language; anything else (an engine's words, the database layer's, a library's)
// only as the plain failure text, its words logged under the action's name; another
// session's hold on the rows as the one try-again text.
TEST(Messages, AFailureShowsOnlyTheProgramsOwnWordsAndLogsTheRest) {
    const TBiText refusal{"الكمية مطلوبة", "Quantity is required."};
    struct Case {
        const char* name;
        std::function<void()> raise;
        std::function<std::string(bool arabic)> shown;
        const char* logged;  // nullptr: nothing logged
    };
    const auto plain = [](bool arabic) { return FailureText().Text(arabic); };
    // Logging depends on the order of tests in FailureShown. A refusal and a changed row return
    // before the log is written, while a conflict is logged first and then given its try-again
    // text, so it has both.
    const Case cases[] = {
        {"refusal", [&] { throw TBiTextError(refusal); }, [&](bool arabic) { return refusal.Text(arabic); }, nullptr},
        {"engine", [] { throw db::EngineError("no such table: Trans_b"); }, plain, "Save: no such table: Trans_b"},
        {"database layer", [] { throw db::DbError("Field 'Qty' not found"); }, plain, "Save: Field 'Qty' not found"},
        {"library", [] { throw std::runtime_error("stoi"); }, plain, "Save: stoi"},
        {"conflict", [] { throw db::EngineError("could not serialize access", "40001"); },
         [](bool arabic) { return db::ConcurrencyConflictText(arabic); }, "Save: could not serialize access"},
        // A save of a row another session changed or deleted since the form read it: the
        // dataset wrote nothing, and the user is told why in the words every form uses.
        {"row changed meanwhile",
         [] { throw TRowChangedError("Row cannot be located for updating."); },
         [](bool arabic) {
             return std::string(arabic ? "تم تعديل هذا السجل أو حذفه من قبل مستخدم آخر."
                                       : "This record was changed or deleted by another user.");
         },
         nullptr},
    };
    for (const Case& c : cases) {
        for (bool arabic : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (arabic ? " (Arabic)" : " (English)"));
            tallyra::testing::TempDir dir;
            auto t = Tester(dir, arabic);
            std::string shown;
            std::filesystem::path log;
            t->Run([&] {
                TAppLogFolderScope scope(dir.path());
                // Asked for while the scope is in force, since the path is needed after Run, when
                // the scope has ended.
                log = AppLogFile();
                try {
                    c.raise();
                } catch (const std::exception& e) {
                    // Caught by reference, so the error keeps its real type for the dynamic casts
                    // in FailureShown.
                    shown = FailureShown("Save", e);
                }
            });
            EXPECT_EQ(shown, c.shown(arabic));
            // Binary mode keeps "\r\n" as written. A file that was not created reads as an empty
            // string, which is what the cases with nothing logged expect.
            std::ifstream in(log, std::ios::binary);
            const std::string logged((std::istreambuf_iterator<char>(in)), {});
            EXPECT_EQ(logged, c.logged ? std::string(c.logged) + "\r\n" : std::string());
        }
    }
}

TEST(AppLog, AppendsLinesToTheFilesFolderLog) {
    tallyra::testing::TempDir dir;
    {
        TAppLogFolderScope scope(dir.path());
        EXPECT_EQ(AppLogFile(), dir / "Tallyra.LOG");
        WriteAppLog("OpenRecordSet(db1):no such table");
        WriteAppLog("DLookup_1:error:Select 1");
    }
    std::ifstream in(dir / "Tallyra.LOG", std::ios::binary);
    std::string all((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(all, "OpenRecordSet(db1):no such table\r\nDLookup_1:error:Select 1\r\n");
    // The folder does not exist and WriteAppLog does not create it, so the failure reaches the
    // caller.
    TAppLogFolderScope missing(dir / "no" / "such" / "folder");
    EXPECT_THROW(WriteAppLog("x"), std::ios_base::failure);
}
