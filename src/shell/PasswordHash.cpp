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

// The costs of a new hash: argon2id with 19 MiB, two passes and one lane (libsodium's
// argon2id always runs one), the common baseline for interactive logins. A first start and
// a login each hash once, well under a tenth of a second on a server. The costs are written
// into each hash, so hashes made with other costs still verify, and are made again with
// these at their next login (PasswordNeedsRehash).
constexpr unsigned long long kOpsLimit = 2;
constexpr size_t kMemLimit = size_t(19) * 1024 * 1024;

// An argon2id hash holds its memory while it runs: no more run at once than the machine has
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
    if (crypto_pwhash_str(out, password.data(), password.size(), kOpsLimit, kMemLimit) != 0) {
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

bool PasswordNeedsRehash(std::string_view storedHash) {
    if (!IsPasswordHash(storedHash) || storedHash.size() >= crypto_pwhash_STRBYTES) return false;
    InitSodium();
    const std::string stored(storedHash);
    return crypto_pwhash_str_needs_rehash(stored.c_str(), kOpsLimit, kMemLimit) != 0;
}

bool IsPasswordHash(std::string_view stored) { return stored.rfind("$argon2id$", 0) == 0; }

}  // namespace tallyra
