#pragma once
// A form: a window of the session, or the page itself for the main form. A screen is a class
// derived from TUniForm holding its widgets as members:
//
//     class TPurchaseInvoice : public TUniForm {
//     public:
//         explicit TPurchaseInvoice(TUniSession& s) : TUniForm(s, "PurchaseInvoice") {
//             Caption = "Purchase invoice";
//             SetClientSize(800, 500);
//             pnlTop.Align = alTop;  pnlTop.Height = 40;
//             btnPost.SetBounds(8, 6, 90, 28);  btnPost.Caption = "Post";
//             btnPost.OnClick = [this] { btnPostClick(); };
//         }
//     private:
//         void btnPostClick();
//         TUniPanel pnlTop{*this, "pnlTop"};
//         TUniButton btnPost{pnlTop, "btnPost"};
//     };
//
// opened with Session().Form<TPurchaseInvoice>().Show() or ShowModal(callback).
#include <functional>
#include <string>

#include "platform/ui/Control.h"

namespace tallyra::ui {

class TUniMainMenu;

enum TPosition { poDesigned, poScreenCenter };
enum TFormBorderStyle { bsSizeable, bsDialog, bsSingle, bsNone };
// What closing does: free the form (the default), only hide it, or stay open.
enum TCloseAction { caFree, caHide, caNone };

class TUniForm : public TUniControl {
public:
    explicit TUniForm(TUniSession& session, std::string name = {});
    ~TUniForm() override;

    Prop<std::string> Caption{this};
    Prop<TPosition> Position{this, poScreenCenter};
    Prop<TFormBorderStyle> BorderStyle{this, bsSizeable};
    Prop<bool> RTL{this, false};    // right to left; starts as the session's language
    Prop<std::string> Theme{this};  // empty: the session's theme
    Prop<bool> KeyPreview{this, false};
    Prop<bool> CloseButton{this, true};

    std::function<void()> OnShow;
    // The form became the session's top form: shown, brought to the front by the user, or
    // uncovered when the form above it closed.
    std::function<void()> OnActivate;
    std::function<void(TCloseAction&)> OnClose;
    std::function<void(bool& canClose)> OnCloseQuery;
    // Keys of the form's controls reach this first when KeyPreview is set; set Handled to
    // keep a key from the control.
    std::function<void(TKeyEvent&)> OnKeyDown;

    // The area inside the title bar (and the menu bar, when the form has one).
    void SetClientSize(int width, int height);
    int ClientWidth() const;
    int ClientHeight() const;

    void Show();
    // Shows the form modally: the session's other forms take no input until it closes,
    // then onResult receives its result (mrOk, mrCancel, mrYes, mrNo...). Returns at once.
    void ShowModal(std::function<void(TModalResult)> onResult = {});
    // Runs OnCloseQuery and OnClose now; the form is hidden at once and, with caFree, freed
    // after the current event (after the ShowModal callback has run).
    void Close();
    void BringToFront();

    TModalResult ModalResult() const { return modalResult_; }
    // Any result other than mrNone closes the form.
    void SetModalResult(TModalResult result);

    // Presses the usable button whose caption (or hint) names the key ("Save [F12]"), the
    // first in creation order; false when there is none. Keys no handler took come here, so
    // that every key a caption names works on its form.
    bool PressShortcut(const TKeyEvent& key);
    // Puts the browser's focus on the form's first box in reading order (a new document).
    void FocusFirstBox();

    bool IsModal() const { return modal_; }
    bool IsShown() const { return shown_; }
    bool IsMainForm() const;
    int ZOrder() const { return z_; }
    TUniMainMenu* Menu() const { return menu_; }

protected:
    void Describe(TDescription& p) const override;
    void HandleEvent(const detail::TUiEvent& event) override;
    bool HandlesEvent(std::string_view type) const override;
    void KeyDown(TKeyEvent& key) override;

private:
    friend class detail::TSessionCore;
    friend class TUniMainMenu;
    void ShowNow();
    bool modal_ = false;
    bool shown_ = false;
    bool closing_ = false;
    int z_ = 0;
    TModalResult modalResult_ = mrNone;
    std::function<void(TModalResult)> onModalResult_;
    TUniMainMenu* menu_ = nullptr;
};

// A frame: a reusable group of controls placed on a form or another frame.
class TUniFrame : public TUniControl {
public:
    explicit TUniFrame(TUniControl& parent, std::string name = {});

protected:
    void Describe(TDescription& p) const override;
};

}  // namespace tallyra::ui
