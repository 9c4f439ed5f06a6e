#pragma once
// The logged-in user of a session, that user's rights on the screens, the two texts in
// which the account service hands both to a login, and the permission tests every screen
// runs before it opens, adds, edits or deletes.
//
//     if (!HasPermission("Purchase_Invoice", "Open")) ...   // shows nothing
//     CheckDeletePermission("Purchase_Invoice");            // refusal: message, silent abort
//
// Nobody may use a staff screen before a staff user has logged in: without a staff login
// HasPermission refuses every key but those of the shop's own screens (registered for the
// shop audience) and the shop's own keys (RegisterShopKey), a customer unpacks to no rights, and
// StaffGate closes a staff screen as it is made. A staff user's screen missing from the
// rights list is allowed, and a staff user with no rights at all has every right (the
// first administrator of a new database has none).
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace tallyra {

class Tx11AdoConnection;
struct TStoredVersions;
namespace ui {
class TUniForm;
}

// The management rights of a user: bits 0 to 5 of secUsers.Features.
struct TzSecUsersPreviliges {
    bool CanAddGroup = false;
    bool CanDelGroup = false;
    bool CanAddUser = false;
    bool CanDelUser = false;
    bool CanEditPerm = false;
    bool CanViewUserLog = false;
    bool operator==(const TzSecUsersPreviliges&) const = default;
};

// The logged-in staff user or web customer; all zero while nobody is logged in.
struct TzSecUserInfo {
    bool ISCustomer = false;
    int32_t User_ID = 0;  // a customer's customer number
    std::string User_name;
    int32_t Parent_ID = 0;           // the user's group; 0 for a customer
    int32_t Favourite_Store_id = 0;  // a customer's preferred store; 0 for staff
    TzSecUsersPreviliges secUser;
    bool operator==(const TzSecUserInfo&) const = default;
};

// A user's rights on one screen (bits 0 to 3 of secUsersList.Features).
struct TzSecUsersFormPreviliges {
    std::string ScreenKey;
    std::string ScreenNameA;
    std::string ScreenNameE;
    bool CanOperate = false;
    bool CanAdd = false;
    bool CanEdit = false;
    bool CanDel = false;
    bool operator==(const TzSecUsersFormPreviliges&) const = default;
};

using TUserScreenPrivileges = std::vector<TzSecUsersFormPreviliges>;

// What a session keeps of its user; the session module derives from it. Each session has
// its own, replaced at each login of that session.
struct TSessionUser {
    TzSecUserInfo UserInfo;
    TUserScreenPrivileges UserScreenPrivileges;

    // A staff user (not a customer) has logged in.
    bool StaffLoggedIn() const { return !UserInfo.ISCustomer && UserInfo.User_ID > 0; }
    bool CustomerLoggedIn() const { return UserInfo.ISCustomer && UserInfo.User_ID > 0; }
    // Back to nobody logged in.
    void ClearUser();
    // Brings the logged-in user's record and rights, and the session's settings, up to what
    // is stored, where another session changed them since this one read them; called before
    // a right is tested. The session module reads at most once per event.
    virtual void FollowStoredState() {}
    // A customer logged in whose account still lets them in as stored now: one the staff
    // ended since the login (expired, or its user name changed) logs the session out here,
    // and the customer is told. What a customer does that writes, shows their own orders or
    // takes them to the checkout asks this first.
    virtual bool CustomerStillLoggedIn() { return CustomerLoggedIn(); }
    // Whether this event has yet to follow the stored state before its next test of a
    // right. A unit of the event that ends before such a test (a line save with the next
    // line to open) may read the counters with its own last statements instead and hand
    // them over, which then stand for the read FollowStoredState would make.
    virtual bool StoredStateDue() { return false; }
    virtual void FollowStoredVersions(const TStoredVersions&) {}
    virtual ~TSessionUser() = default;
};

// The calling session's user; null outside a session's event.
TSessionUser* CurrentSessionUser();

// Thrown by UnpackUserPrivileges for a user text whose first field is no Boolean.
struct EConvertError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The user text: "-1"/"0", id, name, group, the six flags as "TRUE"/"FALSE", and for a
// customer the favourite store, joined by "|". The rights text: key and four flags per
// screen, all joined by "|"; titles are not written.
void PackUserPrivileges(const TzSecUserInfo& user, const TUserScreenPrivileges& rights, std::string& userText,
                        std::string& rightsText);
// The reverse. An empty rights text gives a staff user every right on every registered
// screen, and a customer none. A first field that is no Boolean raises EConvertError
// after User was cleared, leaving Rights untouched.
void UnpackUserPrivileges(std::string_view userText, std::string_view rightsText, TzSecUserInfo& user,
                          TUserScreenPrivileges& rights);

void DecodeUserFeatures(int32_t features, TzSecUserInfo& user);
int32_t EncodeUserFeatures(const TzSecUserInfo& user);

// The calling session's right on a screen for "Open", "Add", "Edit" or "Delete" (action
// without regard to case, key exactly). Shows nothing.
bool HasPermission(std::string_view screenKey, std::string_view action);
// The same for a given user and rights list.
bool HasPermissionFor(const TSessionUser& user, std::string_view screenKey, std::string_view action);

// HasPermission, and on refusal the bilingual text and the silent abort.
bool CheckOpenPermission(std::string_view screenKey);
bool CheckAddPermission(std::string_view screenKey);
bool CheckEditPermission(std::string_view screenKey);
bool CheckDeletePermission(std::string_view screenKey);

// The security log's entry point. The secLog table has no writer: it records nothing.
void WriteSecurityLog(Tx11AdoConnection& connection, int32_t userId, int32_t code, std::string_view text);

// Called first by every staff screen as it is made: unless a staff user is logged in the
// screen ends its creation with the silent abort, so it never shows (a customer's or a
// visitor's session included).
void StaffGate(ui::TUniForm& form);

}  // namespace tallyra
