// The record browser through its members: a new record on opening, defaults, the next
// number, duplicate numbers and names (without case), the number range, the key lock and
// the refused delete of a record in use, the confirmation, the row after a cancel; rights;
// go-to; the grid variant; the in-use lists against the schema; two sessions at once.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <set>
#include <thread>

#include "common/AppLog.h"
#include "common/Registries.h"
#include "masterdata/Area_Tree.h"
#include "masterdata/Bank_Edit.h"
#include "masterdata/Comm_Edit.h"
#include "masterdata/Cust_Classes.h"
#include "masterdata/Cust_Edit.h"
#include "masterdata/Driver_Edit.h"
#include "masterdata/ItemCodesTestSupport.h"
#include "masterdata/List_Units.h"
#include "masterdata/MasterDataTestSupport.h"
#include "masterdata/MasterListsTestSupport.h"
#include "masterdata/POS_Edit.h"
#include "masterdata/Pickers.h"
#include "masterdata/Store_Edit.h"
#include "masterdata/Vendor_Edit.h"
#include "platform/rtl/BiTextError.h"
#include "schema/Schema.h"

using namespace tallyra;
using namespace tallyra::ui;
using tallyra::testing::MasterListsTest;

namespace {

struct TMemberCase {
    const char* screenKey;
    std::function<TMasterListForm&(tallyra::testing::TScreenSession&)> open;
    const char* keyEdit;
    const char* nameEdit;
    const char* seedSql;  // rows 5 ("Alpha") and 7 ("Beta")
    const char* useSql;   // a row naming record 7
    const char *dupName, *dupNumber, *inUse;
    const char* defaultField;
    int defaultValue;
    bool confirmsDelete;
};

template <class F>
std::function<TMasterListForm&(tallyra::testing::TScreenSession&)> Opener() {
    return [](tallyra::testing::TScreenSession& s) -> TMasterListForm& { return s.Open<F>(); };
}

const std::vector<TMemberCase>& Members() {
    static const std::vector<TMemberCase> cases{
        {"Comm_Edit", Opener<TCommEdit>(), "xComm_id", "xComm_name",
         "Insert Into Commissary (Comm_id, Comm_name) Values (5, 'Alpha'), (7, 'Beta')",
         "Insert Into Trans_pos_a (Store_id, Trans_type, Cashier_id, Trans_id, Comm_id) Values (1, 1, 1, 1, 7)",
         "Duplicated name.", "Duplicate commissary number.",
         "Can't delete this record because it is currently deployed.", "Is_active", 1, false},
        {"Driver_Edit", Opener<TDriverEdit>(), "xDriver_id", "xDriver_name",
         "Insert Into Drivers (Driver_id, Driver_name) Values (5, 'Alpha'), (7, 'Beta')",
         "Insert Into Trans_pos_a (Store_id, Trans_type, Cashier_id, Trans_id, Driver_id) Values (1, 1, 1, 1, 7)",
         "Duplicated name.", "Duplicate driver number.", "Can't delete this record because it is currently deployed.",
         "Is_active", 1, false},
        {"POS_Edit", Opener<TPOSEdit>(), "xPOS_id", "xPOS_name",
         "Insert Into POS (POS_id, POS_name) Values (5, 'Alpha'), (7, 'Beta')",
         "Insert Into Trans_pos_a (Store_id, Trans_type, Cashier_id, Trans_id) Values (1, 1, 7, 1)", "Duplicated name.",
         "Duplicate P.O.S number.", "Can't delete this record because it is currently deployed.", "Is_active", 0,
         false},
        {"Bank_Edit", Opener<TBankEdit>(), "xBank_id", "xBank_name",
         "Insert Into Banks (Bank_id, Bank_Code, Bank_name, Bank_nameE) Values (5, 'B5', 'Alpha', 'Alpha'), "
         "(7, 'B7', 'Beta', 'Beta')",
         "Insert Into Vouchers (Trans_type, Trans_id, Trans_date, Bank_id) Values (1, 1, 20240101, 7)",
         "Duplicated record.", "Duplicated record.", "Can't delete this record because it is already deployed.",
         "Is_active", 1, true},
    };
    return cases;
}

}  // namespace

TEST_P(MasterListsTest, EveryMemberFollowsThePattern) {
    LoginStaff();
    for (const TMemberCase& c : Members()) {
        SCOPED_TRACE(c.screenKey);
        Conn().Db().Execute(c.seedSql);
        TMasterListForm& f = c.open(Session());
        const std::string table = f.Member().Table, key = f.Member().KeyColumn;
        // A new, empty record with the defaults; only save and cancel enabled.
        ASSERT_EQ(f.DataSet().State(), TDataSetState::dsInsert);
        EXPECT_EQ(f.DataSet().FieldByName(c.defaultField).AsInteger(), c.defaultValue);
        EXPECT_TRUE(f.btnSave.Enabled());
        EXPECT_FALSE(f.btnAdd.Enabled());

        // A name that differs only in case is a duplicate; nothing is stored, the record
        // stays with the user's values.
        Type(Edit(f, c.nameEdit), "ALPHA");
        Ui().Click(f.btnSave);
        EXPECT_EQ(TakeMessage(), c.dupName);
        EXPECT_EQ(f.DataSet().State(), TDataSetState::dsInsert);
        EXPECT_EQ(Edit(f, c.nameEdit).Text(), "ALPHA");
        EXPECT_EQ(Count(table), 2);
        // Nor do blanks around it.
        Type(Edit(f, c.nameEdit), " Alpha  ");
        Ui().Click(f.btnSave);
        EXPECT_EQ(TakeMessage(), c.dupName);
        EXPECT_EQ(Count(table), 2);

        // A used number, then one past the 16-bit keys.
        Type(Edit(f, c.nameEdit), "Gamma");
        Type(Edit(f, c.keyEdit), "7");
        Ui().Click(f.btnSave);
        EXPECT_EQ(TakeMessage(), c.dupNumber);
        if (Edit(f, c.keyEdit).MaxLength() >= 5) {  // four-digit boxes cannot hold it
            Type(Edit(f, c.keyEdit), "40000");
            Ui().Click(f.btnSave);
            EXPECT_EQ(TakeMessage(), "The number must be between 1 and 32767.");
        }
        EXPECT_EQ(Count(table), 2);

        // Number 0 takes one more than the highest; the name is stored without its blanks.
        Type(Edit(f, c.keyEdit), "0");
        Type(Edit(f, c.nameEdit), "Gamma ");
        Ui().Click(f.btnSave);
        EXPECT_EQ(TakeMessage(), "");
        EXPECT_EQ(Count(table, key + " = 8 And " + f.Member().NameColumn + " = 'Gamma'"), 1);
        EXPECT_EQ(f.DataSet().State(), TDataSetState::dsBrowse);
        EXPECT_TRUE(f.btnAdd.Enabled());
        EXPECT_FALSE(f.btnSave.Enabled());

        // Record 7 is named elsewhere: its number is locked and it is not deleted.
        Conn().Db().Execute(c.useSql);
        Ui().Run([&] { f.LocateRecord(7); });
        EXPECT_TRUE(Edit(f, c.keyEdit).ReadOnly());
        Ui().Click(f.btnDel);
        EXPECT_EQ(TakeMessage(), c.inUse);
        EXPECT_EQ(Count(table, key + " = 7"), 1);

        // Record 5 is used nowhere: it may be renumbered, and is deleted (after a Yes where
        // the member asks).
        Ui().Run([&] { f.LocateRecord(5); });
        EXPECT_FALSE(Edit(f, c.keyEdit).ReadOnly());
        Type(Edit(f, c.keyEdit), "6");
        Ui().Click(f.btnSave);
        EXPECT_EQ(TakeMessage(), "");
        EXPECT_EQ(Count(table, key + " = 6"), 1);
        Ui().Click(f.btnDel);
        if (c.confirmsDelete) {
            ASSERT_EQ(Ui().Dialogs().size(), 1u);
            EXPECT_NE(Ui().Dialogs().back().Text.find("Alpha"), std::string::npos);
            Ui().Answer(mrYes);
        }
        EXPECT_EQ(TakeMessage(), "");
        EXPECT_EQ(Count(table, key + " = 6"), 0);

        // A cancelled new record leaves the browser on the last record.
        Ui().Click(f.btnAdd);
        Ui().Click(f.btnCancel);
        EXPECT_EQ(f.DataSet().RecNo(), f.DataSet().RecordCount());
        Ui().CloseForm(f);
        Conn().Db().Execute("Delete From Trans_pos_a");
        Conn().Db().Execute("Delete From Vouchers");
    }
}

TEST_P(MasterListsTest, RightsAndRanges) {
    LoginStaff({{"Comm_Edit", true, false, true, true}, {"Driver_Edit", false, true, true, true}});
    // Without the Add right: the refusal once, then the first record.
    Conn().Db().Execute("Insert Into Commissary (Comm_id, Comm_name) Values (3, 'Omar')");
    auto& f = Open<TCommEdit>();
    EXPECT_EQ(TakeMessage(), "You do not have permission to do this task");
    EXPECT_EQ(f.DataSet().State(), TDataSetState::dsBrowse);
    EXPECT_EQ(f.xComm_name.Text(), "Omar");
    // Every opener tests the open right.
    Ui().Run([] { CallRegisteredProc("DriverEdit"); });
    EXPECT_EQ(TakeMessage(), "You do not have permission to do this task");
    EXPECT_EQ(tallyra::testing::ShownForm(Module(), "DriverEdit"), nullptr);

    struct Case {
        const char* amount;
        const char* rate;
        const char* message;
    };
    for (const Case& c : {Case{"-1", "5", "Incorrect [Amount]."}, Case{"0", "1000000.01", "Incorrect [Rate]."},
                          Case{"0", "-0.5", "Incorrect [Rate]."}, Case{"100", "1000000", ""}}) {
        SCOPED_TRACE(c.rate);
        // The boxes are short (three digits of rate); the checks hold whatever arrives.
        Ui().Run([&] {
            if (f.DataSet().State() == TDataSetState::dsBrowse) f.DataSet().Edit();
            f.DataSet().FieldByName("Amount").SetValue(Variant(std::string(c.amount)));
            f.DataSet().FieldByName("Rate").SetValue(Variant(std::string(c.rate)));
        });
        Ui().Click(f.btnSave);
        EXPECT_EQ(TakeMessage(), c.message);
    }
    EXPECT_DOUBLE_EQ(Conn().Db().Scalar("Select Rate From Commissary Where Comm_id = 3").AsFloat(), 1000000);
}

TEST_P(MasterListsTest, GoToByNumberAndName) {
    LoginStaff();
    Conn().Db().Execute("Insert Into POS (POS_id, POS_name) Values (2, 'Front desk'), (4, 'Back door')");
    Conn().Db().Execute("Insert Into Drivers (Driver_id, Driver_name) Values (1, 'Sami Ali'), (2, 'Sami')");
    auto& pos = Open<TPOSEdit>();
    Ui().Click(pos.btnCancel);
    Ui().Run([&] { pos.GotoText(pos.Member().Goto[1], "back"); });  // a prefix, without case
    EXPECT_EQ(pos.xPOS_id.Text(), "4");
    Ui().Run([&] { pos.GotoText(pos.Member().Goto[0], "2"); });
    EXPECT_EQ(pos.xPOS_name.Text(), "Front desk");
    Ui().Run([&] { pos.GotoText(pos.Member().Goto[0], "x"); });
    EXPECT_EQ(TakeMessage(), "The required record not found.");

    auto& d = Open<TDriverEdit>();
    Ui().Click(d.btnCancel);
    Ui().Run([&] { d.GotoText(d.Member().Goto[0], "sami"); });  // whole text unless "*"
    EXPECT_EQ(d.xDriver_id.Text(), "2");
    Ui().Run([&] { d.GotoText(d.Member().Goto[0], "*ali"); });
    EXPECT_EQ(d.xDriver_id.Text(), "1");
    Ui().Run([&] { d.GotoText(d.Member().Goto[0], "'; Drop Table Drivers; --"); });
    EXPECT_EQ(TakeMessage(), "No matching record for the given name.");
    EXPECT_EQ(Count("Drivers"), 2);

    // Arabic names are found as the searches fold them (hamza forms, ta marbuta, alef
    // maksura), on every member.
    Conn().Db().Execute("Insert Into Drivers (Driver_id, Driver_name) Values (3, 'مصطفى أحمد')");
    Conn().Db().Execute("Insert Into POS (POS_id, POS_name) Values (6, 'مكتب الإستقبال')");
    Ui().Run([&] { d.Refresh(); });
    Ui().Run([&] { d.GotoText(d.Member().Goto[0], "مصطفي احمد"); });
    EXPECT_EQ(TakeMessage(), "");
    EXPECT_EQ(d.xDriver_id.Text(), "3");
    Ui().Run([&] { pos.Refresh(); });
    Ui().Run([&] { pos.GotoText(pos.Member().Goto[1], "مكتب الاستقبال"); });
    EXPECT_EQ(TakeMessage(), "");
    EXPECT_EQ(pos.xPOS_id.Text(), "6");
}

TEST_P(MasterListsTest, CustomerClassesInTheGrid) {
    LoginStaff();
    Conn().Db().Execute("Insert Into Cust_class (Class_id, Name_a, Name_e, Disc) Values (1, 'جملة', 'Wholesale', 5)");
    Conn().Db().Execute(
        "Insert Into Customers (Cust_id, Cust_Code, Cust_name, Cust_nameE, Class_id) "
        "Values (1, 'C1', 'ع', 'C', 1)");
    auto& f = Open<TCustClasses>();
    EXPECT_EQ(f.DataSet().State(), TDataSetState::dsBrowse);  // no new record in the grid
    EXPECT_TRUE(f.G.CellReadOnly(0, 0));                      // class 1 has customers
    Ui().Click(f.btnAdd);
    Ui().EditCell(f.G, 1, 1, "تجزئة");
    Ui().EditCell(f.G, 1, 3, "150");
    Ui().Click(f.btnSave);
    EXPECT_EQ(TakeMessage(), "Incorrect discount value.");
    EXPECT_EQ(Count("Cust_class"), 1);
    Ui().EditCell(f.G, 1, 3, "12.5");
    Ui().Click(f.btnSave);
    EXPECT_EQ(TakeMessage(), "");
    db::RecordSet row = Conn().Db().Query("Select Name_e, Disc From Cust_class Where Class_id = 2");
    ASSERT_FALSE(row.Empty());
    EXPECT_EQ(row.Value(0, 0).AsString(), "تجزئة");  // a blank name takes the other
    EXPECT_DOUBLE_EQ(row.Value(0, 1).AsFloat(), 12.5);
    Ui().Run([&] { f.LocateRecord(1); });
    Ui().Click(f.btnDel);
    EXPECT_EQ(TakeMessage(), "Can't delete this record because it is already deployed.");
    // A click on another row saves the new class first, with the next number.
    Ui().Click(f.btnAdd);
    Ui().EditCell(f.G, 2, 1, "خاص");
    Ui().SelectCell(f.G, 0, 1);
    EXPECT_EQ(TakeMessage(), "");
    EXPECT_EQ(Count("Cust_class", "Class_id = 3 And Name_e = 'خاص'"), 1);
    EXPECT_EQ(f.DataSet().FieldByName("Class_id").AsInteger(), 1);
}

// Every table whose column names a member's key must be in its in-use list, or be one of
// the reviewed columns below whose same name means something else.
TEST_P(MasterListsTest, InUseListsCoverTheSchema) {
    LoginStaff();
    // Every member, the column other tables name its records by, and the reviewed tables
    // whose column of that name means something else or whose rows go with the record.
    struct Reviewed {
        TMasterListForm* form;
        const char* column;
        std::set<std::string> tables;
    };
    TMasterListForm* customers = nullptr;
    TMasterListForm* stores = nullptr;
    TMasterListForm* units = nullptr;
    Ui().Run([&] {
        customers = &OpenCustEdit();
        stores = &StoreEdit();
        units = &ListUnits();
    });
    const std::vector<Reviewed> reviewed{
        {&Open<TCommEdit>(), "Comm_id", {}},
        {&Open<TDriverEdit>(), "Driver_id", {}},
        // Asset classes and the L02 lookup number their own classes.
        {&Open<TCustClasses>(), "Class_id", {"Assets", "L02"}},
        {&Open<TBankEdit>(), "Bank_id", {}},
        // Sales carry the terminal as Cashier_id; the vouchers' Cashier_id is the user.
        {&Open<TPOSEdit>(), "POS_id", {}},
        {&Open<TPOSEdit>(), "Cashier_id", {"POS_Vouchers"}},
        {stores, "Store_id", {}},
        {units, "Unit_id", {}},
        // The ledger months and the items' usual vendor go with the vendor.
        {&Open<TVendorEdit>(), "Vendor_id", {"Vendors_ledger", "Items"}},
        // The ledger months go with the customer; the custody vouchers and the custodian
        // ledger name employees in their Cust_id.
        {customers, "Cust_id", {"Cust_ledger", "CVouchers", "cCust_ledger"}},
    };
    for (const Reviewed& r : reviewed) {
        const TMasterListMember& m = r.form->Member();
        SCOPED_TRACE(m.Table + "." + r.column);
        for (const TInUseRef& ref : m.InUse) {
            const schema::TableDef* table = schema::FindTable(ref.Table);
            ASSERT_NE(table, nullptr) << ref.Table;
            EXPECT_TRUE(std::any_of(table->columns.begin(), table->columns.end(),
                                    [&](const schema::Column& c) { return SameTextTrimmed(c.name, ref.Column); }))
                << ref.Table << "." << ref.Column;
        }
        for (const schema::TableDef& table : schema::Tables()) {
            if (SameTextTrimmed(table.name, m.Table) || r.tables.count(table.name)) continue;
            bool names = std::any_of(table.columns.begin(), table.columns.end(),
                                     [&](const schema::Column& c) { return SameTextTrimmed(c.name, r.column); });
            bool listed = std::any_of(m.InUse.begin(), m.InUse.end(), [&](const TInUseRef& ref) {
                return ref.Table == table.name && SameTextTrimmed(ref.Column, r.column);
            });
            if (names) {
                EXPECT_TRUE(listed) << table.name << " names " << r.column;
            }
        }
    }
}

TEST_P(MasterListsTest, TwoSessionsSavingAtOnce) {
    tallyra::testing::TScreenSession other(Session(), false);
    LoginStaff();
    other.LoginStaff({}, 3, "sara");
    auto& f = Open<TDriverEdit>();
    auto& g = other.Open<TDriverEdit>();
    constexpr int kEach = 6;
    auto save = [](tallyra::testing::TScreenSession& s, TDriverEdit& form, const std::string& name) {
        if (form.DataSet().State() != TDataSetState::dsInsert) s.Ui().Click(form.btnAdd);
        s.Ui().SetText(form.xDriver_name, name);
        s.Ui().Change(form.xDriver_name);
        s.Ui().Click(form.btnSave);
    };
    std::thread second([&] {
        for (int i = 0; i < kEach; ++i) save(other, g, "b" + std::to_string(i));
        save(other, g, "Same");
    });
    for (int i = 0; i < kEach; ++i) save(Session(), f, "a" + std::to_string(i));
    save(Session(), f, "same");
    second.join();
    // Two numbers for every name, and the one name saved once.
    EXPECT_EQ(Count("Drivers"), 2 * kEach + 1);
    EXPECT_EQ(Conn().Db().Scalar("Select Max(Driver_id) From Drivers").AsInt(), 2 * kEach + 1);
    size_t refused = Ui().Dialogs().size() + other.Ui().Dialogs().size();
    EXPECT_EQ(refused, 1u);
}

// A database failure the screen cannot name shows the bilingual failure text; the
// engine's own words, which name tables and values, go to the log.
TEST_P(MasterListsTest, DatabaseFailuresShowTheFailureTextAndLogTheEnginesWords) {
    LoginStaff();
    TDriverEdit* drivers = &Open<TDriverEdit>();
    TGroupTree* groups = &Open<TGroupTree>();
    TAreaTree* areas = nullptr;
    std::filesystem::path log;
    Ui().Run([&] {
        areas = &OpenAreaTree();
        log = AppLogFile();
    });
    struct Case {
        const char* table;
        std::function<void()> save;
    };
    const Case cases[] = {
        {"Drivers",
         [&] {
             Type(drivers->xDriver_name, "Omar");
             Ui().Click(drivers->btnSave);
         }},
        {"IGroups",
         [&] {
             Ui().Click(groups->btnAddMain);
             Ui().SetText(groups->edtName, "عصائر");
             Ui().Click(groups->btnOk);
         }},
        {"Areas", [&] { Ui().Run([&] { areas->SaveArea(0, 0, "Cairo"); }); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.table);
        tallyra::testing::MakeTableRefuseChanges(Conn().Db(), c.table);
        c.save();
        EXPECT_EQ(TakeMessage(), FailureText().english);
        EXPECT_EQ(Count(c.table), 0);
    }
    std::ifstream in(log, std::ios::binary);
    const std::string logged((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(logged.find("injected fault"), std::string::npos);
}

TALLYRA_DB_ENGINES(MasterListsTest);
