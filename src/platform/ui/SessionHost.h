#pragma once
// Serves the browser sessions on the web server: starting a session, its events, grid rows,
// uploads, downloads and pictures, and the expiry of idle sessions.
//
// One session per browser: its 128-bit random id travels in an HttpOnly, SameSite=Strict
// cookie, and every request also carries the session's anti-forgery token, which the page
// keeps in memory. Requests of one session run one at a time, from a short queue of their
// own: a waiting request holds no thread, and a session with a full queue is answered 429
// at once, so one session never delays another or the static files.
//
// Sessions nobody has logged into yet are capped, in total and per client address, so a
// client cannot fill the server's memory with empty sessions.
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string_view>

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
    size_t maxPendingPerSession = 8;               // requests queued behind the running one
    size_t maxAnonymousSessions = 2000;            // sessions without a login, in total
    size_t maxAnonymousPerAddress = 100;           // and from one client address
};

// The header by which the page hands over the installation's setup key.
inline constexpr const char* kSetupKeyHeader = "X-Tallyra-Setup-Key";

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

namespace detail {
// The checks every field of a browser request passes before the session sees it: false
// for a wrong type or a number out of range.
bool ValidEventRequest(const nlohmann::json& request);
bool ValidRowsRequest(const nlohmann::json& request);
// A sequence number: a canonical non-negative integer below 2^53 (JSON number or text).
bool ValidSequence(const nlohmann::json& seq);
bool ParseSequence(std::string_view text, int64_t& seq);
}  // namespace detail

}  // namespace tallyra::ui
