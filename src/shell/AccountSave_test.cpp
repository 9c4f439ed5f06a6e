/*
 * Checks saving and deleting of users and groups against a live database, comparing both the
 * refusal returned and the rows left behind. The fixture logs ali in and seeds two groups of one
 * user each; Actor builds sessions for other people, while a case writes the matching secUsers and
 * secUsersList rows itself, because flags and rights count only where session and stored account
 * agree. Tables of cases run in order on one database, so a row that succeeds alters what later
 * statements see. The race cases use two threads, each with its own connection.
 */
#include "shell/AccountSave.h"

#include <gtest/gtest.h>

#include <thread>

#include "lib/Tx11AdoConnection.h"
#include "shell/PasswordHash.h"
#include "shell/UserSecurity.h"
#include "testing/ScreenFixture.h"

// Accounts are written as designated initialisers naming only what a case sets.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

using namespace tallyra;
using namespace tallyra::testing;

namespace {

using R = TAccountRefusal;

// Group 1 "Admins" holds the administrator "ali" (2); group 3 "Sales" holds "sara" (4),
// who has no flags and may only open "Group_Sec".
class AccountSaveTest : public ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        // A skip raised in the base SetUp returns only from that method, so without this check the
        // seeding below would go on without a login.
        if (IsSkipped()) return;
        LoginStaff();
        db::Connection& db = Conn().Db();
        // 63 is 1+2+4+8+16+32, all six administration flags. The group gets them as well as ali,
        // so a test that strips the group has something to take away.
        db.Execute("Update secUsers Set Features = 63 Where User_id In (1, 2)");
        db.Execute("Insert Into secUsers (User_id, Parent_id, User_name, Features) Values (3, 0, 'Sales', 0)");
        db.Execute(
            "Insert Into secUsers (User_id, Parent_id, User_name, Features, User_pass) Values (4, 3, 'sara', 0, 'x')");
        // This single row is what limits sara: a user with no row in secUsersList counts as
        // holding every right on every screen, so deleting it raises her.
        db.Execute("Insert Into secUsersList (User_id, Sec_ID, Sec_name, Features) Values (4, 1, 'Group_Sec', 1)");
        db.Execute("Insert Into Stores_user (User_id, Store_id) Values (4, 1) On Conflict Do Nothing");
    }
    // Builds a session by hand instead of logging in, so a test can make it differ from the stored
    // account. The group is 1 for ali and 3 for any other id. With the default empty list the
    // cases expect no screen to be closed to the actor.
    TSessionUser Actor(int32_t id, int32_t features, TUserScreenPrivileges rights = {}) {
        TSessionUser s;
        s.UserInfo.User_ID = id;
        s.UserInfo.Parent_ID = id == 2 ? 1 : 3;
        DecodeUserFeatures(features, s.UserInfo);
        s.UserScreenPrivileges = std::move(rights);
        return s;
    }
    int32_t Int(const std::string& sql, const db::Params& p = {}) { return Conn().Db().Scalar(sql, p).AsInt(); }
    // Sara as a form would send her back unchanged: no password, so the stored one is kept, and no
    // Shown, so no comparison with an earlier reading. Rights are read at the moment of the call,
    // so rows a test adds must be written first.
    TUserAccount Sara() {
        TUserAccount u{.User_id = 4, .Parent_id = 3, .User_name = "sara", .Features = 0};
        u.Rights = StoredRights(Conn(), 4);
        return u;
    }
};

TEST_P(AccountSaveTest, NewUserLogsInWithItsRightsAndAHashedPassword) {
    TUserAccount u{.Parent_id = 3, .User_name = "omar", .Password = "s3cret", .Confirm = "s3cret", .Features = 4 + 32};
    // The four booleans are open, add, edit and delete, stored as 1, 2, 4 and 8; this one amounts
    // to 1+4 = 5.
    u.Rights = {{"Stores_Allowed", "", "", true, false, true, false}};
    TAccountOutcome r = SaveUserAccount(Conn(), Module(), u);
    ASSERT_EQ(r.Refusal, R::None) << r.Message;
    // Ids 1 to 4 are taken by the seeded accounts, so the unit hands out 5.
    EXPECT_EQ(r.User_id, 5);
    const std::string stored = Conn().Db().Scalar("Select User_pass From secUsers Where User_id = 5").AsString();
    EXPECT_NE(stored.find("argon2id"), std::string::npos);

    // Goes the whole way a login goes: the password check, the account packed as text, then
    // unpacked into a session. That way a flag stored under the wrong bit shows up here. Of 4+32,
    // 4 is CanAddUser and 32 CanViewUserLog; CanEditPerm is 16 and stays off.
    TUserSecurity security(Conn());
    ASSERT_TRUE(security.Login_User(EncodeTransport("omar"), EncodeTransport("s3cret")));
    std::string userText, rightsText;
    security.GetAccountInfo("omar", userText, rightsText);
    TSessionUser omar;
    UnpackUserPrivileges(userText, rightsText, omar.UserInfo, omar.UserScreenPrivileges);
    EXPECT_TRUE(omar.UserInfo.secUser.CanAddUser);
    EXPECT_TRUE(omar.UserInfo.secUser.CanViewUserLog);
    EXPECT_FALSE(omar.UserInfo.secUser.CanEditPerm);
    EXPECT_TRUE(HasPermissionFor(omar, "Stores_Allowed", "Edit"));
    EXPECT_FALSE(HasPermissionFor(omar, "Stores_Allowed", "Add"));

    // Saved again with two empty boxes: the stored hash stays.
    u.User_id = 5;
    u.Password = u.Confirm = "";
    ASSERT_EQ(SaveUserAccount(Conn(), Module(), u).Refusal, R::None);
    // Compares the whole text, so both a blanked column and a hash of the empty password would
    // fail.
    EXPECT_EQ(Conn().Db().Scalar("Select User_pass From secUsers Where User_id = 5").AsString(), stored);
}

TEST_P(AccountSaveTest, BadInputIsRefusedAndChangesNothing) {
    struct Case {
        const char* name;
        TUserAccount user;
        R refusal;
    };
    // Each row has one fault and is otherwise a valid account, so the refusal can come from that
    // fault alone. Parent 4 is sara, a user, which would make a third level in the tree; the last
    // row would make her her own parent.
    const Case cases[] = {
        {"blank name", {.Parent_id = 3, .User_name = "  ", .Password = "a", .Confirm = "a"}, R::InvalidName},
        {"bar in name", {.Parent_id = 3, .User_name = "a|b", .Password = "a", .Confirm = "a"}, R::InvalidName},
        {"name of a group", {.Parent_id = 3, .User_name = "Sales", .Password = "a", .Confirm = "a"}, R::NameTaken},
        {"no password", {.Parent_id = 3, .User_name = "new"}, R::PasswordEmpty},
        {"different passwords",
         {.Parent_id = 3, .User_name = "new", .Password = "a", .Confirm = "b"},
         R::PasswordMismatch},
        {"group is a user", {.Parent_id = 4, .User_name = "new", .Password = "a", .Confirm = "a"}, R::BadGroup},
        {"no such group", {.Parent_id = 99, .User_name = "new", .Password = "a", .Confirm = "a"}, R::BadGroup},
        {"a user as its own group", {.User_id = 4, .Parent_id = 4, .User_name = "sara"}, R::BadGroup},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SaveUserAccount(Conn(), Module(), c.user).Refusal, c.refusal) << c.name;
        // Checked after each case, because a refused new user must leave the four seeded rows, and
        // the refused move of sara must leave her in group 3.
        EXPECT_EQ(Int("Select Count(*) From secUsers"), 4) << c.name;
        EXPECT_EQ(Int("Select Parent_id From secUsers Where User_id = 4"), 3) << c.name;
    }
    // The fields are id, name and flags, with id 0 for a new group. The second call shows that
    // groups and users share one set of names, the third that a user's id cannot be saved as a
    // group.
    EXPECT_EQ(SaveGroupAccount(Conn(), Module(), {0, "x|y", 0}).Refusal, R::InvalidName);
    EXPECT_EQ(SaveGroupAccount(Conn(), Module(), {0, "sara", 0}).Refusal, R::NameTaken);
    EXPECT_EQ(SaveGroupAccount(Conn(), Module(), {4, "sara", 0}).Refusal, R::BadGroup) << "a user is no group";
}

TEST_P(AccountSaveTest, NobodyRaisesTheirOwnOrOthersRightsBeyondTheirOwn) {
    // A second administrator of limited rights: CanEditPerm and CanAddUser only, and no Add
    // on "Stores_Allowed".
    db::Connection& db = Conn().Db();
    // Stored flags and rights are set to the same values as the session built below (20, and 1+4+8
    // = 13 on Stores_Allowed). If either side lacked them, a refusal could come from that gap and
    // not from the rule under test.
    db.Execute("Update secUsers Set Features = 16 + 4 Where User_id = 4");
    const TUserScreenPrivileges limited{{"Stores_Allowed", "", "", true, false, true, true}};
    db.Execute("Insert Into secUsersList (User_id, Sec_ID, Sec_name, Features) Values (4, 2, 'Stores_Allowed', 13)");
    const TSessionUser sara = Actor(4, 16 + 4, limited);

    // Both helpers take the account by value and return the changed copy, so self and other stay
    // as they are and each row of the table differs from them in one respect.
    auto withFlags = [&](TUserAccount u, int32_t f) {
        u.Features = f;
        return u;
    };
    auto withRight = [&](TUserAccount u, bool add) {
        for (auto& r : u.Rights)
            if (r.ScreenKey == "Stores_Allowed") r.CanAdd = add;
        return u;
    };
    // Flags 20 equal what is stored for sara. The case that raises only her Add right therefore
    // cannot be refused over a changed flag.
    TUserAccount self = Sara();
    self.Features = 20;
    // Flag 4 lies within the actor's 20, and the rights are a copy of her own stored list, so this
    // account is accepted until a case adds flag 32 or the Add right.
    TUserAccount other{.Parent_id = 3, .User_name = "omar", .Password = "p", .Confirm = "p", .Features = 4};
    other.Rights = StoredRights(Conn(), 4);
    struct Case {
        const char* name;
        const TSessionUser* actor;
        TUserAccount user;
        R refusal;
    };
    const TSessionUser admin = Actor(2, 63);
    // One's own flags may not be changed in either direction: 20 to 21 is refused, and so is 20 to
    // 16. The two accepted rows come last because they write to the database.
    const Case cases[] = {
        {"own flags raised", &sara, withFlags(self, 20 + 1), R::NoPermission},
        {"own flags lowered", &sara, withFlags(self, 16), R::NoPermission},
        {"own right raised", &sara, withRight(self, true), R::NoPermission},
        {"a flag the actor lacks", &sara, withFlags(other, 4 + 32), R::NoPermission},
        {"a right the actor lacks", &sara, withRight(other, true), R::NoPermission},
        {"only what the actor holds", &sara, other, R::None},
        {"the administrator grants it", &admin, withRight(withFlags(Sara(), 32), true), R::None},
    };
    for (const Case& c : cases) {
        // Counted afresh for each case, since the accepted row for omar adds a user. The last row
        // leaves sara with flag 32 only, which is why her 20 is written again after the loop.
        const int32_t users = Int("Select Count(*) From secUsers");
        const TAccountOutcome r = SaveUserAccount(Conn(), *c.actor, c.user);
        EXPECT_EQ(r.Refusal, c.refusal) << c.name << " " << r.Message;
        if (c.refusal != R::None) {
            EXPECT_EQ(Int("Select Count(*) From secUsers"), users) << c.name;
        }
    }
    // Own group's flags reach oneself; a group gaining a flag the actor lacks is refused.
    db.Execute("Update secUsers Set Features = 20 Where User_id = 4");
    // Group 3 is sara's own, so 63 would come back to her as a member.
    EXPECT_EQ(SaveGroupAccount(Conn(), sara, {3, "Sales", 63}).Refusal, R::NoPermission);
    EXPECT_EQ(SaveGroupAccount(Conn(), sara, {0, "New group", 4}).Refusal, R::NoPermission) << "no CanAddGroup";
    EXPECT_EQ(Int("Select Features From secUsers Where User_id = 3"), 0);
    // A new group starts with the creator's flags.
    EXPECT_EQ(NewGroupFeatures(sara), 20);
}

TEST_P(AccountSaveTest, ADeputyTakesNothingFromAnAccountAboveHer) {
    // The deputy holds CanEditPerm and CanDelUser and may open and edit the users screens;
    // ali holds every flag and every right.
    db::Connection& db = Conn().Db();
    // 24 is 8+16, CanDelUser and CanEditPerm. The deputy thus holds the flag each action asks for,
    // and what stops her is that ali holds more. Her stored rights of 5 (1+4) match the session's
    // open and edit.
    db.Execute("Insert Into secUsers (User_id, Parent_id, User_name, Features) Values (6, 3, 'deputy', 24)");
    const TUserScreenPrivileges deputyRights{{"Group_Sec", "", "", true, false, true, false},
                                             {"User_Details", "", "", true, false, true, false}};
    db.Execute(
        "Insert Into secUsersList (User_id, Sec_ID, Sec_name, Features) Values (6, 1, 'Group_Sec', 5), "
        "(6, 2, 'User_Details', 5)");
    const TSessionUser deputy = Actor(6, 24, deputyRights);
    const std::string aliHash = HashPassword("ali's own");
    db.Execute("Update secUsers Set User_pass = ? Where User_id = 2", {aliHash});
    // ali has no rows in secUsersList, so StoredRights returns the full list for him, and saving
    // this account unchanged takes nothing away.
    auto ali = [&] {
        TUserAccount u{.User_id = 2, .Parent_id = 1, .User_name = "ali", .Features = 63};
        u.Rights = StoredRights(Conn(), 2);
        return u;
    };
    auto with = [](TUserAccount u, auto change) {
        change(u);
        return u;
    };
    struct Case {
        const char* name;
        // A callable lets saves of users, saves of groups and deletions share one table. It also
        // delays the work: ali is read again when a case runs, not when the table is built.
        std::function<TAccountOutcome()> run;
    };
    const Case cases[] = {
        {"set its password",
         [&] {
             return SaveUserAccount(Conn(), deputy, with(ali(), [](auto& u) { u.Password = u.Confirm = "mine"; }));
         }},
        {"strip a flag",
         [&] { return SaveUserAccount(Conn(), deputy, with(ali(), [](auto& u) { u.Features = 47; })); }},
        {"strip a right",
         [&] { return SaveUserAccount(Conn(), deputy, with(ali(), [](auto& u) { u.Rights[0].CanOperate = false; })); }},
        {"set its expiry",
         [&] {
             return SaveUserAccount(Conn(), deputy, with(ali(), [](auto& u) {
                                        u.Expires = 1;
                                        u.Expire_date = 20000101;
                                    }));
         }},
        {"rename it", [&] { return SaveUserAccount(Conn(), deputy, with(ali(), [](auto& u) { u.User_name = "x"; })); }},
        {"delete it", [&] { return DeleteAccount(Conn(), deputy, 2); }},
        {"strip its group",
         [&] {
             // The group's flags are written to its members, so 16 here would cut ali from 63 to
             // 16 without touching his account directly.
             return SaveGroupAccount(Conn(), deputy, {1, "Admins", 16});
         }},
    };
    for (const Case& c : cases) {
        const TAccountOutcome r = c.run();
        EXPECT_EQ(r.Refusal, R::NoPermission) << c.name << " " << r.Message;
        EXPECT_EQ(Conn().Db().Scalar("Select User_pass From secUsers Where User_id = 2").AsString(), aliHash) << c.name;
        EXPECT_EQ(Int("Select Features From secUsers Where User_id = 2"), 63) << c.name;
        // Zero is right because ali never had a list of his own; a save that got through would
        // have written one. Expires may be null in the row, hence the Coalesce below.
        EXPECT_EQ(Int("Select Count(*) From secUsersList Where User_id = 2"), 0) << c.name;
        EXPECT_EQ(Int("Select Coalesce(Expires, 0) From secUsers Where User_id = 2"), 0) << c.name;
    }
    TUserSecurity security(Conn());
    // The hash comparison shows the column is unchanged; this shows the deputy's chosen password
    // does not open the account either.
    EXPECT_FALSE(security.Login_User(EncodeTransport("ali"), EncodeTransport("mine")));
    // An account she holds all of (sara: no flags, the users screens open only) she may change.
    db.Execute("Insert Into secUsersList (User_id, Sec_ID, Sec_name, Features) Values (4, 2, 'User_Details', 1)");
    // Read after the insert above so that it carries both screens. Sara's open right (1) on each
    // lies within the deputy's 5, and she has no flags, so nothing she holds is beyond the deputy.
    TUserAccount sara = Sara();
    sara.Password = sara.Confirm = "new one";
    EXPECT_EQ(SaveUserAccount(Conn(), deputy, sara).Refusal, R::None);
    EXPECT_TRUE(security.Login_User(EncodeTransport("sara"), EncodeTransport("new one")));
    // Phone and e-mail take nothing.
    TUserAccount phone = ali();
    // Flags, rights, name and expiry are sent as they are stored, so the same deputy who was
    // refused seven times may save this.
    phone.Phone = "555";
    EXPECT_EQ(SaveUserAccount(Conn(), deputy, phone).Refusal, R::None);
}

TEST_P(AccountSaveTest, TheLastAdministratorStays) {
    // ali is the only administrator. boss holds every flag and right (so may touch ali) but
    // her account has expired since she logged in; sara holds CanEditPerm with every right,
    // which no longer makes an administrator.
    db::Connection& db = Conn().Db();
    db.Execute(
        "Insert Into secUsers (User_id, Parent_id, User_name, Features, Expires, Expire_date) "
        "Values (6, 3, 'boss', 63, 1, 20000101)");
    db.Execute("Update secUsers Set Features = 16 Where User_id = 4");
    db.Execute("Delete From secUsersList Where User_id = 4");
    const TSessionUser ali = Actor(2, 63);
    // The session holds 63 and carries no expiry, so boss may still act on ali. Her stored account
    // expired in 2000, so she does not count as the administrator who remains.
    const TSessionUser boss = Actor(6, 63);
    auto aliWith = [&](int32_t features) {
        TUserAccount u{.User_id = 2, .Parent_id = 1, .User_name = "ali", .Features = features};
        u.Rights = StoredRights(Conn(), 2);
        return u;
    };
    struct Case {
        const char* name;
        std::function<TAccountOutcome()> run;
        R refusal;
    };
    // The first two rows show which refusal wins when two apply: touching oneself is reported
    // ahead of LastAdministrator. Then 62 (63 without 1) and 47 (63 without 16) show that losing a
    // single flag ends an administrator, even when the loss comes through the group.
    const Case cases[] = {
        {"delete oneself", [&] { return DeleteAccount(Conn(), ali, 2); }, R::OwnAccount},
        {"strip one's own flag", [&] { return SaveUserAccount(Conn(), ali, aliWith(47)); }, R::NoPermission},
        {"delete the administrator", [&] { return DeleteAccount(Conn(), boss, 2); }, R::LastAdministrator},
        {"strip one flag of six", [&] { return SaveUserAccount(Conn(), boss, aliWith(62)); }, R::LastAdministrator},
        {"strip its group",
         [&] {
             return SaveGroupAccount(Conn(), boss, {1, "Admins", 47});
         },
         R::LastAdministrator},
        {"delete a group with members", [&] { return DeleteAccount(Conn(), ali, 3); }, R::HasMembers},
    };
    for (const Case& c : cases) {
        const TAccountOutcome r = c.run();
        EXPECT_EQ(r.Refusal, c.refusal) << c.name << " " << r.Message;
        EXPECT_EQ(Int("Select Features From secUsers Where User_id = 2"), 63) << c.name;
        EXPECT_EQ(Int("Select Count(*) From secUsers Where User_id = 2"), 1) << c.name;
    }
    // With sara made a second administrator, boss may delete ali.
    TUserAccount sara = Sara();
    // Her list was deleted above, so Sara() carries every right; with 63 she meets the full
    // definition and ali can be spared.
    sara.Features = 63;
    ASSERT_EQ(SaveUserAccount(Conn(), ali, sara).Refusal, R::None);
    EXPECT_EQ(DeleteAccount(Conn(), boss, 2).Refusal, R::None);
}

TEST_P(AccountSaveTest, GroupFlagsReachMembersInOneUnit) {
    const TSessionUser admin = Actor(2, 63);
    // 4+8 = 12 must appear on the group's row and on sara's, who had 0 before.
    ASSERT_EQ(SaveGroupAccount(Conn(), admin, {3, "Sales team", 4 + 8}).Refusal, R::None);
    EXPECT_EQ(Int("Select Features From secUsers Where User_id = 3"), 12);
    EXPECT_EQ(Int("Select Features From secUsers Where User_id = 4"), 12);
    // One's own group stays as it is.
    Conn().Db().Execute("Update secUsers Set Features = 16 Where User_id = 4");
    EXPECT_EQ(SaveGroupAccount(Conn(), Actor(4, 16), {3, "Sales", 0}).Refusal, R::NoPermission) << "own group";
    // sara, made an administrator with every right, strips the administrators' group: ali
    // loses his flags, sara keeps hers.
    Conn().Db().Execute("Update secUsers Set Features = 63 Where User_id = 4");
    Conn().Db().Execute("Delete From secUsersList Where User_id = 4");
    // Allowed because sara, with 63 and no list, remains as an administrator once ali drops to 0.
    ASSERT_EQ(SaveGroupAccount(Conn(), Actor(4, 63), {1, "Admins renamed", 0}).Refusal, R::None);
    EXPECT_EQ(Int("Select Features From secUsers Where User_id = 2"), 0);
    // The session still claims 63 but the stored flags are now 0, and only what both hold counts,
    // so nothing is left to act with.
    const TAccountOutcome r3 = SaveGroupAccount(Conn(), Actor(2, 63), {3, "Sales renamed", 0});
    EXPECT_EQ(r3.Refusal, R::NoPermission) << "ali holds nothing in the database any more";
    // A deputy stripping a group whose member holds more than she does is refused.
    Conn().Db().Execute("Insert Into secUsers (User_id, Parent_id, User_name, Features) Values (6, 1, 'deputy', 16)");
    const TAccountOutcome r4 = SaveGroupAccount(Conn(), Actor(6, 16), {3, "Sales renamed", 0});
    EXPECT_EQ(r4.Refusal, R::NoPermission);
    // The name from the first save is still there, so the refused renames since then wrote
    // nothing.
    EXPECT_EQ(Conn().Db().Scalar("Select User_name From secUsers Where User_id = 3").AsString(), "Sales team");
    EXPECT_EQ(Int("Select Features From secUsers Where User_id = 4"), 63);
}

TEST_P(AccountSaveTest, ANewUserOnADeletedIdInheritsNothing) {
    const TSessionUser admin = Actor(2, 63);
    Conn().Db().Execute("Insert Into secUsers (User_id, Parent_id, User_name, Features) Values (5, 3, 'gone', 0)");
    // Rights 0 on purpose: if this row outlived the deletion, the last check, which looks for
    // values other than 15, would find it.
    Conn().Db().Execute("Insert Into secUsersList (User_id, Sec_ID, Sec_name, Features) Values (5, 1, 'Group_Sec', 0)");
    Conn().Db().Execute("Insert Into Stores_user (User_id, Store_id) Values (5, 2) On Conflict Do Nothing");
    Conn().Db().Execute("Insert Into secLog (Log_date, Log_time, User_id, OP_Remarks) Values (20240101, 1, 5, 'x')");
    ASSERT_EQ(DeleteAccount(Conn(), admin, 5).Refusal, R::None);
    EXPECT_EQ(Int("Select Count(*) From secUsersList Where User_id = 5"), 0);
    EXPECT_EQ(Int("Select Count(*) From Stores_user Where User_id = 5"), 0);
    EXPECT_EQ(Int("Select Count(*) From secLog Where User_id = 5"), 1) << "the log stays as history";
    TUserAccount u{.Parent_id = 3, .User_name = "new", .Password = "p", .Confirm = "p"};
    const TAccountOutcome r = SaveUserAccount(Conn(), admin, u);
    ASSERT_EQ(r.Refusal, R::None) << r.Message;
    // The freed id is given out again. Any row left under 5 would pass to the new user, here
    // access to store 2, so a deletion has to clear the rights and the stores.
    EXPECT_EQ(r.User_id, 5);
    EXPECT_EQ(Int("Select Count(*) From Stores_user Where User_id = 5"), 0);
    EXPECT_EQ(Int("Select Count(*) From secUsersList Where User_id = 5 And Features <> 15"), 0);
}

// Two sessions on their own connections to one database.
class AccountRaceTest : public AccountSaveTest {
protected:
    // Gives the second thread a connection of its own, opened with the parameters of the fixture's
    // database. The caller owns it and must keep it until AtOnce returns.
    std::unique_ptr<Tx11AdoConnection> Second() {
        auto c = std::make_unique<Tx11AdoConnection>();
        c->SetConnectParams(Session().Database().Params());
        c->Open();
        return c;
    }
    // Starts both and waits for both, so results captured by reference may be read afterwards.
    // Nothing fixes which goes first, so the checks must hold for either order.
    template <class A, class B>
    void AtOnce(A a, B b) {
        std::thread t1(a), t2(b);
        t1.join();
        t2.join();
    }
};

TEST_P(AccountRaceTest, TwoAddsTwoIds) {
    auto second = Second();
    const TSessionUser admin = Actor(2, 63);
    TAccountOutcome r1, r2;
    AtOnce(
        [&] {
            r1 = SaveUserAccount(Conn(), admin, {.Parent_id = 3, .User_name = "a", .Password = "p", .Confirm = "p"});
        },
        [&] {
            r2 = SaveUserAccount(*second, admin, {.Parent_id = 3, .User_name = "b", .Password = "p", .Confirm = "p"});
        });
    ASSERT_EQ(r1.Refusal, R::None) << r1.Message;
    ASSERT_EQ(r2.Refusal, R::None) << r2.Message;
    // Without the lock both units could see 4 as the highest id and both take 5. The names differ
    // so that neither save is refused as NameTaken.
    EXPECT_NE(r1.User_id, r2.User_id);
    EXPECT_EQ(Int("Select Count(*) From secUsers Where User_name In ('a', 'b')"), 2);
}

TEST_P(AccountRaceTest, TwoRightsListsOneWhole) {
    auto second = Second();
    const TSessionUser admin = Actor(2, 63);
    TUserAccount a = Sara(), b = Sara();
    // Starting from all rights, list a then loses Add (15-2 = 13) and list b loses Edit (15-4 =
    // 11), so each stored row tells which save wrote it.
    for (auto* list : {&a.Rights, &b.Rights})
        for (auto& r : *list) r.CanOperate = r.CanAdd = r.CanEdit = r.CanDel = true;
    for (auto& r : a.Rights) r.CanAdd = false;
    for (auto& r : b.Rights) r.CanEdit = false;
    TAccountOutcome r1, r2;
    AtOnce([&] { r1 = SaveUserAccount(Conn(), admin, a); }, [&] { r2 = SaveUserAccount(*second, admin, b); });
    ASSERT_EQ(r1.Refusal, R::None) << r1.Message;
    ASSERT_EQ(r2.Refusal, R::None) << r2.Message;
    const int32_t rows = Int("Select Count(*) From secUsersList Where User_id = 4");
    EXPECT_EQ(rows, int32_t(a.Rights.size()));
    const int32_t withoutAdd = Int("Select Count(*) From secUsersList Where User_id = 4 And (Features & 2) = 0");
    const int32_t withoutEdit = Int("Select Count(*) From secUsersList Where User_id = 4 And (Features & 4) = 0");
    // Whichever save came last must own every row. Rows of 13 beside rows of 11 would mean the two
    // lists were mixed, and a doubled count above that both were inserted. Neither save sets
    // Shown, so the later one is not refused.
    EXPECT_TRUE((withoutAdd == rows && withoutEdit == 0) || (withoutEdit == rows && withoutAdd == 0));
}

TEST_P(AccountRaceTest, TwoAdministratorsDeletingEachOtherLeaveOne) {
    Conn().Db().Execute("Update secUsers Set Features = 63 Where User_id = 4");
    Conn().Db().Execute("Delete From secUsersList Where User_id = 4");
    auto second = Second();
    TAccountOutcome r1, r2;
    AtOnce([&] { r1 = DeleteAccount(Conn(), Actor(2, 63), 4); }, [&] { r2 = DeleteAccount(*second, Actor(4, 63), 2); });
    // Adds two booleans, so exactly one deletion succeeded. The later unit has to look at the
    // stored accounts again under the lock, where its actor is already gone. The reason for the
    // refusal is left open.
    EXPECT_EQ((r1.Refusal == R::None) + (r2.Refusal == R::None), 1) << r1.Message << " / " << r2.Message;
    EXPECT_EQ(Int("Select Count(*) From secUsers Where User_id In (2, 4)"), 1);
}

// A derived fixture is a separate suite in googletest, so each of the two needs its own line.
TALLYRA_DB_ENGINES(AccountSaveTest);
TALLYRA_DB_ENGINES(AccountRaceTest);

}  // namespace
