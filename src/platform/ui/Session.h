#pragma once
// A browser session: its forms and widgets, its language and theme, its cache folder. The
// program's session module derives from TUniSession. Events of one session run one at a
// time; while one runs, CurrentSession() on that thread is the session.
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <typeinfo>
#include <string>
#include <typeindex>
#include <vector>

#include "platform/ui/Form.h"

namespace tallyra::ui {

namespace detail {
class TSessionCore;
class TEventScope;
}  // namespace detail

// What a new session is told when it starts.
struct TSessionStart {
    std::string clientAddress;           // the socket's peer address
    std::filesystem::path cacheFolder;   // this session's own folder under the program's temp/
    std::string setupKey = {};           // the installation's setup key, when the page gave one
    bool forwarded = false;              // the page came through a proxy (Forwarded, X-Forwarded-For)
};

class TUniSession {
public:
    explicit TUniSession(TSessionStart start);
    virtual ~TUniSession();
    TUniSession(const TUniSession&) = delete;
    TUniSession& operator=(const TUniSession&) = delete;

    const std::string& ClientAddress() const;
    // The setup key the page gave when the session started ("" for none).
    const std::string& SetupKey() const;
    // The page came through a proxy: its peer address is the proxy's, not the client's.
    bool ClientForwarded() const;

    // The session's language: true for Arabic (forms open right to left).
    bool RTL() const;
    void SetRTL(bool rtl);

    // The look of the session's forms: one of Themes().
    const std::string& Theme() const;
    void SetTheme(std::string theme);  // unknown names are ignored
    static const std::vector<std::string>& Themes();

    // The session's instance of a form class, created on first use (one per class).
    template <class F>
    F& Form() {
        return FormOf<F>(*this);
    }
    // For session classes whose forms take the derived session.
    template <class F, class S>
    F& FormOf(S& self) {
        if (TUniForm* f = FindFormInstance(typeid(F))) return static_cast<F&>(*f);
        auto form = std::make_unique<F>(self);
        F& ref = *form;
        AdoptForm(std::move(form), typeid(F));
        return ref;
    }
    // A further form that is not the class's instance (message boxes, repeated dialogs).
    template <class F, class... A>
    F& CreateForm(A&&... args) {
        auto form = std::make_unique<F>(*this, std::forward<A>(args)...);
        F& ref = *form;
        AdoptForm(std::move(form), std::nullopt);
        return ref;
    }
    TUniForm* MainForm() const;
    // Forms now shown, lowest first.
    std::vector<TUniForm*> ShownForms() const;

    // This session's own folder for exported documents and uploads; created on first use
    // and deleted with the session.
    const std::filesystem::path& CacheFolder();
    // Offers a file of the cache folder for download under the given name. False when the
    // file is not in the cache folder.
    bool SendFile(const std::filesystem::path& file, std::string downloadName);

    // Ends the session after the current event; the browser then starts a new one.
    void Restart();
    bool RestartRequested() const;
    // Gives the session a new id (and cookie) after the current event: called at login.
    void RenewSessionId();
    bool RenewSessionIdRequested() const;

    // The page's title for this session.
    void SetTitle(std::string title);

    // Frees every form. A derived session calls this first in its destructor, so that the
    // forms' destructors still find the session's own members.
    void CloseAllForms();

protected:
    // The session's creation handler; runs on the session's thread as the first event.
    virtual void OnCreate() {}
    // The form that fills the page; none leaves the page empty.
    virtual std::unique_ptr<TUniForm> CreateMainForm() { return nullptr; }
    // Around every event (and the creation): installs per-thread services of the program.
    virtual void EnterEvent() {}
    virtual void LeaveEvent() {}
    // An exception other than the silent abort ended a handler; the user is shown its text.
    virtual void LogError(std::string_view text);

private:
    friend class detail::TSessionCore;
    friend class detail::TEventScope;
    friend class TUniControl;
    friend class TUniForm;
    TUniForm* FindFormInstance(std::type_index type) const;
    void AdoptForm(std::unique_ptr<TUniForm> form, std::optional<std::type_index> type);
    std::unique_ptr<detail::TSessionCore> core_;
};

// The session whose event runs on the calling thread; null outside events.
TUniSession* CurrentSession();

}  // namespace tallyra::ui
