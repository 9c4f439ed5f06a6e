/*
 * Decides a set-up request in two steps: the peer address against the ini's list, then the setup
 * key. The requester's address and the list's entries both pass through NormalAddress, so plain
 * string equality suffices. The ini is read on every call; no state is kept.
 */
#include "shell/DatabaseSetupAccess.h"

#include <array>
#include <vector>

#include "lib/LibraryDialogs.h"
#include "platform/rtl/IniFile.h"
#include "platform/rtl/Random.h"
#include "platform/rtl/Text.h"

namespace tallyra {
namespace {

constexpr std::string_view kSection = "DatabaseSetup";
constexpr std::string_view kLoopback = "127.0.0.1,::1";

std::string NormalAddress(std::string_view address) {
    std::string a = LowerAscii(TrimCopy(address));
    if (a.size() > 2 && a.front() == '[' && a.back() == ']') a = a.substr(1, a.size() - 2);
    // Drops the 7-character prefix only before a dotted address; "::ffff:7f00:1" stays whole.
    if (a.rfind("::ffff:", 0) == 0 && a.find('.') != std::string::npos) a = a.substr(7);
    return a;
}

std::vector<std::string> AddressList(std::string_view text) {
    std::vector<std::string> out;
    std::string current;
    for (char c : text) {
        if (c == ',' || c == ' ' || c == ';' || c == '\t') {
            // Skipping empty pieces lets "a, b" give two entries, not three.
            if (!current.empty()) out.push_back(NormalAddress(current));
            current.clear();
        } else {
            current += c;
        }
    }
    if (!current.empty()) out.push_back(NormalAddress(current));
    return out;
}


}  // namespace

bool MayConfigureDatabases(const std::filesystem::path& programIni, const TSetupRequester& requester) {
    // Set before the try: if opening the ini throws, loopback stays allowed and the key stays
    // empty.
    std::string allowed(kLoopback), key;
    try {
        IniFile ini(programIni);
        allowed = ini.Read(kSection, "AllowedAddresses", kLoopback);
        key = ini.Read(kSection, "SetupKey", "");
    } catch (const std::exception& e) {
        WriteDebugLog("Database set-up access: " + std::string(e.what()));
    }
    const std::string address = NormalAddress(requester.clientAddress);
    if (!address.empty() && !requester.forwarded) {
        for (const std::string& a : AddressList(allowed))
            if (a == address) return true;
    }
    // An ini key that is too short counts as none, so an empty one can never match.
    if (key.size() < kMinSetupKeyLength || requester.setupKey.empty()) return false;
    return SecretsEqual(requester.setupKey, key);
}

}  // namespace tallyra
