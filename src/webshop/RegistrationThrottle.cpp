#include "webshop/RegistrationThrottle.h"

#include <algorithm>

#include "common/AppLog.h"
#include "lib/TextUtils.h"
#include "platform/rtl/IniFile.h"
#include "platform/rtl/ProgramFolders.h"
#include "platform/rtl/Text.h"

namespace tallyra {

using TimePoint = std::chrono::steady_clock::time_point;

namespace {

int ReadLimit(IniFile& ini, const char* key, int def) {
    const long long v = StrToIntDef0(TrimCopy(ini.Read("Registration", key, "")));
    if (v > 0 && v <= 1000000) return int(v);
    ini.Write("Registration", key, std::to_string(def));
    return def;
}

}  // namespace

TRegistrationLimits ReadRegistrationLimits() {
    TRegistrationLimits limits;
    try {
        IniFile ini(Folders().iniFile);
        limits.perAddress = ReadLimit(ini, "PerAddressPerHour", limits.perAddress);
        limits.overall = ReadLimit(ini, "PerHour", limits.overall);
    } catch (const std::exception& e) {
        WriteAppLogQuietly(std::string("Registration limits: ") + e.what());
    }
    return limits;
}

TRegistrationGate::TRegistrationGate(TRegistrationThrottle* owner, std::string address, bool allowed, TimePoint at)
    : owner_(allowed ? owner : nullptr), address_(std::move(address)), allowed_(allowed), at_(at) {}

TRegistrationGate::TRegistrationGate(TRegistrationGate&& other) noexcept
    : owner_(other.owner_), address_(std::move(other.address_)), allowed_(other.allowed_), at_(other.at_) {
    other.owner_ = nullptr;
}

TRegistrationGate::~TRegistrationGate() {
    if (owner_) owner_->GiveBack(address_, at_);
}

TRegistrationThrottle::TRegistrationThrottle(Clock clock)
    : clock_(clock ? std::move(clock) : Clock([] { return std::chrono::steady_clock::now(); })) {}

TRegistrationThrottle& TRegistrationThrottle::Process() {
    static TRegistrationThrottle throttle;
    return throttle;
}

void TRegistrationThrottle::Prune(std::deque<TimePoint>& times, TimePoint now, std::chrono::seconds window) {
    while (!times.empty() && now - times.front() >= window) times.pop_front();
}

TRegistrationGate TRegistrationThrottle::Begin(std::string_view clientAddress, const TRegistrationLimits& limits) {
    const std::string address(clientAddress);
    std::lock_guard lock(mutex_);
    const TimePoint now = clock_();
    window_ = limits.window;
    // Addresses nobody registered from for a window are dropped, so that a flood from
    // many addresses does not grow the map without end.
    if (++calls_ % 1024 == 0)
        for (auto it = addresses_.begin(); it != addresses_.end();) {
            Prune(it->second, now, window_);
            it = it->second.empty() ? addresses_.erase(it) : std::next(it);
        }
    std::deque<TimePoint>& mine = addresses_[address];
    Prune(mine, now, window_);
    Prune(all_, now, window_);
    if (int(mine.size()) >= limits.perAddress || int(all_.size()) >= limits.overall) {
        if (mine.empty()) addresses_.erase(address);
        return TRegistrationGate(this, address, false, now);
    }
    mine.push_back(now);
    all_.push_back(now);
    return TRegistrationGate(this, address, true, now);
}

void TRegistrationThrottle::GiveBack(const std::string& address, TimePoint at) {
    std::lock_guard lock(mutex_);
    auto drop = [&](std::deque<TimePoint>& times) {
        auto it = std::find(times.rbegin(), times.rend(), at);
        if (it != times.rend()) times.erase(std::next(it).base());
    };
    drop(all_);
    if (auto it = addresses_.find(address); it != addresses_.end()) {
        drop(it->second);
        if (it->second.empty()) addresses_.erase(it);
    }
}

void TRegistrationThrottle::Clear() {
    std::lock_guard lock(mutex_);
    addresses_.clear();
    all_.clear();
}

std::string TooManyRegistrationsText(bool arabic) {
    return arabic ? "محاولات تسجيل كثيرة؛ حاول مرة أخرى لاحقاً." : "Too many registrations; try again later.";
}

}  // namespace tallyra
