/*
 * Checks and writes changes to login accounts, their groups, their screen rights and their allowed
 * stores. A change is a function run by InUnit in one transaction under the lock of secUsers: it
 * reads the acting user with ReadActor, compares what she holds with what the change gives or
 * takes, and then writes. A failed check throws through Refuse, which rolls everything back and
 * becomes the outcome. Saves and deletions count the remaining administrators after their writes,
 * so that the count sees the new state.
 */
#include "shell/AccountSave.h"

#include <array>
#include <set>
#include <vector>

#include "common/DateTexts.h"
#include "common/Registries.h"
#include "common/StoredVersions.h"
#include "lib/SearchText.h"
#include "lib/Tx11AdoConnection.h"
#include "platform/db/Conflict.h"
#include "platform/db/Transaction.h"
#include "platform/rtl/Text.h"
#include "shell/PasswordHash.h"

namespace tallyra {
namespace {

// The bits tested by number below are 1 (add group), 2 (delete group), 4 (add user) and 8 (delete
// user). The SQL in Administrators repeats 63 as a literal and has to change together with this
// mask.
constexpr int32_t kFlagMask = 63;     // the six management flags
constexpr int32_t kCanEditPerm = 16;  // the administrator's flag
// The index into this list is the action number that RightOf also switches on, so both must keep
// the same order: 0 is Open and reads CanOperate, 3 is Delete and reads CanDel.
const std::array<const char*, 4> kActions{"Open", "Add", "Edit", "Delete"};

// Thrown inside a unit: the unit rolls back and the refusal is the outcome.
struct ERefused {
    TAccountRefusal Refusal;
};

// To be called from work running under InUnit, which catches ERefused. The type has no base class,
// so a handler for std::exception would not stop it.
[[noreturn]] void Refuse(TAccountRefusal refusal) { throw ERefused{refusal}; }

bool Flag(int32_t features, int32_t bit) { return (features & bit) != 0; }

int32_t Today() { return TodayIntDate(); }

bool RightOf(const TzSecUsersFormPreviliges& r, size_t action) {
    switch (action) {
        case 0:
            return r.CanOperate;
        case 1:
            return r.CanAdd;
        case 2:
            return r.CanEdit;
        default:
            return r.CanDel;
    }
}

// A right as the login's rights test reads a list: the first entry of the key, or allowed
// when the key is missing.
bool Effective(const TUserScreenPrivileges& list, const std::string& key, size_t action) {
    // The first match decides even if a later entry of the same key says otherwise. StoredRights
    // reads the rows by Sec_ID, which keeps that first entry the same from one read to the next.
    for (const TzSecUsersFormPreviliges& r : list)
        if (r.ScreenKey == key) return RightOf(r, action);
    return true;
}

// The registered screens belong in the set because a key missing from a list means allowed:
// comparing just the listed keys would overlook the rights an account holds by having no entry.
std::set<std::string> KeysOf(const TUserScreenPrivileges& a, const TUserScreenPrivileges& b) {
    std::set<std::string> keys;
    for (const TScreen_List& s : Registries().Screens()) keys.insert(s.Key);
    for (const auto* list : {&a, &b})
        for (const TzSecUsersFormPreviliges& r : *list) keys.insert(r.ScreenKey);
    return keys;
}

// Spells out what an account without any stored row may do, so that it can be compared and written
// like a normal list.
TUserScreenPrivileges EveryRight() {
    TUserScreenPrivileges all;
    for (const TScreen_List& s : Registries().Screens())
        all.push_back({s.Key, s.ScreenNameA, s.ScreenNameE, true, true, true, true});
    return all;
}

// The acting user, read inside the unit: what the session and the stored account both hold.
struct TActor {
    // Id and Parent identify the actor's own account and her group, which the save functions guard
    // against changes by herself.
    int32_t Id = 0;
    int32_t Parent = 0;
    // The flags set both in the session and in the stored row, cut to the six of kFlagMask.
    int32_t Flags = 0;
    // Points at the caller's session, which must outlive the actor.
    const TSessionUser* Session = nullptr;
    // The session's user information joined with the rights now in the database, in the form
    // HasPermissionFor takes.
    TSessionUser Stored;

    bool Holds(int32_t bit) const { return Flag(Flags, bit); }
    // Both sides must agree: a right withdrawn in the database since the login no longer counts,
    // and one given since then does not count until the session has it too.
    bool Holds(const std::string& key, size_t action) const {
        return HasPermissionFor(*Session, key, kActions[action]) && HasPermissionFor(Stored, key, kActions[action]);
    }
};

// Requires a logged-in staff session and a stored row with a parent, so a deleted account or a
// group cannot act. Call it inside the unit, under the lock, or the flags and rights read here may
// change before the write that relies on them.
TActor ReadActor(Tx11AdoConnection& conn, const TSessionUser& session) {
    if (!session.StaffLoggedIn()) Refuse(TAccountRefusal::NoPermission);
    db::RecordSet rs = conn.Db().Query("Select Parent_id, Features From secUsers Where User_id = ? And Parent_id > 0",
                                       {session.UserInfo.User_ID});
    if (rs.Empty()) Refuse(TAccountRefusal::NoPermission);
    TActor actor;
    actor.Id = session.UserInfo.User_ID;
    actor.Parent = rs.Value(0, "Parent_id").AsInt();
    // With 63 in the session and 47 stored, the result is 47: bit 16 is gone, and the saves that
    // need kCanEditPerm are refused although the session still shows it.
    actor.Flags = EncodeUserFeatures(session.UserInfo) & rs.Value(0, "Features").AsInt() & kFlagMask;
    actor.Session = &session;
    actor.Stored.UserInfo = session.UserInfo;
    actor.Stored.UserScreenPrivileges = StoredRights(conn, actor.Id);
    return actor;
}

// Flags added to an account must be flags the actor holds.
void CheckFlagsGranted(const TActor& actor, int32_t oldFeatures, int32_t newFeatures) {
    // Flags the account already had are not questioned. For old 5 and new 22, added is 18 (16 and
    // 2); an actor with 21 (16, 4 and 1) lacks bit 2 and is refused.
    const int32_t added = newFeatures & ~oldFeatures & kFlagMask;
    if ((added & ~actor.Flags) != 0) Refuse(TAccountRefusal::NoPermission);
}

// Rights added to an account must be rights the actor holds; one's own may not change.
void CheckRightsGranted(const TActor& actor, int32_t userId, const TUserScreenPrivileges& oldRights, bool hadAccount,
                        const TUserScreenPrivileges& newRights) {
    for (const std::string& key : KeysOf(oldRights, newRights))
        for (size_t a = 0; a < kActions.size(); ++a) {
            // A new account had nothing, so was is false for every key and each allowed right
            // counts as added, including screens its list does not mention.
            const bool was = hadAccount && Effective(oldRights, key, a);
            const bool now = Effective(newRights, key, a);
            // An unchanged right passes even when the actor lacks it, so she can edit an account
            // that holds more than she does as long as she leaves that right alone.
            if (was == now) continue;
            if (userId == actor.Id) Refuse(TAccountRefusal::NoPermission);
            if (now && !actor.Holds(key, a)) Refuse(TAccountRefusal::NoPermission);
        }
}

// Accounts holding every administration flag, the rights to open the users screens and an
// unexpired account.
int32_t Administrators(db::Connection& db) {
    // Not Exists looks for a row that denies opening, because a missing row means allowed, as in
    // Effective. An account whose expiry is switched on stops counting on its Expire_date itself,
    // not the day after; with Expires or Expire_date at 0 or NULL it does not expire.
    return db
        .Scalar(
            "Select Count(*) From secUsers u Where u.Parent_id > 0 And (u.Features & 63) = 63 "
            "And Not (Coalesce(u.Expires, 0) <> 0 And Coalesce(u.Expire_date, 0) > 0 And u.Expire_date <= ?) "
            "And Not Exists (Select 1 From secUsersList l Where l.User_id = u.User_id "
            "And l.Sec_name In ('Group_Sec', 'User_Details') And (l.Features & 1) = 0)",
            {Today()})
        .AsInt();
}

// The actor holds every flag and every screen right the account holds: only then may she
// take anything from it (its password, a flag, a right, its expiry, its name, the account).
void CheckHoldsAllOf(Tx11AdoConnection& conn, const TActor& actor, int32_t userId, int32_t features) {
    // Without this, someone with few rights could set a stronger account's password and log in
    // with it. An account with no stored rights reads as holding every screen, so it takes an
    // actor with every screen right.
    if ((features & kFlagMask & ~actor.Flags) != 0) Refuse(TAccountRefusal::NoPermission);
    const TUserScreenPrivileges rights = StoredRights(conn, userId);
    for (const std::string& key : KeysOf(rights, {}))
        for (size_t a = 0; a < kActions.size(); ++a)
            if (Effective(rights, key, a) && !actor.Holds(key, a)) Refuse(TAccountRefusal::NoPermission);
}

// Whether the new rights take a right the stored ones give.
bool RemovesRights(const TUserScreenPrivileges& oldRights, const TUserScreenPrivileges& newRights) {
    // Works on effective rights, not on entries: dropping an entry that denied a screen gives a
    // right and removes none, while adding an entry with a cleared action to a screen that had
    // none removes one.
    for (const std::string& key : KeysOf(oldRights, newRights))
        for (size_t a = 0; a < kActions.size(); ++a)
            if (Effective(oldRights, key, a) && !Effective(newRights, key, a)) return true;
    return false;
}

// Has to run after the writes and before the commit: the count then includes the change, and the
// refusal undoes it.
void CheckAdministratorsLeft(db::Connection& db) {
    if (Administrators(db) < 1) Refuse(TAccountRefusal::LastAdministrator);
}

// The name as typed, its blanks dropped: the one written. Two accounts whose names differ
// only in blanks or letter case would be one name to whoever types it at the login.
std::string CheckName(db::Connection& db, const std::string& typed, int32_t id) {
    // Checks users and groups together, since both are rows of secUsers. The row with the given id
    // is left out so that an account can keep its own name or change just its letter case.
    const std::string name = TrimCopy(typed);
    if (name.empty() || name.find('|') != std::string::npos) Refuse(TAccountRefusal::InvalidName);
    db::Params values;
    const std::string same = SameKeyCondition("User_name", name, values);
    // SameKeyCondition fills the values of its own placeholders first; the id belongs to the last
    // one and must be added after them.
    values.push_back(id);
    if (db.Scalar("Select Count(*) From secUsers Where " + same + " And User_id <> ?", values).AsInt() > 0)
        Refuse(TAccountRefusal::NameTaken);
    return name;
}

// Relies on the lock taken in InUnit, without which two sessions could compute the same id. The id
// of a deleted highest account is handed out again: with 1, 2 and 7, deleting 7 makes the next one
// 3. An empty table starts at 1.
int32_t NextAccountId(db::Connection& db) {
    return db.Scalar("Select Coalesce(Max(User_id), 0) + 1 From secUsers").AsInt();
}

// Replaces the whole list, so the caller must pass all rights and not just the changed ones. An
// empty list would leave no rows, which StoredRights reads as every right.
void WriteRights(db::Connection& db, int32_t userId, const TUserScreenPrivileges& rights) {
    db.Execute("Delete From secUsersList Where User_id = ?", {userId});
    // Numbers the written rows from 1 in list order; StoredRights sorts by it, so the list comes
    // back in the order it was saved.
    int32_t secId = 0;
    for (const TzSecUsersFormPreviliges& r : rights) {
        if (r.ScreenKey.empty()) continue;
        // Opening and editing without adding or deleting gives 1 + 4 = 5. StoredRights takes the
        // number apart with the same four bits.
        const int32_t f = 1 * r.CanOperate + 2 * r.CanAdd + 4 * r.CanEdit + 8 * r.CanDel;
        db.Execute("Insert Into secUsersList (User_id, Sec_ID, Sec_name, Features) Values (?, ?, ?, ?)",
                   {userId, ++secId, r.ScreenKey, f});
    }
}

// Runs the work in one unit under the lock of secUsers; refusals and database errors
// roll it back and become the outcome.
template <class Work>
TAccountOutcome InUnit(Tx11AdoConnection& conn, Work work) {
    // The work returns the account's id, which reaches the caller only if the commit succeeds;
    // each handler below replaces the whole outcome and sets the id to 0.
    TAccountOutcome outcome;
    try {
        db::Connection& db = conn.Db();
        db::TransactionGuard unit(db);
        // Taken before the work starts, because its checks (a free name, the next id, the actor's
        // flags, the administrators left) hold at the commit only if no other unit changes the
        // accounts in between.
        db.LockForUnit("secusers");
        outcome.User_id = work(db);
        // The sessions logged in with an account read it again at their next event.
        RaiseStoredVersion(db, TStoredVersion::Accounts);
        unit.Commit();
    } catch (const ERefused& e) {
        outcome = {e.Refusal, 0, {}};
    } catch (const db::DbError& e) {
        // Catches what CheckName cannot rule out, a unique key violated by the write itself. The
        // database's message goes along in both cases.
        outcome = {db::IsUniqueViolation(e) ? TAccountRefusal::NameTaken : TAccountRefusal::Database, 0, e.what()};
    } catch (const std::exception& e) {
        outcome = {TAccountRefusal::Database, 0, e.what()};
    }
    return outcome;
}

// The account whose stores change: the actor's own only with every administration flag,
// another only when she holds all it holds.
void CheckStoresAccount(Tx11AdoConnection& conn, db::Connection& db, const TActor& actor, int32_t userId) {
    // Groups can be given stores by this test as well, since it does not look at Parent_id.
    db::RecordSet rs = db.Query("Select Features From secUsers Where User_id = ? And User_id > 0", {userId});
    if (rs.Empty()) Refuse(TAccountRefusal::NotFound);
    if (userId == actor.Id) {
        // Equality with the mask means all six flags, held in the session and in the database
        // alike.
        if (actor.Flags != kFlagMask) Refuse(TAccountRefusal::OwnStores);
        return;
    }
    CheckHoldsAllOf(conn, actor, userId, rs.Value(0, 0).IsNothing() ? 0 : rs.Value(0, 0).AsInt());
}

// Every store handed out or taken back is one allowed to the actor, read inside the unit.
void CheckStoresHeld(db::Connection& db, const TActor& actor, const std::vector<Variant>& stores) {
    // An empty list passes. Since the actor must already have the store, an administrator changing
    // her own account can give up stores here but cannot gain one.
    for (const Variant& store : stores)
        if (db.Scalar("Select Count(*) From Stores_user Where User_id = ? And Store_id = ?", {actor.Id, store})
                .AsInt() == 0)
            Refuse(TAccountRefusal::StoreNotHeld);
}

}  // namespace

TUserScreenPrivileges StoredRights(Tx11AdoConnection& conn, int32_t userId) {
    db::RecordSet rows =
        conn.Db().Query("Select Sec_name, Features From secUsersList Where User_id = ? Order By Sec_ID", {userId});
    // Follows the same rule as Effective: nothing stored means nothing denied.
    if (rows.Empty()) return EveryRight();
    TUserScreenPrivileges list;
    for (size_t r = 0; r < rows.RowCount(); ++r) {
        // A row with NULL features denies all four actions, unlike a missing row.
        const int32_t f = rows.Value(r, "Features").IsNothing() ? 0 : rows.Value(r, "Features").AsInt();
        const std::string key = rows.Value(r, "Sec_name").AsString();
        // A key that is no longer a registered screen stays in the list under its own key as name,
        // so saving the account again does not drop its row.
        const TScreen_List* screen = Registries().FindScreen(key);
        list.push_back({key, screen ? screen->ScreenNameA : key, screen ? screen->ScreenNameE : key, Flag(f, 1),
                        Flag(f, 2), Flag(f, 4), Flag(f, 8)});
    }
    return list;
}

// Reads the session alone; SaveGroupAccount compares the flags again with the stored ones when the
// group is written.
int32_t NewGroupFeatures(const TSessionUser& actor) { return EncodeUserFeatures(actor.UserInfo); }

// An unknown id gives a default-built account, not an error. The password hash is not read, so the
// result can be handed to an editor and later come back as Shown.
TUserAccount StoredUserAccount(Tx11AdoConnection& conn, int32_t userId) {
    TUserAccount stored;
    const db::RecordSet rs = conn.Db().Query(
        "Select Parent_id, User_name, Features, Expires, Expire_date, Phone, Email From secUsers Where User_id = ?",
        {userId});
    if (rs.Empty()) return stored;
    // NULL and empty text, like NULL and 0, become the same value, so SameAccount sees no change
    // between them.
    auto text = [&](const char* f) { return rs.Value(0, f).IsNothing() ? std::string() : rs.Value(0, f).AsString(); };
    auto number = [&](const char* f) { return rs.Value(0, f).IsNothing() ? 0 : rs.Value(0, f).AsInt(); };
    stored.User_id = userId;
    stored.Parent_id = number("Parent_id");
    stored.User_name = text("User_name");
    stored.Features = number("Features");
    stored.Expires = number("Expires");
    stored.Expire_date = number("Expire_date");
    stored.Phone = text("Phone");
    stored.Email = text("Email");
    stored.Rights = StoredRights(conn, userId);
    return stored;
}

namespace {

// Compares what StoredUserAccount fills in. A new account field has to be added in both places, or
// another user's change to it would be overwritten unnoticed.
bool SameAccount(const TUserAccount& a, const TUserAccount& b) {
    return a.User_id == b.User_id && a.Parent_id == b.Parent_id && a.User_name == b.User_name &&
           a.Features == b.Features && a.Expires == b.Expires && a.Expire_date == b.Expire_date && a.Phone == b.Phone &&
           a.Email == b.Email && a.Rights == b.Rights;
}

}  // namespace

// A User_id of 0 asks for a new account; other ids must exist. The outcome carries the id written.
TAccountOutcome SaveUserAccount(Tx11AdoConnection& conn, const TSessionUser& session, const TUserAccount& user) {
    return InUnit(conn, [&](db::Connection& db) {
        const TActor actor = ReadActor(conn, session);
        // Adding needs this flag as well as the one for adding users.
        if (!actor.Holds(kCanEditPerm)) Refuse(TAccountRefusal::NoPermission);
        const bool isNew = user.User_id == 0;
        if (isNew && !actor.Holds(4)) Refuse(TAccountRefusal::NoPermission);  // CanAddUser
        int32_t oldFeatures = 0, oldExpires = 0, oldExpireDate = 0;
        std::string storedHash, oldName;
        if (!isNew) {
            db::RecordSet rs = db.Query(
                "Select Parent_id, Features, User_pass, User_name, Expires, Expire_date From secUsers Where User_id = "
                "?",
                {user.User_id});
            if (rs.Empty()) Refuse(TAccountRefusal::NotFound);
            // A row without a parent is a group and has to go through SaveGroupAccount, which also
            // carries its flags to the members.
            if (rs.Value(0, "Parent_id").AsInt() <= 0) Refuse(TAccountRefusal::BadGroup);
            // Every field is written as the editor holds it: a flag or right another
            // administrator took away since it read the account would be handed back.
            if (user.Shown && !SameAccount(StoredUserAccount(conn, user.User_id), *user.Shown))
                Refuse(TAccountRefusal::ChangedMeanwhile);
            auto number = [&](const char* field) {
                return rs.Value(0, field).IsNothing() ? 0 : rs.Value(0, field).AsInt();
            };
            oldFeatures = number("Features");
            oldExpires = number("Expires");
            oldExpireDate = number("Expire_date");
            // Kept so that a save with an empty password writes the old hash back.
            storedHash = rs.Value(0, "User_pass").IsNothing() ? std::string() : rs.Value(0, "User_pass").AsString();
            oldName = rs.Value(0, "User_name").AsString();
        }
        // Fixed before the name check, which leaves this id out; a new id matches no row, so the
        // name is compared with all accounts.
        const int32_t id = isNew ? NextAccountId(db) : user.User_id;
        const std::string name = CheckName(db, user.User_name, id);
        if (isNew && user.Password.empty()) Refuse(TAccountRefusal::PasswordEmpty);
        // Also refuses a confirmation typed while the password is empty, which would otherwise be
        // taken as keeping the old one.
        if (user.Password != user.Confirm) Refuse(TAccountRefusal::PasswordMismatch);
        // The parent must itself be a group, so users cannot be placed under other users.
        if (db.Scalar("Select Count(*) From secUsers Where User_id = ? And User_id > 0 And Parent_id = 0",
                      {user.Parent_id})
                .AsInt() != 1)
            Refuse(TAccountRefusal::BadGroup);

        const int32_t newFeatures = user.Features & kFlagMask;
        // Nobody changes her own flags or moves herself to another group, not even to give
        // something up; CheckRightsGranted does the same for her screen rights.
        if (id == actor.Id && (newFeatures != (oldFeatures & kFlagMask) || user.Parent_id != actor.Parent))
            Refuse(TAccountRefusal::NoPermission);
        CheckFlagsGranted(actor, isNew ? 0 : oldFeatures, newFeatures);
        // An empty list has two meanings: for a new account it becomes every right, which the
        // actor must then hold in full, and for an existing one it leaves the stored rights as
        // they are.
        const TUserScreenPrivileges rights = user.Rights.empty() && isNew ? EveryRight() : user.Rights;
        const TUserScreenPrivileges oldRights = isNew ? TUserScreenPrivileges{} : StoredRights(conn, id);
        if (!rights.empty()) CheckRightsGranted(actor, id, oldRights, !isNew, rights);
        // Taking something from another account needs all it holds.
        const bool takes = !user.Password.empty() || (oldFeatures & ~newFeatures & kFlagMask) != 0 ||
                           (!rights.empty() && RemovesRights(oldRights, rights)) || user.Expires != oldExpires ||
                           user.Expire_date != oldExpireDate || name != oldName;
        // Changes of phone or e-mail alone do not count as taking, so they need no comparison with
        // what the account holds.
        if (!isNew && id != actor.Id && takes) CheckHoldsAllOf(conn, actor, id, oldFeatures);

        const std::string hash = user.Password.empty() ? storedHash : HashPassword(user.Password);
        // Both statements share this list, which is why the Insert names User_id last: the id also
        // has to be the last value for the Update's Where.
        const db::Params values{user.Parent_id,   name,       hash,       newFeatures, user.Expires,
                                user.Expire_date, user.Phone, user.Email, id};
        if (isNew)
            db.Execute(
                "Insert Into secUsers (Parent_id, User_name, User_pass, Features, Expires, Expire_date, Phone, Email, "
                "User_id) Values (?, ?, ?, ?, ?, ?, ?, ?, ?)",
                values);
        else
            db.Execute(
                "Update secUsers Set Parent_id = ?, User_name = ?, User_pass = ?, Features = ?, Expires = ?, "
                "Expire_date = ?, Phone = ?, Email = ? Where User_id = ?",
                values);
        if (!rights.empty()) WriteRights(db, id, rights);
        CheckAdministratorsLeft(db);
        return id;
    });
}

// A group's flags are copied to its members on each save, so the checks look at every member as
// well as at the group. A User_id of 0 asks for a new group.
TAccountOutcome SaveGroupAccount(Tx11AdoConnection& conn, const TSessionUser& session, const TGroupAccount& group) {
    return InUnit(conn, [&](db::Connection& db) {
        const TActor actor = ReadActor(conn, session);
        if (!actor.Holds(kCanEditPerm)) Refuse(TAccountRefusal::NoPermission);
        const bool isNew = group.User_id == 0;
        if (isNew && !actor.Holds(1)) Refuse(TAccountRefusal::NoPermission);  // CanAddGroup
        int32_t oldFeatures = 0;
        if (!isNew) {
            db::RecordSet rs = db.Query("Select Parent_id, Features From secUsers Where User_id = ?", {group.User_id});
            if (rs.Empty()) Refuse(TAccountRefusal::NotFound);
            if (rs.Value(0, "Parent_id").AsInt() != 0) Refuse(TAccountRefusal::BadGroup);
            oldFeatures = rs.Value(0, "Features").AsInt();
            // The flags reach every member: ones another administrator took away since the
            // editor read the group would be handed back to all of them.
            if (group.Shown &&
                (oldFeatures != group.Shown->Features ||
                 db.Scalar("Select User_name From secUsers Where User_id = ?", {group.User_id}).AsString() !=
                     group.Shown->User_name))
                Refuse(TAccountRefusal::ChangedMeanwhile);
        }
        const int32_t id = isNew ? NextAccountId(db) : group.User_id;
        const std::string name = CheckName(db, group.User_name, id);
        const int32_t newFeatures = group.Features & kFlagMask;
        // The actor's flags would change with those of her own group, so she may rename it but not
        // alter its flags.
        if (id == actor.Parent && newFeatures != (oldFeatures & kFlagMask)) Refuse(TAccountRefusal::NoPermission);
        // The members get the group's flags: each must only gain what the actor holds.
        db::RecordSet members = db.Query("Select User_id, Features From secUsers Where Parent_id = ?", {id});
        // Members may differ from the group and from each other. If one has 17 and the group gets
        // 20, she gains 4, which the actor must hold, and loses 1, for which the actor must hold
        // everything that member holds.
        for (size_t r = 0; r < members.RowCount(); ++r) {
            const int32_t features = members.Value(r, 1).IsNothing() ? 0 : members.Value(r, 1).AsInt();
            CheckFlagsGranted(actor, features, newFeatures);
            if ((features & ~newFeatures & kFlagMask) != 0)
                CheckHoldsAllOf(conn, actor, members.Value(r, 0).AsInt(), features);
        }
        // Checked for the group itself too, since a group without members passes the loop
        // untested.
        CheckFlagsGranted(actor, isNew ? 0 : oldFeatures, newFeatures);
        if (isNew)
            db.Execute("Insert Into secUsers (User_id, Parent_id, User_name, Features) Values (?, 0, ?, ?)",
                       {id, name, newFeatures});
        else
            db.Execute("Update secUsers Set User_name = ?, Features = ? Where User_id = ?", {name, newFeatures, id});
        // Overwrites the members' own flags, including differences set by SaveUserAccount.
        db.Execute("Update secUsers Set Features = ? Where Parent_id = ?", {newFeatures, id});
        CheckAdministratorsLeft(db);
        return id;
    });
}

// Deletes a user or a group; the stored Parent_id tells which, and with it the flag the actor
// needs. The checks all come before the first Delete.
TAccountOutcome DeleteAccount(Tx11AdoConnection& conn, const TSessionUser& session, int32_t userId) {
    return InUnit(conn, [&](db::Connection& db) {
        const TActor actor = ReadActor(conn, session);
        db::RecordSet rs = db.Query("Select Parent_id, Features From secUsers Where User_id = ?", {userId});
        if (rs.Empty()) Refuse(TAccountRefusal::NotFound);
        const bool isGroup = rs.Value(0, "Parent_id").AsInt() == 0;
        if (!actor.Holds(isGroup ? 2 : 8)) Refuse(TAccountRefusal::NoPermission);  // CanDelGroup, CanDelUser
        // Refused even when other administrators remain, as the session would go on without its
        // account.
        if (userId == actor.Id) Refuse(TAccountRefusal::OwnAccount);
        if (!isGroup)
            CheckHoldsAllOf(conn, actor, userId,
                            rs.Value(0, "Features").IsNothing() ? 0 : rs.Value(0, "Features").AsInt());
        // Members would be left pointing at a group that no longer exists.
        if (isGroup) {
            if (db.Scalar("Select Count(*) From secUsers Where Parent_id = ?", {userId}).AsInt() > 0)
                Refuse(TAccountRefusal::HasMembers);
        } else if (db.Scalar("Select Count(*) From secUsers Where Parent_id > 0").AsInt() == 1) {
            Refuse(TAccountRefusal::OnlyUser);
        }
        db.Execute("Delete From secUsers Where User_id = ?", {userId});
        // A later account given the same id must not inherit these, nor the account's own
        // settings (its default store, its terminal, its printers).
        db.Execute("Delete From secUsersList Where User_id = ?", {userId});
        db.Execute("Delete From Stores_user Where User_id = ?", {userId});
        db.Execute("Delete From Settings Where User_ID = ?", {userId});
        CheckAdministratorsLeft(db);
        return userId;
    });
}

namespace {

// The stores of the account change in one unit, once the actor may change them at all.
template <class Work>
TAccountOutcome ChangeStores(Tx11AdoConnection& conn, const TSessionUser& session, int32_t userId, Work work) {
    // The work receives the actor already read and checked against the account, but has to test
    // the stores themselves with CheckStoresHeld, as both callers do before writing.
    return InUnit(conn, [&](db::Connection& db) {
        const TActor actor = ReadActor(conn, session);
        CheckStoresAccount(conn, db, actor, userId);
        work(db, actor);
        return userId;
    });
}

}  // namespace

TAccountOutcome AllowAccountStore(Tx11AdoConnection& conn, const TSessionUser& session, int32_t userId,
                                  int32_t storeId) {
    return ChangeStores(conn, session, userId, [&](db::Connection& db, const TActor& actor) {
        CheckStoresHeld(db, actor, {Variant(storeId)});
        // Two sessions allowing the same store leave one row and no error.
        db.Execute("Insert Into Stores_user (User_id, Store_id) Values (?, ?) On Conflict Do Nothing",
                   {userId, storeId});
    });
}

TAccountOutcome WithdrawAccountStores(Tx11AdoConnection& conn, const TSessionUser& session, int32_t userId,
                                      int32_t storeId) {
    return ChangeStores(conn, session, userId, [&](db::Connection& db, const TActor& actor) {
        // A storeId of 0 or less means all stores of the account. The same condition and
        // parameters serve the Select and the Delete, so the rows deleted are those whose stores
        // were checked.
        const std::string which = storeId > 0 ? " And Store_id = ?" : "";
        db::Params params{userId};
        if (storeId > 0) params.push_back(storeId);
        const db::RecordSet rows = db.Query("Select Store_id From Stores_user Where User_id = ?" + which, params);
        std::vector<Variant> stores;
        for (size_t r = 0; r < rows.RowCount(); ++r) stores.push_back(rows.Value(r, 0));
        // One store the actor does not have refuses the whole withdrawal. If the account has no
        // matching store, nothing is deleted and the call still succeeds.
        CheckStoresHeld(db, actor, stores);
        db.Execute("Delete From Stores_user Where User_id = ?" + which, params);
    });
}

// Picks the Arabic or English message for a refusal.
std::string AccountRefusalText(TAccountRefusal refusal, bool arabic) {
    auto bi = [arabic](const char* a, const char* e) { return std::string(arabic ? a : e); };
    switch (refusal) {
        case TAccountRefusal::None:
            return {};
        case TAccountRefusal::NoPermission:
            return bi("ليس لديك الصلاحية لتنفيذ هذا الامر", "You have no premission to do this task");
        case TAccountRefusal::InvalidName:
            return bi("الاسم غير صحيح", "Invalid name");
        case TAccountRefusal::NameTaken:
            return bi("الاسم موجود مسبقا", "The name already exists");
        case TAccountRefusal::PasswordEmpty:
            return bi("لا يوجد كلمة سر", "Password is empty");
        case TAccountRefusal::PasswordMismatch:
            return bi("يوجد اختلاف فى كلمة السر", "Password not the same");
        case TAccountRefusal::BadGroup:
            return bi("المستخدم يجب أن يتبع مجموعة موجودة", "A user must belong to an existing group");
        case TAccountRefusal::LastAdministrator:
            return bi("لا يمكن تنفيذ هذا الامر: لن يبقى مدير للصلاحيات",
                      "This would leave no administrator who can manage users and permissions.");
        case TAccountRefusal::OwnAccount:
            return bi("لا يمكنك حذف الحساب الذى دخلت به", "You cannot delete the account you are logged in with.");
        case TAccountRefusal::HasMembers:
            return bi("هذه المجموعة تحتوى على مجموعات أو مستخدمين", "This Group contain groups or users");
        case TAccountRefusal::OnlyUser:
            return bi("لا يمكن حذف هذا السجل لوجود بيانات مرتبطة به",
                      "You can't delete this record it has related data");
        case TAccountRefusal::NotFound:
            return bi("الحساب غير موجود", "The account no longer exists.");
        case TAccountRefusal::ChangedMeanwhile:
            return bi("تم تعديل هذا السجل أو حذفه من قبل مستخدم آخر.",
                      "This record was changed or deleted by another user.");
        case TAccountRefusal::OwnStores:
            return bi("لا يمكن تعديل مخازنك بنفسك.", "You cannot change your own stores.");
        case TAccountRefusal::StoreNotHeld:
            return bi("لا يمكنك منح أو سحب مخزن غير متاح لك.",
                      "You can only allow or withdraw stores that are allowed to you.");
        // No fixed text exists for this case; InUnit puts the exception's message into the
        // outcome, and the caller has to take it from there.
        case TAccountRefusal::Database:
            return {};
    }
    return {};
}

}  // namespace tallyra
