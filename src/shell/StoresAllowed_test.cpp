#include "shell/StoresAllowed.h"

#include <gtest/gtest.h>

#include <thread>

#include "testing/ScreenFixture.h"

using namespace tallyra;
using namespace tallyra::testing;

namespace {

class StoresAllowedTest : public ScreenTest {
protected:
    void Seed() {
        db::Connection& db = Conn().Db();
        db.Execute("Insert Into secUsers (User_id, Parent_id, User_name) Values (1, 0, 'Admins')");
        db.Execute("Insert Into secUsers (User_id, Parent_id, User_name) Values (5, 1, 'sara')");
        for (int s : {1, 2, 3})
            db.Execute("Insert Into Stores (Store_id, Store_name, Store_nameE) Values (?, ?, ?)",
                       {s, "م" + std::to_string(s), "Store " + std::to_string(s)});
    }
    std::string Allowed(int user) {
        db::RecordSet rs =
            Conn().Db().Query("Select Store_id From Stores_user Where User_id = ? Order By Store_id", {user});
        std::string out;
        for (size_t r = 0; r < rs.RowCount(); ++r) out += rs.Value(r, 0).AsString() + " ";
        return out;
    }
    void Allow(int user, std::initializer_list<int> stores) {
        for (int s : stores)
            Conn().Db().Execute("Insert Into Stores_user (User_id, Store_id) Values (?, ?) On Conflict Do Nothing",
                                {user, s});
    }
    TStoresAllowed& OpenFor(int user) {
        TStoresAllowed* form = nullptr;
        Ui().Run([&] {
            ShowStoresAllowed();
            form = &Module().Form<TStoresAllowed>();
        });
        Ui().Run([&] { form->db1.Locate("User_id", Variant(user)); });
        return *form;
    }
};

TEST_P(StoresAllowedTest, AddDelClearMoveRows) {
    Seed();
    LoginStaff();
    Allow(2, {1, 2, 3});
    TStoresAllowed& f = OpenFor(5);
    EXPECT_EQ(f.xUserName.Caption(), "sara");
    EXPECT_EQ(f.db2.RecordCount(), 3);
    EXPECT_FALSE(f.btnDel.Enabled()) << "nothing allowed yet";
    Ui().Click(f.btnAdd);
    Ui().Click(f.btnAdd);
    EXPECT_EQ(Allowed(5), "1 2 ");
    EXPECT_EQ(f.db2.RecordCount(), 1);
    EXPECT_EQ(f.db3.RecordCount(), 2);
    Ui().Click(f.btnDel);
    EXPECT_EQ(Allowed(5), "2 ");
    Ui().Click(f.btnClear);
    EXPECT_EQ(Allowed(5), "");
    EXPECT_FALSE(f.btnClear.Enabled());
}

TEST_P(StoresAllowedTest, OwnStoresAndRightsAreChecked) {
    Seed();
    // The logged-in user is account 2, no store chosen yet (he has none); that row is listed
    // and refused.
    Session().LoginStaff({{kStoresAllowedKey, true, false, true, true}}, 2, "ali", 0);
    TStoresAllowed& f = OpenFor(5);
    Ui().Click(f.btnAdd);
    EXPECT_EQ(Allowed(5), "") << "no Add right";
    ASSERT_FALSE(Ui().Dialogs().empty());
    Ui().Answer(ui::mrOk);

    // A deputy (CanEditPerm, not every administration flag) may not widen her own reach.
    Session().LoginStaff({}, 2, "ali", 0);
    Conn().Db().Execute("Update secUsers Set Features = 16 Where User_id = 2");
    TStoresAllowed& g = OpenFor(2);
    EXPECT_EQ(g.xUserName.Caption(), "ali");
    Ui().Click(g.btnAdd);
    EXPECT_EQ(Allowed(2), "");
    ASSERT_FALSE(Ui().Dialogs().empty());
    EXPECT_EQ(Ui().Dialogs().back().Text, "You cannot change your own stores.");
    Ui().Answer(ui::mrOk);

    // An account holding every administration flag (stored and in the session) may take back
    // its own stores, but not widen its reach by one it does not hold.
    Conn().Db().Execute("Update secUsers Set Features = 63 Where User_id = 2");
    Allow(2, {1, 2});
    Ui().Run([&] { g.LoadStores(); });
    Ui().Click(g.btnAdd);
    EXPECT_EQ(Ui().Dialogs().back().Text, "You can only allow or withdraw stores that are allowed to you.");
    Ui().Answer(ui::mrOk);
    Ui().Click(g.btnDel);
    EXPECT_EQ(Allowed(2), "2 ");
    Ui().Click(g.btnClear);
    EXPECT_EQ(Allowed(2), "");

    // An account number Stores_user cannot hold is refused, not wrapped onto another one.
    Conn().Db().Execute("Insert Into secUsers (User_id, Parent_id, User_name) Values (65541, 1, 'far')");
    TStoresAllowed& h = OpenFor(65541);
    Ui().Click(h.btnAdd);
    EXPECT_EQ(Ui().Dialogs().back().Text, "The account number is out of range.");
    EXPECT_EQ(Allowed(5), "") << "65541 would wrap to 5";
}

// A cashier with the screen's rights but no management flag, allowed store 1 alone: he hands
// out and takes back only store 1, and only on accounts holding nothing he lacks.
TEST_P(StoresAllowedTest, NobodyReachesAboveHimself) {
    Seed();
    db::Connection& db = Conn().Db();
    db.Execute("Insert Into secUsers (User_id, Parent_id, User_name, Features) Values (3, 1, 'boss', 63)");
    db.Execute("Insert Into secUsers (User_id, Parent_id, User_name, Features) Values (6, 1, 'omar', 0)");
    // Ali's stored rights lack Edit on this screen; sara may only open it; omar holds every
    // right (no list), that Edit included.
    db.Execute("Insert Into secUsersList (User_id, Sec_ID, Sec_name, Features) Values (2, 1, ?, 11), (5, 1, ?, 1)",
               {std::string(kStoresAllowedKey), std::string(kStoresAllowedKey)});
    Session().LoginStaff({}, 2, "ali", 1);
    db.Execute("Update secUsers Set Features = 0 Where User_id In (2, 5)");
    Allow(3, {1, 2, 3});
    const std::string notHeld = "You can only allow or withdraw stores that are allowed to you.";
    const std::string noRight = "You have no premission to do this task";
    struct Case {
        const char* name;
        int account;
        ui::TUniButton TStoresAllowed::*button;
        int store;  // the row chosen in the list the button works on
        int givenBefore;  // a store allowed to the account by hand first; 0 none
        std::string message;
        std::string allowedAfter;
    };
    const Case cases[] = {
        {"a store he does not hold", 5, &TStoresAllowed::btnAdd, 2, 0, notHeld, ""},
        {"the administrator's stores cleared", 3, &TStoresAllowed::btnClear, 1, 0, noRight, "1 2 3 "},
        {"one of the administrator's stores", 3, &TStoresAllowed::btnDel, 1, 0, noRight, "1 2 3 "},
        {"an account holding a right he lacks", 6, &TStoresAllowed::btnAdd, 1, 0, noRight, ""},
        {"his own store to a colleague", 5, &TStoresAllowed::btnAdd, 1, 0, "", "1 "},
        {"a colleague's store he does not hold", 5, &TStoresAllowed::btnDel, 2, 2, notHeld, "1 2 "},
        {"a clear taking one he does not hold", 5, &TStoresAllowed::btnClear, 1, 0, notHeld, "1 2 "},
        {"his own store taken back", 5, &TStoresAllowed::btnDel, 1, 0, "", "2 "},
    };
    for (const Case& c : cases) {
        if (c.givenBefore > 0) Allow(c.account, {c.givenBefore});
        TStoresAllowed& f = OpenFor(c.account);
        Ui().Run([&] { (c.button == &TStoresAllowed::btnAdd ? f.db2 : f.db3).Locate("Store_id", Variant(c.store)); });
        Ui().Click(f.*c.button);
        EXPECT_EQ(Ui().Dialogs().empty() ? std::string() : Ui().Dialogs().back().Text, c.message) << c.name;
        while (!Ui().Dialogs().empty()) Ui().Answer(ui::mrOk);
        EXPECT_EQ(Allowed(c.account), c.allowedAfter) << c.name;
    }
    EXPECT_EQ(Allowed(2), "1 ");
}

TEST_P(StoresAllowedTest, TwoSessionsAllowingOneStoreLeaveOneRow) {
    Seed();
    auto second = std::make_unique<Tx11AdoConnection>();
    second->SetConnectParams(Session().Database().Params());
    second->Open();
    auto allow = [](Tx11AdoConnection& c) {
        c.Exec("Insert Into Stores_user (User_id, Store_id) Values (?, ?) On Conflict Do Nothing", {5, 1});
    };
    std::thread a([&] { allow(Conn()); });
    std::thread b([&] { allow(*second); });
    a.join();
    b.join();
    EXPECT_EQ(Allowed(5), "1 ");
}

TEST_P(StoresAllowedTest, NotShownWithoutTheOpenRight) {
    Seed();
    LoginStaff({{kStoresAllowedKey, false, true, true, true}});
    Ui().Run([&] { ShowStoresAllowed(); });
    EXPECT_TRUE(Module().ShownForms().size() <= 1u);
}

TALLYRA_DB_ENGINES(StoresAllowedTest);

}  // namespace
