#include "platform/ui/Session.h"

#include <algorithm>
#include <charconv>
#include <fstream>
#include <iostream>
#include <optional>
#include <string_view>
#include <utility>

#include "platform/rtl/Abort.h"
#include "platform/rtl/BiTextError.h"
#include "platform/rtl/Random.h"
#include "platform/rtl/Text.h"
#include "platform/ui/ClickChecks.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/FaultWords.h"
#include "platform/ui/Grid.h"
#include "platform/ui/MessageForm.h"
#include "platform/ui/SessionCore.h"

namespace tallyra::ui {

namespace {
thread_local TUniSession* t_current = nullptr;

TFaultWords& FaultWordsSet() {
    static TFaultWords words;
    return words;
}
}  // namespace

void SetFaultWords(TFaultWords words) { FaultWordsSet() = std::move(words); }

std::optional<std::string> FaultWords(const std::exception& fault, bool arabic) {
    const TFaultWords& words = FaultWordsSet();
    return words ? words(fault, arabic) : std::nullopt;
}

TUniSession* CurrentSession() { return t_current; }

void GuardClick(const TUniControl& control, std::function<void()> check) {
    detail::TSessionCore::Of(control).GuardClick(control, std::move(check));
}

// ---- TUniSession -------------------------------------------------------------------------

TUniSession::TUniSession(TSessionStart start)
    : core_(std::make_unique<detail::TSessionCore>(*this, std::move(start))) {}

TUniSession::~TUniSession() {
    CloseAllForms();
    std::error_code ec;
    if (core_->cacheCreated) std::filesystem::remove_all(core_->start.cacheFolder, ec);
}

void TUniSession::CloseAllForms() {
    core_->mainForm = nullptr;
    core_->instances.clear();
    while (!core_->forms.empty()) {
        std::unique_ptr<TUniForm> last = std::move(core_->forms.back());
        core_->forms.pop_back();
        last.reset();
    }
}

const std::string& TUniSession::ClientAddress() const { return core_->start.clientAddress; }
const std::string& TUniSession::SetupKey() const { return core_->start.setupKey; }
bool TUniSession::ClientForwarded() const { return core_->start.forwarded; }

bool TUniSession::RTL() const { return core_->rtl; }

void TUniSession::SetRTL(bool rtl) {
    if (core_->rtl == rtl) return;
    core_->rtl = rtl;
    core_->sessionChanged = true;
}

const std::string& TUniSession::Theme() const { return core_->theme; }

void TUniSession::SetTheme(std::string theme) {
    const auto& themes = Themes();
    if (std::find(themes.begin(), themes.end(), theme) == themes.end() || theme == core_->theme) return;
    core_->theme = std::move(theme);
    core_->sessionChanged = true;
}

const std::vector<std::string>& TUniSession::Themes() {
    static const std::vector<std::string> themes{"light", "blue", "dark"};
    return themes;
}

TUniForm* TUniSession::FindFormInstance(std::type_index type) const {
    auto it = core_->instances.find(type);
    return it == core_->instances.end() ? nullptr : it->second;
}

void TUniSession::AdoptForm(std::unique_ptr<TUniForm> form, std::optional<std::type_index> type) {
    if (type) core_->instances[*type] = form.get();
    core_->forms.push_back(std::move(form));
}

TUniForm* TUniSession::MainForm() const { return core_->mainForm; }

std::vector<TUniForm*> TUniSession::ShownForms() const {
    std::vector<TUniForm*> shown;
    for (auto& f : core_->forms)
        if (f->Visible) shown.push_back(f.get());
    std::sort(shown.begin(), shown.end(), [](TUniForm* a, TUniForm* b) { return a->ZOrder() < b->ZOrder(); });
    return shown;
}

const std::filesystem::path& TUniSession::CacheFolder() {
    if (!core_->cacheCreated) {
        std::filesystem::create_directories(core_->start.cacheFolder);
        std::filesystem::permissions(core_->start.cacheFolder, std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::replace);
        core_->cacheCreated = true;
    }
    return core_->start.cacheFolder;
}

bool TUniSession::SendFile(const std::filesystem::path& file, std::string downloadName) {
    std::string token = core_->ServeFile(file, std::move(downloadName), false);
    if (token.empty()) return false;
    core_->AddOp({{"op", "download"}, {"url", "/ui/file/" + token}});
    return true;
}

void TUniSession::Restart() { core_->restart = true; }
bool TUniSession::RestartRequested() const { return core_->restart; }
void TUniSession::RenewSessionId() { core_->renewId = true; }
bool TUniSession::RenewSessionIdRequested() const { return core_->renewId; }

void TUniSession::SetTitle(std::string title) {
    core_->title = std::move(title);
    core_->AddOp({{"op", "title"}, {"text", core_->title}});
}

void TUniSession::LogError(std::string_view text) { std::cerr << "tallyra-web: " << text << std::endl; }

// ---- the event cycle ---------------------------------------------------------------------

namespace detail {

TEventScope::TEventScope(TUniSession& s) : session_(s), previous_(t_current), nested_(t_current == &s) {
    t_current = &s;
    if (!nested_) s.EnterEvent();
}

TEventScope::~TEventScope() {
    if (!nested_) session_.LeaveEvent();
    t_current = previous_;
}

TKeyEvent TUiEvent::Key() const {
    TKeyEvent k;
    k.Key = Text("key");
    if (k.Key == " ") k.Key = "Space";
    k.KeyCode = TKeyEvent::CodeOf(k.Key);
    k.Shift = args.value("shift", false);
    k.Ctrl = args.value("ctrl", false);
    k.Alt = args.value("alt", false);
    k.Row = Int("row");
    k.Col = Int("col");
    return k;
}

int TUiEvent::Int(const char* key, int def) const {
    auto it = args.find(key);
    return it != args.end() && it->is_number_integer() ? it->get<int>() : def;
}

std::string TUiEvent::Text(const char* key) const {
    auto it = args.find(key);
    return it != args.end() && it->is_string() ? it->get<std::string>() : std::string();
}

TSessionCore::TSessionCore(TUniSession& o, TSessionStart s) : owner(o), start(std::move(s)) {}

void TSessionCore::Register(TUniControl& c) {
    c.id_ = nextId++;
    controls[c.id_] = &c;
    created.push_back(c.id_);
}

void TSessionCore::CheckClick(const TUniControl& c) const {
    auto it = clickChecks.find(&c);
    if (it == clickChecks.end()) return;
    for (const std::function<void()>& check : it->second) check();
}

void TSessionCore::Unregister(TUniControl& c) {
    clickChecks.erase(&c);
    controls.erase(c.id_);
    refreshers.erase(c.id_);
    if (c.known_) destroyed.push_back(c.id_);
    if (mainForm == &c) mainForm = nullptr;
    for (auto it = instances.begin(); it != instances.end();)
        it = it->second == &c ? instances.erase(it) : std::next(it);
}

void TSessionCore::Touch(TUniControl& c) {
    if (c.touched_) return;
    c.touched_ = true;
    touched.push_back(c.id_);
}

TUniControl* TSessionCore::Find(int id) const {
    auto it = controls.find(id);
    return it == controls.end() ? nullptr : it->second;
}

TUniControl* TSessionCore::FindByName(std::string_view name) const {
    for (auto& f : forms) {
        if (f->Name() == name) return f.get();
        if (TUniControl* c = f->FindControl(name)) return c;
    }
    return nullptr;
}

TUniForm* TSessionCore::TopModal() const {
    TUniForm* top = nullptr;
    for (auto& f : forms)
        if (f->Visible && f->modal_ && (!top || f->z_ > top->z_)) top = f.get();
    return top;
}

bool TSessionCore::Addressable(const TUniControl& c) const { return c.Usable(); }

void TSessionCore::Showing(TUniForm& f) {
    f.z_ = ++zCounter;
    Touch(f);
    // A form shown while a message box waits goes under it, a modal dialog as well as a
    // screen (a box raised as the screen was made; a dialog opened by the answer to one box
    // while an earlier box still stands): the user reads and answers the box before the
    // form can be used, and the box's buttons are never covered. A later box goes over the
    // earlier ones; other modal forms (pickers, dialogs) keep the order they were shown in.
    if (dynamic_cast<const detail::TMessageForm*>(&f)) return;
    std::vector<TUniForm*> waiting;
    for (auto& other : forms)
        if (other.get() != &f && other->Visible && dynamic_cast<const detail::TMessageForm*>(other.get()))
            waiting.push_back(other.get());
    std::sort(waiting.begin(), waiting.end(), [](TUniForm* a, TUniForm* b) { return a->z_ < b->z_; });
    for (TUniForm* modal : waiting) {
        modal->z_ = ++zCounter;
        Touch(*modal);
    }
}

void TSessionCore::Closed(TUniForm& f, TCloseAction action) {
    closed.emplace_back(f.Id(), action);
    if (&f == mainForm) restart = true;
}

void TSessionCore::Release(TUniControl& c) {
    c.released_ = true;
    released.push_back(c.id_);
}

std::string TSessionCore::RandomHex(size_t bytes) { return tallyra::RandomHex(bytes, false); }

std::string TSessionCore::ServeFile(const std::filesystem::path& file, std::string name, bool inlineView) {
    std::error_code ec;
    if (!cacheCreated) return {};
    auto folder = std::filesystem::weakly_canonical(start.cacheFolder, ec).string();
    auto path = std::filesystem::weakly_canonical(file, ec);
    if (ec || !std::filesystem::is_regular_file(path, ec)) return {};
    std::string p = path.string();
    if (p.size() <= folder.size() + 1 || p.compare(0, folder.size(), folder) != 0 || p[folder.size()] != '/') return {};
    std::string token = RandomHex(16);
    files[token] = {path, std::move(name), inlineView};
    fileOrder.push_back(token);
    TrimServedFiles();
    return token;
}

bool TSessionCore::ShownInFrame(const std::filesystem::path& file) const {
    for (const auto& [id, control] : controls)
        if (auto* frame = dynamic_cast<const TUniPdfFrame*>(control);
            frame && !frame->File().empty() && std::filesystem::weakly_canonical(frame->File()) == file)
            return true;
    return false;
}

void TSessionCore::TrimServedFiles() {
    const std::filesystem::path cache = std::filesystem::weakly_canonical(start.cacheFolder);
    // The newest file stays whatever else is shown: its answer is on its way to the browser.
    for (auto it = fileOrder.begin(); fileOrder.size() > kMaxServedFiles && std::next(it) != fileOrder.end();) {
        const std::filesystem::path path = files.at(*it).path;
        if (ShownInFrame(path)) {
            ++it;
            continue;
        }
        files.erase(*it);
        it = fileOrder.erase(it);
        const bool servedAgain =
            std::any_of(files.begin(), files.end(), [&](const auto& entry) { return entry.second.path == path; });
        if (servedAgain) continue;
        std::error_code ec;
        std::filesystem::remove(path, ec);
        // Exports lie in a folder of their own below the cache folder; it goes once empty.
        const std::filesystem::path folder = path.parent_path();
        if (folder != cache && std::filesystem::is_empty(folder, ec)) std::filesystem::remove(folder, ec);
    }
}

std::optional<TServedFile> TSessionCore::FindFile(const std::string& token) const {
    auto it = files.find(token);
    if (it == files.end()) return std::nullopt;
    return it->second;
}

void TSessionCore::Guard(const std::function<void()>& handler) {
    try {
        handler();
        return;
    } catch (const SilentAbort&) {
        return;
    } catch (const TBiTextError& e) {
        // A refusal of the user's input, not a fault: shown in the session's language and
        // kept out of the error log.
        try {
            MessageDlg(e.Text(owner.RTL()), mtError, {mrOk});
        } catch (const std::exception& again) {
            owner.LogError(again.what());
        }
    } catch (const std::exception& e) {
        // A fault, not a refusal: its words (a database's, a library's, the program's own
        // notes) stay in the log, and the user reads what happened in their language. One
        // the layers above know (a row another user changed) is told in its own words.
        owner.LogError(e.what());
        const std::optional<std::string> known = FaultWords(e, owner.RTL());
        try {
            MessageDlg(known ? *known : FailureText().Text(owner.RTL()), mtError, {mrOk});
        } catch (const std::exception& again) {
            owner.LogError(again.what());
        }
    }
}

const std::string& TSessionCore::DescribeInPlace(TUniControl& c) {
    described.Clear();
    c.Describe(described);
    describedText.clear();
    described.WriteTo(describedText, &describedSpans);
    return describedText;
}

// Written into room kept from the last control, and copied out at its own size.
std::string TSessionCore::DescribeText(TUniControl& c) { return DescribeInPlace(c); }

void TSessionCore::Sent(int id, std::string description) {
    if (TUniControl* c = Find(id)) {
        c->sent_ = std::move(description);
        c->sentSpans_.clear();
        c->known_ = true;
    }
}

json TSessionCore::DescribeJson(TUniControl& c) {
    described.Clear();
    c.Describe(described);
    return described.ToJson();
}

json TSessionCore::Start() {
    TEventScope scope(owner);
    StartForms();
    return Answer();
}

std::string TSessionCore::StartText(const json& more) {
    TEventScope scope(owner);
    StartForms();
    return AnswerText(more);
}

void TSessionCore::StartForms() {
    sessionChanged = true;
    Guard([&] { owner.OnCreate(); });
    Guard([&] {
        if (std::unique_ptr<TUniForm> form = owner.CreateMainForm()) {
            mainForm = form.get();
            forms.push_back(std::move(form));
            mainForm->Show();
        }
    });
    Settle();
}

void TSessionCore::ApplyValues(const json& values) {
    if (!values.is_object()) return;
    for (auto& [key, value] : values.items()) {
        TUniControl* c = Find(std::atoi(key.c_str()));
        if (!c || !value.is_object()) continue;
        bool accepted = c->Usable() && !c->ReadOnlyNow() && c->ApplyValue(value);
        if (!accepted || std::exchange(c->echo_, false)) {
            // Refused: the browser gets all the server's values of the control again.
            c->sent_.clear();
            c->sentSpans_.clear();
            Touch(*c);
            continue;
        }
        // Accepted: the browser already shows this value, so it is not echoed back.
        if (c->known_) {
            c->sent_ = DescribeInPlace(*c);
            c->sentSpans_ = describedSpans;
        }
    }
}

json TSessionCore::Event(const json& request) {
    TEventScope scope(owner);
    RunEvent(request);
    return Answer();
}

std::string TSessionCore::EventText(const json& request, const json& more) {
    TEventScope scope(owner);
    RunEvent(request);
    return AnswerText(more);
}

void TSessionCore::RunEvent(const json& request) {
    if (auto v = request.find("values"); v != request.end()) ApplyValues(*v);
    auto ev = request.find("ev");
    if (ev != request.end() && ev->is_object()) {
        int id = ev->value("id", 0);
        std::string type = ev->value("type", "");
        TUniControl* c = Find(id);
        if (c && Addressable(*c) && c->HandlesEvent(type)) {
            TUiEvent event{type, *ev};
            Guard([&] {
                if (type == "key") {
                    TKeyEvent key = event.Key();
                    TUniForm& form = c->OwnerForm();
                    if (&form != c && form.KeyPreview && form.OnKeyDown) {
                        form.OnKeyDown(key);
                        if (key.Handled) return;
                    }
                    c->KeyDown(key);
                    // A key no handler took presses the button whose caption names it.
                    if (!key.Handled) form.PressShortcut(key);
                    return;
                }
                c->HandleEvent(event);
            });
        } else if (c) {
            Touch(*c);  // the browser's picture of the control was out of date
        }
    }
    Settle();
}

json TSessionCore::Rows(int gridId, int first, int count) {
    TEventScope scope(owner);
    auto* grid = dynamic_cast<TUniDBGrid*>(Find(gridId));
    json rows;
    if (grid && grid->Showing()) {
        Guard([&] {
            grid->Refresh();
            rows = {{"op", "rows"}, {"id", gridId}};
            grid->WriteRows(rows, first, count);
            grid->windowStart_ = rows["start"].get<int>();
            grid->windowCount_ = int(rows["rows"].size());
        });
    }
    json answer = Answer();
    if (!rows.is_null()) answer["ops"].push_back(std::move(rows));
    return answer;
}

namespace {
// Whether the bytes are what their extension says, for the kinds that can be told apart.
bool ContentMatches(const std::string& ext, const std::string& b) {
    auto starts = [&](std::string_view sig) { return b.size() >= sig.size() && b.compare(0, sig.size(), sig) == 0; };
    if (ext == ".png") return starts("\x89PNG\r\n\x1a\n");
    if (ext == ".jpg" || ext == ".jpeg") return starts("\xff\xd8\xff");
    if (ext == ".gif") return starts("GIF87a") || starts("GIF89a");
    if (ext == ".bmp") return starts("BM");
    if (ext == ".pdf") return starts("%PDF-");
    if (ext == ".zip" || ext == ".xlsx" || ext == ".docx") return starts("PK\x03\x04");
    return true;
}

std::string SafeExtension(const std::string& fileName) {
    std::string ext = std::filesystem::path(fileName).extension().string();
    ext = LowerAscii(ext);
    if (ext.size() > 10) return {};
    for (size_t i = 1; i < ext.size(); ++i)
        if (!std::isalnum((unsigned char)ext[i])) return {};
    return ext;
}

// A size as the user reads it: bytes below one KB, whole KB above.
std::string SizeText(uint64_t bytes, bool arabic) {
    if (bytes < 1024) return std::to_string(bytes) + (arabic ? " بايت" : " bytes");
    return std::to_string(bytes / 1024) + (arabic ? " ك.ب" : " KB");
}
}  // namespace

json TSessionCore::Upload(int widgetId, const std::string& fileName, const std::string& bytes) {
    TEventScope scope(owner);
    auto* upload = dynamic_cast<TUniFileUpload*>(Find(widgetId));
    if (upload && Addressable(*upload)) {
        Guard([&] {
            bool ar = rtl;
            std::string ext = SafeExtension(fileName);
            const auto& allowed = upload->Extensions();
            std::string error;
            if (bytes.size() > upload->MaxFileSize)
                error =
                    (ar ? "حجم الملف أكبر من " : "The file is larger than ") + SizeText(upload->MaxFileSize, ar) + ".";
            else if (!allowed.empty() && std::find(allowed.begin(), allowed.end(), ext) == allowed.end())
                error = ar ? "هذا النوع من الملفات غير مقبول." : "This kind of file is not accepted.";
            else if (!ContentMatches(ext, bytes))
                error = ar ? "محتوى الملف لا يطابق نوعه." : "The file's content does not match its kind.";
            if (!error.empty()) {
                if (upload->OnError)
                    upload->OnError(error);
                else
                    MessageDlg(upload->Texts.UploadError + ": " + error, mtError, {mrOk});
                return;
            }
            auto folder = owner.CacheFolder() / "uploads";
            std::filesystem::create_directories(folder);
            auto path = folder / (RandomHex(16) + ext);
            std::ofstream out(path, std::ios::binary);
            out.write(bytes.data(), std::streamsize(bytes.size()));
            out.close();
            if (!out) throw std::runtime_error("cannot write the upload " + path.string());
            TUploadedFile file{path, std::filesystem::path(fileName).filename().string(), ext, bytes.size()};
            if (upload->OnCompleted) upload->OnCompleted(file);
        });
    }
    Settle();
    return Answer();
}

std::unordered_map<int, uint64_t> TSessionCore::UploadLimits() const {
    std::unordered_map<int, uint64_t> limits;
    for (const auto& [id, control] : controls)
        if (auto* upload = dynamic_cast<const TUniFileUpload*>(control); upload && Addressable(*upload))
            limits[id] = upload->MaxFileSize;
    return limits;
}

bool TSessionCore::ActivateTop() {
    TUniForm* top = nullptr;
    for (auto& f : forms)
        if (f->Visible && (!top || f->z_ > top->z_)) top = f.get();
    if (!top || top->Id() == activeId) return false;
    activeId = top->Id();
    if (!top->OnActivate) return false;
    Guard([top] { top->OnActivate(); });
    return true;
}

void TSessionCore::Settle() {
    std::vector<int> toFree;
    for (int round = 0; round < 100; ++round) {
        if (closed.empty()) {
            // What the activated form does may close or show forms in turn.
            if (ActivateTop()) continue;
            break;
        }
        auto batch = std::move(closed);
        closed.clear();
        for (auto [id, action] : batch) {
            auto* form = dynamic_cast<TUniForm*>(Find(id));
            if (!form) continue;
            if (form->onModalResult_) {
                auto callback = std::move(form->onModalResult_);
                form->onModalResult_ = nullptr;
                TModalResult result = form->modalResult_;
                Guard([&] { callback(result); });
            }
            if (action == caFree) toFree.push_back(id);
        }
    }
    for (int id : std::exchange(released, {})) {
        TUniControl* c = Find(id);
        if (!c || !c->parent_) continue;
        auto& owned = c->parent_->owned_;
        auto it = std::find_if(owned.begin(), owned.end(), [c](auto& p) { return p.get() == c; });
        if (it != owned.end()) owned.erase(it);
    }
    for (int id : toFree) {
        auto it = std::find_if(forms.begin(), forms.end(), [id](auto& f) { return f->Id() == id; });
        if (it == forms.end() || (*it)->Visible) continue;  // shown again by a callback
        std::unique_ptr<TUniForm> form = std::move(*it);
        forms.erase(it);
        form.reset();
    }
}

namespace {
// The properties that changed; removed ones become null (the browser's default).
json Diff(const json& before, const json& after) {
    json changed = json::object();
    for (auto& [key, value] : after.items()) {
        auto it = before.find(key);
        if (it == before.end() || *it != value) changed[key] = value;
    }
    for (auto& [key, value] : before.items())
        if (!after.contains(key)) changed[key] = nullptr;
    return changed;
}

// The tree of a description sent as text; nothing sent reads as no property.
json ParsedDescription(const std::string& text) { return text.empty() ? json::object() : json::parse(text); }

// Where the JSON value that starts at `at` ends; npos when the text is not one the
// description writer leaves (blanks, a cut text).
size_t ValueEnd(std::string_view text, size_t at) {
    int depth = 0;
    for (size_t i = at; i < text.size(); ++i) {
        switch (text[i]) {
            case '"': {
                // Texts are most of a description: the closing quote is looked for, not walked to.
                const size_t open = i;
                for (;;) {
                    const size_t close = text.find('"', i + 1);
                    if (close == std::string_view::npos) return std::string_view::npos;
                    size_t escapes = 0;
                    while (close - escapes > open + 1 && text[close - escapes - 1] == '\\') ++escapes;
                    i = close;
                    if (escapes % 2 == 0) break;
                }
                if (depth == 0) return i + 1;
                break;
            }
            case '{':
            case '[':
                ++depth;
                break;
            case '}':
            case ']':
                if (depth == 0) return i;
                if (--depth == 0) return i + 1;
                break;
            case ',':
                if (depth == 0) return i;
                break;
            case ' ':
            case '\n':
            case '\t':
            case '\r':
                return std::string_view::npos;
            default:
                break;
        }
    }
    return std::string_view::npos;
}

// A description's members: where their names and values lie in its text, in the order
// written (a text's writer records them as it writes, TDescription::WriteTo).
class TMembers {
public:
    TMembers(std::string_view text, const TMemberSpans& spans) : text_(text), spans_(spans) {}
    size_t size() const { return spans_.size(); }
    std::string_view Name(size_t i) const {
        const TMemberSpan& s = spans_[i];
        return text_.substr(s.name, s.value - 2 - s.name);
    }
    std::string_view Value(size_t i) const {
        const TMemberSpan& s = spans_[i];
        return text_.substr(s.value, s.end - s.value);
    }

private:
    std::string_view text_;
    const TMemberSpans& spans_;
};

// Whether every span lies in the text where a member's name and value would: spans kept
// with another text than this are not trusted.
bool SpansFit(std::string_view text, const TMemberSpans& spans) {
    for (const TMemberSpan& s : spans)
        if (!(s.name >= 2 && s.name + 2 <= s.value && s.value < s.end && s.end < text.size() &&
              text[s.name - 1] == '"' && text[s.value - 2] == '"' && text[s.value - 1] == ':'))
            return false;
    return true;
}

// Reads where a text's members lie into spans; false unless the text is an object written
// as the description writer writes one (no blanks, plain names in increasing order), which
// the caller then reads as a tree.
bool ReadMemberSpans(std::string_view text, TMemberSpans& spans) {
    spans.clear();
    if (text.empty() || text == "{}") return true;
    if (text.front() != '{') return false;
    std::string_view last;
    for (size_t i = 1; i < text.size();) {
        if (text[i] != '"') return false;
        const size_t nameEnd = text.find('"', i + 1);
        if (nameEnd == std::string_view::npos) return false;
        const std::string_view name = text.substr(i + 1, nameEnd - i - 1);
        if (name.find('\\') != std::string_view::npos) return false;
        if (!spans.empty() && !(last < name)) return false;
        if (nameEnd + 1 >= text.size() || text[nameEnd + 1] != ':') return false;
        const size_t valueStart = nameEnd + 2, valueEnd = ValueEnd(text, valueStart);
        if (valueEnd == std::string_view::npos || valueEnd == valueStart || valueEnd >= text.size()) return false;
        spans.push_back({uint32_t(i + 1), uint32_t(valueStart), uint32_t(valueEnd)});
        last = name;
        if (text[valueEnd] == '}') return valueEnd + 1 == text.size();
        if (text[valueEnd] != ',') return false;
        i = valueEnd + 1;
    }
    return false;
}

// The text's members: from the spans kept with it where they fit it, else read from the
// text into the thread's room (kept from one control to the next: every control an event
// changed is read twice); null when the text is not as the description writer writes one.
thread_local TMemberSpans wasRoom, isRoom;
std::optional<TMembers> MembersOf(std::string_view text, const TMemberSpans* kept, TMemberSpans& room) {
    if (kept && !kept->empty() && SpansFit(text, *kept)) return TMembers(text, *kept);
    if (!ReadMemberSpans(text, room)) return std::nullopt;
    return TMembers(text, room);
}

// Whether two texts of one member's value, as the description writer writes them, hold the
// same value. A text is written one way only, so two texts of strings differ in their
// values when they differ at all; numbers and trees are compared as read (24 and 24.0).
bool SameValue(std::string_view before, std::string_view after) {
    if (before == after) return true;
    if (before.front() == '"' && after.front() == '"') return false;
    return json::parse(before) == json::parse(after);
}

}  // namespace

// The changes written as the text of an object, the members' texts copied as they were
// written (in the order of their names, as a tree is dumped): a member whose value's text
// is the same is the same, and a page whose cards show other items changes a few texts of
// every card, none of them read into a tree. "{}" when nothing changed; texts not as the
// description writer leaves them are compared as trees.
void AppendDescriptionDiff(const std::string& before, const std::string& after, std::string& out) {
    AppendDescriptionDiff(before, nullptr, after, nullptr, out);
}

void AppendDescriptionDiff(const std::string& before, const TMemberSpans* beforeSpans, const std::string& after,
                           const TMemberSpans* afterSpans, std::string& out) {
    const std::optional<TMembers> was = MembersOf(before, beforeSpans, wasRoom),
                                  is = MembersOf(after, afterSpans, isRoom);
    if (!was || !is) {
        out += Diff(ParsedDescription(before), ParsedDescription(after))
                   .dump(-1, ' ', false, json::error_handler_t::replace);
        return;
    }
    out += '{';
    bool first = true;
    const auto member = [&](std::string_view name, std::string_view value) {
        if (!first) out += ',';
        first = false;
        out += '"';
        out.append(name);
        out += "\":";
        out.append(value);
    };
    size_t w = 0;
    for (size_t i = 0; i < is->size(); ++i) {
        const std::string_view name = is->Name(i), value = is->Value(i);
        for (; w < was->size() && was->Name(w) < name; ++w) member(was->Name(w), "null");
        const bool known = w < was->size() && was->Name(w) == name;
        if (!known || !SameValue(was->Value(w++), value)) member(name, value);
    }
    for (; w < was->size(); ++w) member(was->Name(w), "null");
    out += '}';
}

std::string DescriptionDiffText(const std::string& before, const std::string& after) {
    std::string out;
    AppendDescriptionDiff(before, after, out);
    return out;
}

// A created control's op: its description is kept apart, so that the text answer can write
// it and then move it into what the browser was sent, with no copy.
struct TNewOp {
    int id;
    const std::string* type;
    int parent;
    std::string p;
};

// The ops in the order the browser applies them: the session, removals, new controls, then
// changes, rows, the extra ops, focus and reload.
struct TSessionCore::TAnswerOps {
    std::vector<json> head;
    // The removed controls' ids: a page of cards replaced removes dozens at once, and each
    // op is written straight as text rather than built as a tree of its own.
    std::vector<int> removed;
    std::vector<TNewOp> created;
    // The controls' changes, each as the text of its changed members, written one after
    // the other into one text.
    struct TSetOp {
        int id;
        size_t at, size;
    };
    std::vector<TSetOp> changed;
    std::string changedText;
    std::vector<json> tail;
};

TSessionCore::TAnswerOps TSessionCore::CollectOps() {
    for (int id : std::vector<int>(refreshers.begin(), refreshers.end()))
        if (TUniControl* c = Find(id); c && !c->released_) Guard([&] { c->Refresh(); });

    TAnswerOps ops;
    if (sessionChanged) {
        ops.head.push_back({{"op", "session"}, {"rtl", rtl}, {"theme", theme}});
        sessionChanged = false;
    }
    ops.removed = std::exchange(destroyed, {});
    std::vector<int> createdIds = std::exchange(created, {});
    ops.created.reserve(createdIds.size());
    for (int id : createdIds) {
        TUniControl* c = Find(id);
        if (!c) continue;
        c->touched_ = false;
        ops.created.push_back(TNewOp{id, &c->type_, c->parent_ ? c->parent_->id_ : 0, DescribeText(*c)});
    }
    std::vector<json> rowPushes;
    for (int id : std::exchange(touched, {})) {
        TUniControl* c = Find(id);
        if (!c || !c->touched_) continue;
        c->touched_ = false;
        // Described in the session's room and copied into the room of what was sent before:
        // a page of cards changing their texts allocates nothing for it.
        const std::string& p = DescribeInPlace(*c);
        std::string& before = c->sent_;
        c->known_ = true;
        // Most controls touched by an event show what they showed: their texts are the same.
        if (p == before) continue;
        const size_t at = ops.changedText.size();
        AppendDescriptionDiff(before, &c->sentSpans_, p, &describedSpans, ops.changedText);
        before = p;
        // A control that changed once mostly changes again (a card of a pager): where its
        // members lie is kept, and its next change reads neither text.
        c->sentSpans_ = describedSpans;
        const std::string_view changed = std::string_view(ops.changedText).substr(at);
        // A grid whose data version changed sends its window's rows again.
        if (auto* grid = dynamic_cast<TUniDBGrid*>(c);
            grid && grid->windowCount_ > 0 && changed != "{}" && json::parse(changed).contains("dv")) {
            json rows = {{"op", "rows"}, {"id", id}};
            Guard([&] { grid->WriteRows(rows, grid->windowStart_, grid->windowCount_); });
            rowPushes.push_back(std::move(rows));
        }
        if (changed == "{}")
            ops.changedText.resize(at);
        else
            ops.changed.push_back({id, at, changed.size()});
    }
    for (json& r : rowPushes) ops.tail.push_back(std::move(r));
    for (json& op : std::exchange(extraOps, {})) ops.tail.push_back(std::move(op));
    if (focusId && Find(focusId)) ops.tail.push_back({{"op", "focus"}, {"id", focusId}});
    focusId = 0;
    if (restart) ops.tail.push_back({{"op", "reload"}});
    return ops;
}

json TSessionCore::Answer() {
    TAnswerOps collected = CollectOps();
    json ops = json::array();
    for (json& op : collected.head) ops.push_back(std::move(op));
    for (int id : collected.removed) ops.push_back({{"op", "del"}, {"id", id}});
    for (TNewOp& created : collected.created) {
        json& op = ops.emplace_back(json::object());
        op["op"] = "new";
        op["id"] = created.id;
        op["t"] = *created.type;
        op["pa"] = created.parent;
        op["p"] = ParsedDescription(created.p);
        Sent(created.id, std::move(created.p));
    }
    for (const auto& set : collected.changed)
        ops.push_back({{"op", "set"},
                       {"id", set.id},
                       {"p", json::parse(std::string_view(collected.changedText).substr(set.at, set.size))}});
    for (json& op : collected.tail) ops.push_back(std::move(op));
    return {{"ops", std::move(ops)}};
}

namespace {

// Appends JSON text to one string as json::dump(-1, ' ', false, replace) writes it: members
// in the order of their names, no blanks, invalid UTF-8 replaced.
class TJsonText {
public:
    explicit TJsonText(std::string& out)
        : out_(out),
          serializer_(nlohmann::detail::output_adapter<char, std::string>(out), ' ', json::error_handler_t::replace) {}
    void Value(const json& v) { serializer_.dump(v, false, false, 0); }
    void Raw(std::string_view text) { out_.append(text); }
    void Number(int n) {
        char digits[16];
        out_.append(digits, std::to_chars(digits, digits + sizeof digits, n).ptr);
    }
    // A text that needs no escaping is written as it is; any other goes through the serializer.
    void Text(const std::string& text) {
        const bool plain = std::all_of(text.begin(), text.end(), [](char c) {
            return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
        });
        if (!plain) return Value(json(text));
        out_ += '"';
        out_ += text;
        out_ += '"';
    }

private:
    std::string& out_;
    nlohmann::detail::serializer<json> serializer_;
};

}  // namespace

std::string TSessionCore::AnswerText(const json& more) {
    TAnswerOps ops = CollectOps();
    std::string out;
    // About what a control's op takes, so that a first page grows the buffer seldom.
    out.reserve(256 + 200 * ops.created.size() + 20 * ops.removed.size() + 100 * (ops.head.size() + ops.tail.size()) +
                32 * ops.changed.size() + ops.changedText.size());
    TJsonText text(out);
    text.Raw("{\"ops\":[");
    bool first = true;
    auto next = [&] {
        if (!first) text.Raw(",");
        first = false;
    };
    for (const json& op : ops.head) next(), text.Value(op);
    for (int id : ops.removed) {
        next();
        text.Raw("{\"id\":");
        text.Number(id);
        text.Raw(",\"op\":\"del\"}");
    }
    // The members of a new op in the order of their names: id, op, p, pa, t.
    for (TNewOp& created : ops.created) {
        next();
        text.Raw("{\"id\":");
        text.Number(created.id);
        text.Raw(",\"op\":\"new\",\"p\":");
        text.Raw(created.p);
        text.Raw(",\"pa\":");
        text.Number(created.parent);
        text.Raw(",\"t\":");
        text.Text(*created.type);
        text.Raw("}");
        Sent(created.id, std::move(created.p));
    }
    // The members of a set op in the order of their names: id, op, p.
    for (const auto& set : ops.changed) {
        next();
        text.Raw("{\"id\":");
        text.Number(set.id);
        text.Raw(",\"op\":\"set\",\"p\":");
        text.Raw(std::string_view(ops.changedText).substr(set.at, set.size));
        text.Raw("}");
    }
    for (const json& op : ops.tail) next(), text.Value(op);
    text.Raw("]");
    for (const auto& [key, value] : more.items()) {
        if (key <= "ops") throw std::logic_error("an answer's member sorts before its ops: " + key);
        text.Raw(",");
        text.Text(key);
        text.Raw(":");
        text.Value(value);
    }
    text.Raw("}");
    return out;
}

std::string CssColor(TColor c) {
    // Red is the low byte, as the colour constants keep it. Written by hand: a page of cards
    // writes a few hundred colours, and the formatted print was the costliest part of each.
    static constexpr char kHex[] = "0123456789abcdef";
    std::string css(7, '#');
    for (int byte = 0; byte < 3; ++byte) {
        const unsigned v = (unsigned(c) >> (8 * byte)) & 0xFFu;
        css[size_t(1 + 2 * byte)] = kHex[v >> 4];
        css[size_t(2 + 2 * byte)] = kHex[v & 0xFu];
    }
    return css;
}

bool IsValidDate(int32_t v) {
    int y = v / 10000, m = v / 100 % 100, d = v % 100;
    if (y < 1 || y > 9999 || m < 1 || m > 12 || d < 1) return false;
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    return d <= days[m - 1] + (m == 2 && leap ? 1 : 0);
}

}  // namespace detail
}  // namespace tallyra::ui
