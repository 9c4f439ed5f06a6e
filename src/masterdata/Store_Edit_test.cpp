// Stores, measurement units and the lowest item cost: the flags re-checked on save, the
// history that keeps a store or unit, the grid of units, the item checked on a cost row.
#include "masterdata/Store_Edit.h"

#include <gtest/gtest.h>

#include <set>

#include "common/Registries.h"
#include "masterdata/List_Units.h"
#include "masterdata/Lowest_Item_Cost.h"
#include "masterdata/MasterListsTestSupport.h"
#include "platform/rtl/Text.h"
#include "schema/Schema.h"

using namespace tallyra;
using namespace tallyra::ui;
using tallyra::testing::MasterListsTest;

namespace {
class StoresUnitsTest : public MasterListsTest {};
}  // namespace

TEST_P(StoresUnitsTest, StoresKeepTheirFlagsAndHistory) {
    LoginStaff({{"Store_Edit", false, true, true, true}});
    db::Connection& db = Conn().Db();
    db.Execute(
        "Insert Into Stores (Store_id, Store_name, Store_nameE, Is_Main_store) Values (1, 'الرئيسي', 'Main', 1)");
    db.Execute("Insert Into Stores (Store_id, Store_name, Store_nameE) Values (2, 'الفرع', 'Branch')");
    // The menu's opener tests the open right like the others.
    Ui().Run([] { StoreEdit(); });
    EXPECT_EQ(TakeMessage(), "You do not have permission to do this task");
    LoginStaff();
    TStoreEdit* f = nullptr;
    Ui().Run([&] { f = &StoreEdit(); });
    ASSERT_NE(f, nullptr);
    // The screen opens on the first store, not on a blank record numbered 0.
    EXPECT_EQ(f->xStore_id.Text(), "1");
    EXPECT_EQ(f->xStore_nameE.Text(), "Main");
    Ui().Click(f->btnAdd);
    struct Case {
        const char* name;
        bool main, expiry;
        const char* message;
    };
    for (const Case& c : {Case{"", false, false, "Incorrect Store name."},
                          Case{"مخزن", true, true, "Store should be main store or expiry store."},
                          Case{"مخزن", true, false, "Another store already carries this flag."},
                          Case{"الفرع", false, false, "Store name already exists in another record."}}) {
        SCOPED_TRACE(c.message);
        Type(f->xStore_name, c.name);
        Ui().Run([&] {
            f->DataSet().FieldByName("Is_Main_store").SetValue(c.main);
            f->DataSet().FieldByName("Is_Expiry_store").SetValue(c.expiry);
        });
        Ui().Click(f->btnSave);
        EXPECT_EQ(TakeMessage(), c.message);
        EXPECT_EQ(Count("Stores"), 2);
    }
    // Another administrator and a cashier of another group.
    db.Execute("Insert Into secUsers (User_id, Parent_id, User_name) Values (5, 1, 'sara'), (6, 0, 'Cashiers'), "
               "(7, 6, 'omar')");
    Type(f->xStore_name, "مخزن");
    Type(f->xStore_id, "-4");  // a number of 0 or below takes the next
    Ui().Run([&] { f->DataSet().FieldByName("Is_Expiry_store").SetValue(true); });
    Ui().Run([&] { f->SetPosition("24.7136", "46.6753"); });
    Ui().Click(f->btnSave);
    EXPECT_EQ(TakeMessage(), "");
    EXPECT_EQ(Count("Stores",
                    "Store_id = 3 And Store_nameE = 'مخزن' And Is_Expiry_store = 1 And "
                    "gps_Latitude = '24.7136'"),
              1);
    // The new store is every administrator's at once (as the first store is), nobody else's;
    // so it is in use, as a store with stock rows is.
    EXPECT_EQ(Count("Stores_user", "Store_id = 3 And User_id In (2, 5)"), 2);
    EXPECT_EQ(Count("Stores_user", "Store_id = 3"), 2);
    Ui().Run([&] { f->LocateRecord(3); });
    EXPECT_TRUE(f->xStore_id.ReadOnly());
    Ui().Click(f->btnDel);
    EXPECT_EQ(TakeMessage(), "Can't delete this record because it is already deployed.");
    Ui().Run([&] { f->LocateRecord(2); });
    Ui().Click(f->btnRefresh);  // back on the same store
    EXPECT_EQ(f->xStore_id.Text(), "2");
    Ui().Click(f->btnDel);
    ASSERT_EQ(Ui().Dialogs().size(), 1u);
    EXPECT_EQ(Ui().Dialogs().back().Text, "Attempt to delete store record number (2: الفرع)");
    Ui().Answer(mrYes);
    EXPECT_EQ(Count("Stores"), 2);
}

// A table added later with a column holding store numbers must join the in-use test.
TEST(StoreReferences, EveryStoreColumnOfTheSchemaIsKnown) {
    std::set<std::pair<std::string, std::string>> known;
    for (const TInUseRef& r : StoreReferences()) {
        const schema::TableDef* table = schema::FindTable(r.Table);
        ASSERT_NE(table, nullptr) << r.Table;
        const schema::Column* column = table->FindColumn(r.Column);
        ASSERT_NE(column, nullptr) << r.Table << "." << r.Column;
        known.insert({LowerAscii(table->name), LowerAscii(column->name)});
    }
    for (const schema::TableDef& t : schema::Tables()) {
        if (SameText(t.name, "Stores")) continue;  // its own columns
        for (const schema::Column& c : t.columns) {
            if (LowerAscii(c.name).find("store") == std::string::npos) continue;
            EXPECT_TRUE(known.count({LowerAscii(t.name), LowerAscii(c.name)})) << t.name << "." << c.name;
        }
    }
}

// A store named by a document under another column (a transfer's receiving store) or by a
// customer (the shop's favourite store) keeps its number and cannot be deleted.
TEST_P(StoresUnitsTest, AStoreNamedUnderAnyStoreColumnIsInUse) {
    LoginStaff();
    db::Connection& db = Conn().Db();
    db.Execute("Insert Into Stores (Store_id, Store_name, Store_nameE) Values (1, 'الرئيسي', 'Main')");
    db.Execute("Insert Into Stores (Store_id, Store_name, Store_nameE) Values (2, 'الفرع', 'Branch')");
    TStoreEdit* f = nullptr;
    Ui().Run([&] { f = &StoreEdit(); });
    ASSERT_NE(f, nullptr);
    Ui().Click(f->btnCancel);
    for (const char* use :
         {"Insert Into Trans_a (Store_id, Trans_type, Trans_ID, Trans_date, TStore_id) Values (1, 4, 1, 20240101, 2)",
          "Insert Into Customers (Cust_id, Cust_Code, Cust_name, Cust_nameE, Favourite_Store_id) Values (9, 'C9', "
          "'ع', 'C', 2)",
          "Insert Into Imported_Data_a (Trans_id, Trans_date, Inv_Store_id) Values (1, 20240101, 2)"}) {
        SCOPED_TRACE(use);
        db.Execute(use);
        Ui().Run([&] { f->LocateRecord(2); });
        EXPECT_TRUE(f->xStore_id.ReadOnly());
        Ui().Click(f->btnDel);
        EXPECT_EQ(TakeMessage(), "Can't delete this record because it is already deployed.");
        EXPECT_EQ(Count("Stores", "Store_id = 2"), 1);
        for (const char* table : {"Trans_a", "Customers", "Imported_Data_a"})
            db.Execute(std::string("Delete From ") + table);
    }
}

TEST_P(StoresUnitsTest, UnitsInTheGrid) {
    LoginStaff();
    db::Connection& db = Conn().Db();
    db.Execute(
        "Insert Into LUnit (Item_id, Name_a, Name_e) Values (1, 'حبة', 'Piece'), (2, 'علبة', 'Box'), "
        "(3, 'كيس', 'Bag')");
    db.Execute("Insert Into Items (Item_id, Name_a, Name_e, Unit_id) Values ('A1', 'أرز', 'Rice', 1)");
    db.Execute("Insert Into Items_units (Item_id, Unit_id, Qty) Values ('A1', 1, 1)");
    db.Execute("Insert Into Offers_b (Store_id, Trans_id, Row_id, Item_id, Unit_id) Values (1, 1, 1, 'A1', 2)");
    TListUnits* f = nullptr;
    Ui().Run([&] { f = &ListUnits(); });
    ASSERT_NE(f, nullptr);
    EXPECT_TRUE(f->G.CellReadOnly(0, 1));   // listed by an item: names kept
    EXPECT_FALSE(f->G.CellReadOnly(1, 1));  // only on a document line: names may change
    Ui().Click(f->btnAdd);
    Ui().EditCell(f->G, 3, 2, "Box");  // the same name twice is accepted
    Ui().Click(f->btnSave);
    EXPECT_EQ(TakeMessage(), "");
    EXPECT_EQ(Count("LUnit", "Item_id = 4 And Name_a = 'Box'"), 1);
    for (int unit : {1, 2}) {  // an item's unit and a document line's unit stay
        Ui().Run([&] { f->LocateRecord(unit); });
        Ui().Click(f->btnDel);
        EXPECT_EQ(TakeMessage(), "Can't delete this record because it is already deployed.");
    }
    Ui().Run([&] { f->LocateRecord(3); });
    Ui().Click(f->btnDel);
    EXPECT_EQ(Count("LUnit"), 3);
    Ui().Run([&] { f->FindText("عل"); });
    EXPECT_EQ(f->DataSet().FieldByName("Item_id").AsInteger(), 2);
}

TEST_P(StoresUnitsTest, LowestItemCost) {
    LoginStaff({{"Lowest_Item_Cost", true, true, false, true}});
    Ui().Run([] { CallRegisteredProc("LowItemCost"); });  // needs the Edit right
    EXPECT_EQ(TakeMessage(), "You do not have permission to do this task");
    LoginStaff();
    db::Connection& db = Conn().Db();
    db.Execute("Insert Into LUnit (Item_id, Name_a, Name_e) Values (1, 'حبة', 'Piece')");
    db.Execute("Insert Into Items (Item_id, Name_a, Name_e, Unit_id) Values ('A1', 'أرز', 'Rice', 1)");
    db.Execute("Insert Into LowestItemCost (Trans_ID, Item_id, Cost, Price) Values (3, 'A1', 2, 3)");
    TLowestItemCost* f = nullptr;
    Ui().Run([&] { f = &OpenLowestItemCost(); });
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->DataSet().State(), TDataSetState::dsBrowse);  // on the first row
    EXPECT_EQ(f->xItemName.Text(), "Rice");
    Ui().Click(f->btnAdd);
    Type(f->xItem_id, "ZZ");
    Ui().Click(f->btnSave);
    EXPECT_EQ(TakeMessage(), "Invalid Item No.");
    EXPECT_EQ(f->xItemName.Text(), "");
    Type(f->xItem_id, "A1");
    Ui().Click(f->btnSave);
    EXPECT_EQ(TakeMessage(), "");
    EXPECT_EQ(Count("LowestItemCost", "Trans_ID = 4"), 1);
    Ui().Run([&] { f->GotoText(f->Member().Goto[0], "3"); });
    EXPECT_EQ(f->xTrans_ID.Text(), "3");
    Ui().Run([&] { f->GotoText(f->Member().Goto[1], "ri"); });
    EXPECT_EQ(f->xTrans_ID.Text(), "3");
}

TALLYRA_DB_ENGINES(StoresUnitsTest);
