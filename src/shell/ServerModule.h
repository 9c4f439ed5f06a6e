#pragma once
// The process's one server module: page and application titles, the HTTP port from the
// program ini file, the web server and the routes every later layer adds to it.
//
// Program ini, section "Server" (all optional):
//     Hosts=shop.example,back.example      further names the server answers for, besides IP
//                                           addresses, "localhost" and the machine's name
//     MaxConnections, MaxConnectionsPerAddress
//     MaxAnonymousSessions, MaxAnonymousSessionsPerAddress   sessions nobody logged into
//     SharedConnections   database connections the sessions nobody logged into share
//                         (default: as many as the server's handler threads)
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/http/WebServer.h"
#include "platform/ui/SessionHost.h"

namespace tallyra {

inline constexpr const char* kPageTitle = "Tallyra web 5.0 Orvin";
inline constexpr const char* kApplicationTitle = "Tallyra web";
inline constexpr int kDefaultHttpPort = 8077;

// Thrown when the program ini file holds a value the server cannot start with.
struct StartupError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

class TUniServerModule {
public:
    // Reads the port (section "Port", key "HTTP", default 8077) and writes the value in
    // force back. Throws StartupError for a port that is not a whole number from 1 to
    // 65535, naming the ini file and the key.
    TUniServerModule();
    ~TUniServerModule();

    int Port() const { return port_; }
    http::WebServer& Server() { return *server_; }
    // Binds the port and serves until Stop(); false when the port cannot be bound.
    // onListening runs once the port takes connections, before the serving starts.
    bool Run(const std::function<void()>& onListening = {});
    void Stop();

private:
    void UniGUIServerModuleCreate();
    int port_ = kDefaultHttpPort;
    std::unique_ptr<http::WebServer> server_;
    std::unique_ptr<ui::TSessionHost> sessions_;
};

// The process's server module (set while it exists).
TUniServerModule* UniServerModule();

// Reads the port from the program ini file; exposed for tests.
int ReadHttpPort();

// The idle time after which a browser session ends: section "Session", key "Timeout",
// in minutes (30 when missing or not a positive number).
std::chrono::seconds ReadSessionTimeout();

}  // namespace tallyra
