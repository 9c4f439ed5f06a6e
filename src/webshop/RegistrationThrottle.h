#pragma once
// Self-registration is limited per client address and over the whole server within a
// window (an hour), so that a script cannot use up the customer numbers that staff need.
// The counts live in the server process, shared by every session:
//
//     TRegistrationGate gate = TRegistrationThrottle::Process().Begin(address, limits);
//     if (!gate.Allowed()) ...     // "Too many registrations; try again later."
//     ... the registration is saved ...
//     gate.Keep();                  // otherwise the place is given back
//
// A place is taken when the registration begins, so registrations running at once from one
// address are refused at the same count as registrations one after another; one refused
// for its input gives its place back.
#include <chrono>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <string_view>

namespace tallyra {

struct TRegistrationLimits {
    int perAddress = 5;
    int overall = 200;
    std::chrono::seconds window{60 * 60};
};

// The limits of the program ini, section "Registration": "PerAddressPerHour" (5) and
// "PerHour" (200), written back when missing or not a positive number.
TRegistrationLimits ReadRegistrationLimits();

class TRegistrationThrottle;

class TRegistrationGate {
public:
    TRegistrationGate(TRegistrationGate&& other) noexcept;
    TRegistrationGate& operator=(TRegistrationGate&&) = delete;
    ~TRegistrationGate();
    bool Allowed() const { return allowed_; }
    // The registration was saved: its place stays counted.
    void Keep() { owner_ = nullptr; }

private:
    friend class TRegistrationThrottle;
    TRegistrationGate(TRegistrationThrottle* owner, std::string address, bool allowed,
                      std::chrono::steady_clock::time_point at);
    TRegistrationThrottle* owner_;
    std::string address_;
    bool allowed_;
    std::chrono::steady_clock::time_point at_;
};

class TRegistrationThrottle {
public:
    using Clock = std::function<std::chrono::steady_clock::time_point()>;
    explicit TRegistrationThrottle(Clock clock = {});

    // The program's throttle, shared by every session.
    static TRegistrationThrottle& Process();

    // Decides whether a registration from the address may go on; an allowed one takes its
    // place at once.
    TRegistrationGate Begin(std::string_view clientAddress, const TRegistrationLimits& limits);
    void Clear();

private:
    friend class TRegistrationGate;
    void GiveBack(const std::string& address, std::chrono::steady_clock::time_point at);
    static void Prune(std::deque<std::chrono::steady_clock::time_point>& times,
                      std::chrono::steady_clock::time_point now, std::chrono::seconds window);

    Clock clock_;
    std::mutex mutex_;
    std::map<std::string, std::deque<std::chrono::steady_clock::time_point>> addresses_;
    std::deque<std::chrono::steady_clock::time_point> all_;
    std::chrono::seconds window_{60 * 60};
    unsigned calls_ = 0;
};

// The refusal shown when the limit is reached.
std::string TooManyRegistrationsText(bool arabic);

}  // namespace tallyra
