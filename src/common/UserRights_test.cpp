/*
 * Checks how a user's details and screen rights travel as texts, and what the permission checks
 * make of them. PackUserPrivileges and UnpackUserPrivileges are held against literal texts;
 * sessions unpacked from such texts are then put to HasPermissionFor. The checks that refuse with
 * a dialog run inside a TUiTester, because they need a current session and end the running
 * handler. The keys registered below are shared by the tests, which tell apart staff screens, a
 * shop screen, a shop key and keys nobody registered.
 */
#include "common/UserRights.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <thread>

#include "common/Registries.h"
#include "platform/ui/UiTester.h"
#include "testing/TempDir.h"

using namespace tallyra;
using namespace tallyra::ui;

namespace {

// The audience decides who passes without a staff login: UR_Shop_Cart is open to visitors and
// customers, while the two screens registered without an audience are refused to them.
// UR_Shop_Account is registered as a shop key and so has no screen names.
const TRegistrar registration([] {
    RegisterScreen("UR_Invoice", "Invoice", "فاتورة");
    RegisterScreen("UR_Stock_In", "Receiving", "سند إضافة");
    RegisterScreen("UR_Shop_Cart", "Cart", "عربة", TProcAudience::Shop);
    RegisterShopKey("UR_Shop_Account");
});

// A user with the given texts, as a login leaves the session.
TSessionUser Login(std::string_view userText, std::string_view rightsText) {
    // An empty rights text does not mean the same for both kinds of user: staff get a row for each
    // registered screen, a customer gets none.
    TSessionUser s;
    UnpackUserPrivileges(userText, rightsText, s.UserInfo, s.UserScreenPrivileges);
    return s;
}

// One object is both the UI session and the holder of the user's rights, so code running in the
// session reaches its own user through CurrentSessionUser. The arabic flag sets the reading
// direction, and with it the language of the refusals.
struct TUserSession : TUniSession, TSessionUser {
    TUserSession(TSessionStart s, bool arabic) : TUniSession(std::move(s)) { SetRTL(arabic); }
};

}  // namespace

// Packing is compared with a literal text before the text is read back. A mistake made alike in
// both directions would survive a plain round trip but fails on the literal.
TEST(UserRights, PackAndUnpack) {
    struct Case {
        const char* name;
        TzSecUserInfo user;
        TUserScreenPrivileges rights;
        const char* userText;
        const char* rightsText;
    };
    // The fifth value is the favourite store. It travels as an eleventh field for a customer, so
    // mona's 3 ends her text, while ali's text stops after ten fields. The customer flag is
    // written as -1 or 0, unlike the six rights after it, which are written TRUE or FALSE.
    TzSecUserInfo ali{false, 7, "ali", 2, 0, {false, false, false, false, false, true}};
    TzSecUserInfo mona{true, 15, "mona", 0, 3, {}};
    TzSecUserInfo unnamed{false, 7, "", 2, 0, {true, false, true, false, true, false}};
    Case cases[] = {
        {"staff",
         ali,
         {{"Purchase_Invoice", "", "", true, true, false, false}, {"Stock_In", "", "", true, false, false, false}},
         "0|7|ali|2|FALSE|FALSE|FALSE|FALSE|FALSE|TRUE",
         "Purchase_Invoice|TRUE|TRUE|FALSE|FALSE|Stock_In|TRUE|FALSE|FALSE|FALSE"},
        {"customer, eleven fields", mona, {}, "-1|15|mona|0|FALSE|FALSE|FALSE|FALSE|FALSE|FALSE|3", ""},
        {"empty name keeps later fields in place",
         unnamed,
         {{"X", "", "", false, false, false, true}},
         "0|7||2|TRUE|FALSE|TRUE|FALSE|TRUE|FALSE",
         "X|FALSE|FALSE|FALSE|TRUE"},
    };
    // A screen takes five fields in the rights text: its key and four flags. The two names are not
    // packed; they come back empty here because these keys have no registered screen.
    for (const Case& c : cases) {
        std::string userText, rightsText;
        PackUserPrivileges(c.user, c.rights, userText, rightsText);
        EXPECT_EQ(userText, c.userText) << c.name;
        EXPECT_EQ(rightsText, c.rightsText) << c.name;
        TzSecUserInfo user;
        TUserScreenPrivileges rights;
        UnpackUserPrivileges(userText, rightsText, user, rights);
        EXPECT_EQ(user, c.user) << c.name;
        // For staff an empty text is read as rights on the registered screens, so an empty list
        // does not survive the round trip in general. The lists are compared where there are
        // entries.
        if (!c.rights.empty()) {
            EXPECT_EQ(rights, c.rights) << c.name;
        }
    }
}

TEST(UserRights, UnpackReadsLooseTexts) {
    struct Case {
        const char* userText;
        const char* rightsText;
        size_t entries;
        TzSecUsersFormPreviliges first;
    };
    // Flags that are missing at the end read as false, a closing separator starts no second entry,
    // and letter case does not matter. A word that is neither true nor false, such as x, reads as
    // false. UR_Invoice is registered, so its Arabic and English names are filled in from the
    // registry.
    Case cases[] = {
        {"0|7|ali|2", "A|TRUE|FALSE", 1, {"A", "", "", true, false, false, false}},
        {"0|7|ali|2", "A|TRUE|TRUE|TRUE|TRUE|", 1, {"A", "", "", true, true, true, true}},
        {"0|7|ali|2", "UR_Invoice|true|False|TRUE|x", 1, {"UR_Invoice", "فاتورة", "Invoice", true, false, true, false}},
    };
    for (const Case& c : cases) {
        TzSecUserInfo user;
        TUserScreenPrivileges rights;
        UnpackUserPrivileges(c.userText, c.rightsText, user, rights);
        ASSERT_EQ(rights.size(), c.entries) << c.rightsText;
        EXPECT_EQ(rights[0], c.first) << c.rightsText;
    }

    TzSecUserInfo user;
    TUserScreenPrivileges rights;
    // A staff user's ten fields: no favourite store; numbers that are not numbers read 0.
    UnpackUserPrivileges("True|x|ali|y|TRUE", "", user, rights);
    // The customer flag is also understood as a word, not just as -1. The text has five fields:
    // the fifth is the first of the six rights, CanAddGroup, and the favourite store is missing.
    EXPECT_TRUE(user.ISCustomer);
    EXPECT_EQ(user.User_ID, 0);
    EXPECT_EQ(user.Favourite_Store_id, 0);
    EXPECT_TRUE(user.secUser.CanAddGroup);

    // An empty rights text: every registered screen for staff, nothing for a customer.
    UnpackUserPrivileges("0|7|ali|2", "", user, rights);
    EXPECT_EQ(rights.size(), Registries().Screens().size());
    EXPECT_TRUE(rights.at(0).CanDel);
    // The list still holds the staff rows from the call before, so its being empty afterwards
    // shows that unpacking replaces the rows instead of adding to them.
    UnpackUserPrivileges("-1|15|mona|0|FALSE|FALSE|FALSE|FALSE|FALSE|FALSE|3", "", user, rights);
    EXPECT_TRUE(rights.empty());

    // An unreadable first field: the user is cleared, the rights are left alone.
    rights = {{"Kept", "", "", false, false, false, false}};
    // The 9 makes the user differ from a fresh one, so that the clearing can be seen.
    user.User_ID = 9;
    EXPECT_THROW(UnpackUserPrivileges("", "A|TRUE|TRUE|TRUE|TRUE", user, rights), EConvertError);
    EXPECT_EQ(user, TzSecUserInfo{});
    ASSERT_EQ(rights.size(), 1u);
    EXPECT_EQ(rights[0].ScreenKey, "Kept");
}

TEST(UserRights, FeatureBits) {
    TzSecUserInfo user;
    // 4095 sets twelve bits. The six flags account for 1 + 2 + 4 + 8 + 16 + 32 = 63, which is what
    // comes back.
    DecodeUserFeatures(4095, user);
    EXPECT_EQ(EncodeUserFeatures(user), 63);  // higher bits are neither kept nor written
    // Bits count from the first flag: 2 is the second and 16 the fifth. All six flags were set by
    // the call before, so this also shows that decoding clears the flags whose bits are absent.
    DecodeUserFeatures(16 + 2, user);
    EXPECT_EQ(user.secUser, (TzSecUsersPreviliges{false, true, false, false, true, false}));
    EXPECT_EQ(EncodeUserFeatures(user), 18);
}

TEST(UserRights, HasPermission) {
    const TSessionUser nobody;
    const TSessionUser customer = Login("-1|15|mona|0|FALSE|FALSE|FALSE|FALSE|FALSE|FALSE|3", "");
    // UR_Invoice does have a row here, made from the registry with its rights granted. Add is
    // therefore allowed, but Print is not one of the four rights a row carries and is refused.
    const TSessionUser staffNoRows = Login("0|7|ali|2", "");
    // The four flags stand for open, add, edit and delete in that order, so this user may open and
    // edit invoices but not add or delete them.
    const TSessionUser staff = Login("0|7|ali|2", "UR_Invoice|TRUE|FALSE|TRUE|FALSE");
    // A case refers to its session instead of copying it, so the sessions above must outlive the
    // table.
    struct Case {
        const char* who;
        const TSessionUser& user;
        const char* key;
        bool add, print;
    };
    Case cases[] = {
        {"nobody", nobody, "UR_Invoice", false, false},
        {"nobody", nobody, "UR_Stock_In", false, false},
        // Without a staff login only the shop's own screens: a key no screen registers is no
        // way past the rights.
        {"nobody", nobody, "Not_Registered", false, false},
        {"nobody", nobody, "UR_Shop_Cart", true, true},
        {"customer", customer, "UR_Invoice", false, false},
        {"customer", customer, "UR_Stock_In", false, false},
        {"customer", customer, "Not_Registered", false, false},
        {"customer", customer, "UR_Shop_Cart", true, true},
        // A shop key is no screen: visitors and customers hold it, and so does staff without
        // a rights row for it.
        {"nobody", nobody, "UR_Shop_Account", true, true},
        {"customer", customer, "UR_Shop_Account", true, true},
        {"staff", staff, "UR_Shop_Account", true, true},
        {"staff without rows", staffNoRows, "UR_Invoice", true, false},
        {"staff without rows", staffNoRows, "Not_Registered", true, true},
        {"staff", staff, "UR_Invoice", false, false},    // in the list
        {"staff", staff, "UR_Stock_In", true, true},     // registered, not in the list
        {"staff", staff, "Not_Registered", true, true},  // unregistered
        {"staff", staff, "ur_invoice", true, true},      // another letter case is another key
    };
    // The action's letter case is ignored, the screen key's is not. Print shows the other rule of
    // the list: a key without a row allows any action to staff, a key with a row allows just what
    // the row grants.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.who) + " / " + c.key);
        EXPECT_EQ(HasPermissionFor(c.user, c.key, "Add"), c.add);
        EXPECT_EQ(HasPermissionFor(c.user, c.key, "ADD"), c.add);
        EXPECT_EQ(HasPermissionFor(c.user, c.key, "add"), c.add);
        EXPECT_EQ(HasPermissionFor(c.user, c.key, "Print"), c.print);
    }
    EXPECT_TRUE(HasPermissionFor(staff, "UR_Invoice", "OPEN"));
    EXPECT_TRUE(HasPermissionFor(staff, "UR_Invoice", "edit"));
    EXPECT_FALSE(HasPermissionFor(staff, "UR_Invoice", "Delete"));
    EXPECT_FALSE(HasPermission("UR_Invoice", "Open"));  // no session on this thread: nobody
}

TEST(UserRights, RefusedChecksShowTheirTextAndAbort) {
    tallyra::testing::TempDir dir;
    struct Case {
        // A check returns true when the right is there. When it is refused it does not return at
        // all: it shows its text and leaves the handler.
        bool (*check)(std::string_view);
        const char* arabic;
        const char* english;
    };
    Case cases[] = {
        {CheckOpenPermission, "ليس لديك الصلاحية لعمل هذه الوظيفة", "You do not have permission to do this task"},
        {CheckAddPermission, "عفواً ، ليس لديك صلاحية الإضافة.", "Sorry, you are not permitted to add."},
        {CheckEditPermission, "عفواً ، ليس لديك صلاحية التعديل.", "Sorry, you are not permitted to edit."},
        {CheckDeletePermission, "عفواً ، ليس لديك صلاحية الإلغاء", "Sorry, you are not permitted to delete."},
    };
    for (bool arabic : {false, true}) {
        TUiTester t(std::make_unique<TUserSession>(TSessionStart{"1.2.3.4", dir / "c"}, arabic));
        auto& s = t.SessionAs<TUserSession>();
        // All four rights are off for UR_Invoice, so whichever check a case names is refused
        // there.
        UnpackUserPrivileges("0|7|ali|2", "UR_Invoice|FALSE|FALSE|FALSE|FALSE", s.UserInfo, s.UserScreenPrivileges);
        for (const Case& c : cases) {
            bool passed = false, reachedAfter = false;
            // The allowed key comes first, because nothing after the refused check runs: passed
            // keeps its true, and reachedAfter stays false.
            t.Run([&] {
                passed = c.check("UR_Stock_In");  // not in the list: allowed
                c.check("UR_Invoice");
                reachedAfter = true;
            });
            EXPECT_TRUE(passed);
            EXPECT_FALSE(reachedAfter);
            ASSERT_EQ(t.Dialogs().size(), 1u);
            EXPECT_EQ(t.Dialogs()[0].Text, arabic ? c.arabic : c.english);
            // The dialog must be answered before the next case, which expects to find exactly one
            // open.
            t.Answer(mrOk);
        }
    }
}

TEST(UserRights, SessionsKeepTheirOwnUsers) {
    tallyra::testing::TempDir dir;
    TUiTester a(std::make_unique<TUserSession>(TSessionStart{"1.2.3.4", dir / "a"}, false));
    TUiTester b(std::make_unique<TUserSession>(TSessionStart{"1.2.3.5", dir / "b"}, false));
    std::vector<char> answersA, answersB;
    auto work = [](TUiTester& t, const char* rights, std::vector<char>& answers) {
        // Each round unpacks the rights again and asks at once, so the two threads have many
        // chances to meet. The texts differ in the open flag alone; a user shared between the
        // sessions would give one thread the other's answer.
        for (int i = 0; i < 200; ++i)
            t.Run([&] {
                auto* s = CurrentSessionUser();
                UnpackUserPrivileges("0|7|ali|2", rights, s->UserInfo, s->UserScreenPrivileges);
                answers.push_back(HasPermission("UR_Invoice", "Open"));
            });
    };
    std::thread ta([&] { work(a, "UR_Invoice|TRUE|TRUE|TRUE|TRUE", answersA); });
    std::thread tb([&] { work(b, "UR_Invoice|FALSE|TRUE|TRUE|TRUE", answersB); });
    ta.join();
    tb.join();
    // The threads are joined, so the answers can be read without a lock. Each list must hold the
    // same answer 200 times.
    EXPECT_EQ(std::count(answersA.begin(), answersA.end(), 1), 200);
    EXPECT_EQ(std::count(answersB.begin(), answersB.end(), 0), 200);
}
