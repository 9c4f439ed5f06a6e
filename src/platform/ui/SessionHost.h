#pragma once
// Serves the browser sessions on the web server: starting a session, its events, grid rows,
// uploads, downloads and pictures, and the expiry of idle sessions.
//
// One session per browser: its 128-bit random id travels in an HttpOnly, SameSite=Strict
// cookie, and every request also carries the session's anti-forgery token, which the page
// keeps in memory. Requests of one session run one at a time.
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>

#include "platform/http/WebServer.h"
#include "platform/ui/Session.h"

namespace tallyra::ui {

struct TSessionHostOptions {
    std::filesystem::path tempFolder;              // sessions' cache folders go below it
    std::chrono::seconds timeout{30 * 60};         // idle time after which a session ends
    std::chrono::seconds sweepInterval{30};
    size_t maxEventBytes = 1024 * 1024;            // one event with its values
    size_t maxUploadBytes = 64 * 1024 * 1024;      // one upload request, all its parts
    bool secureCookie = false;                     // set when the server speaks TLS
};

class TSessionHost {
public:
    using Factory = std::function<std::unique_ptr<TUniSession>(TSessionStart)>;

    // Adds the /ui/ routes to the server. The factory makes the program's session object.
    TSessionHost(http::WebServer& server, Factory factory, TSessionHostOptions options);
    ~TSessionHost();
    TSessionHost(const TSessionHost&) = delete;
    TSessionHost& operator=(const TSessionHost&) = delete;

    size_t SessionCount() const;
    // Ends the sessions idle for longer than the timeout; run by the host's own sweeper.
    void ExpireIdleSessions();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace tallyra::ui
