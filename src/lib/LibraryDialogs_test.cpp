/*
 * Drives the dialog functions through a sink that stores each form and answers at once, then
 * compares captions, texts, buttons and the answer that reached the callback. The last test
 * installs no sink and checks the other path: default answers, and lines in the library log. Forms
 * pile up in the order of the calls, so an index into them depends on the calls before it in the
 * same test.
 */
#include "lib/LibraryDialogs.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <optional>

#include "platform/rtl/Abort.h"
#include "platform/rtl/ProgramFolders.h"
#include "testing/ProgramFolderScope.h"

using namespace tallyra;

namespace {
// Records dialogs and answers them as a user would.
struct RecordingSink : LibraryDialogSink {
    std::vector<TT11FormMsg> shown;
    bool answer = false;
    void ShowDialog(TT11FormMsg d, std::function<void(bool)> onResult) override {
        // Stored before the callback runs, so the form is on record by the time the caller hears
        // the answer. Error dialogs pass a null callback, hence the check.
        shown.push_back(std::move(d));
        if (onResult) onResult(answer);
    }
};

// Restores the previous sink in the destructor, so also when an ASSERT leaves the test early.
// Declare it after the sink it installs: it is then destroyed first, and the thread does not keep
// a pointer to a dead sink.
struct SinkScope {
    explicit SinkScope(LibraryDialogSink* s) : old(SetThreadDialogSink(s)) {}
    ~SinkScope() { SetThreadDialogSink(old); }
    LibraryDialogSink* old;
};
}  // namespace

TEST(LibraryDialogs, ErrorsAndQuestions) {
    RecordingSink sink;
    SinkScope scope(&sink);
    ShowError("operation ABORTED");
    EXPECT_TRUE(sink.shown.empty());
    // An empty text is not the silent abort's text, so it is shown and becomes shown[0]. ASSERT
    // guards the indexing that follows.
    ShowError("");
    ASSERT_EQ(sink.shown.size(), 1u);
    EXPECT_EQ(sink.shown[0].caption, "Error");
    EXPECT_EQ(sink.shown[0].buttons, std::vector{TMsgButton::Ok});

    // Starts as the opposite of the expected answer, so a callback that is not called fails the
    // check.
    bool result = true;
    Sure("Delete the line?", false, [&](bool yes) { result = yes; });
    EXPECT_FALSE(result);
    EXPECT_EQ(sink.shown[1].message, "Delete the line? Are you sure?");
    EXPECT_EQ(sink.shown[1].focused, TMsgButton::No);
    EXPECT_EQ(sink.shown[1].buttons, (std::vector{TMsgButton::Yes, TMsgButton::No}));

    ShowErrorBox("Bad value");
    EXPECT_EQ(sink.shown[2].caption, " Error ");
    EXPECT_FALSE(sink.shown[2].rightToLeft);
    ShowErrorBox("قيمة خاطئة");
    EXPECT_EQ(sink.shown[3].caption, " خطأ ");
    EXPECT_TRUE(sink.shown[3].rightToLeft);

    sink.answer = true;
    // The default is No but the sink answers Yes: with a sink installed its answer counts, not the
    // default.
    SureBox("Close the day", false, [&](bool yes) { result = yes; });
    EXPECT_TRUE(result);
    EXPECT_EQ(sink.shown[4].message, "Close the day\r\nAre you sure ?");
    EXPECT_EQ(sink.shown[4].caption, " Alert ");
    EXPECT_THROW(ShowErrorThenAbort("x"), SilentAbort);
}

TEST(LibraryDialogs, ArabicQuestionBoxReadsRightToLeft) {
    RecordingSink sink;
    SinkScope scope(&sink);
    bool result = true;
    AskYesNoBox("هل تريد ترحيل الفاتورة؟", false, [&](bool yes) { result = yes; });
    ASSERT_EQ(sink.shown.size(), 1u);
    // Refers into the sink's vector, so it holds only until the next dialog is pushed; the checks
    // on it come before SureBox below.
    const TT11FormMsg& d = sink.shown[0];
    EXPECT_FALSE(result);
    EXPECT_EQ(d.message, "هل تريد ترحيل الفاتورة؟");  // no "Are you sure" line: that is SureBox's
    EXPECT_EQ(d.caption, " تنبيه ");
    EXPECT_TRUE(d.rightToLeft);
    EXPECT_TRUE(d.systemBox);
    EXPECT_EQ(d.focused, TMsgButton::No);
    // Read from the right: Yes, then No; from the left the user sees No, then Yes.
    EXPECT_EQ(d.buttons, (std::vector{TMsgButton::Yes, TMsgButton::No}));
    EXPECT_EQ(TT11FormMsg::ButtonCaption(TMsgButton::Yes, true), "نعم");
    EXPECT_EQ(TT11FormMsg::ButtonCaption(TMsgButton::No, true), "لا");

    sink.answer = true;
    SureBox("إغلاق اليوم", true, [&](bool yes) { result = yes; });
    EXPECT_TRUE(result);
    EXPECT_EQ(sink.shown[1].message, "إغلاق اليوم\r\nهل أنت متأكد ؟");
    EXPECT_EQ(sink.shown[1].focused, TMsgButton::Yes);
}

// With no session on the thread (start-up, background work) nobody can answer: each question
// takes its default, and the text goes to the library log.
TEST(LibraryDialogs, NoSessionAnswersTheDefault) {
    tallyra::testing::ProgramFolderScope program;
    SinkScope scope(nullptr);
    struct Case {
        void (*ask)(std::string_view, bool, std::function<void(bool)>);
        bool defaultYes;
    };
    for (const Case& c : {Case{Sure, false}, Case{Sure, true}, Case{SelectYes, true}, Case{SelectYes, false},
                          Case{SureBox, true}, Case{AskYesNoBox, false}}) {
        // Empty until the callback runs, which tells a question left unanswered from one answered
        // false.
        std::optional<bool> answer;
        c.ask("Close the day", c.defaultYes, [&](bool yes) { answer = yes; });
        EXPECT_EQ(answer, std::optional<bool>(c.defaultYes));
    }
    ShowError("Stock is short");
    std::ifstream log(Folders().libraryLog);
    const std::string text((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
    // The line is "[" + caption + "] " + message. It is searched for, not compared with the whole
    // log, because every question above wrote its own line.
    EXPECT_NE(text.find("[Alert] Close the day Are you sure?\n"), std::string::npos) << text;
    EXPECT_NE(text.find("[Error] Stock is short\n"), std::string::npos) << text;
}
