#include "shell/LoginThrottle.h"

#include <map>
#include <random>
#include <utility>

#include "common/AppLog.h"
#include "platform/db/Transaction.h"

namespace tallyra {

namespace {

// Tries older than this are no count's any more (the longest window of either throttle
// stays well inside it).
constexpr double kForgetAfterMs = 24.0 * 60 * 60 * 1000;

double Ms(std::chrono::seconds s) { return double(s.count()) * 1000; }

struct TLockRow {
    double lockedUntil = 0, lastTry = 0;
};

}  // namespace

double ThrottleMilliseconds(std::chrono::system_clock::time_point at) {
    return double(std::chrono::duration_cast<std::chrono::milliseconds>(at.time_since_epoch()).count());
}

int32_t NewTryNumber() {
    thread_local std::mt19937 random{std::random_device{}()};
    return int32_t(random() & 0x7fffffff);
}

TLoginGate::TLoginGate(db::Connection* db, std::string pairKey, std::string nameKey, std::string addressKey,
                       bool allowed, double at, int32_t tryNo)
    : db_(db),
      pairKey_(std::move(pairKey)),
      nameKey_(std::move(nameKey)),
      addressKey_(std::move(addressKey)),
      allowed_(allowed),
      at_(at),
      tryNo_(tryNo) {}

TLoginGate::TLoginGate(TLoginGate&& other) noexcept
    : db_(other.db_),
      pairKey_(std::move(other.pairKey_)),
      nameKey_(std::move(other.nameKey_)),
      addressKey_(std::move(other.addressKey_)),
      allowed_(other.allowed_),
      at_(other.at_),
      tryNo_(other.tryNo_) {
    other.db_ = nullptr;
}

// The right password: this try counts no more for the name and the address, and the
// pair's failures and lock go entirely.
void TLoginGate::Succeeded() {
    db::Connection* db = std::exchange(db_, nullptr);
    if (!db || !allowed_) return;
    db::TransactionGuard unit(*db);
    db->Execute("DELETE FROM Throttle_Tries WHERE Try_key IN (?, ?) AND Tried_at = ? AND Try_no = ?",
                {nameKey_, addressKey_, at_, tryNo_});
    db->Execute("DELETE FROM Throttle_Tries WHERE Try_key = ?", {pairKey_});
    db->Execute("DELETE FROM Throttle_Locks WHERE Lock_key = ?", {pairKey_});
    unit.Commit();
}

TLoginThrottle::TLoginThrottle(Clock clock, TLoginLimits limits)
    : clock_(clock ? std::move(clock) : Clock([] { return std::chrono::system_clock::now(); })), limits_(limits) {}

TLoginThrottle& TLoginThrottle::Process() {
    static TLoginThrottle throttle;
    return throttle;
}

TLoginGate TLoginThrottle::Begin(db::Connection& db, TLoginKind kind, std::string_view userName,
                                 std::string_view clientAddress) {
    const std::string name = std::string(kind == TLoginKind::Staff ? "S:" : "C:") + std::string(userName);
    const std::string nameKey = "LN:" + name;
    const std::string addressKey = "LA:" + std::string(clientAddress);
    const std::string pairKey = "LP:" + name + "\n" + std::string(clientAddress);
    const double now = ThrottleMilliseconds(clock_());

    db::TransactionGuard unit(db);
    // Every process's tries of a login take turns here (the file database's write unit
    // already holds the whole file).
    db.LockForUnit("throttle.login");
    std::map<std::string, int> failures;
    const db::RecordSet counted = db.Query(
        "SELECT Try_key, COUNT(*) FROM Throttle_Tries WHERE Try_key IN (?, ?, ?) AND Tried_at > ? GROUP BY Try_key",
        {pairKey, nameKey, addressKey, now - Ms(limits_.window)});
    for (size_t r = 0; r < counted.RowCount(); ++r)
        failures[counted.Value(r, 0).AsString()] = counted.Value(r, 1).AsInt();
    std::map<std::string, TLockRow> locks;
    const db::RecordSet locked =
        db.Query("SELECT Lock_key, Locked_until, Last_try FROM Throttle_Locks WHERE Lock_key IN (?, ?, ?)",
                 {pairKey, nameKey, addressKey});
    for (size_t r = 0; r < locked.RowCount(); ++r)
        locks[locked.Value(r, 0).AsString()] = {locked.Value(r, 1).AsFloat(), locked.Value(r, 2).AsFloat()};

    // A much-guessed name is slowed only for the addresses that have failed on it
    // themselves: guessers spread over many addresses cannot keep its owner out.
    const bool nameSlowed = failures[nameKey] >= limits_.nameFailures && failures[pairKey] > 0 &&
                            now - locks[nameKey].lastTry < Ms(limits_.nameInterval);
    if (locks[pairKey].lockedUntil > now || locks[addressKey].lockedUntil > now || nameSlowed)
        return TLoginGate(nullptr, pairKey, nameKey, addressKey, false, now, 0);

    // The try counts as a failure until it succeeds.
    const int32_t tryNo = NewTryNumber();
    db.Execute("INSERT INTO Throttle_Tries (Try_key, Tried_at, Try_no) VALUES (?, ?, ?), (?, ?, ?), (?, ?, ?)",
               {pairKey, now, tryNo, nameKey, now, tryNo, addressKey, now, tryNo});
    auto setLock = [&](const std::string& key, const char* column, double value) {
        db.Execute(std::string("INSERT INTO Throttle_Locks (Lock_key, ") + column + ") VALUES (?, ?) ON CONFLICT " +
                       "(Lock_key) DO UPDATE SET " + column + " = excluded." + column,
                   {key, value});
    };
    setLock(nameKey, "Last_try", now);
    if (failures[pairKey] + 1 >= limits_.pairFailures) {
        setLock(pairKey, "Locked_until", now + Ms(limits_.pairLock));
        WriteAppLogQuietly("Login locked for " + std::string(userName) + " from " + std::string(clientAddress));
    }
    if (failures[addressKey] + 1 >= limits_.addressFailures && locks[addressKey].lockedUntil <= now) {
        setLock(addressKey, "Locked_until", now + Ms(limits_.addressLock));
        WriteAppLogQuietly("Login locked for every name from " + std::string(clientAddress));
    }
    if (failures[nameKey] + 1 == limits_.nameFailures)
        WriteAppLogQuietly("Login slowed for " + std::string(userName) + " from the addresses failing on it");
    // What nobody tried for a day is forgotten, so that a flood of invented names does not
    // grow the tables without end.
    db.Execute("DELETE FROM Throttle_Tries WHERE Tried_at <= ?", {now - kForgetAfterMs});
    db.Execute("DELETE FROM Throttle_Locks WHERE Locked_until <= ? AND Last_try <= ?",
               {now - kForgetAfterMs, now - kForgetAfterMs});
    unit.Commit();
    return TLoginGate(&db, pairKey, nameKey, addressKey, true, now, tryNo);
}

void TLoginThrottle::Clear(db::Connection& db) {
    db::TransactionGuard unit(db);
    db.Execute("DELETE FROM Throttle_Tries WHERE Try_key LIKE 'L%'");
    db.Execute("DELETE FROM Throttle_Locks WHERE Lock_key LIKE 'L%'");
    unit.Commit();
}

std::string TooManyAttemptsText(bool arabic) {
    return arabic ? "محاولات فاشلة كثيرة؛ حاول لاحقاً." : "Too many failed attempts; try again later.";
}

}  // namespace tallyra
