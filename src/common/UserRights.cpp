/*
 * Converts a user's record and screen rights to and from two "|"-joined texts, maps the management
 * flags to a bit mask, and answers whether a session may act on a screen. The Check functions go
 * through CheckPermission and HasPermission to HasPermissionFor, which decides from the session's
 * user and rights list. HasPermission and StaffGate let the session catch up with the stored state
 * first, so a decision does not rest on rights read at login.
 */
#include "common/UserRights.h"

#include <cstdlib>

#include "common/Messages.h"
#include "common/Registries.h"
#include "lib/IntegerText.h"
#include "platform/rtl/Abort.h"
#include "platform/rtl/Text.h"
#include "platform/ui/Session.h"

namespace tallyra {

namespace {

// The reader both texts share: one leading "|" is dropped, then the token runs to the
// next "|" or the end; a missing token is the empty text.
class TTokenReader {
public:
    // Keeps a view, not a copy, so the text must outlive the reader.
    explicit TTokenReader(std::string_view text) : rest_(text) {}
    std::string Next() {
        // The separator stays in rest_ until the next call drops it. "a||b" gives "a", then an
        // empty token from "||b", then "b"; past the end each call gives an empty token.
        if (!rest_.empty() && rest_.front() == '|') rest_.remove_prefix(1);
        size_t end = rest_.find('|');
        std::string token(rest_.substr(0, end));
        // remove_prefix must not get npos, so the last token consumes the whole rest.
        rest_.remove_prefix(end == std::string_view::npos ? rest_.size() : end);
        return token;
    }
    // A lone "|" counts as the end, so a trailing separator adds no empty entry.
    bool Done() const { return rest_.empty() || rest_ == "|"; }

private:
    std::string_view rest_;
};

const char* BoolText(bool b) { return b ? "TRUE" : "FALSE"; }
bool IsTrue(std::string_view token) { return SameText(token, "TRUE"); }
int32_t IntOrZero(std::string_view token) { return ReadInteger32(token).value_or(0); }

// "0" is false, any other number and "True" are true; anything else is refused.
bool ReadBooleanText(const std::string& token) {
    if (SameText(token, "True")) return true;
    char* end = nullptr;
    double value = token.empty() ? 0 : std::strtod(token.c_str(), &end);
    // The whole token must be a number: "-1" passes, "1x" is refused. The empty test comes first
    // because end is still null then.
    if (token.empty() || end != token.c_str() + token.size())
        throw EConvertError("'" + token + "' is not a valid boolean value");
    return value != 0;
}

}  // namespace

void TSessionUser::ClearUser() {
    UserInfo = {};
    UserScreenPrivileges.clear();
}

// Also null when the current session is of a type that does not derive from TSessionUser.
TSessionUser* CurrentSessionUser() { return dynamic_cast<TSessionUser*>(ui::CurrentSession()); }

// The field order must match UnpackUserPrivileges. Staff user 5, "ali", in group 2 starts as
// "0|5|ali|2|", followed by the six flags.
void PackUserPrivileges(const TzSecUserInfo& user, const TUserScreenPrivileges& rights, std::string& userText,
                        std::string& rightsText) {
    const TzSecUsersPreviliges& p = user.secUser;
    userText = std::string(user.ISCustomer ? "-1" : "0") + "|" + std::to_string(user.User_ID) + "|" + user.User_name +
               "|" + std::to_string(user.Parent_ID);
    for (bool flag : {p.CanAddGroup, p.CanDelGroup, p.CanAddUser, p.CanDelUser, p.CanEditPerm, p.CanViewUserLog})
        userText += std::string("|") + BoolText(flag);
    if (user.ISCustomer) userText += "|" + std::to_string(user.Favourite_Store_id);

    // An empty list gives an empty text, which UnpackUserPrivileges turns into full rights for a
    // staff user, not into none.
    rightsText.clear();
    for (const TzSecUsersFormPreviliges& r : rights) {
        if (!rightsText.empty()) rightsText += "|";
        rightsText += r.ScreenKey;
        for (bool flag : {r.CanOperate, r.CanAdd, r.CanEdit, r.CanDel}) rightsText += std::string("|") + BoolText(flag);
    }
}

void UnpackUserPrivileges(std::string_view userText, std::string_view rightsText, TzSecUserInfo& user,
                          TUserScreenPrivileges& rights) {
    user = {};
    TTokenReader u(userText);
    user.ISCustomer = ReadBooleanText(u.Next());
    user.User_ID = IntOrZero(u.Next());
    user.User_name = u.Next();
    user.Parent_ID = IntOrZero(u.Next());
    TzSecUsersPreviliges& p = user.secUser;
    for (bool* flag : {&p.CanAddGroup, &p.CanDelGroup, &p.CanAddUser, &p.CanDelUser, &p.CanEditPerm, &p.CanViewUserLog})
        *flag = IsTrue(u.Next());
    // A staff text ends before this field, so the reader gives an empty token and the store
    // becomes 0.
    user.Favourite_Store_id = IntOrZero(u.Next());

    rights.clear();
    if (!rightsText.empty()) {
        TTokenReader r(rightsText);
        // Each round takes five tokens. A text cut short still ends cleanly: "Sales|TRUE" gives an
        // entry with CanOperate set and the other three flags false.
        while (!r.Done()) {
            TzSecUsersFormPreviliges entry;
            entry.ScreenKey = r.Next();
            // A key that is not registered keeps its entry and flags, with empty titles.
            if (const TScreen_List* screen = Registries().FindScreen(entry.ScreenKey)) {
                entry.ScreenNameA = screen->ScreenNameA;
                entry.ScreenNameE = screen->ScreenNameE;
            }
            for (bool* flag : {&entry.CanOperate, &entry.CanAdd, &entry.CanEdit, &entry.CanDel})
                *flag = IsTrue(r.Next());
            rights.push_back(std::move(entry));
        }
    } else if (!user.ISCustomer) {
        // A staff user without rights rows may do everything; a customer gets no staff
        // screen at all.
        for (const TScreen_List& screen : Registries().Screens())
            rights.push_back({screen.Key, screen.ScreenNameA, screen.ScreenNameE, true, true, true, true});
    }
}

// Example: 37 = 1 + 4 + 32 sets CanAddGroup, CanAddUser and CanViewUserLog. Higher bits are
// ignored.
void DecodeUserFeatures(int32_t features, TzSecUserInfo& user) {
    TzSecUsersPreviliges& p = user.secUser;
    p.CanAddGroup = features & 1;
    p.CanDelGroup = features & 2;
    p.CanAddUser = features & 4;
    p.CanDelUser = features & 8;
    p.CanEditPerm = features & 16;
    p.CanViewUserLog = features & 32;
}

// Reverses DecodeUserFeatures for its six bits; higher bits are not carried over, so 65 decoded
// and encoded again gives 1.
int32_t EncodeUserFeatures(const TzSecUserInfo& user) {
    const TzSecUsersPreviliges& p = user.secUser;
    return 1 * p.CanAddGroup + 2 * p.CanDelGroup + 4 * p.CanAddUser + 8 * p.CanDelUser + 16 * p.CanEditPerm +
           32 * p.CanViewUserLog;
}

bool HasPermissionFor(const TSessionUser& session, std::string_view screenKey, std::string_view action) {
    // Without a staff login only the shop's own screens are open, whatever key is asked.
    if (!session.StaffLoggedIn()) {
        const TScreen_List* screen = Registries().FindScreen(screenKey);
        // The action plays no part here: a shop screen is open for each of them.
        return (screen && screen->Audience == TProcAudience::Shop) || Registries().IsShopKey(screenKey);
    }
    // The first entry with the key decides; a later duplicate is not looked at.
    for (const TzSecUsersFormPreviliges& r : session.UserScreenPrivileges) {
        if (r.ScreenKey != screenKey) continue;
        if (SameText(action, "Open")) return r.CanOperate;
        if (SameText(action, "Add")) return r.CanAdd;
        if (SameText(action, "Edit")) return r.CanEdit;
        if (SameText(action, "Delete")) return r.CanDel;
        // An unknown action is refused on a listed screen, whereas a screen not in the list is
        // allowed below whatever the action.
        return false;
    }
    return true;
}

bool HasPermission(std::string_view screenKey, std::string_view action) {
    // Stands in when there is no session: its User_ID is 0, so it counts as no staff login and
    // gets the shop's screens alone.
    static const TSessionUser nobody;
    TSessionUser* session = CurrentSessionUser();
    if (!session) return HasPermissionFor(nobody, screenKey, action);
    // An administrator may have changed the user's rights since the login.
    session->FollowStoredState();
    return HasPermissionFor(*session, screenKey, action);
}

namespace {
// Callers need not test the result: a refusal leaves through ShowErrorAbort, and what returns is
// true.
bool CheckPermission(std::string_view screenKey, std::string_view action, std::string_view arabicText,
                     std::string_view englishText) {
    if (!HasPermission(screenKey, action)) ShowErrorAbort(SessionBiText(arabicText, englishText));
    return true;
}
}  // namespace

bool CheckOpenPermission(std::string_view screenKey) {
    // The lower-case "open" works because HasPermissionFor compares actions without regard to
    // case.
    return CheckPermission(screenKey, "open", "ليس لديك الصلاحية لعمل هذه الوظيفة",
                           "You do not have permission to do this task");
}

bool CheckAddPermission(std::string_view screenKey) {
    return CheckPermission(screenKey, "Add", "عفواً ، ليس لديك صلاحية الإضافة.", "Sorry, you are not permitted to add.");
}

bool CheckEditPermission(std::string_view screenKey) {
    return CheckPermission(screenKey, "Edit", "عفواً ، ليس لديك صلاحية التعديل.",
                           "Sorry, you are not permitted to edit.");
}

bool CheckDeletePermission(std::string_view screenKey) {
    return CheckPermission(screenKey, "Delete", "عفواً ، ليس لديك صلاحية الإلغاء",
                           "Sorry, you are not permitted to delete.");
}

void WriteSecurityLog(Tx11AdoConnection&, int32_t, int32_t, std::string_view) {}

void StaffGate(ui::TUniForm&) {
    TSessionUser* session = CurrentSessionUser();
    // Has to come before the login test, as catching up may change who is logged in. A missing
    // session is turned away too, and Abort is called without an error text, unlike in
    // CheckPermission.
    if (session) session->FollowStoredState();
    if (!session || !session->StaffLoggedIn()) Abort();
}

}  // namespace tallyra
