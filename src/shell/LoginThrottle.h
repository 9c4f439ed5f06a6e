#pragma once
// Guessing passwords is slowed per name and client address, per name over all addresses
// and per address over all names, so that neither reopening the dialog nor a new session
// nor many sessions at once nor another server process of the installation resets the
// count: the tries are kept in the database (Throttle_Tries, Throttle_Locks), and every
// server process on it counts them together.
//
//     TLoginGate gate = throttle.Begin(db, TLoginKind::Staff, name, address);
//     if (!gate.Allowed()) ...               // "Too many failed attempts", no password checked
//     if (passwordRight) gate.Succeeded();   // otherwise the try stays counted as a failure
//
// A try is counted when it begins, so parallel tries of one pair are refused at the same
// count as tries one after another (each Begin is a unit of work under the throttle's
// lock). Staff and customer names are counted apart; the address counter covers both.
// One log line is written when a lock begins, never a password. Times are the wall clock,
// which every process of the installation shares.
#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "platform/db/Connection.h"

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
    TLoginGate(db::Connection* db, std::string pairKey, std::string nameKey, std::string addressKey, bool allowed,
               double at, int32_t tryNo);
    db::Connection* db_;
    std::string pairKey_, nameKey_, addressKey_;
    bool allowed_;
    double at_;
    int32_t tryNo_;
};

class TLoginThrottle {
public:
    using Clock = std::function<std::chrono::system_clock::time_point()>;
    explicit TLoginThrottle(Clock clock = {}, TLoginLimits limits = {});

    // The program's throttle: the wall clock and the default limits.
    static TLoginThrottle& Process();

    // Decides whether the try may check a password; an allowed try is counted at once.
    // Throws db::DbError when the counts cannot be read or written.
    TLoginGate Begin(db::Connection& db, TLoginKind kind, std::string_view userName, std::string_view clientAddress);

    // Forgets every login try and lock of the database (tests, and the operator).
    static void Clear(db::Connection& db);

private:
    Clock clock_;
    TLoginLimits limits_;
};

// The refusal shown for a throttled try.
std::string TooManyAttemptsText(bool arabic);

// Shared by the login and registration counts: milliseconds since 1970 of a wall-clock
// time, and a number telling apart tries of one key in one millisecond.
double ThrottleMilliseconds(std::chrono::system_clock::time_point at);
int32_t NewTryNumber();

}  // namespace tallyra
