/*
 * Drives the typed edits and the bilingual label through a UI tester, in left-to-right and
 * right-to-left sessions. The session turns library dialogs into message boxes, so a test can read
 * a refusal in the tester's dialog list and must answer it before going on. Code that changes
 * controls directly runs inside the tester's Run, and the tests then compare what the client was
 * sent or what the control holds.
 */
#include "lib/Tx11Controls.h"

#include <gtest/gtest.h>

#include "lib/LibraryDialogs.h"
#include "platform/ui/DataSource.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/UiTester.h"
#include "testing/TempDir.h"

using namespace tallyra;
using namespace tallyra::ui;

namespace {

// Shows the library's dialogs as message boxes, as the session module does.
class TEditSession : public TUniSession, private LibraryDialogSink {
public:
    TEditSession(TSessionStart start, bool arabic) : TUniSession(std::move(start)) { SetRTL(arabic); }

protected:
    // The sink belongs to the thread, not the session, so it is installed for the length of an
    // event and the previous one is put back afterwards.
    void EnterEvent() override { previous_ = SetThreadDialogSink(this); }
    void LeaveEvent() override { SetThreadDialogSink(previous_); }
    void ShowDialog(TT11FormMsg d, std::function<void(bool)>) override { MessageDlg(d.message, mtError, {mrOk}); }

private:
    LibraryDialogSink* previous_ = nullptr;
};

struct TEditForm : TUniForm {
    explicit TEditForm(TUniSession& s) : TUniForm(s, "EditForm") {
        // The direction is set before the label gets its source and names, since those calls
        // already choose a field by it.
        RTL = s.RTL();
        edtInt.Set_DataEntry(DeInteger);
        edtFloat.Set_DataEntry(DeFloat);
        // Counts the exits that passed the number check; a refused one must leave it unchanged.
        edtInt.OnExit = [this] { ++exits; };
        source.AppendRow({Variant("نقدية"), Variant("Cash")});
        source.SetCurrentRow(0);
        lblCash.SetDataSource(&source);
        lblCash.Set_DataField_a("Name_a");
        lblCash.Set_DataField_e("Name_e");
    }
    Tx11Edit edtInt{*this, "edtInt"};
    Tx11Edit edtFloat{*this, "edtFloat"};
    Tx11Edit edtAny{*this, "edtAny"};
    Tx11dbEdit edtDb{*this, "edtDb"};
    // Declared before the label, which keeps a pointer to it, so it is destroyed after the label.
    TMemoryDataSource source{{"Name_a", "Name_e"}};
    Tx11dbText lblCash{*this, "lblCash"};
    int exits = 0;
};

std::unique_ptr<TUiTester> Tester(const tallyra::testing::TempDir& dir, bool arabic) {
    return std::make_unique<TUiTester>(std::make_unique<TEditSession>(TSessionStart{"1.2.3.4", dir / "c"}, arabic));
}

}  // namespace

TEST(Tx11Controls, TypedEditsAcceptOnlyNumbers) {
    tallyra::testing::TempDir dir;
    auto t = Tester(dir, false);
    auto& f = t->Open<TEditForm>();
    struct Case {
        Tx11Edit TEditForm::*edit;
        const char* typed;
        const char* kept;
    } cases[] = {
        {&TEditForm::edtInt, "-", "-"},                                            // a minus in an empty box
        {&TEditForm::edtInt, "12", "12"},       {&TEditForm::edtInt, "1-", "12"},  // a minus after a digit is refused
        {&TEditForm::edtInt, "1.5", "12"},      {&TEditForm::edtFloat, "-1.5", "-1.5"},
        {&TEditForm::edtFloat, "1.5.", "-1.5"}, {&TEditForm::edtFloat, "1a", "-1.5"},
        {&TEditForm::edtAny, "1a-.", "1a-."},
    };
    // The cases build on each other: a refused text leaves what the same box held before. After
    // "12" is accepted, both "1-" and "1.5" must leave "12", so reordering the cases changes the
    // expected texts.
    for (const Case& c : cases) {
        Tx11Edit& edit = f.*c.edit;
        t->SetText(edit, c.typed);
        t->Change(edit);
        EXPECT_EQ(edit.Text(), c.kept) << c.typed;
        // A refused text is told, not silently dropped.
        EXPECT_EQ(t->Dialogs().size(), edit.Text() == c.typed ? 0u : 1u) << c.typed;
        while (!t->Dialogs().empty()) t->Answer(ui::mrOk);
    }
    EXPECT_EQ(f.edtInt.AsInteger(), 12);
    EXPECT_DOUBLE_EQ(f.edtFloat.AsFloat(), -1.5);
    EXPECT_EQ(f.edtAny.AsInteger(), 0);
}

TEST(Tx11Controls, LeavingANonNumberSaysSoInTheFormsLanguage) {
    tallyra::testing::TempDir dir;
    for (bool arabic : {false, true}) {
        auto t = Tester(dir, arabic);
        auto& f = t->Open<TEditForm>();
        // A lone "-" is allowed while typing, as the start of a negative number, but is no number
        // by itself. It is therefore the text that reaches the check on leaving.
        t->SetText(f.edtInt, "-");
        t->Exit(f.edtInt);
        ASSERT_EQ(t->Dialogs().size(), 1u);
        EXPECT_EQ(t->Dialogs()[0].Text, arabic ? "الرقم غير صحيح." : "Incorrect number.");
        EXPECT_EQ(f.exits, 0);
        t->Answer(mrOk);
        t->SetText(f.edtInt, "-7");
        t->Exit(f.edtInt);
        EXPECT_TRUE(t->Dialogs().empty());
        EXPECT_EQ(f.exits, 1);
    }
}

TEST(Tx11Controls, FixedSizesValuesAndLabels) {
    tallyra::testing::TempDir dir;
    for (bool arabic : {false, true}) {
        auto t = Tester(dir, arabic);
        auto& f = t->Open<TEditForm>();
        t->Run([&] {
            // The bounds are set after the fixed size to show which one wins. Step 3 sends 101 + 2
            // * 104 = 309 instead of 500, and a height of 21 instead of 40. Step 7 is out of
            // range, so edtDb keeps the layout's 250.
            f.edtAny.Set_FixedSize(3);
            f.edtAny.SetBounds(0, 0, 500, 40);
            f.edtDb.Set_FixedSize(7);
            f.edtDb.SetBounds(0, 0, 250, 30);
        });
        EXPECT_EQ(t->Client(f.edtAny).value("w", 0), 309);
        EXPECT_EQ(t->Client(f.edtAny).value("h", 0), 21);
        EXPECT_EQ(t->Client(f.edtDb).value("w", 0), 250);
        EXPECT_EQ(t->Client(f.lblCash).value("caption", ""), arabic ? "نقدية" : "Cash");
        EXPECT_EQ(f.lblCash.BoundField(), arabic ? "Name_a" : "Name_e");
    }
    EXPECT_EQ(FixedSizeWidth(1), 101);
    EXPECT_EQ(FixedSizeWidth(6), 621);
    EXPECT_EQ(FixedSizeWidth(0), 0);

    auto t = Tester(dir, false);
    auto& f = t->Open<TEditForm>();
    t->Run([&] {
        // Day and month are padded to two digits, and reading the text back must give the same
        // date. A zero date makes the same round trip through the empty text.
        f.edtAny.SetDate(*EncodeDate(2019, 7, 3));
        EXPECT_EQ(f.edtAny.Text(), "03/07/2019");
        EXPECT_EQ(f.edtAny.AsDate(), *EncodeDate(2019, 7, 3));
        f.edtAny.SetDate(0);
        EXPECT_EQ(f.edtAny.Text(), "");
        EXPECT_EQ(f.edtAny.AsDate(), 0);
        f.edtAny.SetFloat(2.5);
        EXPECT_EQ(f.edtAny.Text(), "2.5");
        f.edtAny.SetInteger(-40);
        EXPECT_EQ(f.edtAny.AsInteger(), -40);
        f.edtAny.SetEnabled(false);
        EXPECT_EQ(f.edtAny.Color(), 0xF0F0F0);
        // Removing the source must also clear the caption, or the last row's text would stay on
        // the form.
        f.lblCash.SetDataSource(nullptr);
        EXPECT_EQ(f.lblCash.Caption(), "");
    });
}
