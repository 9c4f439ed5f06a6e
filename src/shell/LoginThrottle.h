#pragma once
// Guessing passwords is slowed per name and client address, per name over all addresses
// and per address over all names, process-wide, so that neither reopening the dialog nor
// a new session nor many sessions at once resets the count:
//
//     TLoginGate gate = throttle.Begin(TLoginKind::Staff, name, address);
//     if (!gate.Allowed()) ...               // "Too many failed attempts", no password checked
//     if (passwordRight) gate.Succeeded();   // otherwise the try stays counted as a failure
//
// A try is counted when it begins, so parallel tries of one pair are refused at the same
// count as tries one after another. Staff and customer names are counted apart; the
// address counter covers both. One log line is written when a lock begins, never a
// password.
#include <chrono>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <string_view>

namespace tallyra {

enum class TLoginKind { Staff, Customer };

struct TLoginLimits {
    std::chrono::seconds window{15 * 60};
    // Per name and address: failures within the window that lock the pair, and for how long.
    int pairFailures = 5;
    std::chrono::seconds pairLock{15 * 60};
    // Per name over all addresses: from this many failures within the window, one try per
    // interval for the addresses that have failed on the name themselves.
    int nameFailures = 10;
    std::chrono::seconds nameInterval{30};
    // Per address over all names.
    int addressFailures = 30;
    std::chrono::seconds addressLock{15 * 60};
};

class TLoginThrottle;

// One try of a login; counted as a failure unless Succeeded is called.
class TLoginGate {
public:
    TLoginGate(TLoginGate&& other) noexcept;
    TLoginGate& operator=(TLoginGate&&) = delete;
    ~TLoginGate() = default;
    bool Allowed() const { return allowed_; }
    // The password was right: the try no longer counts, and the pair's failures are forgotten.
    void Succeeded();

private:
    friend class TLoginThrottle;
    TLoginGate(TLoginThrottle* owner, std::string pairKey, std::string nameKey, std::string addressKey, bool allowed,
               std::chrono::steady_clock::time_point at);
    TLoginThrottle* owner_;
    std::string pairKey_, nameKey_, addressKey_;
    bool allowed_;
    std::chrono::steady_clock::time_point at_;
};

class TLoginThrottle {
public:
    using Clock = std::function<std::chrono::steady_clock::time_point()>;
    explicit TLoginThrottle(Clock clock = {}, TLoginLimits limits = {});

    // The program's throttle, shared by every session.
    static TLoginThrottle& Process();

    // Decides whether the try may check a password; an allowed try is counted at once.
    TLoginGate Begin(TLoginKind kind, std::string_view userName, std::string_view clientAddress);

    // Forgets everything (tests, and the operator after a restart).
    void Clear();

private:
    friend class TLoginGate;
    struct TCounter {
        std::deque<std::chrono::steady_clock::time_point> failures;
        std::chrono::steady_clock::time_point lockedUntil{};
        std::chrono::steady_clock::time_point lastTry{};
    };
    void Forget(const TLoginGate& gate);
    void Prune(TCounter& c, std::chrono::steady_clock::time_point now) const;
    void SweepIdle(std::chrono::steady_clock::time_point now);

    Clock clock_;
    TLoginLimits limits_;
    std::mutex mutex_;
    std::map<std::string, TCounter> pairs_, names_, addresses_;
    unsigned calls_ = 0;
};

// The refusal shown for a throttled try.
std::string TooManyAttemptsText(bool arabic);

}  // namespace tallyra
