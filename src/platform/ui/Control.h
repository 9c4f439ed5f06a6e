#pragma once
// The base of every widget. A control lives on the server with all its state; the browser
// shows a copy built from its description and sends back events and changed values.
//
// Controls are created on a parent, either as members of a form class
//     TUniPanel pnlTop{*this, "pnlTop"};
//     TUniButton btnPost{pnlTop, "btnPost"};
// or at run time, owned by their parent:
//     auto& card = pnlCards.Add<TUniPanel>("card1");
// and laid out with bounds in pixels plus alignment or anchors inside the parent:
//     btnPost.SetBounds(8, 8, 90, 28);   pnlTop.Align = alTop;
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/MemberSpan.h"
#include "platform/ui/Prop.h"
#include "platform/ui/Types.h"

namespace tallyra::ui {

class TDescription;
class TUniForm;
class TUniSession;
namespace detail {
class TSessionCore;
struct TUiEvent;
}  // namespace detail

class TUniControl {
public:
    TUniControl(const TUniControl&) = delete;
    TUniControl& operator=(const TUniControl&) = delete;
    virtual ~TUniControl();

    int Id() const { return id_; }
    const std::string& Name() const { return name_; }
    const std::string& Type() const { return type_; }
    TUniControl* Parent() const { return parent_; }
    // The form this control sits on (the form itself for a form).
    TUniForm& OwnerForm() const;
    TUniSession& Session() const { return *session_; }
    // Children in creation order.
    const std::vector<TUniControl*>& Controls() const { return children_; }
    // The first control below this one whose name equals Name, ignoring case and blanks.
    TUniControl* FindControl(std::string_view name) const;

    Prop<int> Left{this, 0}, Top{this, 0}, Width{this, 100}, Height{this, 24};
    Prop<TAlign> Align{this, alNone};
    Prop<unsigned> Anchors{this, akDefault};
    Prop<bool> Visible{this, true};
    Prop<bool> Enabled{this, true};
    Prop<std::string> Hint{this};
    Prop<TColor> Color{this, clDefault};
    // The colour while the pointer is over the control; the browser applies it itself.
    Prop<TColor> HoverColor{this, clDefault};
    Prop<TColor> FontColor{this, clDefault};
    Prop<int> FontSize{this, 0};  // pixels; 0 keeps the theme's size
    Prop<bool> FontBold{this, false};

    void SetBounds(int left, int top, int width, int height);
    // Moves the browser's focus here after the current event.
    void SetFocus();

    // Visible itself and along its parents (a page of a tab control only while active).
    bool Showing() const;
    // Showing, enabled along its parents, and on the form the user may work in now.
    bool Usable() const;

    // A child created at run time and owned by this control.
    template <class T, class... A>
    T& Add(A&&... args) {
        auto child = std::make_unique<T>(*this, std::forward<A>(args)...);
        T& ref = *child;
        owned_.push_back(std::move(child));
        return ref;
    }
    // Hides a control made with Add now and frees it when the current event is over.
    void Release();
    // Releases every child made with Add.
    void ReleaseChildren();

protected:
    TUniControl(TUniControl& parent, std::string_view type, std::string name);
    // A form: a control without a parent.
    TUniControl(TUniSession& session, std::string_view type, std::string name);

    // Marks the control for the next answer.
    void Touch();
    // The control's properties as the browser needs them; defaults may be left out.
    virtual void Describe(TDescription& p) const;
    // A value the user changed in the browser; false refuses it (the browser gets the
    // server's value back).
    virtual bool ApplyValue(const nlohmann::json& value);
    // An event from the browser, after it was checked that the control may receive it.
    virtual void HandleEvent(const detail::TUiEvent& event);
    virtual bool HandlesEvent(std::string_view type) const;
    // A key event, after the form's key preview left it; the grid names its row and column.
    // A handler that acts on the key sets Handled, else a button whose caption names the
    // key is pressed (TUniForm::PressShortcut).
    virtual void KeyDown(TKeyEvent& key) {}
    // Runs before each answer: data-bound controls read their data again here.
    virtual void Refresh() {}
    // Whether a child is showing while this control is (a tab control shows one page).
    virtual bool ChildShowing(const TUniControl& child) const { return true; }
    // Controls that take typed text and so have a read-only state.
    virtual bool ReadOnlyNow() const { return false; }
    // Registers the control for Refresh before every answer.
    void WantRefresh();
    // From ApplyValue: the value was taken in another form than the browser sent (digits
    // typed on an Arabic keyboard), so the browser is sent it back.
    void EchoValue() { echo_ = true; }

    static void DescribeKeyFilter(TDescription& p, const char* key, const TKeyFilter& filter);

private:
    friend class detail::TSessionCore;
    friend void TouchControl(TUniControl* control);
    void Attach();

    TUniSession* session_;
    TUniControl* parent_;
    std::string type_;
    std::string name_;
    int id_ = 0;
    bool touched_ = false;
    // What the browser was last sent of this control, as text (empty: nothing it can rely on,
    // so the next change sends every property); known_: whether it was sent at all.
    std::string sent_;
    // Where sent_'s members lie, kept once the control was described again after its
    // creation (most controls never are, and keep none); empty: read from sent_ itself.
    TMemberSpans sentSpans_;
    bool known_ = false;
    bool released_ = false;
    bool echo_ = false;
    std::vector<TUniControl*> children_;
    std::vector<std::unique_ptr<TUniControl>> owned_;
};

}  // namespace tallyra::ui
