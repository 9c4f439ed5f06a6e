// The item master data and the stores between two installations: what an import adds,
// updates and leaves alone, sections skipped by their RN or TN, a twin name refused as a
// whole, the copy beside the program, and an import racing an item save.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "inventory/Export_Import_Vouchers.h"
#include "inventory/StockVoucherTestSupport.h"
#include "platform/db/Conflict.h"
#include "platform/rtl/ProgramFolders.h"

using namespace tallyra;
using tallyra::testing::TScreenSession;

namespace {

// Carries a catalogue or a list of stores from one database to another as XML and compares the two
// sides. The fixture's own session, filled by SeedCatalogue, exports; a second TScreenSession made
// from the same GetParam() receives, holding rows that the text must update, complete or leave
// alone. Other tests write the XML by hand to reach sections and refusals that a plain export
// would not give. An import is one unit, so refusals are checked by finding the receiver's rows as
// they were. The race suite sets an import against a save of the same item.
class ExchangeMasterDataTest : public tallyra::testing::StockVoucherTest {
protected:
    // The exporting installation's catalogue besides the master rows: a group tree, A1 in
    // a group and A2 in none, an apostrophe, a kit, a barcode, a batch price, an alternative.
    void SeedCatalogue() {
        db::Connection& db = Conn().Db();
        // The root group has no parent, which the text must show as the word Null; the second
        // group points back to it.
        db.Execute("Insert Into IGroups (Group_id, Group_name, Group_name_e) Values (1, 'مشروبات', 'Drinks')");
        db.Execute(
            "Insert Into IGroups (Group_id, Group_name, Group_name_e, Parent_id) Values (2, 'عصير', 'Juice', 1)");
        // Gives A1 a real group, country and flag, while A2 keeps its nulls, so the later
        // comparison covers both forms of these columns.
        db.Execute("Update Items Set Group_id = 2, Country_Of_Origin_id = 5, Use_date = 1 Where Item_id = 'A1'");
        db.Execute(
            "Insert Into Items (Item_id, Name_a, Name_e, Unit_id) Values ('B''1', 'شاي بيكر', 'Baker''s tea', 1)");
        db.Execute("Insert Into Items_asm (Item_id, Asm_id, Qty) Values ('A3', 'A1', 2)");
        db.Execute(
            "Insert Into Items_prices (Item_id, Unit_id, Batch_ID, Exp_Date, Purch_Price, Sales_Price) "
            "Values ('A1', 1, 7, 20251231, 2.5, 3.75)");
        db.Execute("Insert Into Items_alter (Item_id, Alter_id, Remarks) Values ('A1', 'A6', 'same size')");
        // The phone is set because the export carries it while the import passes it over. The
        // flag, set as 1, travels as -1.
        db.Execute("Update Stores Set Address = 'Main st.', Phone = '123', Is_Main_store = 1 Where Store_id = 1");
    }
    // Makes one text of each row, its fields joined by "|", so that a whole table compares in one
    // check. A null becomes the word "null" and stays distinct from an empty text, which leaves
    // nothing between the bars. The vectors compare in order, so a query that may return several
    // rows needs an Order By.
    std::vector<std::string> Rows(db::Connection& db, const std::string& sql) {
        std::vector<std::string> out;
        const db::RecordSet rs = db.Query(sql);
        for (size_t r = 0; r < rs.RowCount(); ++r) {
            std::string row;
            for (int c = 0; c < rs.FieldCount(); ++c)
                row += (c ? "|" : "") + (rs.Value(r, c).IsNull() ? "null" : rs.Value(r, c).AsString());
            out.push_back(row);
        }
        return out;
    }
};

// These are the columns that the Items section carries, so equal results on both sides mean that
// none was lost on the way.
const char* const kItems =
    "Select Item_id, Name_a, Name_e, Group_id, Unit_id, Use_date, Is_asm, Can_buy, Can_sell, Country_Of_Origin_id "
    "From Items Order By Item_id";

}  // namespace

// Rows the receiver lacks are inserted, rows with a known key are updated, and rows the text does
// not name stay. The receiver's old rows are set up to meet these cases.
TEST_P(ExchangeMasterDataTest, ACatalogueTravelsToAnotherInstallation) {
    SeedCatalogue();
    TExpVoucher exp;
    const std::string xml = exp.Items_Export_Rec_gen(Conn(), 0, 0);
    ASSERT_EQ(exp.ErrorMsg, "");
    // RN is the number of rows in the section; the seeded B'1 is one of the 7.
    EXPECT_NE(xml.find(R"(<Items TN="Items" RN="7">)"), std::string::npos);
    EXPECT_NE(xml.find(R"(<R G="1" a="مشروبات" e="Drinks" P="Null"/>)"), std::string::npos);
    // A2 has neither group nor country, so both travel as Null. Flags travel as -1 or 0.
    EXPECT_NE(xml.find(R"(<R I="A2" a="إبريق شاي" e="Apricot" G="Null" U="1" UD="0" Ia="0" Cb="-1" Cs="0" C="Null"/>)"),
              std::string::npos);

    // The other installation already knows A1 under old names, a price of its batch, a part
    // of the kit with another quantity beside a part of its own, and A1's barcode.
    TScreenSession other(GetParam());
    db::Connection& to = other.Conn().Db();
    // The same key under other names: both names are replaced, and the carton and the box are
    // added beside it.
    to.Execute("Insert Into LUnit (Item_id, Name_a, Name_e) Values (1, 'قديم', 'Old')");
    // Differs from the sender in its names, unit and Can_sell, so an update that skipped one of
    // these would show in the comparison.
    to.Execute("Insert Into Items (Item_id, Name_a, Name_e, Unit_id, Can_sell) Values ('A1', 'قديم', 'Old', 2, 0)");
    to.Execute("Insert Into Items (Item_id, Name_a, Name_e, Unit_id) Values ('A3', 'آلة', 'Machine', 1)");
    // The key of a price is item, unit, batch and expiry together. All four match the sender's
    // row, so 9 and 9 give way to 2.5 and 3.75 instead of standing beside a second row.
    to.Execute(
        "Insert Into Items_prices (Item_id, Unit_id, Batch_ID, Exp_Date, Purch_Price, Sales_Price) "
        "Values ('A1', 1, 7, 20251231, 9, 9)");
    // The text has 2 where this recipe has 5. The change is let through because nothing in this
    // database holds A3 yet.
    to.Execute("Insert Into Items_asm (Item_id, Asm_id, Qty) Values ('A3', 'A1', 5)");
    to.Execute("Insert Into Items_asm (Item_id, Asm_id, Qty) Values ('A3', 'A9', 1)");
    // A barcode that is already there is left alone: its insert does nothing on a conflict, where
    // the other tables update.
    to.Execute("Insert Into Items_Barcode (Item_ID, BarCode) Values ('A1', '6281000000011')");
    TImportVoucher imp;
    ASSERT_TRUE(imp.Items_Data_Import_All(other.Conn(), xml)) << imp.ErrorMsg;

    db::Connection& from = Conn().Db();
    // The receiver started only with items that the sender has too, so the whole tables can be
    // compared.
    EXPECT_EQ(Rows(to, kItems), Rows(from, kItems));
    EXPECT_EQ(Rows(to, "Select Group_id, Parent_id From IGroups Order By Group_id"),
              (std::vector<std::string>{"1|null", "2|1"}));
    EXPECT_EQ(Rows(to, "Select Name_e From LUnit Order By Item_id"),
              (std::vector<std::string>{"Piece", "Carton", "Box"}));
    EXPECT_EQ(Rows(to, "Select Purch_Price, Sales_Price From Items_prices"), (std::vector<std::string>{"2.5|3.75"}));
    // An import deletes nothing: the receiver's own part A9 stays, and A1 goes from 5 to 2.
    EXPECT_EQ(Rows(to, "Select Asm_id, Qty From Items_asm Order By Asm_id"),
              (std::vector<std::string>{"A1|2", "A9|1"}));
    EXPECT_EQ(Rows(to, "Select Item_ID, BarCode From Items_Barcode"), (std::vector<std::string>{"A1|6281000000011"}));
    // The export first sets empty costs and prices to 0 in its own database, so a null there does
    // not make the sides differ.
    EXPECT_EQ(Rows(to, "Select Item_id, Unit_id, Qty, Cost, Price From Items_units Order By Item_id, Unit_id"),
              Rows(from, "Select Item_id, Unit_id, Qty, Cost, Price From Items_units Order By Item_id, Unit_id"));
    EXPECT_EQ(Rows(to, "Select Remarks From Items_alter"), (std::vector<std::string>{"same size"}));

    // The import keeps a copy of the text in the program folder. It is read as binary so that line
    // ends are compared too.
    std::ifstream copy(Folders().programFolder / "tallyra-web.XML", std::ios::binary);
    std::stringstream kept;
    kept << copy.rdbuf();
    EXPECT_EQ(kept.str(), xml);

    // Without units there is nothing to describe.
    TScreenSession empty(GetParam());
    // The units are the first section, and when they have no rows the export stops before writing
    // its root.
    EXPECT_EQ(exp.Items_Export_Rec_gen(empty.Conn(), 0, 0), "");
}

// A section is recognised by TN, the table's name, and not by its element or position. RN counts
// only when it is "0"; otherwise it is not compared with the rows.
TEST_P(ExchangeMasterDataTest, SectionsAreReadByTheirNamesAndCounts) {
    // Units has no RN and is read. The first Items says "0" and is passed over although it holds
    // N1, Vendors is not a table the import takes, and the second Items is read, its empty G and C
    // becoming null.
    const std::string xml =
        R"(<ItemsData><Units TN="LUnit"><R I="9" a="ربطة" e="Bundle"/></Units>)"
        R"(<Items TN="Items" RN="0"><R I="N1" a="جديد" e="New" G="Null" U="9" UD="0" Ia="0" Cb="-1" Cs="-1"/></Items>)"
        R"(<Other TN="Vendors" RN="1"><R I="1"/></Other>)"
        R"(<Items TN="Items" RN="1"><R I="N2" a="ثاني" e="Second" G="" U="9" UD="0" Ia="0" Cb="-1" Cs="-1" C=""/></Items>)"
        R"(</ItemsData>)";
    TImportVoucher imp;
    ASSERT_TRUE(imp.Items_Data_Import_All(Conn(), xml)) << imp.ErrorMsg;
    EXPECT_EQ(Count("LUnit", "Item_id = 9"), 1);
    EXPECT_EQ(Count("Items", "Item_id = 'N1'"), 0);
    EXPECT_EQ(Count("Items", "Item_id = 'N2' And Group_id Is Null And Country_Of_Origin_id Is Null"), 1);
}

// The import matches rows by key alone. A name held under another key therefore breaks a unique
// index instead of updating that row.
TEST_P(ExchangeMasterDataTest, ATwinNameRefusesTheWholeText) {
    SeedCatalogue();
    TExpVoucher exp;
    const std::string xml = exp.Items_Export_Rec_gen(Conn(), 0, 0);
    TScreenSession other(GetParam());
    db::Connection& to = other.Conn().Db();
    // Holds the English name of the text's first item, in capitals, under a code the text does not
    // have.
    to.Execute("Insert Into Items (Item_id, Name_a, Name_e, Unit_id) Values ('Z9', 'زد', 'APPLE JUICE', 1)");
    TImportVoucher imp;
    EXPECT_FALSE(imp.Items_Data_Import_All(other.Conn(), xml));
    // The number is the place under the root: Units, IGroups, then Items as the third. R 1 is the
    // first row of that section.
    EXPECT_EQ(imp.ErrorMsg,
              "The database refused element Items 3 / R 1: another row already holds that name, barcode or key.");
    // The units were applied before the clash and must be taken back with it.
    EXPECT_EQ(to.Scalar("Select Count(*) From LUnit").AsInt(), 0);
    // The one item left is Z9 itself.
    EXPECT_EQ(to.Scalar("Select Count(*) From Items").AsInt(), 1);
    // A text with the stores' root is refused by the item import.
    EXPECT_FALSE(imp.Items_Data_Import_All(other.Conn(), "<Stores><R/></Stores>"));
}

// Phone and Contact appear in the text, but the import takes neither, so what the receiver has
// stays and a new store starts without them.
TEST_P(ExchangeMasterDataTest, StoresAreUpdatedOrAddedKeepingPhoneAndContact) {
    SeedCatalogue();
    TExpVoucher exp;
    const std::string xml = exp.Stores_Export_Rec_gen(Conn());
    EXPECT_NE(xml.find(R"(<R Store_Id="1" Store_name="المخزن الرئيسي" Store_namee="Main store" Address="Main st." )"
                       R"(Phone="123" Contact="" Is_Main_store="-1" Is_Expiry_store="0"/>)"),
              std::string::npos);
    TScreenSession other(GetParam());
    db::Connection& to = other.Conn().Db();
    // The names are there to be replaced, the phone and the contact to survive.
    to.Execute(
        "Insert Into Stores (Store_id, Store_name, Store_nameE, Phone, Contact) Values (1, 'x', 'y', '999', 'Sam')");
    TImportVoucher imp;
    ASSERT_TRUE(imp.Stores_Data_Update(other.Conn(), xml)) << imp.ErrorMsg;
    // 999 and Sam remain although the text says 123 and an empty contact. Stores 2 and 3 are new:
    // phone and contact are null, while the address arrived as an empty text. The Case turns a
    // flag stored as any non-zero value into 1.
    EXPECT_EQ(Rows(to,
                   "Select Store_id, Store_nameE, Address, Phone, Contact, Case When Is_Main_store <> 0 Then 1 Else 0 "
                   "End From "
                   "Stores Order By Store_id"),
              (std::vector<std::string>{"1|Main store|Main st.|999|Sam|1", "2|Branch||null|null|0",
                                        "3|Repairs||null|null|0"}));
}

// Documents moved a kit as its flag and recipe then were: once lines (or stock) hold an
// item, the text may not make it a kit or a plain item, nor change a kit's parts, as the
// items screen refuses; the whole text is refused with the items screen's words. A text
// that repeats what the item has, or changes an item nothing holds, is taken.
TEST_P(ExchangeMasterDataTest, ASoldKitKeepsItsFlagAndRecipe) {
    db::Connection& db = Conn().Db();
    // Two kits with one part each: A3 gets a document line below, A5 gets none.
    db.Execute("Insert Into Items_asm (Item_id, Asm_id, Qty) Values ('A3', 'A1', 2)");
    db.Execute("Insert Into Items_asm (Item_id, Asm_id, Qty) Values ('A5', 'A1', 1)");
    db.Execute("Insert Into Trans_a (Store_id, Trans_type, Trans_ID, Trans_date) Values (1, 7, 1, 20240301)");
    // A3 becomes row 1 and A6, a plain item, row 2. The std::string makes this a comparison of
    // texts; two const char* would compare addresses.
    for (const char* item : {"A3", "A6"})
        db.Execute(
            "Insert Into Trans_b (Store_id, Trans_type, Trans_id, Row_id, Item_id, Trans_date, Unit_id, Unit_qty, Qty, "
            "Qty_out) Values (1, 7, 1, ?, ?, 20240301, 1, 1, 1, 1)",
            {item == std::string("A3") ? 1 : 2, item});
    // Opens with a units section, as an exported text does, and adds the section under test.
    const auto text = [](const std::string& section) {
        return R"(<ItemsData><Units TN="LUnit"><R I="1" a="حبة" e="Piece"/></Units>)" + section + "</ItemsData>";
    };
    // An Items section of one row, where `kit` is the Ia flag: "-1" for a kit, "0" for a plain
    // item.
    const auto item = [](const char* code, const char* kit) {
        return std::string(R"(<Items TN="Items" RN="1"><R I=")") + code +
               R"(" a="س" e="S" G="Null" U="1" UD="0" Ia=")" + kit + R"(" Cb="-1" Cs="-1" C="Null"/></Items>)";
    };
    const auto part = [](const char* kit, const char* part, const char* qty) {
        return std::string(R"(<Items_asm TN="Items_asm" RN="1"><R I=")") + kit + R"(" A=")" + part + R"(" Q=")" + qty +
               R"("/></Items_asm>)";
    };
    // ErrorMsg is compared whole, so this text and the next must follow any change in the wording
    // of the refusals.
    const std::string recipe =
        "Documents used this assembled item with its present parts: its parts and their quantities can't change.";
    const std::string flag = "Item has transactions: it can't become an assembled item or stop being one.";
    // An empty refusal means that the text must be taken.
    struct Case {
        const char* name;
        std::string section;
        std::string refusal;
    };
    // Each row is compared with the database before its section is written. A quantity of 3
    // against the stored 2, a part A2 that the recipe lacks and a differing flag all count as
    // changes and are refused, because a line holds the item. Repeating -1 and 2 changes nothing
    // and passes, and A5 may go from 1 to 4 since no line holds it.
    for (const Case& c :
         {Case{"a sold kit's part retyped", part("A3", "A1", "3"), recipe},
          Case{"a part added to a sold kit", part("A3", "A2", "1"), recipe},
          Case{"a sold kit made plain", item("A3", "0"), flag}, Case{"a sold item made a kit", item("A6", "-1"), flag},
          Case{"a sold kit as it is", item("A3", "-1") + part("A3", "A1", "2"), ""},
          Case{"an unsold kit's part retyped", part("A5", "A1", "4"), ""}}) {
        SCOPED_TRACE(c.name);
        // Read anew for each case, since the cases share one database and an accepted text alters
        // it.
        const std::vector<std::string> before = Rows(db, "Select Item_id, Asm_id, Qty From Items_asm Order By 1, 2");
        const std::vector<std::string> flags = Rows(db, "Select Item_id, Is_asm From Items Order By 1");
        TImportVoucher imp;
        EXPECT_EQ(imp.Items_Data_Import_All(Conn(), text(c.section)), c.refusal.empty());
        EXPECT_EQ(imp.ErrorMsg, c.refusal);
        if (!c.refusal.empty()) {
            EXPECT_EQ(Rows(db, "Select Item_id, Asm_id, Qty From Items_asm Order By 1, 2"), before);
            EXPECT_EQ(Rows(db, "Select Item_id, Is_asm From Items Order By 1"), flags);
        }
    }
    // The accepted change to A5 is in place, while A3 still has 2 and not the refused 3.
    EXPECT_EQ(Count("Items_asm", "Item_id = 'A5' And Qty = 4"), 1);
    EXPECT_EQ(Count("Items_asm", "Item_id = 'A3' And Qty = 2"), 1);
}

// Keeps the helpers above in a suite of its own; here the second session works on the same data
// instead of being another installation.
class ExchangeMasterDataRaceTest : public tallyra::testing::WithSecondUser<ExchangeMasterDataTest> {};

// One unit waits for the other; the import is whole or absent.
TEST_P(ExchangeMasterDataRaceTest, AnImportRacingAnItemSave) {
    // Renames A1, which the other side saves meanwhile, and brings a new N1 with a barcode whose
    // presence tells whether the import went through.
    const std::string xml =
        R"(<ItemsData><Units TN="LUnit"><R I="1" a="حبة" e="Piece"/></Units>)"
        R"(<Items TN="Items" RN="2"><R I="A1" a="عصير تفاح" e="Apple juice 1L" G="Null" U="1" UD="0" Ia="0" Cb="-1" Cs="-1" C="Null"/>)"
        R"(<R I="N1" a="جديد" e="New" G="Null" U="1" UD="0" Ia="0" Cb="-1" Cs="-1" C="Null"/></Items>)"
        R"(<Items_Barcode TN="Items_Barcode" RN="1"><R I="N1" B="999"/></Items_Barcode></ItemsData>)";
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        // N1 and its barcode are removed first, so that the counts below speak of this round's
        // import alone.
        Conn().Db().Execute("Delete From Items_Barcode Where Item_ID = 'N1'");
        Conn().Db().Execute("Delete From Items Where Item_id = 'N1'");
        bool imported = false, saved = false;
        std::string error;
        Race(
            [&] {
                TImportVoucher imp;
                imported = imp.Items_Data_Import_All(Conn(), xml);
                error = imp.ErrorMsg;
            },
            [&] {
                try {
                    // A1 is the row on which the save and the import meet. The import does not
                    // touch A2, but its update shares the unit, so a conflict over A1 takes it
                    // back as well.
                    db::TransactionGuard unit(Other().Conn().Db());
                    Other().Conn().Db().Execute("Update Items Set Name_a = 'تفاح' Where Item_id = 'A1'");
                    Other().Conn().Db().Execute("Update Items Set Name_a = 'مشمش' Where Item_id = 'A2'");
                    unit.Commit();
                    // Set only after the commit, so a conflict on the way leaves it false.
                    saved = true;
                } catch (const db::DbError& e) {
                    // Giving way to the import is a valid outcome; any other database error fails
                    // the test.
                    EXPECT_TRUE(db::IsConcurrencyConflict(e)) << e.what();
                }
            });
        // A failed import must report the conflict in its own words. Any other message fails the
        // test.
        EXPECT_TRUE(imported || error == db::ConcurrencyConflictText(false)) << error;
        // The item and its barcode come from different sections, so finding both or neither shows
        // that the import is whole or absent.
        EXPECT_EQ(Count("Items", "Item_id = 'N1'"), imported ? 1 : 0);
        EXPECT_EQ(Count("Items_Barcode", "Item_ID = 'N1'"), imported ? 1 : 0);
        EXPECT_EQ(Count("Items", "Item_id = 'A2' And Name_a = 'مشمش'"), saved ? 1 : 0);
        // One side may give way, but not both. A1's final name is left unchecked, since it depends
        // on which side came last.
        EXPECT_TRUE(imported || saved);
    }
}

// The race fixture is a separate suite, so it needs its own line to run on the engines as well.
TALLYRA_DB_ENGINES(ExchangeMasterDataTest);
TALLYRA_DB_ENGINES(ExchangeMasterDataRaceTest);
