/*
 * Implements the prompt for one typed value. AskForText and AskForNumber both go through
 * ShowPrompt, which fills and shows the session's form and returns it, or returns null when a
 * prompt is already on screen. They then set the rules that btnOkClick applies, and the callback
 * gets the form with the modal result. ParseWholeNumber serves the check, Number and other dialogs
 * alike, so they agree on what a number is.
 */
#include "custody/staff/Ask_For.h"

#include <optional>
#include <stdexcept>

#include "common/Messages.h"
#include "common/UserRights.h"
#include "lib/IntegerText.h"
#include "lib/TextUtils.h"
#include "platform/rtl/Text.h"
#include "platform/ui/Session.h"

namespace tallyra {

namespace {

TUniFormAskFor* ShowPrompt(const std::string& caption, const std::string& prompt, const std::string& text,
                           TAskForCallback callback) {
    ui::TUniSession* session = ui::CurrentSession();
    if (!session) throw std::logic_error("A prompt needs the calling session.");
    TUniFormAskFor& f = session->Form<TUniFormAskFor>();
    // A second caller must not take the first one's answer.
    if (f.IsModal() && f.Visible()) {
        f.BringToFront();
        return nullptr;
    }
    f.Caption = caption;
    f.Prompt_1.Caption = prompt;
    f.F1.Text = text;
    f.ShowModal([&f, callback = std::move(callback)](ui::TModalResult r) {
        if (callback) callback(f, r);
    });
    f.F1.SetFocus();
    return &f;
}

}  // namespace

// The number is written only on success, so a caller that needs a default sets it beforehand.
// Surrounding blanks are dropped, and a leading plus sign is refused before the text is read: "+5"
// is false.
bool ParseWholeNumber(const std::string& text, int64_t& number) {
    const std::string t = TrimCopy(text);
    if (!t.empty() && t.front() == '+') return false;
    // Read as every typed number is (digits of an Arabic keyboard included).
    const std::optional<int64_t> read = ReadInteger(t);
    if (!read) return false;
    number = *read;
    return true;
}

TUniFormAskFor::TUniFormAskFor(ui::TUniSession& session) : ui::TUniForm(session, "UniFormAskFor") {
    StaffGate(*this);
    SetClientSize(380, 110);
    KeyPreview = true;
    Prompt_1.SetBounds(10, 10, 360, 20);
    F1.SetBounds(10, 34, 360, 24);
    F1.MaxLength = kPromptMaxLength;
    btnOk.SetBounds(180, 72, 90, 28);
    btnCancel.SetBounds(280, 72, 90, 28);
    Setup.Caption(btnOk, "موافق", "Ok").Caption(btnCancel, "إهمال", "Cancel").Holder(Fx);
    InitUniForm(*this, Setup, ui::bsDialog);
    btnOk.OnClick = [this] { btnOkClick(); };
    btnCancel.OnClick = [this] { SetModalResult(ui::mrCancel); };
    OnKeyDown = [this](ui::TKeyEvent& key) {
        OkCancelKey(
            key, [this] { btnOkClick(); }, [this] { SetModalResult(ui::mrCancel); });
    };
}

// Gives 0 for unreadable text. After a confirmed number prompt the same parser has already
// accepted the text, so 0 then means a typed 0.
int64_t TUniFormAskFor::Number() const {
    int64_t number = 0;
    return ParseWholeNumber(F1.Text(), number) ? number : 0;
}

void TUniFormAskFor::btnOkClick() {
    F1.SetFocus();
    if (!AllowEmpty && IsBlank(F1.Text())) ShowErrorAbort(Fx.GetItem(1), this);
    if (CheckInteger) {
        // A text that is no whole number is refused like one out of range, rather than
        // read as 0 and handed on.
        int64_t number = 0;
        // The range is compared only when the parse succeeded. With 1 to 99, both 1 and 99 pass,
        // while 0 and 100 are refused.
        if (!ParseWholeNumber(F1.Text(), number) || number < MinValue || number > MaxValue) {
            std::string text = Fx.GetItem(2);
            text = ReplaceWithFlags(text, "@1", std::to_string(MinValue), rfReplaceAll);
            text = ReplaceWithFlags(text, "@2", std::to_string(MaxValue), rfReplaceAll);
            ShowErrorAbort(text, this);
        }
    }
    SetModalResult(ui::mrOk);
}

void AskForText(TAskForCallback callback, const std::string& caption, const std::string& prompt, bool allowEmpty,
                const std::string& defaultText, int maxLength) {
    // The form is already showing here, but the prompt does not block, so the rules are set before
    // the user can answer. On null the open prompt keeps the rules of its first caller.
    if (TUniFormAskFor* f = ShowPrompt(caption, prompt, defaultText, std::move(callback))) {
        f->AllowEmpty = allowEmpty;
        f->CheckInteger = false;
        f->F1.MaxLength = maxLength > 0 ? maxLength : kPromptMaxLength;
    }
}

void AskForNumber(TAskForCallback callback, const std::string& caption, const std::string& prompt, int64_t value,
                  int64_t minValue, int64_t maxValue) {
    if (TUniFormAskFor* f = ShowPrompt(caption, prompt, std::to_string(value), std::move(callback))) {
        // With this off, a blank box gets the message asking for data, not the one about the
        // range.
        f->AllowEmpty = false;
        f->CheckInteger = true;
        f->MinValue = minValue;
        f->MaxValue = maxValue;
    }
}

}  // namespace tallyra
