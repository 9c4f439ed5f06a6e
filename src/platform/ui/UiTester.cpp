/*
 * Turns a test's calls into the JSON requests a browser would post, hands them to the session's
 * core and replays the answers on client_, a copy of what the browser holds. The value setters
 * only queue into values_; the next event built by Request carries that queue and empties it. Run,
 * Upload and Rows call the core without Request, so queued values keep waiting. Later answers
 * carry changes rather than the whole state, so they must reach Apply in the order they were made.
 */
#include "platform/ui/UiTester.h"

#include <stdexcept>

#include "platform/rtl/Abort.h"
#include "platform/ui/MessageForm.h"
#include "platform/ui/SessionCore.h"

namespace tallyra::ui {

using nlohmann::json;

std::unique_ptr<TUniSession> PlainSession(TSessionStart start, bool arabic) {
    auto session = std::make_unique<TUniSession>(std::move(start));
    session->SetRTL(arabic);
    return session;
}

std::string StartSession(TUniSession& session) {
    return detail::TSessionCore::Of(session).StartText();
}

TUiTester::TUiTester(std::unique_ptr<TUniSession> session) : session_(std::move(session)) {
    Apply(detail::TSessionCore::Of(*session_).Start());
}

// startAnswer must come from StartSession on this same session, because its ids are looked up
// against that session's controls later. Text that is not JSON throws here.
TUiTester::TUiTester(std::unique_ptr<TUniSession> session, const std::string& startAnswer)
    : session_(std::move(session)) {
    Apply(json::parse(startAnswer));
}

TUiTester::~TUiTester() {
    // The forms are closed inside an event scope, as handlers run, while the session is still
    // alive.
    if (!session_) return;
    detail::TEventScope scope(*session_);
    session_->CloseAllForms();
}

void TUiTester::Run(const std::function<void()>& action) {
    // A command runs as the handler of an event: the same scope, guard and answer.
    auto& core = detail::TSessionCore::Of(*session_);
    // Cleared first, so Open never reports the fault of an earlier Run.
    lastFault_.clear();
    {
        detail::TEventScope scope(*session_);
        core.Guard([&] {
            try {
                action();
            } catch (const SilentAbort&) {
                // A silent abort is no fault: it goes on to the guard without leaving words in
                // lastFault_.
                throw;
            } catch (const std::exception& e) {
                lastFault_ = e.what();
                // Thrown on so that the guard still treats it as it would any handler's fault;
                // only the words are copied here.
                throw;
            }
        });
    }
    // A request with a number but no "ev" triggers nothing itself; it fetches the answer holding
    // what the action changed.
    Apply(core.Event(json{{"seq", ++seq_}}));
}

// Keyed by the control's id as text. A second value for the same control before the next event
// replaces the first whole, not member by member.
void TUiTester::SetValue(const TUniControl& control, json value) { values_[std::to_string(control.Id())] = std::move(value); }
void TUiTester::SetText(TUniCustomEdit& edit, std::string text) { SetValue(edit, {{"text", std::move(text)}}); }
void TUiTester::SetChecked(TUniCheckBox& box, bool checked) { SetValue(box, {{"checked", checked}}); }
void TUiTester::SetItemIndex(TUniComboBox& box, int index, std::string typed) {
    SetValue(box, {{"index", index}, {"text", std::move(typed)}});
}
void TUiTester::SetItemIndex(TUniDBLookupComboBox& box, int index) { SetValue(box, {{"index", index}}); }
void TUiTester::SetItemIndex(TUniRadioGroup& group, int index) { SetValue(group, {{"index", index}}); }
void TUiTester::SelectRows(TUniDBGrid& grid, std::vector<int> rows) {
    // Rows become the keys of an object, so repeats collapse: {4, 1, 4} gives {"1": true, "4":
    // true}.
    json sel = json::object();
    for (int r : rows) sel[std::to_string(r)] = true;
    SetValue(grid, {{"col", grid.Col()}, {"sel", std::move(sel)}});
}

void TUiTester::SetDate(TUniDateEdit& edit, int32_t d) {
    char buf[16] = "";
    // 20240501 splits into 2024, 5 and 1 and travels as "2024-05-01". Zero or less leaves the text
    // empty, meaning no date.
    if (d > 0) std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", (d / 10000) % 10000, (d / 100) % 100, d % 100);
    SetValue(edit, {{"date", buf}});
}

void TUiTester::SetTime(TUniTimeEdit& edit, int32_t t) {
    char buf[16] = "";
    // 930 becomes "09:30". Zero is midnight, "00:00", so only a negative number stands for an
    // empty time.
    if (t >= 0) std::snprintf(buf, sizeof buf, "%02d:%02d", (t / 100) % 100, t % 100);
    SetValue(edit, {{"time", buf}});
}

json TUiTester::Request(json ev) {
    // The browser shows what the user typed before the answer comes.
    for (auto& [key, value] : values_.items()) {
        auto it = client_.find(std::atoi(key.c_str()));
        // A value for a control the browser does not know still travels, but there is nothing to
        // show it in. A control described with "password" keeps its picture unchanged.
        if (it == client_.end() || it->second["p"].contains("password")) continue;
        // Only properties the picture already has are overwritten. Without this step
        // ClientDifference would report typed text, since the server does not echo a value it took
        // as sent.
        for (auto& [k, v] : value.items())
            if (it->second["p"].contains(k)) it->second["p"][k] = v;
    }
    return {{"seq", ++seq_}, {"values", std::exchange(values_, json::object())}, {"ev", std::move(ev)}};
}

void TUiTester::SendEvent(json ev) { Apply(detail::TSessionCore::Of(*session_).Event(Request(std::move(ev)))); }

// Pass the returned text to TakeAnswer before the next event, or the picture falls behind and a
// later "set" may name a control it lacks.
std::string TUiTester::ServeClick(TUniControl& c) {
    return detail::TSessionCore::Of(*session_).EventText(Request({{"id", c.Id()}, {"type", "click"}}));
}

void TUiTester::TakeAnswer(const std::string& answer) { Apply(json::parse(answer)); }

void TUiTester::Send(const TUniControl& control, std::string type, json args) {
    args["id"] = control.Id();
    args["type"] = std::move(type);
    SendEvent(std::move(args));
}

void TUiTester::Click(TUniControl& c) { Send(c, "click"); }
void TUiTester::Change(TUniControl& c) { Send(c, "change"); }
void TUiTester::Exit(TUniControl& c) { Send(c, "exit"); }
void TUiTester::CloseForm(TUniForm& f) {
    // A form its own button already closed and freed (a cancel of a new record closes its
    // screen) is closed: nothing is read from where it was.
    if (!detail::TSessionCore::Of(*session_).HoldsForm(&f)) return;
    Send(f, "close");
}
void TUiTester::FireTimer(TUniTimer& t) { Send(t, "timer"); }

void TUiTester::Key(TUniControl& c, std::string key, bool shift, bool ctrl, bool alt) {
    json args = {{"key", std::move(key)}, {"shift", shift}, {"ctrl", ctrl}, {"alt", alt}};
    if (auto* grid = dynamic_cast<TUniDBGrid*>(&c)) {
        args["row"] = grid->Row();
        args["col"] = grid->Col();
    }
    Send(c, "key", std::move(args));
}

void TUiTester::ChooseTab(TUniPageControl& pages, TUniTabSheet& page) { Send(pages, "tab", {{"page", page.Id()}}); }
void TUiTester::SelectNode(TUniTreeView& tree, TUniTreeNode& node) { Send(tree, "select", {{"node", node.Id()}}); }
void TUiTester::ClickNode(TUniTreeView& tree, TUniTreeNode& node) {
    // Without an OnClick handler the click is sent as a plain selection.
    Send(tree, tree.OnClick ? "click" : "select", {{"node", node.Id()}});
}
void TUiTester::DblClickNode(TUniTreeView& tree, TUniTreeNode& node) { Send(tree, "dblclick", {{"node", node.Id()}}); }
void TUiTester::SelectCell(TUniDBGrid& grid, int row, int col) { Send(grid, "select", {{"row", row}, {"col", col}}); }
void TUiTester::EditCell(TUniDBGrid& grid, int row, int col, std::string text) {
    Send(grid, "edit", {{"row", row}, {"col", col}, {"text", std::move(text)}});
}
void TUiTester::DblClickRow(TUniDBGrid& grid, int row) { Send(grid, "dblclick", {{"row", row}, {"col", grid.Col()}}); }

void TUiTester::Upload(TUniFileUpload& upload, std::string fileName, std::string bytes) {
    // The upload takes a number though none is passed on, so the next event's number skips one.
    ++seq_;
    Apply(detail::TSessionCore::Of(*session_).Upload(upload.Id(), fileName, bytes));
}

std::vector<std::vector<std::string>> TUiTester::Rows(TUniDBGrid& grid, int start, int count) {
    json answer = detail::TSessionCore::Of(*session_).Rows(grid.Id(), start, count);
    // Apply passes over "rows" operations, so the cells are read from the answer below; other
    // changes in it still reach the picture.
    Apply(answer);
    std::vector<std::vector<std::string>> rows;
    for (const json& op : answer["ops"])
        if (op["op"] == "rows" && op["id"] == grid.Id())
            for (const json& r : op["rows"]) rows.push_back(r.get<std::vector<std::string>>());
    return rows;
}

std::vector<TDialogInfo> TUiTester::Dialogs() const {
    std::vector<TDialogInfo> list;
    for (TUniForm* f : session_->ShownForms())
        if (auto* m = dynamic_cast<detail::TMessageForm*>(f)) {
            const TMessageBox& b = m->Box();
            // A box with no default reports its first button, so {mrYes, mrNo} gives mrYes; such a
            // box needs at least one button.
            list.push_back({b.Text, m->Caption, b.Type, b.Buttons,
                            b.Default != mrNone ? b.Default : b.Buttons.front(), m->RTL});
        }
    return list;
}

bool TUiTester::Answer(TModalResult result) {
    auto shown = session_->ShownForms();
    for (auto it = shown.rbegin(); it != shown.rend(); ++it)
        if (auto* m = dynamic_cast<detail::TMessageForm*>(*it)) {
            TUniButton* b = m->ButtonFor(result);
            // The search ends at the topmost box even when a lower one has the button.
            if (!b) return false;
            Click(*b);
            return true;
        }
    return false;
}

void TUiTester::Apply(const json& answer) {
    lastAnswer_ = answer.dump();
    for (const json& op : answer["ops"]) {
        std::string kind = op["op"];
        if (kind == "new") {
            client_[op["id"].get<int>()] = {{"t", op["t"]}, {"pa", op["pa"]}, {"p", op["p"]}};
        } else if (kind == "set") {
            auto it = client_.find(op["id"].get<int>());
            if (it == client_.end()) throw std::logic_error("answer changes an unknown control " + op["id"].dump());
            json& p = it->second["p"];
            // Properties not named stay, and null removes one: {"a": 1, "b": 2} changed by {"b":
            // null, "c": 3} becomes {"a": 1, "c": 3}.
            for (auto& [key, value] : op["p"].items()) {
                if (value.is_null()) p.erase(key);
                else p[key] = value;
            }
        } else if (kind == "del") {
            // The browser removes the control with everything inside it.
            std::vector<int> gone{op["id"].get<int>()};
            // The list grows while it is walked, hence the index. If 6 lies in 5 and 7 in 6,
            // removing 5 adds 6, then 7.
            for (size_t i = 0; i < gone.size(); ++i) {
                client_.erase(gone[i]);
                for (auto& [id, c] : client_)
                    if (c["pa"] == gone[i]) gone.push_back(id);
            }
        } else if (kind == "download") {
            downloads_.push_back(op["url"]);
        } else if (kind == "reload") {
            reload_ = true;
        }
    }
}

const json& TUiTester::Client(const TUniControl& control) const {
    // An unknown control gives this shared empty object, so a test can read from it; ClientKnows
    // tells it from a control without properties.
    static const json none = json::object();
    auto it = client_.find(control.Id());
    return it == client_.end() ? none : it->second["p"];
}

bool TUiTester::ClientKnows(const TUniControl& control) const { return client_.count(control.Id()) > 0; }

std::string TUiTester::ClientDifference() {
    auto& core = detail::TSessionCore::Of(*session_);
    std::string diff;
    detail::TEventScope scope(*session_);
    for (auto& [id, c] : core.controls) {
        // Described afresh and compared whole, so a change the server never sent shows up too.
        json p = core.DescribeJson(*c);
        auto it = client_.find(id);
        if (it == client_.end()) {
            diff += "browser lacks " + std::to_string(id) + " " + c->Type() + "\n";
            continue;
        }
        if (it->second["p"] != p)
            diff += "control " + std::to_string(id) + " " + c->Name() + ": browser " + it->second["p"].dump() +
                    " server " + p.dump() + "\n";
    }
    // The reverse check finds controls the server dropped without a "del" reaching the picture.
    for (auto& [id, c] : client_)
        if (!core.controls.count(id)) diff += "browser keeps removed control " + std::to_string(id) + "\n";
    return diff;
}

}  // namespace tallyra::ui
