#include "lib/LibraryDialogs.h"

#include <gtest/gtest.h>

#include "platform/rtl/Abort.h"

using namespace tallyra;

namespace {
// Records dialogs and answers them as a user would.
struct RecordingSink : LibraryDialogSink {
    std::vector<TT11FormMsg> shown;
    bool answer = false;
    void ShowDialog(TT11FormMsg d, std::function<void(bool)> onResult) override {
        shown.push_back(std::move(d));
        if (onResult) onResult(answer);
    }
};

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
    ShowError("");
    ASSERT_EQ(sink.shown.size(), 1u);
    EXPECT_EQ(sink.shown[0].caption, "Error");
    EXPECT_EQ(sink.shown[0].buttons, std::vector{TMsgButton::Ok});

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
    SureBox("Close the day", false, [&](bool yes) { result = yes; });
    EXPECT_TRUE(result);
    EXPECT_EQ(sink.shown[4].message, "Close the day\r\nAre you sure ?");
    EXPECT_EQ(sink.shown[4].caption, " Alert ");
    EXPECT_THROW(ShowErrorThenAbort("x"), SilentAbort);
}
