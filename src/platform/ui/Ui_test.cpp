#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <tuple>

#include "platform/rtl/Abort.h"
#include "platform/rtl/BiTextError.h"
#include "platform/ui/ClickChecks.h"
#include "platform/ui/DataSource.h"
#include "platform/ui/MessageForm.h"
#include "platform/ui/SessionCore.h"
#include "platform/ui/UiTester.h"
#include "testing/TempDir.h"

using namespace tallyra::ui;
using tallyra::Variant;

namespace {

class TTestSession : public TUniSession {
public:
    explicit TTestSession(TSessionStart s, bool arabic = false) : TUniSession(std::move(s)) { SetRTL(arabic); }
    std::vector<std::string> errors;
    int entered = 0, depth = 0;

protected:
    void LogError(std::string_view text) override { errors.emplace_back(text); }
    void EnterEvent() override { ++entered, ++depth; }
    void LeaveEvent() override { --depth; }
};

class TOrderForm : public TUniForm {
public:
    explicit TOrderForm(TUniSession& s) : TUniForm(s, "OrderForm") {
        Caption = "Order";
        SetClientSize(500, 400);
        pnlTop.Align = alTop;
        pnlTop.Height = 40;
        edtName.SetBounds(8, 8, 200, 24);
        edtName.MaxLength = 5;
        edtQty.SetBounds(220, 8, 80, 24);
        edtQty.KeyFilter = TKeyFilter::Digits();
        lblTotal.SetBounds(310, 8, 100, 20);
        btnPost.Caption = "Post";
        btnPost.OnClick = [this] {
            ++posts;
            lblTotal.Caption = "Total: " + edtQty.Text();
        };
        btnAbort.OnClick = [this] {
            MessageDlg("Quantity missing", mtError, {mrOk});
            tallyra::Abort();
            ++posts;  // never reached
        };
        btnThrow.OnClick = [] { throw std::out_of_range("vector::_M_range_check: __n (which is 3) >= this->size()"); };
        btnDbFail.OnClick = [] {
            struct TEngineWords : std::runtime_error, tallyra::TLogOnlyError {
                using std::runtime_error::runtime_error;
            };
            throw TEngineWords("LIKE or GLOB pattern too complex");
        };
        btnRefuse.OnClick = [] { throw tallyra::TBiTextError({"لا توجد أرقام.", "No numbers."}); };
        btnAsk.OnClick = [this] {
            MessageDlg(
                "Delete the line?", mtConfirmation, {mrYes, mrNo}, [this](TModalResult r) { answers.push_back(r); },
                mrNo);
        };
        KeyPreview = true;
        OnKeyDown = [this](TKeyEvent& k) {
            if (k.KeyCode == 27) {
                Close();
                k.Handled = true;
            }
        };
        edtQty.OnKeyDown = [this](TKeyEvent& k) { keys.push_back(k.Key); };
    }
    int posts = 0;
    std::vector<TModalResult> answers;
    std::vector<std::string> keys;
    TUniPanel pnlTop{*this, "pnlTop"};
    TUniEdit edtName{pnlTop, "edtName"};
    TUniEdit edtQty{pnlTop, "edtQty"};
    TUniMemo memNote{*this, "memNote"};
    TUniLabel lblTotal{pnlTop, "lblTotal"};
    TUniButton btnPost{*this, "btnPost"};
    TUniButton btnAbort{*this, "btnAbort"};
    TUniButton btnThrow{*this, "btnThrow"};
    TUniButton btnDbFail{*this, "btnDbFail"};
    TUniButton btnAsk{*this, "btnAsk"};
    TUniButton btnRefuse{*this, "btnRefuse"};
};

class TPickerForm : public TUniForm {
public:
    explicit TPickerForm(TUniSession& s) : TUniForm(s, "Picker") {
        data.SetFields({"Item_id", "Name", "Qty", "Deleted"});
        for (int i = 0; i < 5000; ++i)
            data.AppendRow({Variant(i + 1), Variant("Item " + std::to_string(i + 1)), Variant(double(i) * 1000.5),
                            Variant(i % 7 == 0 ? 1 : 0)});
        grid.Align = alClient;
        grid.SetDataSource(&data);
        grid.AddColumn("Item_id", "No.", 60).ReadOnly = true;
        grid.AddColumn("Name", "Name", 200).MaxLength = 12;
        grid.AddColumn("Qty", "Qty", 90).DisplayFormat = "#,##0.00";
        grid.RowStyle = [this](int row) { return data.Get(row, "Deleted").AsInt() ? rsGrey : rsNormal; };
        grid.CellReadOnly = [this](int row, int) { return data.Get(row, "Deleted").AsInt() != 0; };
        grid.OnSelect = [this] { ++selects; };
    }
    int selects = 0;
    TMemoryDataSource data;
    TUniDBGrid grid{*this, "grid"};
};

struct UiFixture : ::testing::Test {
    tallyra::testing::TempDir dir;
    std::unique_ptr<TUiTester> t;
    TTestSession* session = nullptr;
    void SetUp() override { Start(false); }
    void Start(bool arabic) {
        t.reset();
        auto s = std::make_unique<TTestSession>(TSessionStart{"10.0.0.5", dir / "cache"}, arabic);
        session = s.get();
        t = std::make_unique<TUiTester>(std::move(s));
    }
    nlohmann::json Ops() const { return nlohmann::json::parse(t->LastAnswer())["ops"]; }
};

}  // namespace

TEST_F(UiFixture, AnswersCarryOnlyWhatChanged) {
    auto& f = t->Open<TOrderForm>();
    EXPECT_TRUE(t->ClientKnows(f.lblTotal));
    EXPECT_EQ(t->Client(f).value("caption", ""), "Order");
    EXPECT_EQ(t->ClientDifference(), "");

    t->SetText(f.edtQty, "12");
    t->Click(f.btnPost);
    EXPECT_EQ(f.posts, 1);
    // The typed quantity is not echoed back; only the label's caption travels.
    auto ops = Ops();
    ASSERT_EQ(ops.size(), 1u) << ops.dump();
    EXPECT_EQ(ops[0]["op"], "set");
    EXPECT_EQ(ops[0]["id"], f.lblTotal.Id());
    EXPECT_EQ(ops[0]["p"], (nlohmann::json{{"caption", "Total: 12"}}));
    EXPECT_EQ(t->ClientDifference(), "");

    // An unchanged value sends nothing at all.
    t->Click(f.btnPost);
    EXPECT_TRUE(Ops().empty());
}

// The start's and the events' answers written straight as text are the trees' answers byte
// for byte (escapes, text that is no UTF-8, Arabic, the members after the ops), and what the
// browser was sent is kept the same way, so the next answers' changes are the same too.
TEST(StartAnswer, TextIsTheTreesBytes) {
    class TStartedSession : public TTestSession {
    public:
        using TTestSession::TTestSession;
        TOrderForm* form = nullptr;
        TUniButton* nextPage = nullptr;

    protected:
        std::unique_ptr<TUniForm> CreateMainForm() override {
            auto f = std::make_unique<TOrderForm>(*this);
            f->lblTotal.Caption = "\"quoted\" \\ tab\t line\n \x01 \xff\xfe broken, أحمد";
            f->memNote.Visible = false;
            f->edtQty.Hint = "كمية";
            // A page of cards, replaced at each click as a catalogue's pager replaces it.
            auto& cards = f->Add<TUniPanel>("pnlCards");
            auto& next = f->Add<TUniButton>("btnNextPage");
            next.OnClick = [&cards, page = 0]() mutable {
                cards.ReleaseChildren();
                ++page;
                for (int i = 0; i < 3; ++i) {
                    auto& card = cards.Add<TUniPanel>("card" + std::to_string(i));
                    card.Color = clWhite;
                    card.HoverColor = TColor(0xFFFFF0);
                    auto& name = card.Add<TUniLabel>("name" + std::to_string(i));
                    name.Caption = "صنف " + std::to_string(page * 10 + i);
                    name.FontColor = clMaroon;
                }
            };
            nextPage = &next;
            form = f.get();
            return f;
        }
    };
    tallyra::testing::TempDir dir;
    const nlohmann::json more = {{"seq", 0}, {"token", "0f3a"}};
    std::string tree, text;
    std::vector<std::string> nextAnswers;
    for (bool asText : {false, true}) {
        TStartedSession s(TSessionStart{"10.0.0.5", dir / (asText ? "text" : "tree")}, true);
        auto& core = detail::TSessionCore::Of(s);
        if (asText) {
            text = core.StartText(more);
        } else {
            nlohmann::json answer = core.Start();
            answer.update(more);
            tree = answer.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
        }
        ASSERT_NE(s.form, nullptr);
        // The next event creates a message box and changes the label.
        s.form->edtQty.Text = "7";
        const nlohmann::json post = {{"seq", 1}, {"ev", {{"id", s.form->btnPost.Id()}, {"type", "click"}}}};
        const nlohmann::json ask = {{"seq", 3}, {"ev", {{"id", s.form->btnAsk.Id()}, {"type", "click"}}}};
        // The first page of cards, then the next, which removes the first page's.
        const nlohmann::json page = {{"seq", 2}, {"ev", {{"id", s.nextPage->Id()}, {"type", "click"}}}};
        for (const nlohmann::json& request : {post, page, page, ask}) {
            if (asText) {
                nextAnswers.push_back(core.EventText(request, {{"seq", request["seq"]}}));
            } else {
                nlohmann::json answer = core.Event(request);
                answer["seq"] = request["seq"];
                nextAnswers.push_back(answer.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
            }
        }
    }
    EXPECT_GT(tree.size(), 1000u);
    EXPECT_EQ(text, tree);
    ASSERT_EQ(nextAnswers.size(), 8u);
    for (size_t i = 0; i < 4; ++i) EXPECT_EQ(nextAnswers[4 + i], nextAnswers[i]) << i;
    EXPECT_NE(nextAnswers[7].find("\"op\":\"new\""), std::string::npos) << nextAnswers[7];
    EXPECT_NE(nextAnswers[6].find("\"op\":\"del\""), std::string::npos) << nextAnswers[6];
    EXPECT_NE(nextAnswers[6].find("\"hcolor\":\"#f0ffff\""), std::string::npos) << nextAnswers[6];
    EXPECT_THROW(detail::TSessionCore::Of(*std::make_unique<TTestSession>(TSessionStart{"10.0.0.5", dir / "x"}))
                     .StartText({{"a", 1}}),
                 std::logic_error)
        << "a member that sorts before the ops";
}

// Colours reach the browser as CSS "#rrggbb"; the colour constants keep red in the low byte.
TEST(CssColor, RedIsTheLowByte) {
    const std::pair<TColor, const char*> cases[] = {{clBlack, "#000000"},          {clWhite, "#ffffff"},
                                                    {clMaroon, "#800000"},         {clBlue, "#0000ff"},
                                                    {TColor(0xFFFFF0), "#f0ffff"}, {TColor(0x0A1B2C), "#2c1b0a"}};
    for (const auto& [color, css] : cases) EXPECT_EQ(detail::CssColor(color), css) << color;
}

TEST_F(UiFixture, ServerChecksValuesTheBrowserSends) {
    auto& f = t->Open<TOrderForm>();
    struct Case {
        const char* what;
        std::function<void()> prepare;
        TUniCustomEdit* edit;
        std::string text;
        std::string kept;
        const char* told;  // the refusal the user reads, if any
    } cases[] = {
        {"too long", [] {}, &f.edtName, "abcdef", "", "The text is longer than 5 characters."},
        {"five UTF-16 units fit", [] {}, &f.edtName, "أحمدع", "أحمدع", nullptr},
        {"a NUL", [] {}, &f.edtName, std::string("a\0b", 3), "أحمدع", "control characters"},
        {"BEL and ESC", [] {}, &f.edtName, "\a\x1b[2J", "أحمدع", "control characters"},
        {"a line break in one line", [] {}, &f.edtName, "a\nb", "أحمدع", "control characters"},
        {"right-to-left override", [] {}, &f.edtName, "gpj\u202Eexe", "أحمدع", "direction marks"},
        {"an isolate", [] {}, &f.edtName, "a\u2066b", "أحمدع", "direction marks"},
        {"a right-to-left mark", [] {}, &f.edtName, "a\u200Fb", "أحمدع", "direction marks"},
        {"an Arabic letter mark", [] {}, &f.edtName, "\u061Cab", "أحمدع", "direction marks"},
        {"a zero-width space", [] {}, &f.edtName, "ab\u200B", "أحمدع", "direction marks"},
        {"a byte order mark", [] {}, &f.edtName, "\uFEFFab", "أحمدع", "direction marks"},
        {"a memo keeps lines and tabs", [] {}, &f.memNote, "one\r\n\ttwo", "one\r\n\ttwo", nullptr},
        {"but no other control", [] {}, &f.memNote, "x\x7f\x01", "one\r\n\ttwo", "control characters"},
        {"nor an override", [] {}, &f.memNote, "\u202Dx", "one\r\n\ttwo", "direction marks"},
        {"a memo keeps the marks of running text", [] {}, &f.memNote, "نص\u200F 12\u200C", "نص\u200F 12\u200C",
         nullptr},
        {"a memo's own bound", [] {}, &f.memNote, std::string(kMemoMaxLength + 1, 'x'), "نص\u200F 12\u200C", "65536"},
        {"letters in a digits box", [] {}, &f.edtQty, "12a", "", "characters this box does not take"},
        {"read-only", [&] { t->Run([&] { f.edtQty.ReadOnly = true; }); }, &f.edtQty, "5", "", nullptr},
        {"disabled parent",
         [&] {
             t->Run([&] {
                 f.edtQty.ReadOnly = false;
                 f.pnlTop.Enabled = false;
             });
         },
         &f.edtQty, "7", "", nullptr},
        {"hidden",
         [&] {
             t->Run([&] {
                 f.pnlTop.Enabled = true;
                 f.edtQty.Visible = false;
             });
         },
         &f.edtQty, "8", "", nullptr},
    };
    for (auto& c : cases) {
        c.prepare();
        t->SetText(*c.edit, c.text);
        t->Click(f.btnPost);
        EXPECT_EQ(c.edit->Text(), c.kept) << c.what;
        if (c.told) {
            ASSERT_EQ(t->Dialogs().size(), 1u) << c.what;
            EXPECT_NE(t->Dialogs()[0].Text.find(c.told), std::string::npos) << c.what << ": " << t->Dialogs()[0].Text;
            t->Answer(mrOk);
        }
        EXPECT_TRUE(t->Dialogs().empty()) << c.what;
        EXPECT_EQ(t->ClientDifference(), "") << c.what;  // a refused value is put back in the browser
    }
    // The refusal speaks the session's language.
    Start(true);
    auto& ar = t->Open<TOrderForm>();
    t->SetText(ar.edtName, "\u202E");
    t->Click(ar.btnPost);
    ASSERT_EQ(t->Dialogs().size(), 1u);
    EXPECT_EQ(t->Dialogs()[0].Text, "النص يحتوي على رموز تحكم أو علامات اتجاه غير مسموح بها.");
}

TEST_F(UiFixture, NumberBoxesHoldOnlyNumbersTheyCanRead) {
    struct TForm3 : TUniForm {
        explicit TForm3(TUniSession& s) : TUniForm(s, "Form3") {
            btn.OnClick = [this] { amount = num.AsCurrency(); };
        }
        TUniNumberEdit num{*this, "num"};
        TUniNumberEdit whole{*this, "whole"};
        TUniButton btn{*this, "btn"};
        tallyra::Currency amount;
    };
    auto& f = t->Open<TForm3>();
    // A box of whole units, never below zero: a fraction or a negative number, which our page
    // never sends it, is refused with the same message, and the box keeps what it held.
    t->Run([&] {
        f.whole.AllowDecimals = false;
        f.whole.AllowNegative = false;
    });
    for (const char* text : {"3.3333", "-3"}) {
        t->Run([&] { f.whole.Text = "7"; });
        t->SetText(f.whole, text);
        t->Change(f.whole);
        ASSERT_FALSE(t->Dialogs().empty()) << text;
        EXPECT_EQ(t->Dialogs().back().Text, "Incorrect number.") << text;
        t->Answer(mrOk);
        EXPECT_EQ(f.whole.Text(), "7") << text;
    }
    struct Case {
        const char* text;
        bool accepted;
    } cases[] = {
        {"12.5", true},
        {"922337203685477.5807", true},  // the largest amount
        {"-922337203685477.5808", true},
        {"922337203685477.5808", false},  // one past it
        {"99999999999999999999999999999999", false},
        {"1e5", false},
    };
    for (const Case& c : cases) {
        t->Run([&] { f.num.Text = "1"; });
        t->SetText(f.num, c.text);
        t->Click(f.btn);
        bool told = !t->Dialogs().empty();
        if (told) {
            EXPECT_EQ(t->Dialogs().back().Text, "Incorrect number.") << c.text;
            t->Answer(mrOk);
        }
        EXPECT_EQ(f.num.Text(), c.accepted ? c.text : "1") << c.text;
        if (c.accepted) {
            EXPECT_EQ(f.amount, *tallyra::Currency::Parse(c.text)) << c.text;
        } else {
            EXPECT_NE(f.amount, tallyra::Currency()) << c.text;  // never read as zero
        }
    }
    // Text put there by code that the box cannot read raises instead of giving zero.
    t->Run([&] { f.num.Text = "1e40"; });
    EXPECT_THROW(f.num.AsCurrency(), tallyra::TBiTextError);
}

TEST_F(UiFixture, EventsReachOnlyUsableControlsOfTheTopForm) {
    auto& f = t->Open<TOrderForm>();
    t->Run([&] { f.btnPost.Enabled = false; });
    t->Click(f.btnPost);
    EXPECT_EQ(f.posts, 0);
    t->Run([&] { f.btnPost.Enabled = true; });
    t->Click(f.btnAsk);  // a modal box now covers the form
    t->Click(f.btnPost);
    EXPECT_EQ(f.posts, 0);
    ASSERT_TRUE(t->Answer(mrYes));
    t->Click(f.btnPost);
    EXPECT_EQ(f.posts, 1);
}

TEST_F(UiFixture, DialogsCallBackWithTheirResult) {
    auto& f = t->Open<TOrderForm>();
    t->Click(f.btnAsk);
    auto dialogs = t->Dialogs();
    ASSERT_EQ(dialogs.size(), 1u);
    EXPECT_EQ(dialogs[0].Text, "Delete the line?");
    EXPECT_EQ(dialogs[0].Caption, "Confirm");
    EXPECT_EQ(dialogs[0].Default, mrNo);
    EXPECT_TRUE(f.answers.empty());  // the click handler returned without waiting
    EXPECT_FALSE(t->Answer(mrOk));   // no such button
    EXPECT_TRUE(t->Answer(mrYes));
    t->Click(f.btnAsk);
    t->Answer(mrNo);
    t->Click(f.btnAsk);
    t->CloseForm(*t->Session().ShownForms().back());  // the window's close button
    EXPECT_EQ(f.answers, (std::vector<TModalResult>{mrYes, mrNo, mrNo}));
    EXPECT_EQ(int(mrOk), 1);
    EXPECT_EQ(int(mrCancel), 2);
    EXPECT_EQ(int(mrYes), 6);
    EXPECT_EQ(int(mrNo), 7);
    EXPECT_TRUE(t->Dialogs().empty());
    EXPECT_EQ(t->ClientDifference(), "");
}

TEST_F(UiFixture, SilentAbortKeepsTheQueuedMessageAndFaultsShowTheFailureText) {
    auto& f = t->Open<TOrderForm>();
    t->Click(f.btnAbort);
    EXPECT_EQ(f.posts, 0);
    ASSERT_EQ(t->Dialogs().size(), 1u);
    EXPECT_EQ(t->Dialogs()[0].Text, "Quantity missing");
    EXPECT_TRUE(session->errors.empty());
    t->Answer(mrOk);

    // A fault's own words (a library's, a database's) go to the log; the user reads that the
    // action failed, in their language.
    struct Case {
        TUniButton TOrderForm::*button;
        std::string words;
    };
    for (const Case& c : {Case{&TOrderForm::btnThrow, "vector::_M_range_check: __n (which is 3) >= this->size()"},
                          Case{&TOrderForm::btnDbFail, "LIKE or GLOB pattern too complex"}})
        for (bool arabic : {false, true}) {
            Start(arabic);
            auto& g = t->Open<TOrderForm>();
            t->Click(g.*c.button);
            ASSERT_EQ(t->Dialogs().size(), 1u) << c.words;
            EXPECT_EQ(t->Dialogs()[0].Text, tallyra::FailureText().Text(arabic));
            EXPECT_EQ(t->Dialogs()[0].Type, mtError);
            EXPECT_EQ(session->errors, std::vector<std::string>{c.words});
        }
}

TEST_F(UiFixture, BilingualRefusalShowsInTheSessionsLanguageAndIsNoError) {
    for (bool arabic : {false, true}) {
        Start(arabic);
        auto& f = t->Open<TOrderForm>();
        t->Click(f.btnRefuse);
        ASSERT_EQ(t->Dialogs().size(), 1u);
        EXPECT_EQ(t->Dialogs()[0].Text, arabic ? "لا توجد أرقام." : "No numbers.");
        EXPECT_EQ(t->Dialogs()[0].Type, mtError);
        EXPECT_TRUE(session->errors.empty());
    }
}

TEST_F(UiFixture, RightToLeftBoxesKeepTheOrderOfDates) {
    // In an Arabic box a date keeps its order ("01-12-2026", not "2026-12-01"): it is drawn
    // between directional isolates; the text the caller gave is unchanged.
    const std::string text = "التاريخ غير صحيح: 01-12-2026";
    for (bool arabic : {false, true}) {
        Start(arabic);
        t->Run([&] { MessageDlg(text, mtError, {mrOk}); });
        ASSERT_EQ(t->Dialogs().size(), 1u);
        EXPECT_EQ(t->Dialogs()[0].Text, text);
        auto* box = dynamic_cast<detail::TMessageForm*>(session->ShownForms().back());
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->ShownText(), arabic ? "التاريخ غير صحيح: \u206601-12-2026\u2069" : text);
    }
}

// A box raised while a screen is made (its data could not be read) stays over the screen
// shown after it, so the user sees it; a later box goes over both.
TEST_F(UiFixture, ABoxRaisedWhileAScreenIsMadeStaysOverTheScreen) {
    t->Run([&] { MessageDlg("The list could not be read.", mtError, {mrOk}); });
    auto& order = t->Open<TOrderForm>();
    std::vector<TUniForm*> shown = session->ShownForms();
    ASSERT_NE(dynamic_cast<detail::TMessageForm*>(shown.back()), nullptr);
    EXPECT_EQ(shown[shown.size() - 2], &order);
    EXPECT_EQ(t->ClientDifference(), "");
    t->Answer(mrOk);
    t->Run([&] { MessageDlg("Saved.", mtInformation, {mrOk}); });
    shown = session->ShownForms();
    ASSERT_NE(dynamic_cast<detail::TMessageForm*>(shown.back()), nullptr);
    EXPECT_EQ(shown[shown.size() - 2], &order);
    t->Answer(mrOk);
}

// So does a modal dialog opened while the box waits (a box's answer opens a dialog while an
// earlier box still stands): the box's buttons are never covered by the dialog.
TEST_F(UiFixture, ABoxStaysOverAModalDialogShownAfterIt) {
    auto& order = t->Open<TOrderForm>();
    TPickerForm* picker = nullptr;
    t->Run([&] {
        MessageDlg("The database could not be opened.", mtError, {mrOk});
        MessageDlg("Create a new connection?", mtConfirmation, {mrYes, mrNo}, [&](TModalResult r) {
            if (r != mrYes) return;
            picker = &t->Session().Form<TPickerForm>();
            picker->ShowModal();
        });
    });
    t->Answer(mrYes);
    ASSERT_NE(picker, nullptr);
    std::vector<TUniForm*> shown = session->ShownForms();
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_EQ(shown[0], &order);
    EXPECT_EQ(shown[1], picker);
    auto* box = dynamic_cast<detail::TMessageForm*>(shown[2]);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->ShownText(), "The database could not be opened.");
    EXPECT_EQ(t->ClientDifference(), "");
    t->Answer(mrOk);
    EXPECT_EQ(session->ShownForms().back(), picker);
    // A box the dialog raises goes over it, as ever.
    t->Run([&] { MessageDlg("Pick a row.", mtInformation, {mrOk}); });
    EXPECT_NE(dynamic_cast<detail::TMessageForm*>(session->ShownForms().back()), nullptr);
    t->Answer(mrOk);
    EXPECT_EQ(session->ShownForms().back(), picker);
}

TEST_F(UiFixture, ModalFormsCallBackAfterClosingAndAreFreedAfterwards) {
    auto& order = t->Open<TOrderForm>();
    TPickerForm* picker = nullptr;
    int chosenRow = -1;
    TModalResult result = mrNone;
    t->Run([&] {
        picker = &t->Session().Form<TPickerForm>();
        picker->grid.PickerMode = true;
        picker->ShowModal([&, p = picker](TModalResult r) {
            result = r;
            chosenRow = p->grid.Row();  // the form is still alive in its callback
        });
    });
    EXPECT_EQ(&t->Session().Form<TPickerForm>(), picker);  // one instance per class
    t->Click(order.btnPost);
    EXPECT_EQ(order.posts, 0);  // the picker is modal
    t->DblClickRow(picker->grid, 41);
    EXPECT_EQ(result, mrOk);
    EXPECT_EQ(chosenRow, 41);
    EXPECT_EQ(t->Session().ShownForms().size(), 1u);
    EXPECT_EQ(t->ClientDifference(), "");  // the freed form left the browser too
    t->Click(order.btnPost);
    EXPECT_EQ(order.posts, 1);
}

TEST_F(UiFixture, AFormIsActivatedWhenItComesOnTop) {
    auto& order = t->Open<TOrderForm>();
    int activations = 0;
    order.OnActivate = [&] { ++activations; };
    t->Click(order.btnPost);  // already on top: nothing
    EXPECT_EQ(activations, 0);
    TPickerForm* picker = nullptr;
    t->Run([&] {
        picker = &t->Session().Form<TPickerForm>();
        picker->Show();
    });
    // Screens ask this before showing again ("activate the one already shown").
    EXPECT_TRUE(order.IsShown());
    EXPECT_TRUE(picker->IsShown());
    t->Send(order, "front");  // the user brings it forward
    EXPECT_EQ(activations, 1);
    t->Send(*picker, "front");
    t->CloseForm(*picker);  // uncovered by the form above it
    EXPECT_EQ(activations, 2);
    // A message box over it and answered.
    t->Click(order.btnAsk);
    t->Answer(mrNo);
    EXPECT_EQ(activations, 3);
    EXPECT_EQ(order.answers, (std::vector<TModalResult>{mrNo}));
}

TEST_F(UiFixture, KeyPreviewAndControlKeys) {
    auto& f = t->Open<TOrderForm>();
    t->Key(f.edtQty, "Enter");
    t->Key(f.edtQty, " ");
    EXPECT_EQ(f.keys, (std::vector<std::string>{"Enter", "Space"}));
    bool edtSawEscape = false;
    f.edtQty.OnKeyDown = [&](TKeyEvent& k) { edtSawEscape |= k.Key == "Escape"; };
    t->Key(f.edtQty, "Escape");  // the form takes it first and closes (and is freed: f is gone)
    EXPECT_FALSE(edtSawEscape);
    EXPECT_TRUE(t->Session().ShownForms().empty());
}

// Every key a button's caption names ("Save [F12]") presses that button on its form, from
// whichever control the key comes, unless a handler took the key first; a button that
// cannot be used is not pressed.
TEST_F(UiFixture, KeysNamedByCaptionsPressTheirButtons) {
    struct TLinesForm : TUniForm {
        explicit TLinesForm(TUniSession& s) : TUniForm(s, "Lines") {
            data.SetFields({"Qty"});
            data.AppendRow({Variant(1)});
            grid.SetDataSource(&data);
            grid.AddColumn("Qty", "Qty");
            grid.OnKeyDown = [this](TKeyEvent& k) {
                if (k.Is("Space")) ++spaces, k.Handled = true;
            };
            btnSave.Caption = "Save [F12]";
            btnDel.Caption = "Delete [Ctrl+Del]";
            btnUndo.Caption = "Cancel [Ctrl+Z]";
            btnClose.Hint = "خروج [ESC]";
            btnPrint.Caption = "Print [F10]";
            for (auto [button, count] : {std::pair{&btnSave, &saves}, {&btnDel, &deletes}, {&btnUndo, &undos},
                                         {&btnClose, &closes}, {&btnPrint, &prints}})
                button->OnClick = [count = count] { ++*count; };
        }
        int saves = 0, deletes = 0, undos = 0, closes = 0, prints = 0, spaces = 0;
        TMemoryDataSource data;
        TUniDBGrid grid{*this, "grid"};
        TUniEdit edt{*this, "edt"};
        TUniPanel bar{*this, "bar"};
        TUniButton btnSave{bar, "btnSave"}, btnDel{bar, "btnDel"}, btnUndo{bar, "btnUndo"}, btnClose{bar, "btnClose"},
            btnPrint{bar, "btnPrint"};
    };
    auto& f = t->Open<TLinesForm>();
    // The browser learns which keys to send the form.
    EXPECT_EQ(t->Client(f).value("sc", nlohmann::json()),
              (nlohmann::json{"F12", "Ctrl+Delete", "Ctrl+z", "Escape", "F10"}));
    t->Key(f.grid, "F12");
    t->Key(f.grid, "Delete", false, true);
    t->Key(f.grid, "Z", true, true);  // Shift does not change a letter's key
    t->Key(f, "Escape");
    t->Key(f.grid, "Space");          // the grid's own
    EXPECT_EQ(std::tuple(f.saves, f.deletes, f.undos, f.closes, f.spaces), std::tuple(1, 1, 1, 1, 1));
    t->Key(f.grid, "Delete");         // without Ctrl it names nothing
    t->Key(f.grid, "F11");
    EXPECT_EQ(std::tuple(f.saves, f.deletes), std::tuple(1, 1));
    // A button that cannot be used now stays unpressed.
    t->Run([&] { f.btnPrint.Enabled = false; });
    t->Key(f.grid, "F10");
    t->Run([&] { f.btnPrint.Enabled = true, f.bar.Visible = false; });
    t->Key(f.grid, "F10");
    EXPECT_EQ(f.prints, 0);
    // A form's own handling of a key comes first, and alone.
    t->Run([&] {
        f.bar.Visible = true;
        f.KeyPreview = true;
        f.OnKeyDown = [&](TKeyEvent& k) {
            if (k.Is("F12")) k.Handled = true;
        };
    });
    t->Key(f, "F12");  // a box without a key handler of its own leaves its keys to the form
    t->Key(f, "F10");
    EXPECT_EQ(std::tuple(f.saves, f.prints), std::tuple(1, 1));

    struct Case {
        const char* caption;
        std::optional<TShortcut> named;
    } cases[] = {
        {"Save[F12]", TShortcut{"F12"}},
        {"حذف [Ctrl+Del]", TShortcut{"Delete", false, true}},
        {"Add main group [Shift+F4]", TShortcut{"F4", true}},
        {"Edit [Ctrl+E]", TShortcut{"e", false, true}},
        {"إهمال [ESC]", TShortcut{"Escape"}},
        {"OK [Enter]", TShortcut{"Enter"}},
        {"Add", std::nullopt},
        {"[Tab order]", std::nullopt},
        {"[Meta+X]", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(TShortcut::Named(c.caption), c.named) << c.caption;
}

// A click's checks run as it acts, by the mouse or by the key its caption names: a refusal
// keeps the handler from running and the form open.
TEST_F(UiFixture, ClickChecksRunBeforeTheHandlerAndRefuseIt) {
    struct TGuardedForm : TUniForm {
        explicit TGuardedForm(TUniSession& s) : TUniForm(s, "Guarded") {
            btnSave.Caption = "Save [F12]";
            btnSave.ModalResult = mrOk;
            btnSave.OnClick = [this] { ++saves; };
            GuardClick(btnSave, [this] {
                ++checks;
                if (!refuse) return;
                MessageDlg("Refused", mtError, {mrOk});
                tallyra::Abort();
            });
        }
        int saves = 0, checks = 0;
        bool refuse = true;
        TUniButton btnSave{*this, "btnSave"};
    };
    auto& f = t->Open<TGuardedForm>();
    t->Click(f.btnSave);
    ASSERT_EQ(t->Dialogs().size(), 1u);
    t->Answer(mrOk);
    t->Key(f, "F12");
    ASSERT_EQ(t->Dialogs().size(), 1u);
    t->Answer(mrOk);
    EXPECT_EQ(std::tuple(f.saves, f.checks), std::tuple(0, 2));
    EXPECT_TRUE(f.IsShown()) << "a refused button sets no modal result";
    t->Run([&] { f.refuse = false; });
    t->Click(f.btnSave);
    EXPECT_EQ(std::tuple(f.saves, f.checks), std::tuple(1, 3));
}

// A character (or a paste) a box or a cell does not take is refused with a word of what it
// takes, in the session's language: a decimal point in a box of whole numbers is never
// dropped quietly to make 2.5 read 25.
TEST_F(UiFixture, ABoxSaysWhatItRefuses) {
    auto& f = t->Open<TPickerForm>();
    t->Run([&] { f.grid.Column(2).KeyFilter = TKeyFilter::Digits(); });
    struct Case {
        bool arabic;
        TKeyFilter filter;
        const char* typed;
        const char* told;
    } cases[] = {
        {false, TKeyFilter::Digits(), ".", "This box takes whole numbers only: a decimal point cannot be typed here."},
        {true, TKeyFilter::Integer(), "٫", "هذا الحقل يقبل الأعداد الصحيحة فقط: لا تُكتب فيه فاصلة عشرية."},
        {false, TKeyFilter::Digits(), "a", "\"a\" cannot be typed here. This box takes the digits 0 to 9 only."},
        {false, TKeyFilter::Float(), "1,2", "The text \"1,2\" cannot be taken here. This box takes a number only."},
        {false, TKeyFilter::Digits(), "2.5", "This box takes whole numbers only: a decimal point cannot be typed here."},
        {true, TKeyFilter::Only("0123456789,-"), "x",
         "لا يُكتب «x» هنا. هذا الحقل يقبل هذه الرموز فقط: 0123456789,-"},
    };
    for (const Case& c : cases) EXPECT_EQ(KeyFilterRefusalText(c.filter, c.typed, c.arabic), c.told) << c.typed;

    // The browser's word that it dropped a key reaches the user as a message box.
    t->Send(f.grid, "refuse", {{"row", 0}, {"col", 2}, {"ch", "."}});
    ASSERT_EQ(t->Dialogs().size(), 1u);
    EXPECT_EQ(t->Dialogs()[0].Text, "This box takes whole numbers only: a decimal point cannot be typed here.");
    t->Answer(mrOk);
    auto& order = t->Open<TOrderForm>();
    t->Send(order.edtQty, "refuse", {{"ch", "-"}});
    ASSERT_EQ(t->Dialogs().size(), 1u);
    EXPECT_EQ(t->Dialogs()[0].Text, "\"-\" cannot be typed here. This box takes the digits 0 to 9 only.");
    t->Answer(mrOk);
}

// Digits typed on an Arabic keyboard are the digits 0-9 in every box that reads digits: the
// box keeps them so (and the browser is shown what was kept), a text box keeps them as typed.
TEST_F(UiFixture, BoxesThatReadDigitsReadThoseOfEveryKeyboard) {
    auto& f = t->Open<TOrderForm>();
    EXPECT_EQ(t->Client(f.edtQty).value("num", 0), 2);  // a number: pasted separators dropped
    EXPECT_FALSE(t->Client(f.edtName).contains("num"));
    struct Case {
        TUniCustomEdit* box;
        const char* typed;
        const char* kept;
    } cases[] = {
        {&f.edtQty, "١٢", "12"},
        {&f.edtQty, "۶۴", "64"},
        {&f.edtQty, "1,200", "1200"},
        {&f.edtName, "١٢", "١٢"},
    };
    for (const Case& c : cases) {
        t->SetText(*c.box, c.typed);
        t->Click(f.btnPost);
        EXPECT_EQ(c.box->Text(), c.kept) << c.typed;
        EXPECT_TRUE(t->Dialogs().empty()) << c.typed;
        EXPECT_EQ(t->ClientDifference(), "") << c.typed;
        EXPECT_EQ(t->Client(*c.box).value("text", ""), c.kept) << c.typed;
    }
    auto& p = t->Open<TPickerForm>();
    t->Run([&] { p.grid.Column(2).KeyFilter = TKeyFilter::Digits(); });
    EXPECT_EQ(t->Client(p.grid)["cols"][2].value("num", 0), 2);
    t->EditCell(p.grid, 1, 2, "١٬٢٠٠");
    EXPECT_EQ(p.data.Get(1, "Qty").AsString(), "1200");
}

TEST_F(UiFixture, GridSendsRowWindowsAndChecksEdits) {
    auto& f = t->Open<TPickerForm>();
    EXPECT_EQ(t->Client(f.grid)["n"], 5000);
    auto rows = t->Rows(f.grid, 4990, 100);
    ASSERT_EQ(rows.size(), 10u);
    EXPECT_EQ(rows[0], (std::vector<std::string>{"4991", "Item 4991", "4,992,495.00"}));
    nlohmann::json op;
    for (auto& o : Ops())
        if (o["op"] == "rows") op = o;
    EXPECT_EQ(op["st"][0], "");
    EXPECT_EQ(op["st"][1], "grey");  // row 4991 is a deleted line

    t->Rows(f.grid, 0, 50);
    t->SelectCell(f.grid, 3, 1);
    EXPECT_EQ(f.data.CurrentRow(), 3);
    EXPECT_EQ(f.selects, 1);
    t->EditCell(f.grid, 3, 1, "Renamed");
    EXPECT_EQ(f.data.Get(3, "Name").AsString(), "Renamed");
    // The changed data goes back for the rows the browser shows.
    bool pushed = false;
    for (auto& o : Ops())
        if (o["op"] == "rows" && o["start"] == 0 && o["rows"][3][1] == "Renamed") pushed = true;
    EXPECT_TRUE(pushed) << t->LastAnswer();

    struct Case {
        const char* what;
        int row, col;
        std::string text;
    } refused[] = {
        {"read-only column", 3, 0, "99"},
        {"longer than the column allows", 3, 1, "A very long name"},
        {"deleted line", 7, 1, "x"},
        {"no such row", 5000, 1, "x"},
    };
    for (auto& c : refused) {
        t->EditCell(f.grid, c.row, c.col, c.text);
        if (c.row < 5000) {
            EXPECT_NE(f.data.Get(c.row, c.col == 0 ? "Item_id" : "Name").AsString(), c.text) << c.what;
        }
    }
    EXPECT_EQ(t->ClientDifference(), "");
}

// Chosen rows travel with the next event; a grid that does not allow them, or rows that
// are not in the list, are refused and the browser is told the server's choice again.
TEST_F(UiFixture, GridChosenRowsTravelAndAreChecked) {
    auto& f = t->Open<TPickerForm>();
    t->SelectRows(f.grid, {4, 1});
    t->SelectCell(f.grid, 2, 0);
    EXPECT_TRUE(f.grid.SelectedRows().empty());  // not a multi-select grid
    f.grid.MultiSelect = true;
    t->SelectRows(f.grid, {4, 1, 4});
    t->SelectCell(f.grid, 4, 0);
    EXPECT_EQ(f.grid.SelectedRows(), (std::vector<int>{1, 4}));
    for (nlohmann::json tampered : {nlohmann::json{{"1", true}, {"5000", true}}, nlohmann::json{{"-1", true}},
                                    nlohmann::json{{"2", "yes"}}, nlohmann::json::array({2})}) {
        t->SetValue(f.grid, {{"col", 0}, {"sel", tampered}});
        t->SelectCell(f.grid, 3, 0);
        EXPECT_EQ(f.grid.SelectedRows(), (std::vector<int>{1, 4})) << tampered;
        EXPECT_EQ(t->Client(f.grid)["sel"], (nlohmann::json{1, 4}));
    }
    t->Run([&] { f.grid.ClearSelection(); });
    EXPECT_EQ(t->Client(f.grid)["sel"], nlohmann::json::array());
}

// A grid's columns reach the browser as each is set, in every combination a column can take
// (alignment, read-only by itself or for want of its field, hidden, length, key filter, pick
// list, footer, texts to escape); a changed footer travels as the columns alone.
TEST_F(UiFixture, GridColumnsReachTheBrowserAsSet) {
    using nlohmann::json;
    struct Case {
        const char* field;
        std::function<void(TUniGridColumn&)> set;
        json expected;  // what the browser reads of the column
    };
    const Case cases[] = {
        {"Item_id", [](TUniGridColumn&) {}, json{{"t", "Item_id"}, {"w", 80}}},
        {"Name",
         [](TUniGridColumn& c) {
             c.Alignment = taRightJustify;
             c.ReadOnly = true;
             c.MaxLength = 12;
             c.KeyFilter = TKeyFilter::Digits();
         },
         // A column of digits reads an Arabic keyboard's (num 2: one number; 1: digits).
         json{{"t", "Name"}, {"w", 80}, {"a", "right"}, {"ro", true}, {"max", 12}, {"filter", "digits"}, {"num", 2}}},
        {"Qty",
         [](TUniGridColumn& c) {
             c.Alignment = taCenter;
             c.Visible = false;
             c.KeyFilter = TKeyFilter::Only("0123456789.");
             c.Footer = "١٢٬٥٠ \"q\"";
         },
         json{{"t", "Qty"},
              {"w", 80},
              {"a", "center"},
              {"hidden", true},
              {"filter", {{"only", "0123456789."}}},
              {"num", 1},
              {"foot", "١٢٬٥٠ \"q\""}}},
        {"Missing",
         [](TUniGridColumn& c) {
             c.Title = "tab\t \\ \xff";
             c.Width = 0;
             c.PickList = {"أ", "b \"c\""};
             c.KeyFilter = TKeyFilter::AllBut("<>");
         },
         json{{"t", "tab\t \\ \xff"}, {"w", 0}, {"ro", true}, {"pick", {"أ", "b \"c\""}}, {"filter", {{"not", "<>"}}}}},
        {"Deleted", [](TUniGridColumn& c) { c.KeyFilter = TKeyFilter::Float(); },
         json{{"t", "Deleted"}, {"w", 80}, {"filter", "float"}, {"num", 2}}},
    };
    const auto dumped = [](const json& v) { return v.dump(-1, ' ', false, json::error_handler_t::replace); };
    auto& f = t->Open<TPickerForm>();
    t->Run([&] {
        f.grid.Columns().clear();
        for (const Case& c : cases) c.set(f.grid.AddColumn(c.field, c.field));
    });
    json expected = json::array();
    for (const Case& c : cases) expected.push_back(c.expected);
    // The texts as the browser parses them: invalid UTF-8 comes as the replacement character.
    EXPECT_EQ(dumped(t->Client(f.grid)["cols"]), dumped(expected));

    t->Run([&] { f.grid.SetFooter(2, "13"); });
    expected[2]["foot"] = "13";
    const json ops = Ops();
    ASSERT_EQ(ops.size(), 1u) << ops.dump();
    EXPECT_EQ(ops[0]["p"].size(), 1u) << ops.dump();
    EXPECT_EQ(dumped(ops[0]["p"]["cols"]), dumped(expected));
    EXPECT_EQ(t->ClientDifference(), "");
}

// A click selects and clicks, on the selected row too; the arrow keys only select.
TEST_F(UiFixture, TreeClicksAreNotSelections) {
    struct TForm1 : TUniForm {
        explicit TForm1(TUniSession& s) : TUniForm(s, "Form1") {
            auto& g = tree.Add("Groups", 0);
            child = &g.Add("Food", 12);
            tree.OnChange = [this](TUniTreeNode* n) { events.push_back("change " + n->Text()); };
            tree.OnClick = [this](TUniTreeNode* n) { events.push_back("click " + n->Text()); };
        }
        TUniTreeView tree{*this, "tree"};
        TUniTreeNode* child = nullptr;
        std::vector<std::string> events;
    };
    auto& f = t->Open<TForm1>();
    EXPECT_EQ(t->Client(f.tree)["click"], true);
    t->ClickNode(f.tree, *f.child);
    t->ClickNode(f.tree, *f.child);
    t->SelectNode(f.tree, *f.tree.Items()[0]);
    t->Send(f.tree, "click", {{"node", 999}});  // a node the server never built
    EXPECT_EQ(f.events, (std::vector<std::string>{"change Food", "click Food", "click Food", "change Groups"}));
    EXPECT_EQ(f.tree.Selected(), f.tree.Items()[0].get());
}

TEST_F(UiFixture, TreeMenuTabsAndTimer) {
    struct TForm1 : TUniForm {
        explicit TForm1(TUniSession& s) : TUniForm(s, "Form1") {
            auto& g = tree.Add("Groups", 0);
            child = &g.Add("Food", 12);
            tree.OnChange = [this](TUniTreeNode* n) { chosen = n->Data().AsInt(); };
            auto& file = menu.Add("File");
            file.Add("Purchase invoice", "PurchaseInvoice");
            menu.OnItemClick = [this](TUniMenuItem& item) { commands.push_back(item.Command); };
            tab2 = &pages.AddPage("Second");
            pages.AddPage("First");
            hidden = &pages.AddPage("Hidden");
            hidden->TabVisible = false;
            pages.SetActivePage(*tab2);
            btnOnTab.OnClick = [this] { ++tabClicks; };
            timer.Interval = 50;
            timer.OnTimer = [this] { ++ticks; };
        }
        TUniMainMenu menu{*this};
        TUniTreeView tree{*this, "tree"};
        TUniPageControl pages{*this, "pages"};
        TUniButton btnOnTab{pages.AddPage("Third"), "btnOnTab"};
        TUniTimer timer{*this};
        TUniTreeNode* child = nullptr;
        TUniTabSheet *tab2 = nullptr, *hidden = nullptr;
        int chosen = -1, tabClicks = 0, ticks = 0;
        std::vector<std::string> commands;
    };
    auto& f = t->Open<TForm1>();
    t->SelectNode(f.tree, *f.child);
    EXPECT_EQ(f.chosen, 12);
    t->Run([&] { f.tree.Select(f.tree.Items()[0].get()); });
    EXPECT_EQ(t->Client(f.tree)["sel"], f.tree.Items()[0]->Id());

    auto* leaf = f.menu.FindCommand("purchaseinvoice");
    ASSERT_NE(leaf, nullptr);
    t->Click(*leaf);
    t->Click(*leaf->Parent());  // a submenu is no command
    EXPECT_EQ(f.commands, std::vector<std::string>{"PurchaseInvoice"});
    EXPECT_EQ(t->LastAnswer().find("PurchaseInvoice"), std::string::npos);
    EXPECT_EQ(t->ClientDifference().find("PurchaseInvoice"), std::string::npos);

    t->Click(f.btnOnTab);  // its page is not the active one
    EXPECT_EQ(f.tabClicks, 0);
    t->ChooseTab(f.pages, *f.hidden);
    EXPECT_NE(f.pages.ActivePage(), f.hidden);
    auto pages = f.pages.Pages();
    t->ChooseTab(f.pages, *pages.front());
    t->Click(f.btnOnTab);
    EXPECT_EQ(f.tabClicks, 1);

    t->FireTimer(f.timer);  // not started
    t->Run([&] { f.timer.Start(); });
    t->FireTimer(f.timer);
    t->FireTimer(f.timer);  // runs once
    EXPECT_EQ(f.ticks, 1);
    EXPECT_EQ(t->ClientDifference(), "");
}

TEST_F(UiFixture, UploadsAreCheckedAndStoredUnderServerNames) {
    struct TForm2 : TUniForm {
        explicit TForm2(TUniSession& s) : TUniForm(s, "Form2") {
            upload.MaxFileSize = 100;
            upload.Extensions = std::vector<std::string>{".png", ".txt"};
            upload.OnCompleted = [this](const TUploadedFile& file) { files.push_back(file); };
            upload.OnError = [this](const std::string& e) { errors.push_back(e); };
        }
        TUniFileUpload upload{*this};
        std::vector<TUploadedFile> files;
        std::vector<std::string> errors;
    };
    auto& f = t->Open<TForm2>();
    t->Upload(f.upload, "../../etc/passwd.txt", "hello");
    t->Upload(f.upload, "big.txt", std::string(101, 'x'));
    t->Upload(f.upload, "run.sh", "#!/bin/sh");
    t->Upload(f.upload, "photo.png", "not a picture");
    ASSERT_EQ(f.files.size(), 1u);
    ASSERT_EQ(f.errors.size(), 3u);
    EXPECT_EQ(f.errors[0], "The file is larger than 100 bytes.");  // not "0 KB"
    const auto& file = f.files[0];
    EXPECT_EQ(file.OriginalName, "passwd.txt");
    EXPECT_EQ(file.Path.parent_path(), t->Session().CacheFolder() / "uploads");
    EXPECT_EQ(file.Path.filename().string().size(), 32u + 4u);
    std::ifstream in(file.Path);
    std::string content;
    std::getline(in, content);
    EXPECT_EQ(content, "hello");
}

TEST_F(UiFixture, DownloadsOnlyFromTheCacheFolder) {
    auto& f = t->Open<TOrderForm>();
    (void)f;
    std::ofstream(dir / "outside.pdf") << "%PDF-1.4";
    bool sentOutside = true, sentInside = false;
    t->Run([&] {
        auto inside = t->Session().CacheFolder() / "R-1.pdf";
        std::ofstream(inside) << "%PDF-1.4";
        sentOutside = t->Session().SendFile(dir / "outside.pdf", "x.pdf");
        sentInside = t->Session().SendFile(inside, "R-1.pdf");
        EXPECT_FALSE(t->Session().SendFile(t->Session().CacheFolder() / ".." / "outside.pdf", "x.pdf"));
    });
    EXPECT_FALSE(sentOutside);
    EXPECT_TRUE(sentInside);
    ASSERT_EQ(t->Downloads().size(), 1u);
    EXPECT_EQ(t->Downloads()[0].size(), std::string("/ui/file/").size() + 32);
}

class TViewerForm : public TUniForm {
public:
    explicit TViewerForm(TUniSession& s) : TUniForm(s, "ViewerForm") {}
    TUniPdfFrame frame{*this, "frame"};
};

TEST_F(UiFixture, ASessionKeepsOnlyItsLastServedFilesAndThoseOnView) {
    auto& viewer = t->Open<TViewerForm>();
    std::vector<std::filesystem::path> exported;
    t->Run([&] {
        for (int i = 0; i < 20; ++i) {
            const auto folder = t->Session().CacheFolder() / ("export-" + std::to_string(i));
            std::filesystem::create_directories(folder);
            exported.push_back(folder / "R-1.pdf");
            std::ofstream(exported.back()) << "%PDF-1.4";
            if (i == 2) {
                ASSERT_TRUE(viewer.frame.ShowFile(exported.back()));
            } else {
                ASSERT_TRUE(t->Session().SendFile(exported.back(), "R-1.pdf"));
            }
        }
    });
    int kept = 0;
    for (const auto& f : exported) kept += std::filesystem::exists(f);
    EXPECT_EQ(kept, int(detail::kMaxServedFiles));  // the one on view, and the newest
    EXPECT_TRUE(std::filesystem::exists(exported[2]));
    EXPECT_FALSE(std::filesystem::exists(exported[20 - detail::kMaxServedFiles]));
    EXPECT_TRUE(std::filesystem::exists(exported[21 - detail::kMaxServedFiles]));
    EXPECT_FALSE(std::filesystem::exists(exported[0]));
    EXPECT_FALSE(std::filesystem::exists(exported[0].parent_path()));  // its folder went with it
    EXPECT_TRUE(std::filesystem::exists(exported.back()));
}

TEST_F(UiFixture, ArabicSessionsOpenFormsRightToLeft) {
    Start(true);
    auto& f = t->Open<TOrderForm>();
    EXPECT_EQ(t->Client(f).value("rtl", false), true);
    t->Click(f.btnAsk);
    ASSERT_EQ(t->Dialogs().size(), 1u);
    EXPECT_TRUE(t->Dialogs()[0].RightToLeft);
    EXPECT_EQ(t->Dialogs()[0].Caption, "تأكيد");
}

TEST(FormatFloat, DisplayFormats) {
    struct Case {
        const char* format;
        double value;
        const char* expected;
    } cases[] = {
        {"#,##0.00", 1234567.891, "1,234,567.89"},
        {"#,##0.00", -0.004, "0.00"},
        {"#,##0.00", -12.5, "-12.50"},
        {"0.###", 2.5, "2.5"},
        {"0.###", 3, "3"},
        {"#,#", 1234, "1,234"},
        {"#,#", 0, ""},
        {"####-##-##", 20240501, "2024-05-01"},
        {"0", 7.5, "8"},
        {"000", 7, "007"},
    };
    for (auto& c : cases) EXPECT_EQ(FormatFloat(c.format, c.value), c.expected) << c.format << " " << c.value;
}

namespace {
class TBrokenForm : public TUniForm {
public:
    explicit TBrokenForm(TUniSession& s) : TUniForm(s, "BrokenForm") { throw std::runtime_error("no stores"); }
};
}  // namespace

TEST_F(UiFixture, AFormThatCannotBeMadeFailsTheTestInsteadOfHangingIt) {
    try {
        t->Open<TBrokenForm>();
        FAIL() << "opened";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("no stores"), std::string::npos) << e.what();
    }
}

// A handler that runs another event of its session (a screen opened from a handler) finds
// the session's services in place; they are installed once and left once, by the outer event.
TEST_F(UiFixture, AnEventInsideAnotherLeavesTheSessionServicesToTheOuterOne) {
    int before = session->entered;
    t->Run([] {});
    const int enteredByOneEvent = session->entered - before;
    before = session->entered;
    int depthInside = -1;
    t->Run([&] {
        t->Run([&] { depthInside = session->depth; });
        EXPECT_EQ(session->depth, 1);
    });
    EXPECT_EQ(depthInside, 1);
    EXPECT_EQ(session->entered - before, enteredByOneEvent);
    EXPECT_EQ(session->depth, 0);
}
