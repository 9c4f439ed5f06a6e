#include "shell/LoginThrottle.h"

#include <algorithm>

#include "common/AppLog.h"

namespace tallyra {

using TimePoint = std::chrono::steady_clock::time_point;

TLoginGate::TLoginGate(TLoginThrottle* owner, std::string pairKey, std::string nameKey, std::string addressKey,
                       bool allowed, TimePoint at)
    : owner_(owner),
      pairKey_(std::move(pairKey)),
      nameKey_(std::move(nameKey)),
      addressKey_(std::move(addressKey)),
      allowed_(allowed),
      at_(at) {}

TLoginGate::TLoginGate(TLoginGate&& other) noexcept
    : owner_(other.owner_),
      pairKey_(std::move(other.pairKey_)),
      nameKey_(std::move(other.nameKey_)),
      addressKey_(std::move(other.addressKey_)),
      allowed_(other.allowed_),
      at_(other.at_) {
    other.owner_ = nullptr;
}

void TLoginGate::Succeeded() {
    if (owner_ && allowed_) owner_->Forget(*this);
    owner_ = nullptr;
}

TLoginThrottle::TLoginThrottle(Clock clock, TLoginLimits limits)
    : clock_(clock ? std::move(clock) : Clock([] { return std::chrono::steady_clock::now(); })), limits_(limits) {}

TLoginThrottle& TLoginThrottle::Process() {
    static TLoginThrottle throttle;
    return throttle;
}

void TLoginThrottle::Prune(TCounter& c, TimePoint now) const {
    while (!c.failures.empty() && now - c.failures.front() >= limits_.window) c.failures.pop_front();
}

// Counters of names and addresses nobody tried for a window are dropped, so that a flood
// of invented names does not grow the maps without end.
void TLoginThrottle::SweepIdle(TimePoint now) {
    for (auto* map : {&pairs_, &names_, &addresses_}) {
        for (auto it = map->begin(); it != map->end();) {
            Prune(it->second, now);
            if (it->second.failures.empty() && it->second.lockedUntil <= now)
                it = map->erase(it);
            else
                ++it;
        }
    }
}

TLoginGate TLoginThrottle::Begin(TLoginKind kind, std::string_view userName, std::string_view clientAddress) {
    const std::string nameKey = std::string(kind == TLoginKind::Staff ? "S:" : "C:") + std::string(userName);
    const std::string addressKey(clientAddress);
    const std::string pairKey = nameKey + "\n" + addressKey;

    std::lock_guard lock(mutex_);
    const TimePoint now = clock_();
    if (++calls_ % 1024 == 0) SweepIdle(now);
    TCounter& pair = pairs_[pairKey];
    TCounter& name = names_[nameKey];
    TCounter& address = addresses_[addressKey];
    for (TCounter* c : {&pair, &name, &address}) Prune(*c, now);

    // A much-guessed name is slowed only for the addresses that have failed on it
    // themselves: guessers spread over many addresses cannot keep its owner out.
    const bool nameSlowed = int(name.failures.size()) >= limits_.nameFailures && !pair.failures.empty() &&
                            now - name.lastTry < limits_.nameInterval;
    if (pair.lockedUntil > now || address.lockedUntil > now || nameSlowed)
        return TLoginGate(this, pairKey, nameKey, addressKey, false, now);

    // The try counts as a failure until it succeeds.
    for (TCounter* c : {&pair, &name, &address}) c->failures.push_back(now);
    name.lastTry = now;
    if (int(pair.failures.size()) >= limits_.pairFailures) {
        pair.lockedUntil = now + limits_.pairLock;
        WriteAppLogQuietly("Login locked for " + std::string(userName) + " from " + addressKey);
    }
    if (int(address.failures.size()) >= limits_.addressFailures && address.lockedUntil <= now) {
        address.lockedUntil = now + limits_.addressLock;
        WriteAppLogQuietly("Login locked for every name from " + addressKey);
    }
    if (int(name.failures.size()) == limits_.nameFailures)
        WriteAppLogQuietly("Login slowed for " + std::string(userName) + " from the addresses failing on it");
    return TLoginGate(this, pairKey, nameKey, addressKey, true, now);
}

void TLoginThrottle::Forget(const TLoginGate& gate) {
    std::lock_guard lock(mutex_);
    auto dropOne = [&](std::map<std::string, TCounter>& map, const std::string& key) {
        auto it = map.find(key);
        if (it == map.end()) return;
        auto& f = it->second.failures;
        auto at = std::find(f.rbegin(), f.rend(), gate.at_);
        if (at != f.rend()) f.erase(std::next(at).base());
    };
    dropOne(names_, gate.nameKey_);
    dropOne(addresses_, gate.addressKey_);
    // The right password from this address clears its pair entirely.
    auto pair = pairs_.find(gate.pairKey_);
    if (pair != pairs_.end()) {
        pair->second.failures.clear();
        pair->second.lockedUntil = {};
    }
}

void TLoginThrottle::Clear() {
    std::lock_guard lock(mutex_);
    pairs_.clear();
    names_.clear();
    addresses_.clear();
}

std::string TooManyAttemptsText(bool arabic) {
    return arabic ? "محاولات فاشلة كثيرة؛ حاول لاحقاً." : "Too many failed attempts; try again later.";
}

}  // namespace tallyra
