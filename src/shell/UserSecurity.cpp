/*
 * Checks staff and customer logins, reads an account's flags and screen rights into packed texts,
 * and writes them back. LoginAs decodes what was sent, asks the throttle, lets the account check
 * for its kind verify the hash, and logs the outcome either way. Many reads go through
 * QueryOrNone, where a database failure looks like no rows; StoredStaffAccount and
 * StoredCustomerAccount let it reach the caller instead. Saving rights also raises the stored
 * Accounts version inside the same transaction. Customer names are stored as letter pairs and
 * staff names as they are, so a customer lookup by name encodes first.
 */
#include "shell/UserSecurity.h"

#include "common/AppLog.h"
#include "common/DateTexts.h"
#include "common/StoredVersions.h"
#include "common/TreesAndLists.h"
#include "common/UserRights.h"
#include "lib/TextUtils.h"
#include "lib/Tx11AdoConnection.h"
#include "platform/db/Transaction.h"
#include "platform/rtl/Random.h"
#include "platform/rtl/Text.h"
#include "shell/PasswordHash.h"

namespace tallyra {

// The two layers must come off in reverse order: URL encoding goes on first here, so
// DecodeTransport removes it last.
std::string EncodeTransport(std::string_view text) { return EncodeLetterPairs(UrlEncodeText(text)); }
std::string DecodeTransport(std::string_view text) { return UrlDecodeText(DecodeLetterPairs(text)); }

namespace {

// What an unknown name is checked against, so that it costs as much as a wrong password.
const std::string& DummyHash() {
    // Made once, on first use, by the same HashPassword that real accounts get, so checking
    // against it costs the same. The random text is not kept.
    static const std::string hash = HashPassword(RandomHex(16));
    return hash;
}

// The rows of a statement; none when the connection is closed or the statement fails
// (logged), as a lookup on an unreachable database finds nothing.
db::RecordSet QueryOrNone(Tx11AdoConnection& conn, std::string_view sql, const db::Params& params,
                          std::string* error = nullptr) {
    // Callers need only test Empty(); one that must tell a failure from a missing row passes
    // error.
    try {
        return conn.Db().Query(sql, params);
    } catch (const std::exception& e) {
        if (error) *error = e.what();
        WriteAppLogQuietly("TUserSecurity:" + std::string(e.what()));
        return {};
    }
}

// Reads row 0, so the caller must have ruled out an empty set. A null field counts as 0.
int32_t IntOf(const db::RecordSet& rs, std::string_view field) {
    const Variant& v = rs.Value(0, field);
    return v.IsNothing() ? 0 : v.AsInt();
}

std::string TextOf(const db::RecordSet& rs, std::string_view field) {
    const Variant& v = rs.Value(0, field);
    return v.IsNothing() ? std::string() : v.AsString();
}

// A password whose stored hash was made with an earlier release's costs is hashed again
// with today's, now that the login holds it. A change of the password another session
// saved meanwhile is kept; a failure leaves the old hash, which still opens the account.
void RenewOldHash(Tx11AdoConnection& conn, std::string_view table, const std::string& storedName,
                  const std::string& storedHash, std::string_view password) {
    if (!PasswordNeedsRehash(storedHash)) return;
    try {
        // The old hash in the condition makes this a compare and swap: if another session has
        // changed the password since it was read, no row matches and nothing is overwritten.
        conn.Db().Execute("Update " + std::string(table) + " Set User_pass = ? Where User_name = ? And User_pass = ?",
                          {HashPassword(password), storedName, storedHash});
    } catch (const std::exception& e) {
        WriteAppLogQuietly("TUserSecurity: the password's hash was not renewed: " + std::string(e.what()));
    }
}

// An account whose expiry is switched on is closed from its expiry date on.
bool AccountExpired(const db::RecordSet& rs) {
    // With expiry on and the date 20240110, the account still opens on 20240109 and is closed on
    // 20240110. A date of 0 means no end, even with the switch on.
    const int32_t expireDate = IntOf(rs, "Expire_date");
    return IntOf(rs, "Expires") != 0 && expireDate > 0 && TodayIntDate() >= expireDate;
}

// A customer's row (with its EnableLogin) that lets nobody in now.
bool CustomerLoginClosed(const db::RecordSet& rs) { return AccountExpired(rs) || IntOf(rs, "EnableLogin") == 0; }

// UpdateAccountInfo numbers Sec_ID in the order of the list it saves, so sorting by it gives that
// order back.
constexpr const char* kRightsRows = "Select * From secUsersList Where User_id = ? Order By Sec_ID";

// The rights rows of an account in the packed rights text's order.
TUserScreenPrivileges RightsOf(const db::RecordSet& rows) {
    TUserScreenPrivileges rights;
    for (size_t r = 0; r < rows.RowCount(); ++r) {
        // One bit for each right: 1 operate, 2 add, 4 edit, 8 delete. Features 13 is 8 + 4 + 1:
        // everything but add. The sum in UpdateAccountInfo must use the same values.
        const int32_t f = rows.Value(r, "Features").IsNothing() ? 0 : rows.Value(r, "Features").AsInt();
        rights.push_back(
            {rows.Value(r, "Sec_name").AsString(), "", "", (f & 1) != 0, (f & 2) != 0, (f & 4) != 0, (f & 8) != 0});
    }
    return rights;
}

TzSecUserInfo StaffUserOf(const db::RecordSet& row, bool withParent) {
    TzSecUserInfo user;
    user.User_ID = IntOf(row, "User_id");
    user.User_name = TextOf(row, "User_name");
    user.Parent_ID = withParent ? IntOf(row, "Parent_id") : 0;
    DecodeUserFeatures(IntOf(row, "Features"), user);
    return user;
}

void ReadStaffAccount(Tx11AdoConnection& conn, const db::RecordSet& row, bool withParent, std::string& userGrPerm,
                      std::string& userScrPerm) {
    const TzSecUserInfo user = StaffUserOf(row, withParent);
    PackUserPrivileges(user, RightsOf(QueryOrNone(conn, kRightsRows, {user.User_ID})), userGrPerm, userScrPerm);
}

}  // namespace

TOperationSecurity::TOperationSecurity(Tx11AdoConnection& conn) : Conn(conn) {}

// Features is 0 both for an unknown user and after a failed read; only ErrorMsg tells the two
// apart, and OverrideChildrenPremissions relies on that.
void TOperationSecurity::GetUserMainPerm(int32_t userId, int32_t& features) {
    features = 0;
    ErrorMsg.clear();
    db::RecordSet rs = QueryOrNone(Conn, "Select Features From secUsers Where User_id = ?", {userId}, &ErrorMsg);
    if (!rs.Empty()) features = IntOf(rs, "Features");
}

TUserSecurity::TUserSecurity(Tx11AdoConnection& conn1, std::string clientAddress, TLoginThrottle& throttle)
    : UserSec(std::make_unique<TOperationSecurity>(conn1)),
      Conn(conn1),
      clientAddress_(std::move(clientAddress)),
      throttle_(throttle) {}

TUserSecurity::~TUserSecurity() = default;

// Both kinds of login run through here, so throttling and logging cannot differ between them. Name
// and password arrive in transport form, and an empty one is refused before the throttle is asked.
bool TUserSecurity::LoginAs(TLoginKind kind, std::string_view pUserName, std::string_view pPassword) {
    const std::string name = DecodeTransport(pUserName);
    const std::string password = DecodeTransport(pPassword);
    const bool staff = kind == TLoginKind::Staff;
    // Reset first, so that it speaks for this attempt alone.
    throttled_ = false;
    bool ok = false;
    int32_t id = 0;
    // Without a database there is no account to check, nor a count to keep.
    if (!name.empty() && !password.empty() && Conn.Connected()) {
        TLoginGate gate = throttle_.Begin(Conn.Db(), kind, name, clientAddress_);
        // A blocked attempt never reaches the password check, so even the right password gives
        // false; throttled_ tells the caller why.
        if (!gate.Allowed()) {
            throttled_ = true;
        } else {
            ok = staff ? IsAccountValid(name, password) : IsCustAccountValid(name, password);
            if (ok) gate.Succeeded();
        }
    }
    if (ok) {
        // The id is looked up only for the log line; a failed login is logged under id 0.
        db::RecordSet rs =
            staff ? QueryOrNone(Conn, "Select User_id From secUsers Where User_name = ?", {name})
                  : QueryOrNone(Conn, "Select Cust_id From Customers Where User_name = ?", {EncodeLetterPairs(name)});
        if (!rs.Empty()) id = rs.Value(0, 0).AsInt();
    }
    const std::string who = staff ? "User Name :" : "Cust Name :";
    // Written on every path, also for blocked attempts and empty names. The line carries the name
    // as it was sent, still encoded, not the decoded one.
    WriteSecurityLog(Conn, id, 0, (ok ? "Log in  success of " : "Log in Failed of ") + who + std::string(pUserName));
    return ok;
}

bool TUserSecurity::Login_User(std::string_view pUserName, std::string_view pPassword) {
    return LoginAs(TLoginKind::Staff, pUserName, pPassword);
}

bool TUserSecurity::Login_CustUser(std::string_view pCustUserName, std::string_view pPassword) {
    return LoginAs(TLoginKind::Customer, pCustUserName, pPassword);
}

// Takes the plain name and password. The condition on Parent_id keeps out top-level rows, which
// serve as parents of accounts and do not log in themselves.
bool TUserSecurity::IsAccountValid(std::string_view pUserName, std::string_view pPassword) {
    if (pUserName.empty() || pPassword.empty()) return false;
    db::RecordSet rs =
        QueryOrNone(Conn, "Select User_pass, Expires, Expire_date From secUsers Where User_name = ? And Parent_id > 0",
                    {std::string(pUserName)});
    // An account whose stored value is not a password hash, an empty one for instance, cannot be
    // opened by any password.
    const bool usable = !rs.Empty() && IsPasswordHash(TextOf(rs, "User_pass"));
    // Must run before any return that depends on the row: leaving early for an unknown name would
    // answer faster and show that the name does not exist.
    const bool match = VerifyPassword(usable ? TextOf(rs, "User_pass") : DummyHash(), pPassword);
    // AccountExpired reads row 0, so it has to come after the test of usable, which is false for
    // an empty set.
    if (!usable || !match || AccountExpired(rs)) return false;
    RenewOldHash(Conn, "secUsers", std::string(pUserName), TextOf(rs, "User_pass"), pPassword);
    return true;
}

bool TUserSecurity::IsCustAccountValid(std::string_view pCustUserName, std::string_view pPassword) {
    if (pCustUserName.empty() || pPassword.empty()) return false;
    // Customer 0 is the cash customer of the counter: never an account.
    db::RecordSet rs =
        QueryOrNone(Conn,
                    "Select User_pass, Expires, Expire_date, EnableLogin From Customers Where User_name = ? And "
                    "Cust_id <> 0",
                    {EncodeLetterPairs(pCustUserName)});
    // The same order as for staff: the hash is verified in full before a missing or closed account
    // is refused.
    const bool usable = !rs.Empty() && IsPasswordHash(TextOf(rs, "User_pass"));
    const bool match = VerifyPassword(usable ? TextOf(rs, "User_pass") : DummyHash(), pPassword);
    // An account given an end date on the customers screen ends as a staff account does; one
    // whose login staff cleared ("Enable Login") does not log in.
    if (!usable || !match || CustomerLoginClosed(rs)) return false;
    // The name is passed encoded, since that is how the Customers row holds it.
    RenewOldHash(Conn, "Customers", EncodeLetterPairs(pCustUserName), TextOf(rs, "User_pass"), pPassword);
    return true;
}

// Both texts stay empty when the name is unknown. They are returned plain, whereas GetUserInfo
// encodes its texts for transport.
void TUserSecurity::GetAccountInfo(std::string_view pUserName, std::string& userGrPerm, std::string& userScrPerm) {
    userGrPerm.clear();
    userScrPerm.clear();
    db::RecordSet rs = QueryOrNone(Conn, "Select * From secUsers Where User_name = ?", {std::string(pUserName)});
    if (rs.Empty()) return;
    ReadStaffAccount(Conn, rs, true, userGrPerm, userScrPerm);
}

void TUserSecurity::GetCustAccountInfo(std::string_view pCustUserName, std::string& userGrPerm,
                                       std::string& userScrPerm) {
    userGrPerm.clear();
    userScrPerm.clear();
    db::RecordSet rs =
        QueryOrNone(Conn, "Select Cust_id, User_name, Favourite_Store_id From Customers Where User_name = ?",
                    {EncodeLetterPairs(pCustUserName)});
    if (rs.Empty()) return;
    TzSecUserInfo user;
    user.ISCustomer = true;
    user.User_ID = IntOf(rs, "Cust_id");
    user.User_name = TextOf(rs, "User_name");
    user.Favourite_Store_id = IntOf(rs, "Favourite_Store_id");
    // Customers get an empty rights list; ISCustomer is what marks them in the packed text. The
    // user name goes in as stored, still in letter pairs.
    PackUserPrivileges(user, {}, userGrPerm, userScrPerm);
}

// False, with both texts empty, means the account is gone, has no parent or has expired. A
// database failure throws instead, so a caller cannot mistake an outage for a deleted account.
bool StoredStaffAccount(Tx11AdoConnection& conn, int32_t userId, std::string& userText, std::string& rightsText) {
    userText.clear();
    rightsText.clear();
    db::RecordSet rs = conn.Db().Query("Select * From secUsers Where User_id = ? And Parent_id > 0", {userId});
    if (rs.Empty() || AccountExpired(rs)) return false;
    // Rights that cannot be read are not taken for none (which would be every right): the
    // failure reaches the caller.
    PackUserPrivileges(StaffUserOf(rs, true), RightsOf(conn.Db().Query(kRightsRows, {userId})), userText, rightsText);
    return true;
}

// Compares userName with the stored column directly, so it must be passed in its encoded form. An
// account renamed since then counts as Ended, just like an expired or disabled one; Gone is kept
// for a missing row and for customer 0.
TStoredCustomer StoredCustomerAccount(Tx11AdoConnection& conn, int32_t customerId, std::string_view userName) {
    const db::RecordSet rs = conn.Db().Query(
        "Select User_name, Expires, Expire_date, EnableLogin From Customers Where Cust_id = ? And Cust_id <> 0",
        {customerId});
    if (rs.Empty()) return TStoredCustomer::Gone;
    return TextOf(rs, "User_name") == userName && !CustomerLoginClosed(rs) ? TStoredCustomer::Open
                                                                       : TStoredCustomer::Ended;
}

void TUserSecurity::GetUserInfo(int32_t pUserId, std::string& userGrPerm, std::string& userScrPerm) {
    userGrPerm.clear();
    userScrPerm.clear();
    db::RecordSet rs = QueryOrNone(Conn, "Select * From secUsers Where User_id = ?", {pUserId});
    if (rs.Empty()) return;
    // Without the parent, Parent_ID is packed as 0 whatever the row holds.
    ReadStaffAccount(Conn, rs, false, userGrPerm, userScrPerm);
    userGrPerm = EncodeTransport(userGrPerm);
    userScrPerm = EncodeTransport(userScrPerm);
}

// Saves flags and rights as one unit. Decoding stands inside the try as well, so a text that
// cannot be unpacked also ends as false with ErrorMsg set, before anything is written.
bool TUserSecurity::UpdateAccountInfo(int32_t pUserId, std::string_view pUserPrvillage, std::string_view userScrPerm) {
    ErrorMsg.clear();
    try {
        const std::string rightsText = DecodeTransport(userScrPerm);
        // Blank text or a lone "|" means that no rights were sent: the stored list is then left
        // alone instead of being emptied.
        const bool withRights = !TrimCopy(rightsText).empty() && TrimCopy(rightsText) != "|";
        TzSecUserInfo user;
        TUserScreenPrivileges rights;
        UnpackUserPrivileges(DecodeTransport(pUserPrvillage), withRights ? rightsText : std::string_view("|"), user,
                             rights);
        db::Connection& db = Conn.Db();
        db::TransactionGuard unit(db);
        // The account's row is written first: its lock makes a second session saving the
        // same account wait, so the rights list stays one session's whole list.
        const int32_t features = EncodeUserFeatures(user);
        // No row updated means that the account does not exist yet, and it is inserted.
        if (db.Execute("Update secUsers Set User_id = ?, User_name = ?, Features = ? Where User_id = ?",
                       {user.User_ID, user.User_name, features, pUserId}) == 0)
            db.Execute("Insert Into secUsers (User_id, User_name, Features) Values (?, ?, ?)",
                       {user.User_ID, user.User_name, features});
        if (withRights) {
            db.Execute("Delete From secUsersList Where User_id = ?", {pUserId});
            int16_t secId = 0;
            for (const TzSecUsersFormPreviliges& r : rights) {
                // Skipped before the counter moves, so the stored Sec_ID values run 1, 2, 3
                // without gaps.
                if (r.ScreenKey.empty()) continue;
                // Operate and edit alone give 1 + 4 = 5, which RightsOf splits again.
                const int32_t f = 1 * r.CanOperate + 2 * r.CanAdd + 4 * r.CanEdit + 8 * r.CanDel;
                db.Execute("Insert Into secUsersList (User_id, Sec_ID, Sec_name, Features) Values (?, ?, ?, ?)",
                           {pUserId, int32_t(++secId), r.ScreenKey, f});
            }
        }
        // Raised inside the transaction, so the new version and the new rights become visible
        // together, and a failed save raises nothing.
        RaiseStoredVersion(db, TStoredVersion::Accounts);
        unit.Commit();
        return true;
    } catch (const std::exception& e) {
        ErrorMsg = e.what();
        return false;
    }
}

// The user's own row is left out of the count, so saving an account under its unchanged name is
// accepted. A new user passes an id that no row has.
bool TUserSecurity::IsUserNameValid(int32_t pUserId, std::string_view pUserName) {
    return Conn.DCount("secUsers", "(User_ID <> ?) And (User_name = ?)", {pUserId, std::string(pUserName)}) < 1;
}

bool TUserSecurity::IsCustUserNameValid(int32_t pCustId, std::string_view pCustUserName) {
    return Conn.DCount("Customers", "(Cust_id <> ?) And (User_name = ?)", {pCustId, EncodeLetterPairs(pCustUserName)}) <
           1;
}

// A root may go only when no row names it as parent. For any other account the id plays no part:
// the delete is refused when exactly one account with a parent is left, so with two left either
// may go, and then the last one stays.
bool TUserSecurity::CanDeleteUser(int32_t userId, bool isRoot) {
    if (isRoot) return Conn.DCount("secUsers", "(Parent_ID = ?)", {userId}) <= 0;
    return Conn.DCount("secUsers", "(Parent_ID > 0)") != 1;
}

// Between includes both ends: 20240105 to 20240110 also deletes the rows of those two days. It
// opens no transaction itself; the log form wraps the call in one.
bool TUserSecurity::CLearUserLog(int32_t pUserId, int32_t pDateStart, int32_t pDateEnd) {
    return Conn.Exec("Delete From secLog Where User_id = ? And Log_date Between ? And ?",
                     {pUserId, pDateStart, pDateEnd});
}

void TUserSecurity::GetUserMainPerm(int32_t pUserId, int32_t& pFeatures) {
    UserSec->GetUserMainPerm(pUserId, pFeatures);
    // Copied even when empty, so a successful read also clears an older error.
    ErrorMsg = UserSec->ErrorMsg;
}

bool TUserSecurity::OverrideChildrenPremissions(int32_t pParentId, int32_t pFeatures) {
    ErrorMsg.clear();
    // A 0 stands for the parent's own stored flags. If those are 0 too, the children get 0.
    if (pFeatures == 0) GetUserMainPerm(pParentId, pFeatures);
    // Stops here because a failed read also leaves 0, which would otherwise strip the flags from
    // all the children.
    if (!ErrorMsg.empty()) return false;
    try {
        db::Connection& db = Conn.Db();
        db::TransactionGuard unit(db);
        // Reaches direct children only, and only their management flags; the screen rights in
        // secUsersList stay as they are.
        db.Execute("Update secUsers Set Features = ? Where Parent_id = ?", {pFeatures, pParentId});
        RaiseStoredVersion(db, TStoredVersion::Accounts);
        unit.Commit();
        return true;
    } catch (const std::exception& e) {
        ErrorMsg = e.what();
        return false;
    }
}

}  // namespace tallyra
