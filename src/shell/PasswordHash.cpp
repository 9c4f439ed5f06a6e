#include "shell/PasswordHash.h"

#include <sodium.h>

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <thread>

namespace tallyra {
namespace {

void InitSodium() {
    static std::once_flag once;
    std::call_once(once, [] {
        if (sodium_init() < 0) throw std::runtime_error("The password library could not be initialised");
    });
}

// An argon2id hash holds 64 MiB while it runs: no more run at once than the machine has
// cores, the others wait their turn in line.
class THashSlots {
public:
    THashSlots() : free_(std::max(1u, std::thread::hardware_concurrency())) {}
    // Holds one slot for its lifetime.
    class TSlot {
    public:
        explicit TSlot(THashSlots& slots) : slots_(slots) {
            std::unique_lock lock(slots_.mutex_);
            slots_.freed_.wait(lock, [&] { return slots_.free_ > 0; });
            --slots_.free_;
        }
        ~TSlot() {
            {
                std::lock_guard lock(slots_.mutex_);
                ++slots_.free_;
            }
            slots_.freed_.notify_one();
        }
        TSlot(const TSlot&) = delete;
        TSlot& operator=(const TSlot&) = delete;

    private:
        THashSlots& slots_;
    };

private:
    std::mutex mutex_;
    std::condition_variable freed_;
    unsigned free_;
};

THashSlots& HashSlots() {
    static THashSlots slots;
    return slots;
}

}  // namespace

std::string HashPassword(std::string_view password) {
    InitSodium();
    const THashSlots::TSlot slot(HashSlots());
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
    const THashSlots::TSlot slot(HashSlots());
    return crypto_pwhash_str_verify(stored.c_str(), password.data(), password.size()) == 0;
}

bool IsPasswordHash(std::string_view stored) { return stored.rfind("$argon2id$", 0) == 0; }

}  // namespace tallyra
