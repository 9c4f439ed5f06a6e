// The shapes faults keep taking, tried on every master-data screen they could reach, on
// both engines: a record deleted while a setting still names it, a row another session
// deletes under an open form, a store typed past the user's stores, and values no record
// can mean. Each table has a row per screen or box; what a row expects is the user's
// reading of the screen, never what the screen's own code computes.
#include <gtest/gtest.h>

#include <functional>

#include "common/AppSettings.h"
#include "common/StoreRights.h"
#include "masterdata/Comm_Edit.h"
#include "masterdata/Cust_Classes.h"
#include "masterdata/Cust_Edit.h"
#include "masterdata/MasterListsTestSupport.h"
#include "masterdata/POS_Edit.h"
#include "masterdata/Store_Edit.h"
#include "testing/OtherSession.h"

using namespace tallyra;
using namespace tallyra::ui;
using tallyra::testing::ChooseComboKey;

namespace {

class MasterDataFaultClasses : public tallyra::testing::WithOtherSession<tallyra::testing::MasterListsTest> {
protected:
    void SetUp() override {
        WithOtherSession::SetUp();
        if (IsSkipped()) return;
        db::Connection& db = Conn().Db();
        // ali works in store 1 only; stores 2 and 3 are the firm's others.
        db.Execute(
            "Insert Into Stores (Store_id, Store_name, Store_nameE) Values (1, 'الرئيسي', 'Main'), "
            "(2, 'جدة', 'Jeddah'), (3, 'الدمام', 'Dammam')");
        LoginStaff();
    }

    // Deletes the current record as the user does, answering Yes where the screen asks;
    // the last message shown ("" for none).
    std::string DeleteCurrent(TMasterListForm& f) {
        Ui().Click(f.btnDel);
        const auto dialogs = Ui().Dialogs();
        if (!dialogs.empty() && dialogs.back().Type == mtConfirmation) Ui().Answer(mrYes);
        return TakeMessage();
    }

    TCustEdit& OpenCustomers() {
        TCustEdit* f = nullptr;
        Ui().Run([&] { f = &OpenCustEdit(); });
        if (!f) throw std::runtime_error("no customer form");
        return *f;
    }
};

// A setting names a store, a terminal or a customer by its number: the web shop books its
// orders into its store, a user's till posts to his terminal, the counter sells to the cash
// customer. The record they name is in use as surely as one a document names.
TEST_P(MasterDataFaultClasses, EditUnderADependant) {
    db::Connection& db = Conn().Db();
    db.Execute("Insert Into POS (POS_id, POS_name, Is_active) Values (7, 'Till 7', 1)");
    db.Execute("Insert Into Customers (Cust_id, Cust_Code, Cust_name, Cust_nameE) Values (9, 'C9', 'نقدي', 'Cash')");
    struct Case {
        const char* name;
        int settingId;
        const char* settingName;
        int32_t settingUser;
        const char* value;
        std::function<TMasterListForm&()> open;
        int32_t key;
        const char* table;
        const char* where;
        const char* inUse;
    };
    const std::string deployed = "Can't delete this record because it is already deployed.";
    const Case cases[] = {
        {"the web shop's store", 253, "WebDStoreNo", 0, "3", [&]() -> TMasterListForm& { return Open<TStoreEdit>(); },
         3, "Stores", "Store_id = 3", deployed.c_str()},
        {"a user's default store", 158, "DStoreNo", 2, "2", [&]() -> TMasterListForm& { return Open<TStoreEdit>(); }, 2,
         "Stores", "Store_id = 2", deployed.c_str()},
        {"a user's terminal", 248, "POSNo", 2, "7", [&]() -> TMasterListForm& { return Open<TPOSEdit>(); }, 7, "POS",
         "POS_id = 7", "Can't delete this record because it is currently deployed."},
        {"the cash customer", 156, "CashCustomer", -1, "9",
         [&]() -> TMasterListForm& { return OpenCustomers(); }, 9, "Customers", "Cust_id = 9", deployed.c_str()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteSettingRow(Conn(), c.settingId, c.settingName, Variant(std::string(c.value)), c.settingUser);
        TMasterListForm& f = c.open();
        if (f.DataSet().State() != TDataSetState::dsBrowse) Ui().Click(f.btnCancel);
        bool located = false;
        Ui().Run([&] { located = f.LocateRecord(c.key); });
        ASSERT_TRUE(located);
        EXPECT_EQ(DeleteCurrent(f), c.inUse);
        EXPECT_EQ(Count(c.table, c.where), 1);
        Ui().CloseForm(f);
    }
}

// The customer chosen a class, an area and a favourite store; another session deletes the
// row before the save. The save is refused by name and writes nothing.
TEST_P(MasterDataFaultClasses, DeletedRowUnderAnOpenForm) {
    db::Connection& db = Conn().Db();
    db.Execute("Insert Into Cust_class (Class_id, Name_a, Name_e, Disc) Values (5, 'ذهبية', 'Gold', 3)");
    db.Execute("Insert Into Areas (Area_id, Area_name) Values (6, 'الرياض')");
    struct Case {
        const char* name;
        std::function<void(TCustEdit&)> choose;
        const char* deleteSql;
        const char* message;
    };
    const Case cases[] = {
        {"discount class", [&](TCustEdit& f) { ChooseComboKey(Ui(), f.xClass_id, 5); },
         "Delete From Cust_class Where Class_id = 5",
         "The chosen discount class (no. 5) no longer exists. Choose another."},
        {"city or zone", [&](TCustEdit& f) { Type(f.xArea_id, "6"); }, "Delete From Areas Where Area_id = 6",
         "incorrect city/zone number."},
        {"favourite store", [&](TCustEdit& f) { Type(f.xStore_id, "1"); }, "Delete From Stores Where Store_id = 1",
         "The chosen store (no. 1) no longer exists. Choose another."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TCustEdit& f = OpenCustomers();
        Type(f.xCust_name, std::string("زبون ") + c.name);
        c.choose(f);
        Other().Ui().Run([&] { Other().Conn().Db().Execute(c.deleteSql); });
        Ui().Click(f.btnSave);
        EXPECT_EQ(TakeMessage(), c.message);
        EXPECT_EQ(Count("Customers"), 0);
        Ui().CloseForm(f);
    }
}

// The customers screen offers only the session's own store as the favourite store; its
// number box must not reach further than the list does.
TEST_P(MasterDataFaultClasses, RightsOnEveryPath) {
    struct Case {
        const char* name;
        const char* store;
        std::string message;
    };
    const Case cases[] = {
        {"another store typed", "2", StoreNotAllowedText(2)},
        {"the user's own store", "1", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TCustEdit& f = OpenCustomers();
        Type(f.xCust_name, std::string("زبون ") + c.store);
        Type(f.xStore_id, c.store);
        Ui().Click(f.btnSave);
        EXPECT_EQ(TakeMessage(), c.message);
        EXPECT_EQ(Count("Customers", std::string("Favourite_Store_id = ") + c.store), c.message.empty() ? 1 : 0);
        Ui().CloseForm(f);
    }
}

// Values the screens' lists never offer, sent all the same, and values that mean nothing.
TEST_P(MasterDataFaultClasses, InputThatMakesNoSense) {
    struct Case {
        const char* name;
        std::function<TMasterListForm&()> open;
        std::function<void(TMasterListForm&)> input;
        const char* message;
        const char* table;
    };
    auto set = [this](TMasterListForm& f, const char* field, Variant value) {
        Ui().Run([&] { f.DataSet().FieldByName(field).SetValue(value); });
    };
    const Case cases[] = {
        {"a deal type the list does not hold", [&]() -> TMasterListForm& { return Open<TCommEdit>(); },
         [&](TMasterListForm& f) {
             Type(Edit(f, "xComm_name"), "خالد");
             set(f, "Deal_type", Variant(7));
         },
         "Incorrect [Deal type].", "Commissary"},
        {"a negative commission rate", [&]() -> TMasterListForm& { return Open<TCommEdit>(); },
         [&](TMasterListForm& f) {
             Type(Edit(f, "xComm_name"), "خالد");
             set(f, "Rate", Variant(-1));
         },
         "Incorrect [Rate].", "Commissary"},
        {"a class discount above the whole price", [&]() -> TMasterListForm& { return Open<TCustClasses>(); },
         [&](TMasterListForm& f) {
             Ui().Click(f.btnAdd);
             set(f, "Name_a", Variant(std::string("ماسية")));
             set(f, "Disc", Variant(150));
         },
         "Incorrect discount value.", "Cust_class"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TMasterListForm& f = c.open();
        c.input(f);
        Ui().Click(f.btnSave);
        EXPECT_EQ(TakeMessage(), c.message);
        EXPECT_EQ(Count(c.table), 0);
        Ui().CloseForm(f);
    }
}

}  // namespace

TALLYRA_DB_ENGINES(MasterDataFaultClasses);
