// The one-value prompt: refusals keep it open and reach nobody; OK hands the value on.
#include "custody/staff/Ask_For.h"

#include <gtest/gtest.h>

#include "masterdata/MasterListsTestSupport.h"

using namespace tallyra;
using namespace tallyra::ui;

namespace {

// Drives the prompt as a user does, by typing and clicking in a test session, and reduces each
// outcome to one string that a table of cases can compare.
class AskForTest : public tallyra::testing::MasterListsTest {
protected:
    // What OK did with the typed text: the message shown, or "ok:" + the value read.
    std::string Confirm(bool number, const std::string& typed) {
        // The dash stands for a callback that has not run, which tells a refusal apart from a
        // cancel.
        std::string answer = "-";
        TUniFormAskFor* f = nullptr;
        Ui().Run([&] {
            TAskForCallback done = [&](TUniFormAskFor& p, TModalResult r) {
                answer = r != mrOk ? "cancel" : "ok:" + (number ? std::to_string(p.Number()) : p.Text());
            };
            if (number)
                AskForNumber(done, "Copies", "How many?", 5, -2147483647, 2147483647);
            else
                AskForText(done, "Find", "Name", false, "");
            // The prompt exists once per session, so this returns the one just opened.
            f = &Module().Form<TUniFormAskFor>();
        });
        Ui().SetText(f->F1, typed);
        Ui().Click(f->btnOk);
        std::string message = TakeMessage();
        if (!message.empty()) {
            EXPECT_EQ(answer, "-") << "a refusal reached the caller";
            EXPECT_TRUE(f->Visible()) << "a refusal closed the prompt";
            // Cancelling shows that the callback still works after a refusal, and closes the
            // prompt; left open, it would make the next case's call return without showing its
            // own.
            Ui().Key(*f, "Escape");
            EXPECT_EQ(answer, "cancel");
            return message;
        }
        return answer;
    }
};

}  // namespace

TEST_P(AskForTest, RefusalsKeepThePromptOpen) {
    LoginStaff();
    const std::string blank = "Please enter specified data or press [Cancel] button.";
    const std::string range = "Incorrect number. Please enter number between -2147483647 and 2147483647.";
    struct Case {
        bool number;
        const char* typed;
        std::string expected;
    };
    // The cases sit on the edges: -2147483648 is one below the minimum, 2147483647 is the maximum
    // itself, and the twenty nines do not fit 64 bits, so parsing fails. A text keeps its blanks
    // (" Ahmad "), while " -17 " is read as -17.
    for (const Case& c : {Case{false, "   ", blank}, Case{false, " Ahmad ", "ok: Ahmad "}, Case{true, " ", blank},
                          Case{true, "abc", range}, Case{true, "12.5", range}, Case{true, "-2147483648", range},
                          Case{true, "99999999999999999999", range}, Case{true, " -17 ", "ok:-17"},
                          Case{true, "2147483647", "ok:2147483647"}}) {
        SCOPED_TRACE(c.typed);
        EXPECT_EQ(Confirm(c.number, c.typed), c.expected);
    }
}

TEST_P(AskForTest, ANumberPromptStartsWithTheValueAndATextPromptChecksNoNumber) {
    LoginStaff();
    TUniFormAskFor* f = nullptr;
    std::string got;
    Ui().Run([&] {
        AskForNumber([&](TUniFormAskFor& p, TModalResult) { got = p.Text(); }, "Copies", "How many?", 7, 1, 9);
        f = &Module().Form<TUniFormAskFor>();
    });
    EXPECT_EQ(f->F1.Text(), "7");
    EXPECT_EQ(f->Prompt_1.Caption(), "How many?");
    // Enter takes the same path as the Ok button; 7 lies within 1 to 9, so the untouched starting
    // value is accepted.
    Ui().Key(*f, "Enter");
    EXPECT_EQ(got, "7");
    // Each opening starts from a new prompt: a text prompt after a number prompt takes text.
    Ui().Run([&] {
        AskForText([&](TUniFormAskFor& p, TModalResult) { got = p.Text(); }, "Find", "Name", false, "abc");
        // Fetched again, because the pointer from the first opening belongs to a prompt that has
        // closed.
        f = &Module().Form<TUniFormAskFor>();
    });
    Ui().Click(f->btnOk);
    // Had the number check stayed on from the first prompt, "abc" would have been refused and the
    // value would still be "7".
    EXPECT_EQ(got, "abc");
    EXPECT_EQ(TakeMessage(), "");
}

// The prompt reads no data: one engine is enough.
INSTANTIATE_TEST_SUITE_P(Engines, AskForTest, ::testing::Values(tallyra::testing::EngineParam::Sqlite),
                         tallyra::testing::EngineParamName);
