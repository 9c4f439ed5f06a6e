#pragma once
// Self-registration is limited per client address and over the whole shop within a window
// (an hour), so that a script cannot use up the customer numbers that staff need. The
// counts are kept in the database (Throttle_Tries), so every server process of the
// installation counts them together:
//
//     TRegistrationGate gate = TRegistrationThrottle::Process().Begin(db, address, limits);
//     if (!gate.Allowed()) ...     // "Too many registrations; try again later."
//     ... the registration is saved ...
//     gate.Keep();                  // otherwise the place is given back
//
// A place is taken when the registration begins (a unit of work of its own, under the
// throttle's lock), so registrations running at once from one address are refused at the
// same count as registrations one after another; one refused for its input gives its place
// back.
#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "platform/db/Connection.h"

namespace tallyra {

struct TRegistrationLimits {
    int perAddress = 5;
    int overall = 200;
    std::chrono::seconds window{60 * 60};
};

// The limits of the program ini, section "Registration": "PerAddressPerHour" (5) and
// "PerHour" (200), written back when missing or not a positive number.
TRegistrationLimits ReadRegistrationLimits();

class TRegistrationGate {
public:
    TRegistrationGate(TRegistrationGate&& other) noexcept;
    TRegistrationGate& operator=(TRegistrationGate&&) = delete;
    ~TRegistrationGate();
    bool Allowed() const { return allowed_; }
    // The registration was saved: its place stays counted.
    void Keep() { db_ = nullptr; }

private:
    friend class TRegistrationThrottle;
    TRegistrationGate(db::Connection* db, std::string address, bool allowed, double at, int32_t tryNo);
    db::Connection* db_;
    std::string address_;
    bool allowed_;
    double at_;
    int32_t tryNo_;
};

class TRegistrationThrottle {
public:
    using Clock = std::function<std::chrono::system_clock::time_point()>;
    explicit TRegistrationThrottle(Clock clock = {});

    // The program's throttle: the wall clock.
    static TRegistrationThrottle& Process();

    // Decides whether a registration from the address may go on; an allowed one takes its
    // place at once. Throws db::DbError when the counts cannot be read or written.
    TRegistrationGate Begin(db::Connection& db, std::string_view clientAddress, const TRegistrationLimits& limits);

private:
    Clock clock_;
};

// The refusal shown when the limit is reached.
std::string TooManyRegistrationsText(bool arabic);

}  // namespace tallyra
