// The shapes faults keep taking, tried on the shell's logins, accounts and settings, on
// both engines: an account's rows left for the next account of its number, a setting
// chosen under an open settings screen and deleted meanwhile, a session working on with
// the rights and settings it copied at its login, a login that ignores its account's own
// switch, names that differ only in case or blanks, and two administrators saving at once
// (settings and a user's account).
// What a row expects is the user's own reading of what was saved.
#include <gtest/gtest.h>

#include "common/AppSettings.h"
#include "common/UserRights.h"
#include "lib/TextUtils.h"
#include "pos/Reciept_Options.h"
#include "sales/SalesTestSupport.h"
#include "sales/Sales_Invoice.h"
#include "shell/AccountSave.h"
#include "shell/BackupOptions.h"
#include "shell/GeneralOptions.h"
#include "shell/GroupDetails.h"
#include "shell/PasswordHash.h"
#include "shell/UserDetails.h"
#include "shell/UserSecurity.h"

using namespace tallyra;
using namespace tallyra::ui;

namespace {

// ali (user 2, store 1) is the test's own session; sara (user 3) the other user, both of the
// administrators' group 1 with every flag and right; the master rows of a sale besides.
class ShellFaultClasses : public tallyra::testing::WithOtherSession<tallyra::testing::SalesTest> {
protected:
    void PrepareOther(tallyra::testing::TScreenSession& other) override {
        tallyra::testing::InstallShippedLayouts(other);
    }
    // Runs an account change as sara, on her session; its refusal.
    TAccountRefusal AsSara(const std::function<TAccountOutcome(Tx11AdoConnection&, const TSessionUser&)>& change) {
        TAccountOutcome outcome;
        Other().Ui().Run([&] { outcome = change(Other().Conn(), Other().Module()); });
        return outcome.Refusal;
    }
    // The general settings screen of a session with the sales tax and the firm's name typed;
    // the message its save met.
    static std::string SaveGeneralOptions(tallyra::testing::TScreenSession& s, const char* tax, const char* firm) {
        auto& g = s.Open<TGeneralOptions>();
        if (tax) {
            s.Ui().ChooseTab(g.Pages, g.pgGeneral);
            s.Ui().SetText(g.txtSalesTax, tax);
        }
        if (firm) {
            s.Ui().ChooseTab(g.Pages, g.pgFirm);
            s.Ui().SetText(g.FirmName, firm);
        }
        s.Ui().Click(g.btnOk);
        return TakeMessage(s.Ui());
    }
    // A new user of the administrators' group with a password.
    static TUserAccount NewUser(const std::string& name) {
        TUserAccount user;
        user.Parent_id = 1;
        user.User_name = name;
        user.Password = user.Confirm = "pw";
        return user;
    }
    std::string Stored(int id, int32_t user = 0) {
        return Db()
            .Scalar("Select Setting_value From Settings Where Setting_id = ? And User_ID = ? And Dept_ID = 0",
                    {id, user})
            .AsString();
    }
};

// An account deleted leaves nothing that a later account given its number would take over:
// its rights and stores went with it before; its own settings (default store, terminal) too.
TEST_P(ShellFaultClasses, EditUnderADependant) {
    Db().Execute("Insert Into secUsers (User_id, Parent_id, User_name) Values (4, 1, 'omar')");
    WriteSettingRow(Conn(), 158, "DStoreNo", Variant(std::string("3")), 4);
    WriteSettingRow(Conn(), 248, "POSNo", Variant(std::string("7")), 4);
    Db().Execute("Insert Into Stores_user (Store_id, User_id) Values (3, 4)");
    ASSERT_EQ(AsSara([](Tx11AdoConnection& c, const TSessionUser& u) { return DeleteAccount(c, u, 4); }),
              TAccountRefusal::None);
    struct Case {
        const char* name;
        const char* table;
        const char* where;
    };
    for (const Case& c : {Case{"rights", "secUsersList", "User_id = 4"}, Case{"stores", "Stores_user", "User_id = 4"},
                          Case{"own settings", "Settings", "User_ID = 4"}}) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Count(c.table, c.where), 0);
    }
    // The next account takes the number and starts from the defaults.
    const TUserAccount huda = NewUser("huda");
    ASSERT_EQ(AsSara([&](Tx11AdoConnection& c, const TSessionUser& u) { return SaveUserAccount(c, u, huda); }),
              TAccountRefusal::None);
    TAppSetupDataRec hers;
    Ui().Run([&] { LoadSettings(Conn(), 4, hers, {}); });
    EXPECT_EQ(hers.DStoreNo, "");
    EXPECT_EQ(hers.POSNo, 0);
}

// The settings screen names a terminal, and the stores and the cash customer; another
// session deletes what it names before the save.
TEST_P(ShellFaultClasses, DeletedRowUnderAnOpenForm) {
    Db().Execute("Insert Into POS (POS_id, POS_name, Is_active) Values (5, 'Till 5', 0)");
    struct Case {
        const char* name;
        std::function<void(TGeneralOptions&)> choose;
        const char* deleteSql;
        const char* message;
        int settingId;
        int32_t settingUser;
        const char* refusedValue;  // what the setting must not hold after the refused save
    };
    const Case cases[] = {
        {"the user's terminal",
         [&](TGeneralOptions& g) {
             Ui().ChooseTab(g.Pages, g.pgGeneral);
             Ui().SetChecked(g.chPOS, true);
             Ui().Change(g.chPOS);
             Ui().SetText(g.edtPOSID, "5");
         },
         "Delete From POS Where POS_id = 5", "Incorrect P.O.S number.", 248, 2, "5"},
        {"the web shop's store",
         [&](TGeneralOptions& g) {
             Ui().ChooseTab(g.Pages, g.pgWeb);
             Ui().SetText(g.webStoreNo, "2");
         },
         "Delete From Stores Where Store_id = 2", "Incorrect web store number.", 253, 0, "2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto& g = Open<TGeneralOptions>();
        c.choose(g);
        Other().Ui().Run([&] { Other().Conn().Db().Execute(c.deleteSql); });
        Ui().Click(g.btnOk);
        EXPECT_EQ(TakeMessage(), c.message);
        EXPECT_NE(Stored(c.settingId, c.settingUser), c.refusedValue);
        Ui().CloseForm(g);
    }
}

// A session keeps working while an administrator changes what it copied at its login: its
// user's rights, the account itself, the shop's tax. It acts on what is stored now.
TEST_P(ShellFaultClasses, SessionCopyOfSharedState) {
    Receive("A1", 10);
    struct Case {
        const char* name;
        std::function<void()> elsewhere;
        std::function<void()> act;
    };
    const Case cases[] = {
        {"the shop's sales tax", [&] { EXPECT_EQ(SaveGeneralOptions(Other(), "15", nullptr), ""); },
         [&] {
             auto& f = Open<TSalesInvoice>();
             if (f.db1.State() != TDataSetState::dsInsert) Ui().Click(f.btnAdd);
             Type(Ui(), f.xCust_id, "1");
             Ui().Click(f.btnSave);
             ASSERT_EQ(TakeMessage(), "");
             Ui().Click(f.btnAdd2);
             TypeCell(Ui(), f, "Item_id", "A1");
             TypeCell(Ui(), f, "Qty", "1");
             TypeCell(Ui(), f, "Price", "100");
             Ui().Click(f.btnSave2);
             ASSERT_EQ(TakeMessage(), "");
             const db::RecordSet line =
                 Db().Query("Select TaxPercent, TaxAmount From Trans_b Where Trans_type = 7 And Item_id = 'A1'");
             ASSERT_FALSE(line.Empty());
             EXPECT_EQ(line.Value(0, 0).AsFloat(), 15.0);
             EXPECT_EQ(line.Value(0, 1).AsFloat(), 15.0);
             Ui().CloseForm(f);
         }},
        {"a right taken away",
         [&] {
             TUserAccount ali;
             ali.User_id = 2;
             ali.Parent_id = 1;
             ali.User_name = "ali";
             ali.Features = 63;
             ali.Rights = {{"Sales_Invoice", "", "", true, false, true, true}};
             ASSERT_EQ(AsSara([&](Tx11AdoConnection& c, const TSessionUser& u) { return SaveUserAccount(c, u, ali); }),
                       TAccountRefusal::None);
         },
         [&] {
             bool may = true;
             Ui().Run([&] { may = HasPermission("Sales_Invoice", "Add"); });
             EXPECT_FALSE(may);
         }},
        {"the account deleted",
         [&] {
             ASSERT_EQ(AsSara([](Tx11AdoConnection& c, const TSessionUser& u) { return DeleteAccount(c, u, 2); }),
                       TAccountRefusal::None);
         },
         [&] {
             bool staff = true, may = true;
             Ui().Run([&] {
                 may = HasPermission("Sales_Invoice", "Open");
                 staff = Module().StaffLoggedIn();
             });
             EXPECT_FALSE(staff);
             EXPECT_FALSE(may);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.elsewhere();
        c.act();
    }
    ExpectSound();
}

// The general settings screen open, an administrator takes its right away or deletes the
// account; OK is refused with what is missing, and the shop's tax stays as it was.
TEST_P(ShellFaultClasses, CheckedWhenOpenedNotWhenWritten) {
    struct Case {
        const char* name;
        std::function<TAccountOutcome(Tx11AdoConnection&, const TSessionUser&)> elsewhere;
        const char* message;
    };
    const Case cases[] = {
        {"its Open right taken",
         [](Tx11AdoConnection& c, const TSessionUser& u) {
             TUserAccount ali;
             ali.User_id = 2;
             ali.Parent_id = 1;
             ali.User_name = "ali";
             ali.Features = 63;
             ali.Rights = {{kSettingsGeneralKey, "", "", false, false, false, false}};
             return SaveUserAccount(c, u, ali);
         },
         "You do not have permission to do this task"},
        {"the account deleted", [](Tx11AdoConnection& c, const TSessionUser& u) { return DeleteAccount(c, u, 2); },
         "Your account has ended or may no longer log in: log in again."},
    };
    const std::string taxBefore = Stored(250);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Session().LoginStaff();
        auto& g = Open<TGeneralOptions>();
        Ui().ChooseTab(g.Pages, g.pgGeneral);
        Ui().SetText(g.txtSalesTax, "17");
        ASSERT_EQ(AsSara(c.elsewhere), TAccountRefusal::None);
        Ui().Click(g.btnOk);
        EXPECT_EQ(TakeMessage(), c.message);
        EXPECT_EQ(Stored(250), taxBefore);
        Ui().CloseForm(g);
        TakeMessage();
    }
}

// An account's end date, set on the customers screen, ends a customer's login as it ends a
// user's; so does "Enable Login" cleared (a registration in the shop sets it).
TEST_P(ShellFaultClasses, RightsOnEverySibling) {
    struct Case {
        const char* name;
        const char* table;
        int enableLogin, expires, expireDate;
        bool logsIn;
    };
    const Case cases[] = {
        {"a customer whose login staff cleared", "Customers", 0, 0, 0, false},
        {"a customer whose account expired", "Customers", 1, 1, 20200101, false},
        {"a customer allowed in", "Customers", 1, 0, 0, true},
        {"a user whose account expired", "secUsers", 0, 1, 20200101, false},
    };
    int id = 40;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string name = "login" + std::to_string(++id);
        const bool customer = std::string(c.table) == "Customers";
        if (customer)
            Db().Execute(
                "Insert Into Customers (Cust_id, Cust_Code, Cust_name, Cust_nameE, User_name, User_pass, EnableLogin, "
                "Expires, Expire_date) Values (?, ?, ?, ?, ?, ?, ?, ?, ?)",
                {id, name, name, name, EncodeLetterPairs(name), HashPassword("pw"), c.enableLogin, c.expires,
                 c.expireDate});
        else
            Db().Execute(
                "Insert Into secUsers (User_id, Parent_id, User_name, User_pass, Expires, Expire_date) Values (?, 1, "
                "?, "
                "?, ?, ?)",
                {id, name, HashPassword("pw"), c.expires, c.expireDate});
        bool in = false;
        Ui().Run([&] {
            TUserSecurity security(Conn());
            in = customer ? security.Login_CustUser(EncodeTransport(name), EncodeTransport("pw"))
                          : security.Login_User(EncodeTransport(name), EncodeTransport("pw"));
        });
        EXPECT_EQ(in, c.logsIn);
    }
}

// Names of accounts that differ from another's only in case or blanks.
TEST_P(ShellFaultClasses, InputThatMakesNoSense) {
    struct Case {
        const char* name;
        std::function<TAccountOutcome(Tx11AdoConnection&, const TSessionUser&)> save;
        TAccountRefusal refusal;
        const char* storedName;  // the name as stored after the save, or none
    };
    const Case cases[] = {
        {"a user named as another in capitals",
         [](Tx11AdoConnection& c, const TSessionUser& u) { return SaveUserAccount(c, u, NewUser("ALI")); },
         TAccountRefusal::NameTaken, nullptr},
        {"a user named as another with blanks around",
         [](Tx11AdoConnection& c, const TSessionUser& u) { return SaveUserAccount(c, u, NewUser(" sara ")); },
         TAccountRefusal::NameTaken, nullptr},
        {"a group named as another in small letters",
         [](Tx11AdoConnection& c, const TSessionUser& u) { return SaveGroupAccount(c, u, {.User_name = "admins"}); },
         TAccountRefusal::NameTaken, nullptr},
        {"a new user typed with blanks around",
         [](Tx11AdoConnection& c, const TSessionUser& u) { return SaveUserAccount(c, u, NewUser("  nour ")); },
         TAccountRefusal::None, "nour"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int before = Count("secUsers");
        EXPECT_EQ(AsSara(c.save), c.refusal);
        EXPECT_EQ(Count("secUsers"), before + (c.storedName ? 1 : 0));
        if (c.storedName) {
            EXPECT_EQ(Count("secUsers", std::string("User_name = '") + c.storedName + "'"), 1);
        }
    }
}

// Two administrators at the settings at once: each save keeps what the other saved and this
// one did not touch. A user's editor writes the whole account: one the other administrator
// saved since the editor read it is refused, and the flag he took away stays away.
TEST_P(ShellFaultClasses, TwoAdminsAtOnce) {
    struct Case {
        const char* name;
        std::function<void()> openHere;  // the screen opened in this session first
        std::function<void()> saveHere;  // then saved with a change of its own
        int changedId;
        const char* changedValue;
        std::function<void()> otherSaves{};  // what the other administrator saves meanwhile (else the tax)
        const char* message = "";
        std::function<void()> check{};  // what must be stored after (else the tax and the changed setting)
    };
    TGeneralOptions* general = nullptr;
    TRecieptOptions* receipt = nullptr;
    TUserDetails* details = nullptr;
    TGroupDetails* group = nullptr;
    Db().Execute("Insert Into secUsers (User_id, Parent_id, User_name, Features) Values (4, 1, 'huda', 4)");
    Db().Execute("Insert Into secUsers (User_id, Parent_id, User_name, Features) Values (5, 0, 'Tellers', 4)");
    Db().Execute("Insert Into secUsers (User_id, Parent_id, User_name, Features) Values (6, 5, 'nada', 4)");
    const Case cases[] = {
        {"general settings", [&] { general = &Open<TGeneralOptions>(); },
         [&] {
             Ui().ChooseTab(general->Pages, general->pgFirm);
             Ui().SetText(general->FirmName, "Omar Trading");
             Ui().Click(general->btnOk);
         },
         100, "Omar Trading"},
        {"backup options", [] {},
         [&] {
             auto& b = Open<TBackupOptions>();
             Ui().SetChecked(b.DoBackup, true);
             Ui().Click(b.btnOk);
         },
         3, "True"},
        {"receipt options",
         [&] {
             Ui().Run([&] {
                 OpenRecieptOptions();
                 receipt = &Module().Form<TRecieptOptions>();
             });
         },
         [&] {
             Ui().SetText(receipt->edHeader1, "Welcome");
             Ui().Click(receipt->btnSave);
         },
         205, "Welcome"},
        {"a user's account",
         [&] {
             Ui().Run([&] {
                 ShowUserDetails(4, 1, 0);
                 details = &Module().Form<TUserDetails>();
             });
         },
         [&] {
             Ui().SetText(details->edtPhone, "0555");
             Ui().Click(details->btnSave);
         },
         0, "",
         [&] {
             EXPECT_EQ(AsSara([](Tx11AdoConnection& c, const TSessionUser& u) {
                           TUserAccount huda = StoredUserAccount(c, 4);
                           huda.Features &= ~4;  // may no longer add users
                           return SaveUserAccount(c, u, huda);
                       }),
                       TAccountRefusal::None);
         },
         "This record was changed or deleted by another user.",
         [&] {
             EXPECT_EQ(Db().Scalar("Select Features From secUsers Where User_id = 4").AsInt() & 4, 0);
             EXPECT_EQ(Db().Scalar("Select Coalesce(Phone, '') From secUsers Where User_id = 4").AsString(), "");
         }},
        {"a group's flags",
         [&] {
             Ui().Run([&] {
                 ShowGroupDetails(5);
                 group = &Module().Form<TGroupDetails>();
             });
         },
         [&] {
             Ui().SetText(group->edtName, "Cashiers");
             Ui().Click(group->btnSave);
         },
         0, "",
         [&] {
             EXPECT_EQ(AsSara([](Tx11AdoConnection& c, const TSessionUser& u) {
                           return SaveGroupAccount(c, u, {5, "Tellers", 0});  // its members may no longer add users
                       }),
                       TAccountRefusal::None);
         },
         "This record was changed or deleted by another user.",
         [&] {
             EXPECT_EQ(Db().Scalar("Select Features From secUsers Where User_id = 5").AsInt() & 4, 0);
             EXPECT_EQ(Db().Scalar("Select Features From secUsers Where User_id = 6").AsInt() & 4, 0);
             EXPECT_EQ(Db().Scalar("Select User_name From secUsers Where User_id = 5").AsString(), "Tellers");
         }},
    };
    int tax = 10;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.openHere();
        const std::string percent = std::to_string(++tax);
        if (c.otherSaves)
            c.otherSaves();
        else
            EXPECT_EQ(SaveGeneralOptions(Other(), percent.c_str(), nullptr), "");
        c.saveHere();
        EXPECT_EQ(TakeMessage(), c.message);
        if (c.check) {
            c.check();
            continue;
        }
        EXPECT_EQ(Stored(250), percent) << "the other administrator's tax";
        EXPECT_EQ(Stored(c.changedId, c.changedId == 205 ? -1 : 0), c.changedValue);
    }
}

}  // namespace

TALLYRA_DB_ENGINES(ShellFaultClasses);
