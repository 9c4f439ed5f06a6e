// The record browsers of the small master tables, one table of members: a new record on
// opening, defaults, the next number, duplicate numbers and names (without case), the
// number range, the key lock and the refused delete of a record in use, the confirmation,
// the row after a cancel; the in-use lists against the schema; two sessions at once.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>
#include <thread>

#include "common/FormSetup.h"
#include "common/Registries.h"
#include "masterdata/Area_Tree.h"
#include "masterdata/Bank_Edit.h"
#include "masterdata/Cust_Edit.h"
#include "lib/TextUtils.h"
#include "platform/mail/SmtpListener.h"
#include "shell/PasswordHash.h"
#include "masterdata/Select_Area.h"
#include "masterdata/Comm_Edit.h"
#include "masterdata/Cust_Classes.h"
#include "masterdata/Driver_Edit.h"
#include "masterdata/MasterDataTestSupport.h"
#include "masterdata/List_Units.h"
#include "masterdata/Lowest_Item_Cost.h"
#include "masterdata/POS_Edit.h"
#include "masterdata/Rep418_VendorDetails.h"
#include "masterdata/Vendor_Edit.h"
#include "common/DataFrTools.h"
#include <filesystem>
#include "masterdata/Store_Edit.h"
#include "shell/schema/Schema.h"

using namespace tallyra;
using namespace tallyra::ui;

namespace {

// Drives the master data screens as a user would and checks the message shown, the form's state
// and the rows stored. The table from Members() feeds one shared scenario, while screens with
// rules of their own have separate tests. MasterListsTest supplies the helpers that find a box,
// type into it, collect the message and count rows; the later fixtures inherit them, and two add
// seed rows in SetUp. Boxes stay open in the session until answered, so a test takes the message
// of one step before starting the next. The tests with two sessions leave them open on purpose and
// count them at the end.
struct TMemberCase {
    const char* screenKey;
    // Hides the form's own type behind the common base, so that screens of different classes fit
    // in one table.
    std::function<TMasterListForm&(tallyra::testing::TScreenSession&)> open;
    // The key and name boxes are given by component name and looked up at run time; a name that
    // does not match a text box on the form makes Edit throw.
    const char* keyEdit;
    const char* nameEdit;
    const char* seedSql;    // rows 5 ("Alpha") and 7 ("Beta")
    // The terminal's row names 7 through Cashier_id, the column in which sales carry the terminal;
    // the other three use a column named like the member's own key.
    const char* useSql;     // a row naming record 7
    // Expected texts, compared whole. The bank has one text for both kinds of duplicate, so its
    // row cannot tell a refused name from a refused number.
    const char* dupName, *dupNumber, *inUse;
    const char* defaultField;
    // The value a new record must hold in defaultField before anything is typed: Is_active starts
    // at 1 for three members and at 0 for terminals.
    int defaultValue;
    // True where deleting asks first. The scenario must then answer Yes itself, because
    // TakeMessage would press whichever button comes first.
    bool confirmsDelete;
};

template <class F>
std::function<TMasterListForm&(tallyra::testing::TScreenSession&)> Opener() {
    // The written return type matters: without it the lambda would deduce a plain value and no
    // longer hand back the form that the session owns.
    return [](tallyra::testing::TScreenSession& s) -> TMasterListForm& { return s.Open<F>(); };
}

// One row for each screen that follows the common pattern. Another such screen needs only a row
// here, provided its seed creates records 5 and 7 with the names Alpha and Beta, since the
// scenario's numbers are worked out from those.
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
         "Duplicated name.", "Duplicate driver number.",
         "Can't delete this record because it is currently deployed.", "Is_active", 1, false},
        {"POS_Edit", Opener<TPOSEdit>(), "xPOS_id", "xPOS_name",
         "Insert Into POS (POS_id, POS_name) Values (5, 'Alpha'), (7, 'Beta')",
         "Insert Into Trans_pos_a (Store_id, Trans_type, Cashier_id, Trans_id) Values (1, 1, 7, 1)",
         "Duplicated name.", "Duplicate P.O.S number.",
         "Can't delete this record because it is currently deployed.", "Is_active", 0, false},
        {"Bank_Edit", Opener<TBankEdit>(), "xBank_id", "xBank_name",
         "Insert Into Banks (Bank_id, Bank_Code, Bank_name, Bank_nameE) Values (5, 'B5', 'Alpha', 'Alpha'), "
         "(7, 'B7', 'Beta', 'Beta')",
         "Insert Into Vouchers (Trans_type, Trans_id, Trans_date, Bank_id) Values (1, 1, 20240101, 7)",
         "Duplicated record.", "Duplicated record.", "Can't delete this record because it is already deployed.",
         "Is_active", 1, true},
    };
    return cases;
}

// Shared base of the fixtures below. Its helpers act on the fixture's own session, which is why
// the tests with a second session drive that one through its own Ui().
class MasterListsTest : public tallyra::testing::ScreenTest {
protected:
    static TUniCustomEdit& Edit(TMasterListForm& f, const char* name) {
        // The cast gives null both when no component was found and when the component is not a
        // text box, so one check covers the two.
        auto* edit = dynamic_cast<TUniCustomEdit*>(FindFormComponent(f, name));
        // Throwing ends the test with the box's name in the report, where returning a reference
        // through null would be undefined.
        if (!edit) throw std::runtime_error(std::string("no edit ") + name);
        return *edit;
    }
    // Typed into a box and left, as the browser sends it.
    void Type(TUniCustomEdit& edit, const std::string& text) {
        Ui().SetText(edit, text);
        Ui().Change(edit);
    }
    // Returns the text of the newest box and then closes every open one, so the next call reports
    // only what came later. An empty string means that nothing was shown, which is how the tests
    // assert that a save went through.
    std::string TakeMessage() {
        // Works on a copy of the list, because answering boxes changes the session's own list.
        auto dialogs = Ui().Dialogs();
        std::string text = dialogs.empty() ? "" : dialogs.back().Text;
        while (!Ui().Dialogs().empty()) Ui().Answer(Ui().Dialogs().back().Buttons.front());
        return text;
    }
    // The table and condition are joined into the statement as they are, so callers pass SQL text
    // with its quotes. The default condition holds for every row and counts the whole table.
    int Count(const std::string& table, const std::string& where = "1 = 1") {
        return Conn().Db().Scalar("Select Count(*) From " + table + " Where " + where).AsInt();
    }
};

}  // namespace

// Runs one long scenario for each member, and its steps depend on each other. The table starts
// with 5 and 7, gains 8, has 5 renumbered to 6 and then deleted, and ends with 7 and 8. A changed
// step therefore shifts the counts and numbers expected further down.
TEST_P(MasterListsTest, EveryMemberFollowsThePattern) {
    LoginStaff();
    for (const TMemberCase& c : Members()) {
        // Adds the screen's key to each failure report, since the same lines run for every member.
        SCOPED_TRACE(c.screenKey);
        Conn().Db().Execute(c.seedSql);
        TMasterListForm& f = c.open(Session());
        // Table and key column come from the form's own description, so the row counts below query
        // the table the screen really writes to.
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
        // A refused save must leave the form inserting with the typed text in place; the following
        // steps correct this same record instead of adding another.
        EXPECT_EQ(f.DataSet().State(), TDataSetState::dsInsert);
        EXPECT_EQ(Edit(f, c.nameEdit).Text(), "ALPHA");
        EXPECT_EQ(Count(table), 2);

        // A used number, then one past the 16-bit keys.
        Type(Edit(f, c.nameEdit), "Gamma");
        // The name was changed to one not in use first, so that only the number can cause this
        // refusal.
        Type(Edit(f, c.keyEdit), "7");
        Ui().Click(f.btnSave);
        EXPECT_EQ(TakeMessage(), c.dupNumber);
        // Where the box takes fewer than five characters, 40000 could not be entered and the range
        // message could not be reached by typing.
        if (Edit(f, c.keyEdit).MaxLength() >= 5) {  // four-digit boxes cannot hold it
            Type(Edit(f, c.keyEdit), "40000");
            Ui().Click(f.btnSave);
            EXPECT_EQ(TakeMessage(), "The number must be between 1 and 32767.");
        }
        EXPECT_EQ(Count(table), 2);

        // Number 0 takes one more than the highest.
        Type(Edit(f, c.keyEdit), "0");
        Ui().Click(f.btnSave);
        EXPECT_EQ(TakeMessage(), "");
        // The highest number is 7, so the record gets 8; the free number 6 is not filled in.
        EXPECT_EQ(Count(table, key + " = 8"), 1);
        EXPECT_EQ(f.DataSet().State(), TDataSetState::dsBrowse);
        EXPECT_TRUE(f.btnAdd.Enabled());
        EXPECT_FALSE(f.btnSave.Enabled());

        // Record 7 is named elsewhere: its number is locked and it is not deleted.
        Conn().Db().Execute(c.useSql);
        Ui().Run([&] { f.LocateRecord(7); });
        EXPECT_TRUE(Edit(f, c.keyEdit).ReadOnly());
        // For the bank, which asks before deleting, the refusal has to come in place of the
        // question: the newest box is compared, and a question there would not match.
        Ui().Click(f.btnDel);
        EXPECT_EQ(TakeMessage(), c.inUse);
        EXPECT_EQ(Count(table, key + " = 7"), 1);

        // Record 5 is used nowhere: it may be renumbered, and is deleted (after a Yes where
        // the member asks).
        Ui().Run([&] { f.LocateRecord(5); });
        EXPECT_FALSE(Edit(f, c.keyEdit).ReadOnly());
        // 6 is free between the seeded 5 and 7, so the new number meets neither the duplicate
        // check nor the range check.
        Type(Edit(f, c.keyEdit), "6");
        Ui().Click(f.btnSave);
        EXPECT_EQ(TakeMessage(), "");
        EXPECT_EQ(Count(table, key + " = 6"), 1);
        Ui().Click(f.btnDel);
        if (c.confirmsDelete) {
            // Stops the test when no question is open, because the next line reads the last
            // element of the list.
            ASSERT_EQ(Ui().Dialogs().size(), 1u);
            EXPECT_NE(Ui().Dialogs().back().Text.find("Alpha"), std::string::npos);
            Ui().Answer(mrYes);
        }
        EXPECT_EQ(TakeMessage(), "");
        EXPECT_EQ(Count(table, key + " = 6"), 0);

        // A cancelled new record leaves the browser on the last record.
        Ui().Click(f.btnAdd);
        Ui().Click(f.btnCancel);
        // Records 7 and 8 are left at this point, so the browser should stand on the second of
        // two.
        EXPECT_EQ(f.DataSet().RecNo(), f.DataSet().RecordCount());
        Ui().CloseForm(f);
        // The use rows of the first two members share the same store, type, cashier and
        // transaction numbers, so they are cleared before the next member inserts its own.
        Conn().Db().Execute("Delete From Trans_pos_a");
        Conn().Db().Execute("Delete From Vouchers");
    }
}

TEST_P(MasterListsTest, RightsAndRanges) {
    // As the tests use them, the first three flags are the rights to open, to add and to edit.
    // Commissary may be opened but not added to, and drivers may not even be opened.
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
    // The refusal must come before the form is shown, not merely put a message on top of it.
    EXPECT_EQ(tallyra::testing::ShownForm(Module(), "DriverEdit"), nullptr);

    struct Case {
        const char* amount;
        const char* rate;
        const char* message;
    };
    // The rate may run from 0 to 1000000 with both ends allowed: 1000000.01 and -0.5 are refused,
    // 1000000 is stored. Each refused row breaks one rule only, so its message is certain, and the
    // accepted row comes last because it is the one that ends the edit.
    for (const Case& c : {Case{"-1", "5", "Incorrect [Amount]."}, Case{"0", "1000000.01", "Incorrect [Rate]."},
                          Case{"0", "-0.5", "Incorrect [Rate]."}, Case{"100", "1000000", ""}}) {
        SCOPED_TRACE(c.rate);
        // The boxes are short (three digits of rate); the checks hold whatever arrives.
        Ui().Run([&] {
            // A refused save leaves the record in edit state, so editing is started only for the
            // first row, when the form is still browsing.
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
    // The screen opens on a new record; cancelling it puts the form back to browsing before the
    // searches move it.
    Ui().Click(pos.btnCancel);
    // The entries of Goto differ by screen: for terminals entry 0 searches numbers and entry 1
    // names, while for drivers entry 0 searches names.
    Ui().Run([&] { pos.GotoText(pos.Member().Goto[1], "back"); });  // a prefix, without case
    EXPECT_EQ(pos.xPOS_id.Text(), "4");
    Ui().Run([&] { pos.GotoText(pos.Member().Goto[0], "2"); });
    EXPECT_EQ(pos.xPOS_name.Text(), "Front desk");
    // Text that is no number gives the ordinary not-found message rather than a conversion error.
    Ui().Run([&] { pos.GotoText(pos.Member().Goto[0], "x"); });
    EXPECT_EQ(TakeMessage(), "The required record not found.");

    auto& d = Open<TDriverEdit>();
    Ui().Click(d.btnCancel);
    // A prefix search would also match driver 1, 'Sami Ali', which precedes driver 2; landing on 2
    // shows that the whole name was compared.
    Ui().Run([&] { d.GotoText(d.Member().Goto[0], "sami"); });  // whole text unless "*"
    EXPECT_EQ(d.xDriver_id.Text(), "2");
    Ui().Run([&] { d.GotoText(d.Member().Goto[0], "*ali"); });
    EXPECT_EQ(d.xDriver_id.Text(), "1");
    // The quote and semicolon are searched for as plain text: no name matches, and both drivers
    // are still there afterwards.
    Ui().Run([&] { d.GotoText(d.Member().Goto[0], "'; Drop Table Drivers; --"); });
    EXPECT_EQ(TakeMessage(), "No matching record for the given name.");
    EXPECT_EQ(Count("Drivers"), 2);
}

TEST_P(MasterListsTest, CustomerClassesInTheGrid) {
    LoginStaff();
    Conn().Db().Execute("Insert Into Cust_class (Class_id, Name_a, Name_e, Disc) Values (1, 'جملة', 'Wholesale', 5)");
    Conn().Db().Execute("Insert Into Customers (Cust_id, Cust_Code, Cust_name, Cust_nameE, Class_id) "
                        "Values (1, 'C1', 'ع', 'C', 1)");
    auto& f = Open<TCustClasses>();
    EXPECT_EQ(f.DataSet().State(), TDataSetState::dsBrowse);  // no new record in the grid
    EXPECT_TRUE(f.G.CellReadOnly(0, 0));                        // class 1 has customers
    Ui().Click(f.btnAdd);
    // Row 0 is class 1, so the added class is row 1. Only the first name column is filled, which
    // leaves the other name to be supplied on saving.
    Ui().EditCell(f.G, 1, 1, "تجزئة");
    Ui().EditCell(f.G, 1, 3, "150");
    Ui().Click(f.btnSave);
    EXPECT_EQ(TakeMessage(), "Incorrect discount value.");
    EXPECT_EQ(Count("Cust_class"), 1);
    // The refused row is still being edited with its name kept, so correcting the discount alone
    // is enough.
    Ui().EditCell(f.G, 1, 3, "12.5");
    Ui().Click(f.btnSave);
    EXPECT_EQ(TakeMessage(), "");
    db::RecordSet row = Conn().Db().Query("Select Name_e, Disc From Cust_class Where Class_id = 2");
    // Values are read from row 0 next, which needs the class to have been stored as number 2, one
    // above the seeded class.
    ASSERT_FALSE(row.Empty());
    EXPECT_EQ(row.Value(0, 0).AsString(), "تجزئة");  // a blank name takes the other
    EXPECT_DOUBLE_EQ(row.Value(0, 1).AsFloat(), 12.5);
    Ui().Run([&] { f.LocateRecord(1); });
    Ui().Click(f.btnDel);
    EXPECT_EQ(TakeMessage(), "Can't delete this record because it is already deployed.");
}

// Every table whose column names a member's key must be in its in-use list, or be one of
// the reviewed columns below whose same name means something else.
TEST_P(MasterListsTest, InUseListsCoverTheSchema) {
    LoginStaff();
    struct Reviewed {
        const char* key;
        // Tables left out of the second check although they have a column of that name.
        std::set<std::string> tables;
    };
    const std::vector<Reviewed> reviewed{
        {"Comm_id", {}},
        {"Driver_id", {}},
        // Asset classes and the L02 lookup number their own classes.
        {"Class_id", {"Assets", "L02"}},
        {"Bank_id", {}},
    };
    // Matched with the reviewed rows by position, so both lists must keep the same order and
    // length; a form added to one needs its row at the same place in the other.
    std::vector<TMasterListForm*> forms{&Open<TCommEdit>(), &Open<TDriverEdit>(), &Open<TCustClasses>(),
                                        &Open<TBankEdit>()};
    for (size_t i = 0; i < forms.size(); ++i) {
        const TMasterListMember& m = forms[i]->Member();
        SCOPED_TRACE(m.Table);
        std::set<std::string> listed;
        for (const TInUseRef& ref : m.InUse) {
            const schema::TableDef* table = schema::FindTable(ref.Table);
            // The table's columns are read through this pointer next, so an unknown table name has
            // to stop the test.
            ASSERT_NE(table, nullptr) << ref.Table;
            EXPECT_TRUE(std::any_of(table->columns.begin(), table->columns.end(),
                                    [&](const schema::Column& c) { return SameTextTrimmed(c.name, ref.Column); }))
                << ref.Table << "." << ref.Column;
            listed.insert(ref.Table);
        }
        for (const schema::TableDef& table : schema::Tables()) {
            // The member's own table is passed over, since its key column is the record's number
            // and not a use of it.
            if (SameTextTrimmed(table.name, m.Table) || reviewed[i].tables.count(table.name)) continue;
            bool names = std::any_of(table.columns.begin(), table.columns.end(),
                                     [&](const schema::Column& c) { return SameTextTrimmed(c.name, m.KeyColumn); });
            if (names) {
                EXPECT_TRUE(listed.count(table.name)) << table.name << " names " << m.KeyColumn;
            }
        }
    }
    // Terminals: sales carry them as Cashier_id, vouchers and the cash ledger as POS_id.
    const TMasterListMember& pos = Open<TPOSEdit>().Member();
    // Terminals are checked apart because two column names can point at them. Here both the table
    // and the column must match an in-use entry, so a table carrying both columns needs an entry
    // for each.
    for (const schema::TableDef& table : schema::Tables())
        for (const schema::Column& c : table.columns)
            if ((SameTextTrimmed(c.name, "POS_id") && table.name != "POS") ||
                (SameTextTrimmed(c.name, "Cashier_id") && table.name != "POS_Vouchers")) {
                EXPECT_TRUE(std::any_of(pos.InUse.begin(), pos.InUse.end(),
                                        [&](const TInUseRef& r) {
                                            return r.Table == table.name && SameTextTrimmed(r.Column, c.name);
                                        }))
                    << table.name << "." << c.name;
            }
}

// Two sessions add drivers at the same time. Numbers must neither collide nor be lost, and of two
// names that differ only in case just one may be stored.
TEST_P(MasterListsTest, TwoSessionsSavingAtOnce) {
    tallyra::testing::TScreenSession other(Session(), false);
    LoginStaff();
    other.LoginStaff({}, 3, "sara");
    auto& f = Open<TDriverEdit>();
    auto& g = other.Open<TDriverEdit>();
    constexpr int kEach = 6;
    // Add is pressed only when the form is not already on a new record: the screen opens on one,
    // and a successful save returns it to browsing. The boxes are reached through the given
    // session, as the fixture's Type would use the first one.
    auto save = [](tallyra::testing::TScreenSession& s, TDriverEdit& form, const std::string& name) {
        if (form.DataSet().State() != TDataSetState::dsInsert) s.Ui().Click(form.btnAdd);
        s.Ui().SetText(form.xDriver_name, name);
        s.Ui().Change(form.xDriver_name);
        s.Ui().Click(form.btnSave);
    };
    // Both forms are opened before the thread starts, and from here each thread works only with
    // its own session and form.
    std::thread second([&] {
        for (int i = 0; i < kEach; ++i) save(other, g, "b" + std::to_string(i));
        save(other, g, "Same");
    });
    for (int i = 0; i < kEach; ++i) save(Session(), f, "a" + std::to_string(i));
    save(Session(), f, "same");
    // The second thread must be finished before its rows are counted and its session's boxes are
    // read.
    second.join();
    // Two numbers for every name, and the one name saved once.
    EXPECT_EQ(Count("Drivers"), 2 * kEach + 1);
    // Six names from each session and the shared one make 13 rows. With 13 also the highest
    // number, no number was skipped, so the refused save used none up.
    EXPECT_EQ(Conn().Db().Scalar("Select Max(Driver_id) From Drivers").AsInt(), 2 * kEach + 1);
    // Which session loses depends on timing, so the open boxes of both are added together.
    size_t refused = Ui().Dialogs().size() + other.Ui().Dialogs().size();
    EXPECT_EQ(refused, 1u);
}

// Parameterized tests run only for a suite that is instantiated, so each fixture derived below
// repeats this line under its own name.
TALLYRA_DB_ENGINES(MasterListsTest);

// Empty on purpose: it inherits the helpers under a suite name of its own, and the tests of the
// base suite are not run again with it.
class StoresUnitsTest : public MasterListsTest {};

TEST_P(StoresUnitsTest, StoresKeepTheirFlagsAndHistory) {
    LoginStaff({{"Store_Edit", false, true, true, true}});
    db::Connection& db = Conn().Db();
    db.Execute("Insert Into Stores (Store_id, Store_name, Store_nameE, Is_Main_store) Values (1, 'الرئيسي', 'Main', 1)");
    db.Execute("Insert Into Stores (Store_id, Store_name, Store_nameE) Values (2, 'الفرع', 'Branch')");
    // The menu's opener tests the open right like the others.
    Ui().Run([] { StoreEdit(); });
    EXPECT_EQ(TakeMessage(), "You do not have permission to do this task");
    LoginStaff();
    TStoreEdit* f = nullptr;
    Ui().Run([&] { f = &StoreEdit(); });
    // The pointer is set only if the opener returns, so a refusal leaves it null and the test
    // stops here.
    ASSERT_NE(f, nullptr);
    struct Case {
        const char* name;
        bool main, expiry;
        const char* message;
    };
    // The form stays on one new record throughout, and each row sets the name and both flags again
    // so that nothing carries over. Store 1 already holds the main flag and store 2 the last name,
    // which makes those two rows fail; the row with both flags set expects the message about the
    // flags, not the one about store 1.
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
    Type(f->xStore_name, "مخزن");
    Type(f->xStore_id, "-4");  // a number of 0 or below takes the next
    // The last refused row left the main flag off, so only the expiry flag is set on the record
    // that is saved.
    Ui().Run([&] { f->DataSet().FieldByName("Is_Expiry_store").SetValue(true); });
    Ui().Run([&] { f->SetPosition("24.7136", "46.6753"); });
    Ui().Click(f->btnSave);
    EXPECT_EQ(TakeMessage(), "");
    // The next number after 2 is 3. The English name was never typed and takes the other name, and
    // the position is stored as the text it was given.
    EXPECT_EQ(Count("Stores", "Store_id = 3 And Store_nameE = 'مخزن' And Is_Expiry_store = 1 And "
                              "gps_Latitude = '24.7136'"),
              1);
    // A store with stock rows or allowed users is in use.
    db.Execute("Insert Into Stores_user (Store_id, User_id) Values (3, 2)");
    Ui().Run([&] { f->LocateRecord(3); });
    EXPECT_TRUE(f->xStore_id.ReadOnly());
    Ui().Click(f->btnDel);
    EXPECT_EQ(TakeMessage(), "Can't delete this record because it is already deployed.");
    Ui().Run([&] { f->LocateRecord(2); });
    Ui().Click(f->btnDel);
    ASSERT_EQ(Ui().Dialogs().size(), 1u);
    EXPECT_EQ(Ui().Dialogs().back().Text, "Attempt to delete store record number (2: الفرع)");
    Ui().Answer(mrYes);
    // Stores 1 and 3 remain: two were seeded, one was added and store 2 was deleted.
    EXPECT_EQ(Count("Stores"), 2);
}

// Unit 1 is named by an item and unit 2 only by an offer line, while unit 3 is used nowhere. The
// three separate the rule for changing names from the rule for deleting: use on a document line
// blocks only the deletion.
TEST_P(StoresUnitsTest, UnitsInTheGrid) {
    LoginStaff();
    db::Connection& db = Conn().Db();
    db.Execute("Insert Into LUnit (Item_id, Name_a, Name_e) Values (1, 'حبة', 'Piece'), (2, 'علبة', 'Box'), "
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
    // The name was typed into the second name column, and the empty first one takes it over. The
    // number is one above the seeded 3.
    EXPECT_EQ(Count("LUnit", "Item_id = 4 And Name_a = 'Box'"), 1);
    for (int unit : {1, 2}) {  // an item's unit and a document line's unit stay
        Ui().Run([&] { f->LocateRecord(unit); });
        Ui().Click(f->btnDel);
        EXPECT_EQ(TakeMessage(), "Can't delete this record because it is already deployed.");
    }
    Ui().Run([&] { f->LocateRecord(3); });
    Ui().Click(f->btnDel);
    // Units 1, 2 and 4 are left. No box is answered after the click, so a unit must be deleted
    // without a question.
    EXPECT_EQ(Count("LUnit"), 3);
    Ui().Run([&] { f->FindText("عل"); });
    EXPECT_EQ(f->DataSet().FieldByName("Item_id").AsInteger(), 2);
}

// Unlike the screens above, this one needs the Edit right to open and starts on the first stored
// row, so Add has to be pressed before anything new is typed.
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
    // A refused item number must also clear the item's name, or the box would go on showing the
    // name of a different item.
    EXPECT_EQ(f->xItemName.Text(), "");
    Type(f->xItem_id, "A1");
    Ui().Click(f->btnSave);
    EXPECT_EQ(TakeMessage(), "");
    EXPECT_EQ(Count("LowestItemCost", "Trans_ID = 4"), 1);
    Ui().Run([&] { f->GotoText(f->Member().Goto[0], "3"); });
    EXPECT_EQ(f->xTrans_ID.Text(), "3");
    // Rows 3 and 4 both name the item Rice by now; the search by the start of the name must land
    // on row 3.
    Ui().Run([&] { f->GotoText(f->Member().Goto[1], "ri"); });
    EXPECT_EQ(f->xTrans_ID.Text(), "3");
}

TALLYRA_DB_ENGINES(StoresUnitsTest);

class VendorEditTest : public MasterListsTest {
protected:
    void SetUp() override {
        MasterListsTest::SetUp();
        // A skip in the base SetUp does not end this override, so it returns before touching a
        // connection that may not be there.
        if (IsSkipped()) return;
        db::Connection& db = Conn().Db();
        // Vendor 0 is the general vendor that the screen protects. Vendor 1 has an item and two
        // ledger months, which its deletion has to deal with.
        db.Execute("Insert Into Vendors (Vendor_id, Vendor_Code, Vendor_name, Vendor_nameE, User_id) "
                   "Values (0, '0', 'مورد عام', 'General Vendor', -1), (1, 'V1', 'عمر', 'Omar', 2)");
        db.Execute("Insert Into LUnit (Item_id, Name_a, Name_e) Values (1, 'حبة', 'Piece')");
        db.Execute("Insert Into Items (Item_id, Name_a, Name_e, Unit_id, Vendor_id) Values ('A1', 'أرز', 'Rice', 1, 1)");
        db.Execute("Insert Into Vendors_ledger (Vendor_id, Year_id, Month_id) Values (1, 2024, 1), (1, 2024, 2)");
    }
    // Fills in and saves a new vendor but leaves the message for the caller to check. After a
    // refusal the form is still on the new record, so the next call overwrites it instead of
    // pressing Add again.
    void NewVendor(TVendorEdit& f, const std::string& number, const std::string& code, const std::string& name) {
        if (f.DataSet().State() != TDataSetState::dsInsert) Ui().Click(f.btnAdd);
        Type(f.xVendor_id, number);
        Type(f.xVendor_Code, code);
        Type(f.xVendor_name, name);
        Ui().Click(f.btnSave);
    }
};

TEST_P(VendorEditTest, NumbersCodesAndTheGeneralVendor) {
    LoginStaff();
    auto& f = Open<TVendorEdit>();
    NewVendor(f, "0", "0", "سالم");  // the defaults: number N, code N
    EXPECT_EQ(TakeMessage(), "");
    // With 1 the highest number, the vendor gets 2 and the same code; the empty English name is
    // filled from the other one.
    EXPECT_EQ(Count("Vendors", "Vendor_id = 2 And Vendor_Code = '2' And User_id = 2 And Vendor_nameE = 'سالم'"), 1);
    NewVendor(f, "0", "ABC", "خالد");  // a typed code without a number is replaced
    EXPECT_EQ(Count("Vendors", "Vendor_id = 3 And Vendor_Code = '3'"), 1);
    NewVendor(f, "25", "ABC", "ماجد");  // with a typed number both stay
    EXPECT_EQ(Count("Vendors", "Vendor_id = 25 And Vendor_Code = 'ABC'"), 1);
    NewVendor(f, "26", "abc", "فهد");  // codes compare without case
    EXPECT_EQ(TakeMessage(), "Duplicated Vendor code.");
    // The refused vendor 26 is still being entered and has to be dropped before moving to another
    // record.
    Ui().Click(f.btnCancel);

    // An emptied code comes back with its message; numbers below 1 are refused on edit.
    Ui().Run([&] { f.LocateRecord(25); });
    Type(f.xVendor_Code, "");
    Ui().Click(f.btnSave);
    EXPECT_EQ(TakeMessage(), "There Is No Vendor Code");
    // The stored code returns to the box, so the saves below get past the code check and reach the
    // number check.
    EXPECT_EQ(f.xVendor_Code.Text(), "ABC");
    // On an existing vendor 0 is refused, whereas on a new one it asks for the next number.
    for (const char* number : {"-1", "0"}) {
        Type(f.xVendor_id, number);
        Ui().Click(f.btnSave);
        EXPECT_EQ(TakeMessage(), "Incorrect vendor number.");
    }
    Ui().Click(f.btnCancel);
    EXPECT_EQ(Count("Vendors", "Vendor_id = 25"), 1);

    // The general vendor can be neither edited nor deleted.
    Ui().Run([&] { f.LocateRecord(0); });
    Type(f.xVendor_name, "تغيير");
    // The refusal comes on typing already, before any save is tried.
    EXPECT_EQ(TakeMessage(), "You can't edit or delete general customer.");
    Ui().Click(f.btnDel);
    EXPECT_EQ(TakeMessage(), "You can't edit or delete general customer.");
    EXPECT_EQ(Count("Vendors", "Vendor_id = 0 And Vendor_name = 'مورد عام'"), 1);
}

TEST_P(VendorEditTest, DeletionTakesTheLedgerWithItInOneUnit) {
    LoginStaff();
    auto& f = Open<TVendorEdit>();
    Ui().Click(f.btnCancel);
    // A deletion that fails at the vendor's row keeps the ledger rows and the items' vendor.
    db::Connection& db = Conn().Db();
    // The trigger makes the vendor's own row impossible to delete while its ledger rows and items
    // can still be changed, so the test can see whether those changes are undone. SQLite raises
    // the error in the trigger itself; PostgreSQL needs a function for it.
    if (db.Engine() == db::EngineType::Sqlite) {
        db.ExecuteDirect("Create Trigger KeepVendors Before Delete On Vendors Begin Select Raise(Abort, 'kept'); End");
    } else {
        db.ExecuteDirect("Create Function keep_vendors() Returns Trigger As $$ Begin Raise Exception 'kept'; End $$ "
                         "Language plpgsql; Create Trigger KeepVendors Before Delete On Vendors For Each Row Execute "
                         "Function keep_vendors()");
    }
    Ui().Run([&] { f.LocateRecord(1); });
    Ui().Click(f.btnDel);
    ASSERT_EQ(Ui().Dialogs().size(), 1u);
    EXPECT_EQ(Ui().Dialogs().back().Text, "Attempt to delete vendor code (V1: عمر).");
    Ui().Answer(mrYes);
    // The trigger's own word in the message shows that the failure came from the vendor's row and
    // not from an earlier refusal.
    EXPECT_NE(TakeMessage().find("kept"), std::string::npos);
    EXPECT_EQ(Count("Vendors_ledger"), 2);
    EXPECT_EQ(Count("Items", "Vendor_id = 1"), 1);
    EXPECT_EQ(Count("Vendors", "Vendor_id = 1"), 1);

    // PostgreSQL wants the table named when a trigger is dropped, SQLite does not.
    db.ExecuteDirect("Drop Trigger KeepVendors" + std::string(db.Engine() == db::EngineType::Sqlite ? "" : " On Vendors"));
    Ui().Run([&] { f.LocateRecord(1); });
    Ui().Click(f.btnDel);
    Ui().Answer(mrYes);
    EXPECT_EQ(TakeMessage(), "");
    EXPECT_EQ(Count("Vendors_ledger"), 0);
    // The item outlives its vendor: only its vendor number is emptied.
    EXPECT_EQ(Count("Items", "Vendor_id Is Null"), 1);
    EXPECT_EQ(Count("Vendors", "Vendor_id = 1"), 0);

    // A vendor on a purchase document is kept.
    db.Execute("Insert Into Purchase_a (Store_id, Trans_id, Trans_Type, Vendor_id) Values (1, 1, 1, 0)");
    Ui().Run([&] { f.LocateRecord(0); });
    EXPECT_TRUE(f.xVendor_id.ReadOnly());
}

TEST_P(VendorEditTest, VendorCardPrintsTheVendor) {
    // Only the report is denied here; the vendor screen is not in the list and still opens.
    LoginStaff({{"Rep418_VendorDetails", false, false, false, false}});
    auto& f = Open<TVendorEdit>();
    Ui().Click(f.btnCancel);
    Ui().Run([&] { f.LocateRecord(1); });
    Ui().Click(f.btnPrint);
    EXPECT_EQ(TakeMessage(), "You do not have permission to do this task");
    LoginStaff();
    // The layouts shipped with the program.
    std::filesystem::create_directories(Session().ProgramFolder() / "Reports");
    for (const char* file : {"418.fr3", "418e.fr3"})
        std::filesystem::copy_file(std::filesystem::path(TALLYRA_RESOURCES) / "Reports" / file,
                                   Session().ProgramFolder() / "Reports" / file);
    bool printed = false;
    std::filesystem::path pdf;
    Ui().Run([&] {
        // Prints by vendor number, without going through the form.
        printed = PrintRep418(1);
        pdf = DataFrTools().LastFile();
    });
    EXPECT_TRUE(printed);
    EXPECT_EQ(TakeMessage(), "");
    ASSERT_TRUE(std::filesystem::exists(pdf));
    std::string text;
    // The PDF is turned into text by an outside program that writes to its output. If it cannot be
    // started the text stays empty, and the two checks below fail.
    FILE* p = popen(("pdftotext -enc UTF-8 '" + pdf.string() + "' -").c_str(), "r");
    char buf[4096];
    for (size_t n; p && (n = fread(buf, 1, sizeof buf, p)) > 0;) text.append(buf, n);
    if (p) pclose(p);
    EXPECT_NE(text.find("Omar"), std::string::npos) << text;
    EXPECT_NE(text.find("Vendor details"), std::string::npos) << text;
}

TEST_P(VendorEditTest, TwoSessionsSavingNewVendorsAtOnce) {
    tallyra::testing::TScreenSession other(Session(), false);
    LoginStaff();
    other.LoginStaff({}, 3, "sara");
    auto& f = Open<TVendorEdit>();
    auto& g = other.Open<TVendorEdit>();
    auto save = [](tallyra::testing::TScreenSession& s, TVendorEdit& form, const std::string& name) {
        if (form.DataSet().State() != TDataSetState::dsInsert) s.Ui().Click(form.btnAdd);
        s.Ui().SetText(form.xVendor_name, name);
        s.Ui().Change(form.xVendor_name);
        s.Ui().Click(form.btnSave);
    };
    std::thread second([&] {
        for (int i = 0; i < 4; ++i) save(other, g, "ب" + std::to_string(i));
        save(other, g, "نفس الاسم");
    });
    for (int i = 0; i < 4; ++i) save(Session(), f, "أ" + std::to_string(i));
    save(Session(), f, "نفس الاسم");
    second.join();
    // Two vendors are seeded and nine new names are stored: four from each session and the shared
    // one. The highest number is 10 rather than 11 because the general vendor holds 0.
    EXPECT_EQ(Count("Vendors"), 2 + 9);
    EXPECT_EQ(Conn().Db().Scalar("Select Max(Vendor_id) From Vendors").AsInt(), 10);
    std::vector<std::string> refusals;
    for (auto* s : {&Session(), &other})
        for (const auto& d : s->Ui().Dialogs()) refusals.push_back(d.Text);
    // Compares the whole list, so a second refusal or any other message from either session also
    // fails the test.
    EXPECT_EQ(refusals, std::vector<std::string>{"Duplicated record."});
}

TALLYRA_DB_ENGINES(VendorEditTest);

class AreaTreeTest : public MasterListsTest {};

TEST_P(AreaTreeTest, AreasAndTheirPicker) {
    LoginStaff();
    TAreaTree* f = nullptr;
    Ui().Run([&] { f = &OpenAreaTree(); });
    ASSERT_NE(f, nullptr);
    // The arguments are the parent, the area and the name. Parent 0 stores no parent, and area 0
    // adds a new area while another number renames that one.
    Ui().Run([&] { f->SaveArea(0, 0, "Cairo"); });
    Ui().Run([&] { f->SaveArea(1, 0, "Nasr City"); });
    EXPECT_EQ(Count("Areas", "Area_id = 1 And Parent_id Is Null"), 1);
    EXPECT_EQ(Count("Areas", "Area_id = 2 And Parent_id = 1"), 1);
    // Names are bound, unique without case, and never blank; refusals store nothing.
    struct Case {
        int32_t area;
        const char* name;
        const char* message;
    };
    // Area 2 may change the case of its own name, since its own row is not counted as a duplicate,
    // but it may not take area 1's. The name with an apostrophe must be stored unharmed.
    for (const Case& c : {Case{0, "  ", "Enter the area's name."}, Case{0, "CAIRO", "This name is already used by another area."},
                          Case{2, "cairo", "This name is already used by another area."}, Case{0, "O'Hara", ""},
                          Case{2, "Nasr city", ""}}) {
        SCOPED_TRACE(c.name);
        Ui().Run([&] { f->SaveArea(0, c.area, c.name); });
        EXPECT_EQ(TakeMessage(), c.message);
    }
    EXPECT_EQ(Count("Areas"), 3);
    // The rename passed 0 as the parent, yet the area stays under 1: renaming does not move it.
    EXPECT_EQ(Count("Areas", "Area_id = 2 And Area_name = 'Nasr city' And Parent_id = 1"), 1);
    Ui().Run([&] { f->FindText("cai*"); });
    EXPECT_EQ(f->SelectedArea, 1);
    Ui().Run([&] { f->FindText("cai"); });  // no wildcard: the whole name
    EXPECT_EQ(TakeMessage(), "Not matched name found.");

    // A zone with cities, an area a customer names: kept.
    Ui().Run([&] { f->SelectArea(1); });
    Ui().Click(f->btnDel);
    EXPECT_EQ(TakeMessage(), "Can't delete this node because it has children. Please delete children first.");
    Conn().Db().Execute("Insert Into Customers (Cust_id, Cust_Code, Cust_name, Cust_nameE, Area_id) "
                        "Values (1, 'C1', 'ع', 'C', 2)");
    Ui().Run([&] { f->SelectArea(2); });
    Ui().Click(f->btnDel);
    EXPECT_EQ(TakeMessage(), "Can't delete this record because it is already deployed.");
    Ui().Run([&] { f->SelectArea(3); });
    Ui().Click(f->btnDel);
    ASSERT_EQ(Ui().Dialogs().size(), 1u);
    EXPECT_EQ(Ui().Dialogs().back().Text, "Attempt to delete the following branch:3:0: O'Hara");
    Ui().Answer(mrYes);
    EXPECT_EQ(Count("Areas"), 2);

    // The picker: flag 0 cannot be confirmed; flag 1 hands back the selected area.
    for (uint8_t flags : {uint8_t(0), uint8_t(1)}) {
        // -1 means that the picker has not called back yet, 0 that it was cancelled; any other
        // value is the chosen area.
        int chosen = -1;
        TUniFormSelectArea* picker = nullptr;
        Ui().Run([&] {
            // The callback runs later, when the picker closes, so the variable it captures by
            // reference has to live until then.
            ShowSelectArea([&](TUniFormSelectArea& p, TModalResult r) { chosen = r == mrOk ? p.Area_id : 0; }, flags);
            picker = &Module().Form<TUniFormSelectArea>();
        });
        Ui().Run([&] { picker->FindText("nasr*"); });
        Ui().Click(picker->btnOk);
        if (flags == 0) {
            // With flag 0 the OK button neither closes the picker nor calls back; only Cancel ends
            // it.
            EXPECT_EQ(chosen, -1);
            Ui().Click(picker->btnCancel);
            EXPECT_EQ(chosen, 0);
        } else {
            EXPECT_EQ(chosen, 2);
        }
    }
}

TALLYRA_DB_ENGINES(AreaTreeTest);

class CustEditTest : public MasterListsTest {
protected:
    // Seeds the cash customer as number 0, so the first customer a test adds becomes number 1.
    // Area 1 is the one area that exists, which makes 9 an unknown number in the tests.
    void SetUp() override {
        MasterListsTest::SetUp();
        if (IsSkipped()) return;
        db::Connection& db = Conn().Db();
        db.Execute("Insert Into Customers (Cust_id, Cust_Code, Cust_name, Cust_nameE, User_id) "
                   "Values (0, '0', 'عميل مبيعات نقدى', 'Sales Cash Customer', -1)");
        db.Execute("Insert Into Areas (Area_id, Area_name) Values (1, 'الرياض')");
        db.Execute("Insert Into Stores (Store_id, Store_name, Store_nameE) Values (1, 'الرئيسي', 'Main')");
    }
    TCustEdit& OpenForm() {
        TCustEdit* f = nullptr;
        Ui().Run([&] { f = &OpenCustEdit(); });
        // A refused opener never sets the pointer; throwing here spares every caller a null check.
        if (!f) throw std::runtime_error("no customer form");
        return *f;
    }
    // Switches the login on and fills in all three boxes each time, so a repeated call replaces
    // whatever a refused save left behind. It does not save.
    void Login(TCustEdit& f, const std::string& name, const std::string& pass, const std::string& confirm) {
        Ui().SetChecked(f.xEnableLogin, true);
        Ui().Change(f.xEnableLogin);
        Type(f.xUser_name, name);
        Type(f.xUser_pass, pass);
        Type(f.xpass, confirm);
    }
};

TEST_P(CustEditTest, LoginPasswordsAreHashesNeverSentBack) {
    LoginStaff({{"Cust_Edit", true, true, false, true}});
    Ui().Run([] { CallRegisteredProc("CusTuniEdit"); });  // the Edit right opens the screen
    EXPECT_EQ(TakeMessage(), "You do not have permission to do this task");
    LoginStaff();
    auto& f = OpenForm();
    Type(f.xCust_name, "منى");
    Type(f.xCust_Code, "ABC");
    Login(f, "mona", "", "");
    Ui().Click(f.btnSave);
    EXPECT_EQ(TakeMessage(), "Incorrect password");
    // The two entries differ only in the case of one letter: passwords are compared exactly,
    // unlike the names elsewhere.
    Login(f, "mona", "Secret-1", "secret-1");
    Ui().Click(f.btnSave);
    EXPECT_EQ(TakeMessage(), "Password does not match");
    Login(f, "mona", "Secret-1", "Secret-1");
    Ui().Click(f.btnSave);
    EXPECT_EQ(TakeMessage(), "");
    db::RecordSet row = Conn().Db().Query("Select Cust_id, Cust_Code, User_name, User_pass, Reg_Date, Approved "
                                          "From Customers Where Cust_name = 'منى'");
    ASSERT_FALSE(row.Empty());
    EXPECT_EQ(row.Value(0, 0).AsInt(), 1);
    EXPECT_EQ(row.Value(0, 1).AsString(), "1");  // a new customer's code is its number
    // The login name is stored encoded, while the box below shows it in plain letters.
    EXPECT_EQ(row.Value(0, 2).AsString(), EncodeLetterPairs("mona"));
    const std::string hash = row.Value(0, 3).AsString();
    // The stored value is tested with the verifying function, as the login would be, and not
    // compared with the typed password.
    EXPECT_TRUE(VerifyPassword(hash, "Secret-1"));
    EXPECT_EQ(f.xUser_pass.Text(), "");
    EXPECT_EQ(f.xUser_name.Text(), "mona");
    // LastAnswer holds what was last sent to the browser; neither the password nor its hash may
    // appear in it.
    EXPECT_EQ(Ui().LastAnswer().find("Secret-1"), std::string::npos);
    EXPECT_EQ(Ui().LastAnswer().find(hash), std::string::npos);

    // Edited again: the boxes start empty, an empty box keeps the hash.
    Ui().Click(f.btnFirst);
    Ui().Run([&] { f.LocateRecord(1); });
    // The typed code is kept on an existing customer, whereas the new one above had its code
    // replaced by its number.
    Type(f.xCust_Code, "C-1");
    Ui().Click(f.btnSave);
    EXPECT_EQ(TakeMessage(), "");
    // Equality with the earlier hash shows that saving with empty password boxes leaves the stored
    // value as it was.
    EXPECT_EQ(Conn().Db().Scalar("Select User_pass From Customers Where Cust_id = 1").AsString(), hash);
    EXPECT_EQ(Count("Customers", "Cust_Code = 'C-1'"), 1);
    EXPECT_EQ(Ui().LastAnswer().find(hash), std::string::npos);

    // A second customer may not take the login name; a name too long for its code is refused.
    Ui().Click(f.btnAdd);
    Type(f.xCust_name, "سارة");
    // Both password entries are filled and equal, so the login name is the only thing left to
    // refuse.
    Login(f, "mona", "x", "x");
    Ui().Click(f.btnSave);
    EXPECT_EQ(TakeMessage(), "User name is repeated");
    Login(f, std::string(26, 'a'), "x", "x");
    Ui().Click(f.btnSave);
    EXPECT_EQ(TakeMessage(), "The user name is too long.");
    EXPECT_EQ(Count("Customers"), 2);
}

TEST_P(CustEditTest, RefusedValuesAndTheCashCustomer) {
    LoginStaff();
    auto& f = OpenForm();
    struct Case {
        const char* field;
        const char* value;
        const char* message;
    };
    for (const Case& c : {Case{"Max_credits", "-500", "The credit limit cannot be negative."},
                          Case{"Max_period", "40000", "The payment period is too long."},
                          Case{"Area_id", "9", "incorrect city/zone number."}}) {
        SCOPED_TRACE(c.field);
        Ui().Run([&] {
            f.DataSet().FieldByName("Cust_name").SetValue("زبون");
            f.DataSet().FieldByName(c.field).SetValue(Variant(std::string(c.value)));
        });
        Ui().Click(f.btnSave);
        EXPECT_EQ(TakeMessage(), c.message);
        // Puts the field back to an accepted value; otherwise it would be refused again in the
        // next row and hide that row's own message.
        Ui().Run([&] { f.DataSet().FieldByName(c.field).SetValue(0); });
    }
    EXPECT_EQ(Count("Customers"), 1);
    Ui().Run([&] {
        f.SetArea(1);
        f.DataSet().FieldByName("Max_period").SetValue(-3);  // a negative period becomes 0
    });
    EXPECT_EQ(f.xAreaName.Text(), "الرياض");
    Ui().Click(f.btnSave);
    EXPECT_EQ(TakeMessage(), "");
    EXPECT_EQ(Count("Customers", "Area_id = 1 And Max_period = 0"), 1);

    Ui().Run([&] { f.LocateRecord(0); });
    Type(f.xCust_name, "تغيير");
    EXPECT_EQ(TakeMessage(), "You can't delete or edit cash customer.");
    Ui().Click(f.btnDel);
    EXPECT_EQ(TakeMessage(), "You can't delete or edit cash customer.");

    // A customer's ledger rows go with it; a customer on a POS sale stays.
    Conn().Db().Execute("Insert Into Cust_ledger (Cust_id, Year_id, Month_id) Values (1, 2024, 1)");
    Ui().Run([&] { f.LocateRecord(1); });
    // The sale is added after the form has already moved to the customer, so the delete has to
    // look for uses when it is pressed. For the same reason it goes through once the sale is gone,
    // without moving again.
    Conn().Db().Execute("Insert Into Trans_pos_a (Store_id, Trans_type, Cashier_id, Trans_id, Cust_id) "
                        "Values (1, 1, 1, 1, 1)");
    Ui().Click(f.btnDel);
    EXPECT_EQ(TakeMessage(), "Can't delete this record because it is already deployed.");
    Conn().Db().Execute("Delete From Trans_pos_a");
    Ui().Click(f.btnDel);
    Ui().Answer(mrYes);
    EXPECT_EQ(TakeMessage(), "");
    // The ledger row did not block the deletion and was removed together with the customer.
    EXPECT_EQ(Count("Cust_ledger"), 0);
    EXPECT_EQ(Count("Customers", "Cust_id = 1"), 0);
}

TEST_P(CustEditTest, MailTabSendsWithoutShowingTheSettingsPassword) {
    mail::testing::SmtpListener smtp;
    // The mail settings are filled in before the form is opened, as it takes the tab's visibility
    // and the sender's address from them.
    Module().SetupData.AllowMailSender = true;
    Module().SetupData.MailSenderAdress = "shop@example.com";
    Module().SetupData.MailSenderPassword = "";  // a login needs an encrypted line; the listener has none
    Module().SetupData.MailHost = "127.0.0.1";
    // Points the program at the local listener, so the message is caught by the test and not sent
    // out.
    Module().SetupData.MailPort = smtp.port();
    LoginStaff();
    auto& f = OpenForm();
    EXPECT_TRUE(f.UniTabSheet2.Visible());
    EXPECT_EQ(f.edtPassword.Text(), "");
    EXPECT_EQ(f.edTUniForm.Text(), "shop@example.com");
    // A line break in an address or the subject would add headers: refused before sending.
    for (auto [to, subject] : {std::pair{"mona@example.com\r\nBcc: evil@example.com", "Status"},
                               {"mona@example.com", "Status\nBcc: evil@example.com"}})
        EXPECT_FALSE(SendCustomerMail(Module().SetupData, "shop@example.com", "", to, subject, "x"));
    Ui().ChooseTab(f.UniPageControl1, f.UniTabSheet2);
    Type(f.MTo, "mona@example.com");
    Ui().Click(f.UniSpeedButton1);
    EXPECT_EQ(TakeMessage(), "");
    EXPECT_NE(smtp.dialogue().find("RCPT TO:<mona@example.com>"), std::string::npos) << smtp.dialogue();
    // The test typed only the recipient, so this text comes from the form itself.
    EXPECT_NE(smtp.data().find("Customer Status"), std::string::npos);
}

TALLYRA_DB_ENGINES(CustEditTest);
