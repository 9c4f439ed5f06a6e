/*
 * Builds and shows message boxes in Arabic or English. ShowMessage and MessageDlg both end in
 * ShowMessageBox, which needs a current session, sees that there is at least one button, and
 * creates a TMessageForm. The form estimates the size of its text, since the layout is fixed here
 * in numbers, and places an icon, the text and a centred row of buttons. The answer reaches the
 * caller through a callback and not as a return value.
 */
#include "platform/ui/Dialogs.h"

#include <algorithm>
#include <stdexcept>

#include "platform/rtl/BidiText.h"
#include "platform/rtl/Text.h"
#include "platform/ui/MessageForm.h"
#include "platform/ui/Session.h"

namespace tallyra::ui {

// A result without a case of its own, such as mrNone, gives an empty caption.
std::string ButtonCaption(TModalResult button, bool arabic) {
    switch (button) {
        case mrOk: return arabic ? "موافق" : "OK";
        case mrCancel: return arabic ? "إلغاء" : "Cancel";
        case mrAbort: return arabic ? "إنهاء" : "Abort";
        case mrRetry: return arabic ? "إعادة" : "Retry";
        case mrIgnore: return arabic ? "تجاهل" : "Ignore";
        case mrYes: return arabic ? "نعم" : "Yes";
        case mrNo: return arabic ? "لا" : "No";
        default: return {};
    }
}

namespace {

std::string TypeCaption(TMsgDlgType type, bool arabic) {
    switch (type) {
        case mtWarning: return arabic ? "تحذير" : "Warning";
        case mtError: return arabic ? "خطأ" : "Error";
        case mtInformation: return arabic ? "معلومات" : "Information";
        case mtConfirmation: return arabic ? "تأكيد" : "Confirm";
        default: return {};
    }
}

// Width and height of the text area, estimated from the longest line and the line count.
std::pair<int, int> TextSize(const std::string& text) {
    int longest = 0, lines = 0;
    for (const std::string& line : SplitText(text, '\n')) {
        // Counted in UTF-16 units, because UTF-8 bytes would make an Arabic line look about twice
        // as long as it is.
        int len = int(Utf16Length(line));
        longest = std::max(longest, len);
        // A line is taken to wrap after 70 units. One of 150 counts as three lines, so its text
        // area is 560 wide (1066 before the clamp) and 3 * 19 + 6 = 63 high.
        lines += 1 + len / 70;
    }
    int width = std::clamp(longest * 7 + 16, 240, 560);
    int height = std::max(20, lines * 19 + 6);
    return {width, height};
}

}  // namespace

namespace detail {

TMessageForm::TMessageForm(TUniSession& session, const TMessageBox& box)
    : TUniForm(session, "MessageDlg"), box_(box) {
    // The box's own direction wins over the session's. It also picks the language of the standard
    // captions.
    bool rtl = box.RightToLeft.value_or(session.RTL());
    RTL = rtl;
    BorderStyle = bsDialog;
    Caption = box.Caption.empty() ? TypeCaption(box.Type, rtl) : box.Caption;
    std::string text = box.Text;
    // Done before measuring, so that carriage returns do not add to a line's length. Each pass
    // shortens the text by one character, which ends the loop.
    for (size_t p; (p = text.find("\r\n")) != std::string::npos;) text.replace(p, 2, "\n");
    auto [tw, th] = TextSize(text);
    // A button takes 98: 90 for itself and 8 for the gap. Three need 302, and beside a text 240
    // wide the window becomes 318, since 302 + 16 exceeds 240 + 64.
    int buttonsWidth = int(box.Buttons.size()) * 98 + 8;
    int width = std::max(tw + 64, buttonsWidth + 16);
    // The text has 12 above and below it, and 46 goes to the button panel.
    SetClientSize(width, th + 24 + 46);

    lblIcon.SetBounds(12, 12, 32, 32);
    lblIcon.FontSize = 22;
    lblIcon.FontBold = true;
    lblIcon.Alignment = taCenter;
    switch (box.Type) {
        case mtError: lblIcon.Caption = "\u2716"; lblIcon.FontColor = 0x2020C0; break;
        case mtWarning: lblIcon.Caption = "!"; lblIcon.FontColor = 0x0080E0; break;
        case mtConfirmation: lblIcon.Caption = "?"; lblIcon.FontColor = 0xA06020; break;
        case mtInformation: lblIcon.Caption = "i"; lblIcon.FontColor = 0xA06020; break;
        default: lblIcon.Visible = false;
    }
    lblText.SetBounds(52, 12, width - 64, th);
    // Dates and other numbers with separators keep their order inside a right-to-left text.
    lblText.Caption = rtl ? IsolateNumberRuns(text) : text;
    lblText.WordWrap = true;
    lblText.FontBold = box.BoldText;

    pnlButtons.Align = alBottom;
    pnlButtons.Height = 46;
    pnlButtons.Border = false;
    // Without a default the first button is focused. A default that is not among the buttons
    // matches none in the loop, and then no button is focused here.
    TModalResult focused = box.Default != mrNone ? box.Default : (box.Buttons.empty() ? mrOk : box.Buttons[0]);
    // The added 8 makes up for the outer gap counted in buttonsWidth: with 318 and 302 the row
    // starts at 16 and ends at 302, leaving 16 on both sides.
    int x = (width - buttonsWidth) / 2 + 8;
    for (size_t i = 0; i < box.Buttons.size(); ++i) {
        TModalResult r = box.Buttons[i];
        // Named after the result and not the position, so a button's name does not depend on its
        // place in the row.
        auto& b = pnlButtons.Add<TUniButton>("btn" + std::to_string(int(r)));
        b.SetBounds(x, 9, 90, 28);
        x += 98;
        // ButtonCaptions may be shorter than Buttons or have empty entries; those buttons get the
        // standard caption.
        b.Caption = i < box.ButtonCaptions.size() && !box.ButtonCaptions[i].empty() ? box.ButtonCaptions[i]
                                                                                    : ButtonCaption(r, rtl);
        b.ModalResult = r;
        if (r == focused) {
            b.Default = true;
            b.SetFocus();
        }
        // A lone button is marked as the cancelling one whatever its result.
        if (r == mrCancel || r == mrNo || box.Buttons.size() == 1) b.Cancel = true;
        buttons_.push_back(&b);
    }
    // The window's close button answers as the cancelling button would.
    CloseButton = std::any_of(box.Buttons.begin(), box.Buttons.end(),
                              [](TModalResult r) { return r == mrCancel || r == mrNo || r == mrOk; });
}

// Gives the first match, or null when the box has no such button, so callers must check.
TUniButton* TMessageForm::ButtonFor(TModalResult result) const {
    for (TUniButton* b : buttons_)
        if (b->ModalResult == result) return b;
    return nullptr;
}

}  // namespace detail

void ShowMessageBox(TMessageBox box, std::function<void(TModalResult)> onResult) {
    TUniSession* session = CurrentSession();
    if (!session) throw std::logic_error("A message box needs a session: " + box.Text);
    // Filled in before the form is created, because the form lays out its row from this list.
    if (box.Buttons.empty()) box.Buttons = {mrOk};
    auto& form = session->CreateForm<detail::TMessageForm>(box);
    bool hasCancel = std::find(box.Buttons.begin(), box.Buttons.end(), mrCancel) != box.Buttons.end();
    bool hasNo = std::find(box.Buttons.begin(), box.Buttons.end(), mrNo) != box.Buttons.end();
    // The flags are captured by value, as box ends with this call. With Yes and No, mrCancel is
    // reported as mrNo; a box that has just OK passes mrCancel on unchanged, so callers should not
    // expect mrOk alone.
    form.ShowModal([onResult = std::move(onResult), hasCancel, hasNo](TModalResult r) {
        // Closing the window is the cancelling answer the box offers.
        if (r == mrCancel && !hasCancel && hasNo) r = mrNo;
        if (onResult) onResult(r);
    });
}

void MessageDlg(std::string_view text, TMsgDlgType type, std::vector<TModalResult> buttons,
                std::function<void(TModalResult)> onResult, TModalResult defaultButton) {
    // The fields not set here, such as the caption and direction, keep the defaults of
    // TMessageBox.
    TMessageBox box;
    box.Text = std::string(text);
    box.Type = type;
    box.Buttons = std::move(buttons);
    box.Default = defaultButton;
    ShowMessageBox(std::move(box), std::move(onResult));
}

void ShowMessage(std::string_view text, std::function<void()> onClose) {
    // The wrapper is never empty itself, so a missing onClose has to be checked inside it. The
    // result is dropped: onClose runs however the box was answered.
    MessageDlg(text, mtInformation, {mrOk}, [onClose = std::move(onClose)](TModalResult) {
        if (onClose) onClose();
    });
}

}  // namespace tallyra::ui
