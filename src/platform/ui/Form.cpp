/*
 * Carries a form through showing, closing and its modal result, and describes that state for the
 * browser. Show and ShowModal both go through ShowNow, and a result set by SetModalResult goes
 * through Close, which asks the handlers first. The session core is told of each showing and
 * closing and knows which form is the main one. One walk over the control tree serves both
 * Describe, which lists the shortcut keys, and PressShortcut, which clicks the button.
 */
#include "platform/ui/Form.h"

#include <algorithm>
#include <functional>
#include <vector>

#include "platform/ui/Menu.h"
#include "platform/ui/Widgets.h"
#include "platform/ui/SessionCore.h"

namespace tallyra::ui {

namespace {
// Visits the buttons on a control, in creation order, until visit returns true.
bool ForEachButton(const TUniControl& control, const std::function<bool(TUniButton&)>& visit) {
    for (TUniControl* child : control.Controls()) {
        if (auto* button = dynamic_cast<TUniButton*>(child); button && visit(*button)) return true;
        // A form among the children is skipped with everything on it, so a key never presses a
        // button belonging to another form.
        if (dynamic_cast<TUniForm*>(child)) continue;
        if (ForEachButton(*child, visit)) return true;
    }
    return false;
}
}  // namespace

TUniForm::TUniForm(TUniSession& session, std::string name) : TUniControl(session, "form", std::move(name)) {
    Visible = false;
    RTL = session.RTL();
    Width = 640;
    Height = 480;
}

TUniForm::~TUniForm() = default;

// Height holds the outer height, so the bars are added here and taken off again in ClientHeight.
// The menu bar counts only if the menu is already attached at the call.
void TUniForm::SetClientSize(int width, int height) {
    Width = width;
    Height = height + detail::kTitleBarHeight + (menu_ ? detail::kMenuBarHeight : 0);
}

int TUniForm::ClientWidth() const { return Width; }

int TUniForm::ClientHeight() const {
    if (IsMainForm()) return Height - (menu_ ? detail::kMenuBarHeight : 0);
    return Height - detail::kTitleBarHeight - (menu_ ? detail::kMenuBarHeight : 0);
}

bool TUniForm::IsMainForm() const { return detail::TSessionCore::Of(*this).mainForm == this; }

void TUniForm::Show() {
    // Clears what an earlier ShowModal left, so a form hidden with caHide and shown again is
    // neither modal nor tied to the old callback.
    modal_ = false;
    onModalResult_ = nullptr;
    ShowNow();
}

void TUniForm::ShowNow() {
    closing_ = false;
    shown_ = true;
    // All state is reset before OnShow runs, so the handler may itself call Close or
    // SetModalResult.
    modalResult_ = mrNone;
    Visible = true;
    detail::TSessionCore::Of(*this).Showing(*this);
    if (OnShow) OnShow();
}

void TUniForm::ShowModal(std::function<void(TModalResult)> onResult) {
    modal_ = true;
    onModalResult_ = std::move(onResult);
    Touch();
    ShowNow();
}

void TUniForm::BringToFront() {
    if (Visible) detail::TSessionCore::Of(*this).Showing(*this);
}

void TUniForm::Close() {
    if (closing_ || !Visible) return;
    bool canClose = true;
    if (OnCloseQuery) OnCloseQuery(canClose);
    if (!canClose) {
        // A refused close drops the pending result. Otherwise an mrOk refused now would be
        // reported by a later close from the title bar.
        modalResult_ = mrNone;
        return;
    }
    TCloseAction action = caFree;
    if (OnClose) OnClose(action);
    if (action == caNone) {
        modalResult_ = mrNone;
        return;
    }
    closing_ = true;
    shown_ = false;
    Visible = false;
    // Closing without a chosen result, as the title bar does, counts as mrCancel.
    if (modalResult_ == mrNone) modalResult_ = mrCancel;
    detail::TSessionCore::Of(*this).Closed(*this, action);
}

void TUniForm::SetModalResult(TModalResult result) {
    modalResult_ = result;
    if (result != mrNone) Close();
}

void TUniForm::Describe(TDescription& p) const {
    TUniControl::Describe(p);
    p["caption"] = Caption();
    if (IsMainForm()) p["main"] = true;
    if (Position == poDesigned) p["designed"] = true;
    if (BorderStyle != bsSizeable) p["border"] = int(BorderStyle());
    if (RTL) p["rtl"] = true;
    if (!Theme->empty()) p["theme"] = Theme();
    if (modal_) p["modal"] = true;
    p["z"] = z_;
    if (!CloseButton) p["noclose"] = true;
    if (menu_) p["menu"] = menu_->Id();
    if (OnKeyDown && KeyPreview) p["keys"] = true;
    // The keys the form's buttons name, which the browser sends to the form.
    std::vector<std::string> shortcuts;
    ForEachButton(*this, [&](TUniButton& b) {
        if (auto named = b.Shortcut()) {
            std::string text = named->Text();
            if (std::find(shortcuts.begin(), shortcuts.end(), text) == shortcuts.end()) shortcuts.push_back(std::move(text));
        }
        // Returning false keeps the walk going through every button, unusable ones included;
        // PressShortcut tests usability when the key arrives.
        return false;
    });
    if (!shortcuts.empty()) p["sc"] = shortcuts;
}

bool TUniForm::PressShortcut(const TKeyEvent& key) {
    TUniButton* pressed = nullptr;
    ForEachButton(*this, [&](TUniButton& b) {
        // An unusable button is passed over, so when two buttons name F12 and the first is
        // disabled, the second is pressed.
        if (!b.Usable()) return false;
        const auto named = b.Shortcut();
        if (!named || !named->Matches(key)) return false;
        pressed = &b;
        return true;
    });
    if (!pressed) return false;
    // Clicked only after the walk has ended, so a handler that adds or removes controls does not
    // change a list still being iterated.
    pressed->Click();
    return true;
}

void TUniForm::FocusFirstBox() { SetFocus(); }

bool TUniForm::HandlesEvent(std::string_view type) const { return type == "close" || type == "key" || type == "front"; }

void TUniForm::HandleEvent(const detail::TUiEvent& event) {
    if (event.type == "close") {
        if (CloseButton) Close();
    } else if (event.type == "front") {
        BringToFront();
    }
}

void TUniForm::KeyDown(TKeyEvent& key) {
    if (OnKeyDown && KeyPreview) OnKeyDown(key);
}

TUniFrame::TUniFrame(TUniControl& parent, std::string name) : TUniControl(parent, "frame", std::move(name)) {}

void TUniFrame::Describe(TDescription& p) const { TUniControl::Describe(p); }

}  // namespace tallyra::ui
