// The shapes faults keep taking, tried on every master-data screen they could reach, on
// both engines: a record deleted while a setting still names it, a row another session
// deletes under an open form, a store typed past the user's stores, values no record can
// mean, and a batch taken by two paths that must agree on the line's unit. Each table has a row per screen or box; what
// a row expects is the user's reading of the screen, never what the screen's own code computes.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

#include "common/AppSettings.h"
#include "common/ItemClaim.h"
#include "common/StoreRights.h"
#include "common/StoredVersions.h"
#include "lib/Tx60ADODataSet.h"
#include "masterdata/Bank_Edit.h"
#include "masterdata/Comm_Edit.h"
#include "masterdata/Cust_Classes.h"
#include "masterdata/Cust_Edit.h"
#include "masterdata/Driver_Edit.h"
#include "masterdata/Group_Tree.h"
#include "masterdata/ItemCodes.h"
#include "masterdata/Item_Edit.h"
#include "masterdata/Lowest_Item_Cost.h"
#include "masterdata/MasterDataTestSupport.h"
#include "masterdata/MasterListsTestSupport.h"
#include "masterdata/POS_Edit.h"
#include "masterdata/Pickers.h"
#include "masterdata/Store_Edit.h"
#include "masterdata/Vendor_Edit.h"
#include "masterdata/sec_Item_ID.h"
#include "platform/db/Transaction.h"
#include "testing/OtherSession.h"
#include "testing/StaffRights.h"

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

    // Units 1 to 3, vendor 5, item T1 in unit 1 and item P1 besides.
    void SeedItems() {
        db::Connection& db = Conn().Db();
        db.Execute(
            "Insert Into LUnit (Item_id, Name_a, Name_e) Values (1, 'حبة', 'Piece'), (2, 'كرتون', 'Carton'), "
            "(3, 'علبة', 'Box')");
        db.Execute(
            "Insert Into Vendors (Vendor_id, Vendor_Code, Vendor_name, Vendor_nameE, Is_active) "
            "Values (5, 'V5', 'عمر', 'Omar', 1)");
        for (const char* item : {"T1", "P1"}) {
            db.Execute("Insert Into Items (Item_id, Name_a, Name_e, Unit_id) Values (?, ?, ?, 1)",
                       {item, std::string("صنف ") + item, std::string("Item ") + item});
            db.Execute("Insert Into Items_units (Item_id, Unit_id, Qty, Cost, Price) Values (?, 1, 1, 0, 0)", {item});
        }
    }
    // Chooses the unit of that number in a unit box, as the user picks it.
    void ChooseUnit(TUniComboBox& box, int unit) {
        for (int i = 0; i < int(box.Items().size()); ++i) {
            Ui().SetItemIndex(box, i);
            Ui().Change(box);
            if (box.SelectedValue() == std::to_string(unit)) return;
        }
        ADD_FAILURE() << "no unit " << unit;
    }
    // Another user deletes a row on its own screen while this session saves: the deletion
    // runs in its unit under the locks its screen takes, and keeps the unit open until the
    // save has ended or waits for one of them. The file database lets one unit write at a
    // time, so there the save waits for the whole deletion: it is done before the save.
    void SaveWhileAnotherDeletes(const std::function<void(db::Connection&)>& deletion,
                                 const std::function<void()>& save) {
        Other().Ui().Run([&] {
            db::Connection& other = Other().Conn().Db();
            db::TransactionGuard unit(other);
            deletion(other);
            if (!IsPostgres()) {
                unit.Commit();
                return;
            }
            std::atomic<bool> saved{false};
            std::thread saving([&] {
                save();
                saved = true;
            });
            while (!saved && other.Scalar("Select Count(*) From pg_locks l Join pg_database d On d.oid = l.database "
                                          "Where Not l.granted And d.datname = current_database()")
                                     .AsInt() == 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            unit.Commit();
            saving.join();
        });
        if (!IsPostgres()) save();
    }
    bool IsPostgres() const { return GetParam() == tallyra::testing::EngineParam::Postgres; }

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
        {"the cash customer", 156, "CashCustomer", -1, "9", [&]() -> TMasterListForm& { return OpenCustomers(); }, 9,
         "Customers", "Cust_id = 9", deployed.c_str()},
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

// A form holds a row another session deletes on that row's own screen before the save: a
// customer's class, area and favourite store, an item's usual vendor and base unit, a unit
// added to an item's units, the item a lowest-cost record names. The deletion holds the lock
// its screen takes while the save runs beside it; the save is refused by name and writes
// nothing.
TEST_P(MasterDataFaultClasses, DeletedRowUnderAnOpenForm) {
    db::Connection& db = Conn().Db();
    db.Execute("Insert Into Cust_class (Class_id, Name_a, Name_e, Disc) Values (5, 'ذهبية', 'Gold', 3)");
    db.Execute("Insert Into Areas (Area_id, Area_name) Values (6, 'الرياض')");
    SeedItems();
    TCustEdit* customers = nullptr;
    TItemEdit* items = nullptr;
    TLowestItemCost* lowest = nullptr;
    auto newCustomer = [&](const char* name) {
        customers = &OpenCustomers();
        Type(customers->xCust_name, name);
    };
    auto newItem = [&](const char* code) {
        items = &Open<TItemEdit>();
        Ui().Click(items->btnAdd);
        Type(items->edtItem_id, code);
        Type(items->edtName_e, "New item");
        ChooseUnit(items->cbUnit, 1);
    };
    auto deleteRow = [](const char* lock, std::vector<std::string> statements) {
        return [lock, statements](db::Connection& other) {
            other.LockForUnit(lock);
            for (const std::string& sql : statements) other.Execute(sql);
        };
    };
    struct Case {
        const char* name;
        std::function<void()> choose;
        std::function<void(db::Connection&)> deletion;  // inside the other session's unit
        std::function<void()> save;
        const char* message;
        const char* table;
        const char* where;  // what the refused save must not have written
    };
    auto saveCustomer = [&] { Ui().Click(customers->btnSave); };
    auto saveItem = [&] { Ui().Click(items->btnSave); };
    const Case cases[] = {
        {"a customer's discount class",
         [&] {
             newCustomer("زبون الفئة");
             ChooseComboKey(Ui(), customers->xClass_id, 5);
         },
         deleteRow("Cust_class", {"Delete From Cust_class Where Class_id = 5"}), saveCustomer,
         "The chosen discount class (no. 5) no longer exists. Choose another.", "Customers", "1 = 1"},
        {"a customer's city or zone",
         [&] {
             newCustomer("زبون المدينة");
             Type(customers->xArea_id, "6");
         },
         deleteRow("Areas", {"Delete From Areas Where Area_id = 6"}), saveCustomer, "incorrect city/zone number.",
         "Customers", "1 = 1"},
        {"a customer's favourite store",
         [&] {
             newCustomer("زبون المخزن");
             Type(customers->xStore_id, "1");
         },
         deleteRow("Stores", {"Delete From Stores Where Store_id = 1"}), saveCustomer,
         "The chosen store (no. 1) no longer exists. Choose another.", "Customers", "1 = 1"},
        // The vendor's deletion takes its items' usual vendor off them as it goes.
        {"an item's usual vendor",
         [&] {
             newItem("N1");
             Type(items->edtVendor_id, "5");
         },
         deleteRow("Vendors", {"Update Items Set Vendor_id = Null Where Vendor_id = 5",
                               "Delete From Vendors Where Vendor_id = 5"}),
         saveItem, "Incorrect vendor number.", "Items", "Item_id = 'N1'"},
        {"an item's base unit",
         [&] {
             newItem("N2");
             ChooseUnit(items->cbUnit, 3);
         },
         deleteRow("LUnit", {"Delete From LUnit Where Item_id = 3"}), saveItem, "Please enter measurement unit.",
         "Items", "Item_id = 'N2'"},
        {"a unit added to an item's units",
         [&] {
             items = &Open<TItemEdit>();
             Ui().Run([&] { ASSERT_TRUE(items->LocateItem("T1")); });
             Ui().ChooseTab(*dynamic_cast<TUniPageControl*>(items->db2.grid.Parent()->Parent()),
                            *dynamic_cast<TUniTabSheet*>(items->db2.grid.Parent()));
             Ui().Click(items->db2.btnAdd);
             Ui().EditCell(items->db2.grid, items->db2.grid.Row(), 0, "2");
         },
         deleteRow("LUnit", {"Delete From LUnit Where Item_id = 2"}), [&] { Ui().Click(items->db2.btnSave); },
         "Incorrect measurement unit.", "Items_units", "Unit_id = 2"},
        // The items screen deletes an item under the item-code lock and its claim of the item.
        {"the item of a lowest-cost record",
         [&] {
             Ui().Run([&] { lowest = &OpenLowestItemCost(); });
             Ui().Click(lowest->btnAdd);
             Type(lowest->xItem_id, "P1");
         },
         [](db::Connection& other) {
             other.LockForUnit(kItemCodeLock);
             ASSERT_TRUE(ClaimItem(other, "P1", TItemClaim::Change));
             DeleteItemRows(other, "P1");
         },
         [&] { Ui().Click(lowest->btnSave); }, "Invalid Item No.", "LowestItemCost", "1 = 1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.choose();
        SaveWhileAnotherDeletes(c.deletion, c.save);
        EXPECT_EQ(TakeMessage(), c.message);
        EXPECT_EQ(Count(c.table, c.where), 0);
        for (TUniForm* f : std::initializer_list<TUniForm*>{customers, items, lowest})
            if (f) Ui().CloseForm(*f);
        customers = nullptr;
        items = nullptr;
        lowest = nullptr;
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

// A right is what it is when the writing button is pressed, not when the screen opened or
// the edit began: an administrator takes it away (or ends the account) meanwhile, and the
// save is refused with what is missing and writes nothing.
TEST_P(MasterDataFaultClasses, CheckedWhenOpenedNotWhenWritten) {
    SeedItems();
    db::Connection& db = Conn().Db();
    db.Execute("Insert Into Banks (Bank_id, Bank_Code, Bank_name, Bank_nameE) Values (5, 'B5', 'Alpha', 'Alpha')");
    db.Execute("Insert Into Drivers (Driver_id, Driver_name) Values (5, 'Alpha')");
    db.Execute("Insert Into IGroups (Group_id, Group_name, Group_name_e, Parent_id) Values (4, 'شاي', 'Tea', Null)");
    // What the administrator leaves ali on the screen: these rights only (Open 1, Add 2,
    // Edit 4, Delete 8), or no account at all.
    auto leaveRights = [&](const char* key, int features) {
        return [&, key, features] { tallyra::testing::LeaveStaffRights(db, key, features); };
    };
    auto deleteAccount = [&] {
        db.Execute("Delete From Stores_user Where User_id = 2");
        db.Execute("Delete From secUsers Where User_id = 2");
        RaiseStoredVersion(db, TStoredVersion::Accounts);
    };
    // A record browser on its first record, its name box typed: the edit has begun.
    auto listEdit = [&](auto opener, const char* nameBox) {
        return [this, opener, nameBox]() -> TUniButton& {
            TMasterListForm& f = opener();
            Ui().Click(f.btnCancel);
            Ui().Click(f.btnFirst);
            Type(Edit(f, nameBox), "Changed");
            EXPECT_EQ(f.DataSet().State(), TDataSetState::dsEdit);
            return f.btnSave;
        };
    };
    const char* const kEditRefused = "Sorry, you are not permitted to edit.";
    // The record browsers tell every missing right alike.
    const char* const kListRefused = "You do not have permission to do this task";
    const char* const kAccountEnded = "Your account has ended or may no longer log in: log in again.";
    struct Case {
        const char* name;
        std::function<TUniButton&()> openAndType;  // gives the writing button
        std::function<void()> elsewhere;
        const char* message;
        const char* table;
        const char* unchanged;  // the stored row as it was
    };
    const Case cases[] = {
        {"the item-code dialog's right taken",
         [&]() -> TUniButton& {
             auto& d = Open<TsecItemID>();
             Type(d.CurItemID, "T1");
             Type(d.NewItemID, "T9");
             return d.btnOk;
         },
         leaveRights("sec_Item_ID", 0), "You do not have permission to do this task", "Items", "Item_id = 'T1'"},
        {"the items screen's Edit taken mid-edit",
         [&]() -> TUniButton& {
             auto& f = Open<TItemEdit>();
             Ui().Run([&] { ASSERT_TRUE(f.LocateItem("P1")); });
             Type(f.edtName_a, "صنف معدل");
             Ui().ChooseTab(f.pc, f.tsSite);
             Type(f.edtSitePrice, "99");
             return f.btnSave;
         },
         leaveRights("Item_Edit", 1 | 2 | 8), kEditRefused, "Items",
         "Item_id = 'P1' And Name_a = 'صنف P1' And Coalesce(WebSitePrice, 0) <> 99"},
        {"the vendors' Edit taken mid-edit", listEdit([&]() -> TMasterListForm& { return Open<TVendorEdit>(); },
                                                      "xVendor_name"),
         leaveRights("Vendor_Edit", 1 | 2 | 8), kListRefused, "Vendors", "Vendor_id = 5 And Vendor_name = 'عمر'"},
        {"the banks' Edit taken mid-edit", listEdit([&]() -> TMasterListForm& { return Open<TBankEdit>(); },
                                                    "xBank_name"),
         leaveRights("Bank_Edit", 1 | 2 | 8), kListRefused, "Banks", "Bank_id = 5 And Bank_name = 'Alpha'"},
        {"the groups tree's Edit taken mid-edit",
         [&]() -> TUniButton& {
             auto& t = Open<TGroupTree>();
             Ui().Run([&] { t.SelectGroup(4); });
             Ui().Click(t.btnEdit);
             Ui().SetText(t.edtName, "شاي أخضر");
             return t.btnOk;
         },
         leaveRights("Group_Tree", 1 | 2 | 8), kEditRefused, "IGroups", "Group_id = 4 And Group_name = 'شاي'"},
        {"the drivers' editor after the account was deleted",
         listEdit([&]() -> TMasterListForm& { return Open<TDriverEdit>(); }, "xDriver_name"), deleteAccount,
         kAccountEnded, "Drivers", "Driver_id = 5 And Driver_name = 'Alpha'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LoginStaff();
        db.Execute("Delete From secUsersList Where User_id = 2");
        RaiseStoredVersion(db, TStoredVersion::Accounts);
        TUniButton& write = c.openAndType();
        ASSERT_EQ(TakeMessage(), "");
        c.elsewhere();
        Ui().Click(write);
        EXPECT_EQ(TakeMessage(), c.message);
        EXPECT_EQ(Count(c.table, c.unchanged), 1);
        for (TUniForm* f : Module().ShownForms())
            if (f != Module().MainForm()) Ui().CloseForm(*f);
    }
}

// A record browser saves a changed record without its Save button too: a click on another
// row of its grid saves the row being edited first. That save asks for the right as it
// stands then, as the button does.
TEST_P(MasterDataFaultClasses, ASaveWithoutTheSaveButtonAsksForTheRightAsItStandsNow) {
    db::Connection& db = Conn().Db();
    db.Execute("Insert Into Cust_class (Class_id, Name_a, Name_e, Disc) Values (1, 'جملة', 'Wholesale', 5), "
               "(2, 'تجزئة', 'Retail', 2)");
    auto& f = Open<TCustClasses>();
    ASSERT_EQ(TakeMessage(), "");
    Ui().EditCell(f.G, 0, 1, "جملة كبرى");
    ASSERT_EQ(f.DataSet().State(), TDataSetState::dsEdit);
    // The administrator leaves ali Open, Add and Delete on the classes, no Edit.
    db.Execute("Insert Into secUsersList (User_id, Sec_ID, Sec_name, Features) Values (2, 1, 'Cust_Classes', ?)",
               {1 | 2 | 8});
    RaiseStoredVersion(db, TStoredVersion::Accounts);
    Ui().SelectCell(f.G, 1, 1);
    EXPECT_EQ(TakeMessage(), "You do not have permission to do this task");
    EXPECT_EQ(Count("Cust_class", "Class_id = 1 And Name_a = 'جملة'"), 1);
    EXPECT_EQ(f.DataSet().State(), TDataSetState::dsEdit) << "the edit stays, to be cancelled";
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
    SeedItems();
    auto openLowest = [&]() -> TMasterListForm& {
        TLowestItemCost* f = nullptr;
        Ui().Run([&] { f = &OpenLowestItemCost(); });
        return *f;
    };
    auto lowestItem = [&](TMasterListForm& f) {
        Ui().Click(f.btnAdd);
        Type(Edit(f, "xItem_id"), "P1");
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
        {"a lowest cost below nothing", openLowest,
         [&](TMasterListForm& f) {
             lowestItem(f);
             set(f, "Cost", Variant(-5));
         },
         "Incorrect cost.", "LowestItemCost"},
        {"a lowest price below nothing", openLowest,
         [&](TMasterListForm& f) {
             lowestItem(f);
             set(f, "Price", Variant(-5));
         },
         "Incorrect price.", "LowestItemCost"},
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

// A screen shows a record as it read it; another user changes the record on his own screen
// before this one saves an edit of other boxes: an item's web price, group or kit flag, a
// group's English name. The save must not write the shown copy back over his change: it is
// refused, and his change stays.
TEST_P(MasterDataFaultClasses, ASessionsCopyOfSharedState) {
    SeedItems();
    db::Connection& db = Conn().Db();
    db.Execute("Insert Into IGroups (Group_id, Group_name, Group_name_e, Parent_id) Values (4, 'شاي', 'Tea', Null)");
    auto typeOther = [&](TUniCustomEdit& box, const std::string& text) {
        Other().Ui().SetText(box, text);
        Other().Ui().Change(box);
    };
    // The item P1 on an items screen of the session.
    auto itemScreen = [](tallyra::testing::TScreenSession& s) -> TItemEdit& {
        auto& f = s.Open<TItemEdit>();
        s.Ui().Run([&] { ASSERT_TRUE(f.LocateItem("P1")); });
        return f;
    };
    auto itemChange = [&](std::function<void(TItemEdit&)> change) {
        return [&, change] {
            auto& g = itemScreen(Other());
            change(g);
            Other().Ui().Click(g.btnSave);
            EXPECT_EQ(tallyra::testing::TakeLastMessage(Other()), "");
            Other().Ui().CloseForm(g);
        };
    };
    auto itemEditHere = [&] {
        auto& f = itemScreen(Session());
        return [&f, this] {
            Type(f.edtName_a, "صنف معدل");
            Ui().Click(f.btnSave);
        };
    };
    // Group 4 in the edit panel of a groups tree of the session.
    auto groupPanel = [](tallyra::testing::TScreenSession& s) -> TGroupTree& {
        auto& t = s.Open<TGroupTree>();
        s.Ui().Run([&] { t.SelectGroup(4); });
        s.Ui().Click(t.btnEdit);
        return t;
    };
    struct Case {
        const char* name;
        std::function<std::function<void()>()> openHere;  // opens this session's screen; gives its save
        std::function<void()> otherSaves;
        const char* table;
        const char* where;  // the other user's change, still stored
    };
    const Case cases[] = {
        {"an item's web price", itemEditHere, itemChange([&](TItemEdit& g) {
             Other().Ui().ChooseTab(g.pc, g.tsSite);
             typeOther(g.edtSitePrice, "12.5");
         }),
         "Items", "Item_id = 'P1' And WebSitePrice = 12.5"},
        {"an item's group", itemEditHere, itemChange([&](TItemEdit& g) {
             typeOther(g.edtLocation, "A-4");
             typeOther(g.edtGroup_id, "4");
         }),
         "Items", "Item_id = 'P1' And Group_id = 4"},
        {"an item's kit flag", itemEditHere, itemChange([&](TItemEdit& g) {
             Other().Ui().SetChecked(g.chkIs_asm, true);
             Other().Ui().Change(g.chkIs_asm);
         }),
         "Items", "Item_id = 'P1' And Is_asm <> 0"},
        {"a group's English name",
         [&] {
             auto& t = groupPanel(Session());
             return std::function<void()>([&t, this] {
                 Ui().SetText(t.edtName, "شاي أخضر");
                 Ui().Click(t.btnOk);
             });
         },
         [&] {
             auto& t = groupPanel(Other());
             Other().Ui().SetText(t.edtNameE, "Green tea");
             Other().Ui().Click(t.btnOk);
             EXPECT_EQ(tallyra::testing::TakeLastMessage(Other()), "");
             Other().Ui().CloseForm(t);
         },
         "IGroups", "Group_id = 4 And Group_name_e = 'Green tea'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::function<void()> saveHere = c.openHere();
        c.otherSaves();
        saveHere();
        EXPECT_EQ(TakeMessage(), "This record was changed or deleted by another user.");
        EXPECT_EQ(Count(c.table, c.where), 1);
        for (TUniForm* f : Module().ShownForms())
            if (f != Module().MainForm()) Ui().CloseForm(*f);
    }
}

// A line in cartons takes a batch of the store by two paths: one stock row fills it at once,
// several show the picker. Both read the carton's price, and both must leave the line in the
// unit that price is of.
TEST_P(MasterDataFaultClasses, OnePathConvertsItsSiblingNot) {
    db::Connection& db = Conn().Db();
    SeedItems();
    db.Execute("Insert Into Items_units (Item_id, Unit_id, Qty, Cost, Price) Values ('T1', 2, 12, 24, 36)");
    db.Execute("Update Items_units Set Cost = 2, Price = 3 Where Item_id = 'T1' And Unit_id = 1");
    db.Execute(
        "Insert Into Trans_b (Store_id, Trans_type, Trans_id, Row_id, Item_id, Trans_date, Unit_id, Unit_qty) "
        "Values (1, 99, 1, 1, 'T1', 20250101, 2, 12)");
    Tx60ADODataSet line(&Conn());
    line.CommandText = "Select * From Trans_b Where Trans_type = 99";
    Ui().Run([&] { line.Open(); });
    auto stockRow = [&](int batch, int exp) {
        db.Execute(
            "Insert Into Items_stock (Store_id, Item_id, Batch_id, Exp_date, Qty_in, Qty_out) "
            "Values (1, 'T1', ?, ?, 24, 0)",
            {batch, exp});
    };
    struct Case {
        const char* name;
        std::vector<std::pair<int, int>> batches;
    };
    const Case cases[] = {
        {"one stock row fills the line", {{7, 20261231}}},
        {"the picker's choice of several", {{8, 20270131}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (auto [batch, exp] : c.batches) stockRow(batch, exp);
        Currency price;
        Ui().Run([&] {
            line.Edit();
            line.FieldByName("Unit_id").SetValue(2);
            PickItemBatch(
                [&](TUniFormSelectItemStock& p, TModalResult r) {
                    if (r != mrOk || !WritePickedBatch(line, p)) return;
                    price = p.SelectedPrice;
                },
                1, "T1", false, 2, price, line.FieldByName("Exp_date"), line.FieldByName("Batch_id"));
        });
        if (auto* picker =
                dynamic_cast<TUniFormSelectItemStock*>(tallyra::testing::ShownForm(Module(), "FormSelectItemStock")))
            Ui().DblClickRow(picker->G, 1);
        EXPECT_EQ(price, Currency::FromInt64(36));
        EXPECT_EQ(line.FieldByName("Unit_id").AsInteger(), 2) << "the unit the price is of";
        Ui().Run([&] { line.Cancel(); });
    }
}

}  // namespace

TALLYRA_DB_ENGINES(MasterDataFaultClasses);
