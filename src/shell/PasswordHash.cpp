#include "shell/PasswordHash.h"

#include <sodium.h>

#include <mutex>
#include <stdexcept>

namespace tallyra {
namespace {

void InitSodium() {
    static std::once_flag once;
    std::call_once(once, [] {
        if (sodium_init() < 0) throw std::runtime_error("The password library could not be initialised");
    });
}

}  // namespace

std::string HashPassword(std::string_view password) {
    InitSodium();
    char out[crypto_pwhash_STRBYTES];
    // The interactive limits keep a login under a tenth of a second on a server.
    if (crypto_pwhash_str(out, password.data(), password.size(), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                          crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0) {
        throw std::runtime_error("Not enough memory to hash a password");
    }
    return std::string(out);
}

bool VerifyPassword(std::string_view storedHash, std::string_view password) {
    if (!IsPasswordHash(storedHash) || storedHash.size() >= crypto_pwhash_STRBYTES) return false;
    InitSodium();
    const std::string stored(storedHash);  // the library reads a NUL-terminated text
    return crypto_pwhash_str_verify(stored.c_str(), password.data(), password.size()) == 0;
}

bool IsPasswordHash(std::string_view stored) { return stored.rfind("$argon2id$", 0) == 0; }

}  // namespace tallyra
