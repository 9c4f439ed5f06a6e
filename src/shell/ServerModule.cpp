/*
 * Prepares the web server and the session host from the program ini and the program folder, then
 * serves requests until stopped. The constructor does all the preparation and publishes the module
 * through a global pointer only at its end, so an unusable port or a refused file database throws
 * StartupError with the pointer still unset. Run freezes the registries, binds the port and
 * serves. Each session that starts gets a main module of its own.
 */
#include "shell/ServerModule.h"

#include <nlohmann/json.hpp>

#include <charconv>

#include "common/Registries.h"
#include "lib/TextUtils.h"
#include "common/UniMiscellaneousGoogleMaps.h"
#include "shell/FileDatabaseClaim.h"
#include "shell/MainMenu.h"
#include "shell/MainModule.h"
#include "platform/db/ConnectionPool.h"
#include "platform/rtl/IniFile.h"
#include "platform/rtl/ProgramFolders.h"
#include "platform/rtl/Text.h"

namespace tallyra {
namespace {
TUniServerModule* g_serverModule = nullptr;
}

TUniServerModule* UniServerModule() { return g_serverModule; }

int ReadHttpPort() {
    std::string text = TrimCopy(ReadIni("Port", "HTTP", std::to_string(kDefaultHttpPort)));
    int port = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), port);
    // The whole text must be a number: "8080x" parses as 8080 but stops before the x and is
    // refused, as is 70000 for its range.
    if (ec != std::errc() || end != text.data() + text.size() || port < 1 || port > 65535)
        throw StartupError("The value \"" + text + "\" of key \"HTTP\" in section \"Port\" of " +
                           Folders().iniFile.string() + " is not a port number (a whole number from 1 to 65535).");
    // Stores the cleaned value, so " 8080 " becomes 8080 in the ini.
    WriteIni("Port", "HTTP", std::to_string(port));
    return port;
}

TUniServerModule::TUniServerModule() {
    UniGUIServerModuleCreate();
    g_serverModule = this;
}

std::chrono::seconds ReadSessionTimeout() {
    // Zero or a negative number would leave no usable timeout, so -5 gives 30 minutes.
    long long minutes = StrToIntDef0(TrimCopy(ReadIni("Session", "Timeout", 30)));
    return std::chrono::minutes(minutes > 0 ? minutes : 30);
}

// A limit of section "Server": a positive whole number, else the default.
static size_t ReadLimit(const IniFile& ini, std::string_view key, size_t def) {
    long long v = StrToIntDef0(TrimCopy(ini.Read("Server", key, "")));
    return v > 0 ? size_t(v) : def;
}

TUniServerModule::~TUniServerModule() {
    server_->Stop();
    sessions_.reset();  // ends the sessions before the server goes
    // Cleared only when it still points here, so destroying one module cannot unpublish another.
    if (g_serverModule == this) g_serverModule = nullptr;
}

void TUniServerModule::UniGUIServerModuleCreate() {
    port_ = ReadHttpPort();
    if (const auto refusal = ClaimConfiguredFileDatabase({Folders().filesFolder, Folders().iniFile}))
        throw StartupError(refusal->english);
    http::WebServerOptions options;
    options.clientFolder = Folders().programFolder / "client";
    options.pageTitle = kPageTitle;
    options.port = port_;
    options.certFile = Folders().programFolder / "cert.pem";
    options.keyFile = Folders().programFolder / "key.pem";
    options.picturesFolder = Folders().programFolder / "imgs";
    // An address that yields no origin is skipped, and its tiles add no image source.
    for (const std::string& url : ReadMapTiles().urls)
        if (std::string origin = ui::MapTileOrigin(url); !origin.empty()) options.imageSources.push_back(origin);
    bool tls = std::filesystem::exists(options.certFile) && std::filesystem::exists(options.keyFile);
    IniFile ini(Folders().iniFile);
    options.hosts.names = http::HostList(ini.Read("Server", "Hosts", ""));
    // The option's present value is passed as the default, so a missing or non-positive key leaves
    // it unchanged.
    options.maxConnections = ReadLimit(ini, "MaxConnections", options.maxConnections);
    options.maxConnectionsPerAddress = ReadLimit(ini, "MaxConnectionsPerAddress", options.maxConnectionsPerAddress);
    server_ = std::make_unique<http::WebServer>(options);
    // Visitors borrow connections for one event at a time: no more can be busy at once
    // than handlers run.
    db::ConnectionPool::Limits pool = db::ConnectionPool::Process().GetLimits();
    pool.maxOpen = ReadLimit(ini, "SharedConnections", size_t(options.threads));
    db::ConnectionPool::Process().SetLimits(pool);
    ui::TSessionHostOptions hostOptions;
    hostOptions.tempFolder = Folders().tempFolder;
    hostOptions.timeout = ReadSessionTimeout();
    // Browsers do not return a secure cookie over plain HTTP, so it is set only when both
    // certificate and key exist.
    hostOptions.secureCookie = tls;
    hostOptions.maxAnonymousSessions = ReadLimit(ini, "MaxAnonymousSessions", hostOptions.maxAnonymousSessions);
    hostOptions.maxAnonymousPerAddress =
        ReadLimit(ini, "MaxAnonymousSessionsPerAddress", hostOptions.maxAnonymousPerAddress);
    sessions_ = std::make_unique<ui::TSessionHost>(
        *server_, [](ui::TSessionStart start) { return std::make_unique<TUniMainModule>(std::move(start)); },
        hostOptions);
    server_->Get("/api/hello", [](const http::Request&, http::Response& res) {
        res.SetHeader("Cache-Control", "no-store");
        res.SetContent(nlohmann::json{{"application", kApplicationTitle}}.dump(), "application/json");
    });
}

bool TUniServerModule::Run(const std::function<void()>& onListening) {
    // Sessions read the registries without a lock from now on.
    FreezeRegistries();
    FreezeMenuOpeners();
    // A failed bind returns false before onListening is called, so the callback can rely on the
    // port being held. The registries stay frozen either way.
    if (!server_->Bind()) return false;
    if (onListening) onListening();
    server_->Serve();
    return true;
}

void TUniServerModule::Stop() { server_->Stop(); }

}  // namespace tallyra
