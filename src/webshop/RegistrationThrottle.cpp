/*
 * Counts registrations as rows of Throttle_Tries and refuses a new one once the address or the
 * whole shop has reached its limit. Begin writes two rows for a place, one under each key, both
 * with the same time and try number. The gate it returns carries these values, and its destructor
 * deletes the two rows by them unless Keep has cleared the connection pointer. The gate does not
 * own that connection, which must outlive it while the pointer is set.
 */
#include "webshop/RegistrationThrottle.h"

#include <utility>

#include "common/AppLog.h"
#include "lib/TextUtils.h"
#include "platform/db/Transaction.h"
#include "platform/rtl/IniFile.h"
#include "platform/rtl/ProgramFolders.h"
#include "platform/rtl/Text.h"
#include "shell/LoginThrottle.h"

namespace tallyra {

namespace {

// The key under which every registration of the shop is counted.
constexpr const char* kEveryAddress = "RA*";

// Accepts 1 to 1000000; 0, -3 or 1000001 is replaced in the ini by def. The range is tested on the
// long long, so narrowing to int cannot change the value.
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
        // A failure part way keeps what was already read: if PerHour fails, perAddress holds its
        // ini value and overall stays 200.
        WriteAppLogQuietly(std::string("Registration limits: ") + e.what());
    }
    return limits;
}

TRegistrationGate::TRegistrationGate(db::Connection* db, std::string address, bool allowed, double at, int32_t tryNo)
    : db_(allowed ? db : nullptr), address_(std::move(address)), allowed_(allowed), at_(at), tryNo_(tryNo) {}

TRegistrationGate::TRegistrationGate(TRegistrationGate&& other) noexcept
    : db_(other.db_),
      address_(std::move(other.address_)),
      allowed_(other.allowed_),
      at_(other.at_),
      tryNo_(other.tryNo_) {
    // Without this the moved-from gate would delete the rows while the registration still runs.
    other.db_ = nullptr;
}

// A registration that was not saved gives its place back.
TRegistrationGate::~TRegistrationGate() {
    // Null for a refused, kept or moved-from gate, which has no rows to delete.
    if (!db_) return;
    try {
        db::TransactionGuard unit(*db_);
        db_->Execute("DELETE FROM Throttle_Tries WHERE Try_key IN (?, ?) AND Tried_at = ? AND Try_no = ?",
                     {std::string(kEveryAddress), "RA:" + address_, at_, tryNo_});
        unit.Commit();
    } catch (const std::exception& e) {
        // The place stays counted until its hour is over.
        WriteAppLogQuietly(std::string("Registration place: ") + e.what());
    }
}

TRegistrationThrottle::TRegistrationThrottle(Clock clock)
    : clock_(clock ? std::move(clock) : Clock([] { return std::chrono::system_clock::now(); })) {}

TRegistrationThrottle& TRegistrationThrottle::Process() {
    static TRegistrationThrottle throttle;
    return throttle;
}

TRegistrationGate TRegistrationThrottle::Begin(db::Connection& db, std::string_view clientAddress,
                                               const TRegistrationLimits& limits) {
    const std::string address(clientAddress);
    const std::string addressKey = "RA:" + address;
    const double now = ThrottleMilliseconds(clock_());
    const double since = now - double(limits.window.count()) * 1000;
    db::TransactionGuard unit(db);
    // Taken before counting, so two calls at once cannot both see the last free place and both
    // insert.
    db.LockForUnit("throttle.registration");
    const int mine =
        db.Scalar("SELECT COUNT(*) FROM Throttle_Tries WHERE Try_key = ? AND Tried_at > ?", {addressKey, since})
            .AsInt();
    const int all = db.Scalar("SELECT COUNT(*) FROM Throttle_Tries WHERE Try_key = ? AND Tried_at > ?",
                              {std::string(kEveryAddress), since})
                        .AsInt();
    // With a limit of 5, the sixth try finds mine at 5 and is refused. It returns before the
    // insert, so refused tries do not lengthen the wait.
    if (mine >= limits.perAddress || all >= limits.overall) return TRegistrationGate(nullptr, address, false, now, 0);
    const int32_t tryNo = NewTryNumber();
    db.Execute("INSERT INTO Throttle_Tries (Try_key, Tried_at, Try_no) VALUES (?, ?, ?), (?, ?, ?)",
               {addressKey, now, tryNo, std::string(kEveryAddress), now, tryNo});
    unit.Commit();
    return TRegistrationGate(&db, address, true, now, tryNo);
}

std::string TooManyRegistrationsText(bool arabic) {
    return arabic ? "محاولات تسجيل كثيرة؛ حاول مرة أخرى لاحقاً." : "Too many registrations; try again later.";
}

}  // namespace tallyra
