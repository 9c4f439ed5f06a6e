#pragma once
// Who may create, attach, drop or choose the installation's database: the operator at an
// address the program ini allows (the server's own computer unless it names others), or
// one who gives the installation's setup key. Everyone else reaching the server through a
// browser can use the configured database, never point the installation at another one.
//
// Program ini, section "DatabaseSetup":
//     AllowedAddresses=127.0.0.1,::1     peer addresses, separated by commas or blanks
//     SetupKey=...                       at least kMinSetupKeyLength characters; none by default
#include <filesystem>
#include <string>
#include <string_view>

namespace tallyra {

inline constexpr size_t kMinSetupKeyLength = 12;

// The browser session asking: its socket's peer address and the setup key it gave (empty
// for none; the page hands it over with the session's start). The address can be trusted
// as the operator's because the web server answers only requests that name this server as
// their Host and come from its own pages: a page of another site, even one whose name was
// pointed at this machine, never gets a session with a loopback address.
// A session that came through a proxy (its page carried Forwarded or X-Forwarded-For) has
// the proxy's address: a proxy on this machine would make every visitor the operator, so
// its address allows nothing, only the setup key does.
struct TSetupRequester {
    std::string clientAddress;
    std::string setupKey;
    bool forwarded = false;
};

// True for an allowed address (not forwarded), or a setup key equal to the ini's (compared
// in constant time). An IPv4 address seen through an IPv6 socket ("::ffff:127.0.0.1")
// counts as itself. A missing or unreadable ini allows the server's own computer only.
bool MayConfigureDatabases(const std::filesystem::path& programIni, const TSetupRequester& requester);

}  // namespace tallyra
