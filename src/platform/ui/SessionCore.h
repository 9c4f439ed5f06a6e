#pragma once
// Inside the UI layer only: a session's widget registry, the event cycle and the answer
// builder. Nothing outside src/platform/ui includes this header.
#include <algorithm>
#include <chrono>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/ui/Description.h"
#include "platform/ui/Session.h"
#include "platform/ui/Widgets.h"

namespace tallyra::ui::detail {

using nlohmann::json;

// The members of a control's description that changed between two of its texts as the
// session sent them, written as the text of a JSON object ("{}" when none changed), the
// values' texts as the description writer wrote them; removed members become null (the
// browser's default). Appended to out.
void AppendDescriptionDiff(const std::string& before, const std::string& after, std::string& out);
// The same, each text's members read from where its writer recorded them (TDescription's
// WriteTo) where spans are given and not empty.
void AppendDescriptionDiff(const std::string& before, const TMemberSpans* beforeSpans, const std::string& after,
                           const TMemberSpans* afterSpans, std::string& out);
// The same as a text of its own.
std::string DescriptionDiffText(const std::string& before, const std::string& after);

struct TUiEvent {
    std::string type;
    const json& args;
    TKeyEvent Key() const;
    int Int(const char* key, int def = -1) const;
    std::string Text(const char* key) const;
};

struct TServedFile {
    std::filesystem::path path;
    std::string name;
    bool inlineView = false;
};

// A session serves at most this many files at once. Older ones leave the cache folder
// (unless a document frame still shows them), so a till printing every receipt all day, or
// a clerk printing a report every few seconds, keeps a few files rather than the day's.
inline constexpr size_t kMaxServedFiles = 8;

// Title bar and menu bar heights; the browser client uses the same numbers.
inline constexpr int kTitleBarHeight = 30;
inline constexpr int kMenuBarHeight = 28;
inline constexpr int kTabStripHeight = 28;

class TSessionCore {
public:
    TSessionCore(TUniSession& owner, TSessionStart start);
    static TSessionCore& Of(TUniSession& s) { return *s.core_; }
    static TSessionCore& Of(const TUniControl& c) { return *c.session_->core_; }

    // The three requests of the browser. Each runs inside an event scope and returns the
    // answer: {"ops": [...]}.
    json Start();
    // The start's answer as the bytes the browser is sent (what Start().dump() gives), written
    // straight into one buffer; more's members follow "ops" (their names sort after it).
    std::string StartText(const json& more = json::object());
    json Event(const json& request);
    // An event's answer as bytes, as StartText writes the start's.
    std::string EventText(const json& request, const json& more = json::object());
    json Rows(int gridId, int start, int count);
    // An uploaded file: checked against the upload control's size and kinds, stored in
    // the cache folder under a name of the server's, and handed to the control.
    json Upload(int widgetId, const std::string& fileName, const std::string& bytes);
    // The upload controls the user can use now, with the most bytes each takes: an upload
    // request names one of them before its body is read.
    std::unordered_map<int, uint64_t> UploadLimits() const;

    // Registry.
    void Register(TUniControl& c);
    void Unregister(TUniControl& c);
    void Touch(TUniControl& c);
    void WantRefresh(TUniControl& c) { refreshers.insert(c.id_); }
    // The checks a control's click passes before its handler (ClickChecks.h).
    void GuardClick(const TUniControl& c, std::function<void()> check) { clickChecks[&c].push_back(std::move(check)); }
    void CheckClick(const TUniControl& c) const;
    TUniControl* Find(int id) const;
    // Whether the form is one the session still holds (not freed since), by its address alone.
    bool HoldsForm(const TUniForm* form) const {
        return std::any_of(forms.begin(), forms.end(), [&](const auto& held) { return held.get() == form; });
    }
    TUniControl* FindByName(std::string_view name) const;
    bool Addressable(const TUniControl& c) const;
    TUniForm* TopModal() const;

    // Forms.
    void Showing(TUniForm& f);
    void Closed(TUniForm& f, TCloseAction action);
    void Release(TUniControl& c);
    void Focus(int id) { focusId = id; }
    void AddOp(json op) { extraOps.push_back(std::move(op)); }
    std::string ServeFile(const std::filesystem::path& file, std::string name, bool inlineView);
    std::optional<TServedFile> FindFile(const std::string& token) const;

    // Runs a handler: the silent abort ends it quietly, other exceptions are shown.
    void Guard(const std::function<void()>& handler);
    static std::string RandomHex(size_t bytes);

    TUniSession& owner;
    TSessionStart start;
    bool rtl = false;
    std::string theme = "light";
    bool sessionChanged = false;  // rtl or theme changed: the browser is told
    std::string title;
    bool restart = false;
    bool renewId = false;

    std::unordered_map<int, TUniControl*> controls;
    std::vector<std::unique_ptr<TUniForm>> forms;
    std::unordered_map<std::type_index, TUniForm*> instances;
    TUniForm* mainForm = nullptr;
    int zCounter = 0;
    bool cacheCreated = false;

    // A control's properties as the browser is sent them: as text, and as a tree.
    std::string DescribeText(TUniControl& c);
    // The same text in the session's room for it, good until the next control is described.
    const std::string& DescribeInPlace(TUniControl& c);
    json DescribeJson(TUniControl& c);

private:
    void ApplyValues(const json& values);
    // The session's creation and its main form shown, inside the start's event scope.
    void StartForms();
    // The browser's values and its event, inside the event's scope.
    void RunEvent(const json& request);
    void Settle();
    // Runs OnActivate of the top form when another form than last time is on top; true
    // when it ran.
    bool ActivateTop();
    json Answer();
    // The ops of the next answer, gathered once and then given either as a tree or as text.
    struct TAnswerOps;
    TAnswerOps CollectOps();
    std::string AnswerText(const json& more);
    // The control's description as the browser now knows it.
    void Sent(int id, std::string description);

    int nextId = 1;
    std::vector<int> created;
    std::vector<int> touched;
    std::vector<int> destroyed;
    // The room one control's description and its text take, kept for the next control.
    TDescription described;
    std::string describedText;
    TMemberSpans describedSpans;  // where describedText's members lie
    std::unordered_set<int> refreshers;
    std::map<const TUniControl*, std::vector<std::function<void()>>> clickChecks;
    std::vector<json> extraOps;
    std::vector<std::pair<int, TCloseAction>> closed;
    std::vector<int> released;
    int focusId = 0;
    int activeId = 0;  // the form last activated
    std::unordered_map<std::string, TServedFile> files;
    std::deque<std::string> fileOrder;  // tokens of files, oldest first

    // Forgets the oldest served files past kMaxServedFiles and deletes them.
    void TrimServedFiles();
    bool ShownInFrame(const std::filesystem::path& file) const;
};

// Sets CurrentSession() for the calling thread and runs the session's enter and leave
// hooks around an event. An event run inside another of the same session (a screen opened
// from a handler) finds the hooks' services installed and leaves them to the outer event.
class TEventScope {
public:
    explicit TEventScope(TUniSession& s);
    ~TEventScope();
    TEventScope(const TEventScope&) = delete;
    TEventScope& operator=(const TEventScope&) = delete;

private:
    TUniSession& session_;
    TUniSession* previous_;
    bool nested_;
};

// Colour in the browser's "#rrggbb" form.
std::string CssColor(TColor c);
// A real calendar date yyyymmdd (what date boxes accept).
bool IsValidDate(int32_t yyyymmdd);

}  // namespace tallyra::ui::detail
