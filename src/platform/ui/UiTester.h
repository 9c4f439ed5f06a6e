#pragma once
// Drives a session in-process as the browser would, for screen tests: open a form, set
// values the way a user types them, fire events, read the widgets and the open message
// boxes, answer a box. Every call goes through the same checks and answer builder as a
// browser's request, and the tester keeps the browser's picture of the widgets built from
// the answers, so a test can also check what the user would see.
//
//     TUiTester t(std::make_unique<TMySession>(...));
//     auto& f = t.Open<TPurchaseInvoice>();
//     t.SetText(f.edtQty, "5");
//     t.Click(f.btnPost);
//     ASSERT_EQ(t.Dialogs().size(), 1u);
//     t.Answer(mrYes);
#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/ui/Dialogs.h"
#include "platform/ui/Grid.h"
#include "platform/ui/Menu.h"
#include "platform/ui/Session.h"
#include "platform/ui/Tree.h"
#include "platform/ui/Widgets.h"

namespace tallyra::ui {

struct TDialogInfo {
    std::string Text, Caption;
    TMsgDlgType Type = mtInformation;
    std::vector<TModalResult> Buttons;
    TModalResult Default = mrNone;
    bool RightToLeft = false;
};

// A session with nothing of its own, in Arabic or English: for tests of code that reads
// the session's language or shows its boxes.
std::unique_ptr<TUniSession> PlainSession(TSessionStart start, bool arabic = false);

// The server's whole work for a browser's first request: the session started and its answer
// written out as the server sends it. The bytes can start a tester (a benchmark times this
// much of a visit and leaves the browser's part out).
std::string StartSession(TUniSession& session);

class TUiTester {
public:
    // Starts the session as a browser's first request does.
    explicit TUiTester(std::unique_ptr<TUniSession> session);
    // Takes over a session StartSession started, applying its answer as the browser would.
    TUiTester(std::unique_ptr<TUniSession> session, const std::string& startAnswer);
    ~TUiTester();

    TUniSession& Session() { return *session_; }
    template <class S>
    S& SessionAs() {
        return dynamic_cast<S&>(*session_);
    }

    // Runs code as part of an event of the session (a menu command opening a screen).
    void Run(const std::function<void()>& action);
    // Shows the session's instance of a form class and returns it.
    template <class F>
    F& Open() {
        F* form = nullptr;
        Run([&] {
            form = &session_->Form<F>();
            form->Show();
        });
        // The event boundary catches what the form's constructor threw, as it does for a
        // browser; a test must fail here rather than go on with no form, and says why (the
        // fault's own words, which the user's box no longer carries).
        if (!form)
            throw std::runtime_error("The form could not be opened" +
                                     (!lastFault_.empty()  ? ": " + lastFault_
                                      : Dialogs().empty() ? std::string()
                                                          : ": " + Dialogs().back().Text));
        return *form;
    }

    // Values as the user changes them; they travel with the next event.
    void SetText(TUniCustomEdit& edit, std::string text);
    void SetChecked(TUniCheckBox& box, bool checked);
    void SetItemIndex(TUniComboBox& box, int index, std::string typedText = {});
    void SetItemIndex(TUniDBLookupComboBox& box, int index);
    void SetItemIndex(TUniRadioGroup& group, int index);
    // The rows chosen in a grid with MultiSelect (Ctrl+clicks), as they travel.
    void SelectRows(TUniDBGrid& grid, std::vector<int> rows);
    void SetDate(TUniDateEdit& edit, int32_t yyyymmdd);
    void SetTime(TUniTimeEdit& edit, int32_t hhmm);
    // A raw value, as a tampered browser might send it.
    void SetValue(const TUniControl& control, nlohmann::json value);

    // Events.
    void Click(TUniControl& control);
    // A click in two parts, for a benchmark that times the server's alone: ServeClick is the
    // server's whole work (the event handled and its answer written out as the server sends
    // it), TakeAnswer the browser's (the answer applied).
    std::string ServeClick(TUniControl& control);
    void TakeAnswer(const std::string& answer);
    void Change(TUniControl& control);  // an edit, check box, combo or radio group committed
    void Exit(TUniControl& control);
    void Key(TUniControl& control, std::string key, bool shift = false, bool ctrl = false, bool alt = false);
    void CloseForm(TUniForm& form);
    void ChooseTab(TUniPageControl& pages, TUniTabSheet& page);
    void SelectNode(TUniTreeView& tree, TUniTreeNode& node);  // the arrow keys
    void ClickNode(TUniTreeView& tree, TUniTreeNode& node);
    void DblClickNode(TUniTreeView& tree, TUniTreeNode& node);
    void SelectCell(TUniDBGrid& grid, int row, int col);
    void EditCell(TUniDBGrid& grid, int row, int col, std::string text);
    void DblClickRow(TUniDBGrid& grid, int row);
    void FireTimer(TUniTimer& timer);
    void Upload(TUniFileUpload& upload, std::string fileName, std::string bytes);
    // Any event, as the browser would post it.
    void Send(const TUniControl& control, std::string type, nlohmann::json args = nlohmann::json::object());

    // Rows of a grid as the browser receives them, cells as display texts.
    std::vector<std::vector<std::string>> Rows(TUniDBGrid& grid, int start, int count);

    // Open message boxes, lowest first.
    std::vector<TDialogInfo> Dialogs() const;
    // Clicks the button with this result on the topmost message box. False when there is
    // no box or it has no such button.
    bool Answer(TModalResult result);

    // The browser's picture: a control's properties as the answers so far left them.
    const nlohmann::json& Client(const TUniControl& control) const;
    bool ClientKnows(const TUniControl& control) const;
    // Empty when the browser's picture equals what the server would send now; otherwise
    // what differs.
    std::string ClientDifference();
    const std::string& LastAnswer() const { return lastAnswer_; }
    // The files offered for download since the tester started (their URLs).
    const std::vector<std::string>& Downloads() const { return downloads_; }
    bool ReloadRequested() const { return reload_; }

private:
    void Apply(const nlohmann::json& answer);
    void SendEvent(nlohmann::json ev);
    // The request of an event, with the values the user changed since the last one.
    nlohmann::json Request(nlohmann::json ev);

    std::unique_ptr<TUniSession> session_;
    nlohmann::json values_ = nlohmann::json::object();
    std::map<int, nlohmann::json> client_;  // id -> {"t", "pa", "p"}
    std::string lastAnswer_;
    std::string lastFault_;  // what the last Run's action threw, for the test's own message
    std::vector<std::string> downloads_;
    bool reload_ = false;
    int64_t seq_ = 0;
};

}  // namespace tallyra::ui
