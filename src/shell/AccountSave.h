#pragma once
// The writes of the groups and users manager and its two editors, each one unit of work
// under the lock of secUsers: a user's row with its flags and screen rights, a group's row
// with the flags of its members, a deletion with the account's rights and stores. Inside
// the unit the service takes new ids, checks names (without their blanks, and without regard
// to letter case against the others), keeps the tree two levels deep, raises the accounts'
// version the logged-in sessions follow (common/StoredVersions.h), and
// refuses what would let someone raise their own rights or leave the firm without an
// administrator:
//
//     TUserAccount user{.Parent_id = 1, .User_name = "sara", .Password = "pw", .Confirm = "pw"};
//     TAccountOutcome r = SaveUserAccount(module.Conn, module, user);
//     if (r.Refusal != TAccountRefusal::None) ...   // nothing was written
//
// Taking anything from another account (a new password, a flag, a right, its expiry or
// name, the account itself) needs the actor to hold every flag and screen right that
// account holds, so a deputy never reaches above herself. An administrator is a user
// holding every administration flag who may open "Group_Sec" and "User_Details" and whose
// account has not expired; one must remain. The acting user's flags and rights count only
// where both the session and the stored account hold them. The same rule keeps the stores
// an account may work in: one allows or withdraws only stores allowed to oneself.
#include <cstdint>
#include <memory>
#include <string>

#include "common/UserRights.h"

namespace tallyra {

class Tx11AdoConnection;

enum class TAccountRefusal {
    None,
    NoPermission,       // the actor lacks the flag, or would raise own or others' rights
    InvalidName,        // blank or holding "|"
    NameTaken,          // another group or user has the name
    PasswordEmpty,      // a new user without a password
    PasswordMismatch,   // password and confirmation differ
    BadGroup,           // a user's group is no group
    LastAdministrator,  // the change would leave no administrator
    OwnAccount,         // deleting the account one is logged in with
    HasMembers,         // deleting a group that has users
    OnlyUser,           // deleting the only user
    NotFound,           // the account is gone
    OwnStores,          // changing one's own stores without every administration flag
    StoreNotHeld,       // allowing or withdrawing a store not allowed to the actor
    ChangedMeanwhile,   // another administrator saved the account since the editor read it
    Database            // the database refused; Message holds its text
};

struct TAccountOutcome {
    TAccountRefusal Refusal = TAccountRefusal::None;
    int32_t User_id = 0;  // the saved account's id (a new one's taken in the unit)
    std::string Message;  // the database's text for Database
};

struct TUserAccount {
    int32_t User_id = 0;  // 0: a new user
    int32_t Parent_id = 0;
    std::string User_name;
    // Both empty keep an existing user's stored password.
    std::string Password, Confirm;
    std::string Phone, Email;
    int32_t Expires = 0, Expire_date = 0;
    int32_t Features = 0;
    // Every screen's rights; empty keeps the stored list.
    TUserScreenPrivileges Rights;
    // The account as the editor read it (StoredUserAccount). The save writes every field, so
    // it is refused when the stored account is no longer so; none: not compared.
    std::shared_ptr<const TUserAccount> Shown;
};

// A user's account as stored: its row and its screen rights (no password).
TUserAccount StoredUserAccount(Tx11AdoConnection& conn, int32_t userId);

struct TGroupAccount {
    int32_t User_id = 0;  // 0: a new group
    std::string User_name;
    int32_t Features = 0;
    // The group as the editor read it (name and flags as stored); the save is refused when
    // they are no longer so. None: not compared.
    std::shared_ptr<const TGroupAccount> Shown;
};

TAccountOutcome SaveUserAccount(Tx11AdoConnection& conn, const TSessionUser& actor, const TUserAccount& user);
// The group's flags reach its users in the same unit.
TAccountOutcome SaveGroupAccount(Tx11AdoConnection& conn, const TSessionUser& actor, const TGroupAccount& group);
// Deletes a group without members or a user, with the user's rights, allowed stores and own
// settings (the log stays as history).
TAccountOutcome DeleteAccount(Tx11AdoConnection& conn, const TSessionUser& actor, int32_t userId);

// Allows the store to the account (group or user), in one unit under the lock of secUsers.
// Refused unless the actor holds the store herself and holds every flag and screen right
// the account holds; her own account only when she holds every administration flag.
TAccountOutcome AllowAccountStore(Tx11AdoConnection& conn, const TSessionUser& actor, int32_t userId, int32_t storeId);
// Withdraws the store from the account, or every store of it when storeId is 0, under the
// same rule: refused whole when one of them is not the actor's.
TAccountOutcome WithdrawAccountStores(Tx11AdoConnection& conn, const TSessionUser& actor, int32_t userId,
                                      int32_t storeId);

// The stored account's rights as the login reads them: the user's list, or every right on
// every registered screen when the user has none.
TUserScreenPrivileges StoredRights(Tx11AdoConnection& conn, int32_t userId);
// The flags a new group starts with: every flag the creator holds.
int32_t NewGroupFeatures(const TSessionUser& actor);

// The bilingual text of the refusals the editors have no message of their own for.
std::string AccountRefusalText(TAccountRefusal refusal, bool arabic);

}  // namespace tallyra
