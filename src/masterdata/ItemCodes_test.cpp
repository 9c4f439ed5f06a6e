// The item code's rules on both engines: the code set, every item-code column of the schema
// known to the rename, the rename in one unit (the server's change-log triggers installed),
// its refusals, what counts as use of an item, and the look-ups by code and barcode.
#include "masterdata/ItemCodes.h"

#include <gtest/gtest.h>

#include <set>

#include "engine/ItemLookup.h"
#include "engine/StockConcurrencySupport.h"
#include "masterdata/ItemCodesTestSupport.h"
#include "schema/SchemaCreation.h"
#include "testing/DbFixture.h"

using namespace tallyra;
using tallyra::testing::InsertItemCodeRow;

namespace {

class ItemCodesTest : public tallyra::testing::DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        if (IsSkipped()) return;
        schema::CreateSchema(Conn());
    }
    int Count(const TItemCodeColumn& c, const std::string& code) {
        return Conn()
            .Scalar(std::string("Select Count(*) From ") + c.table + " Where " + c.column + " = ?", {code})
            .AsInt();
    }
};

}  // namespace

TEST(ItemCodeSet, FilterKeepsOnlyTheCodeSet) {
    struct Case {
        const char* typed;
        const char* kept;
    };
    for (const Case& c : {Case{"AB 12.3", "AB123"}, Case{"a-b/c:(d)_e", "A-B/C:(D)_E"}, Case{" .,;", ""},
                          Case{"صنف1", "1"}, Case{"Ñx", "X"}})
        EXPECT_EQ(NormalItemCode(c.typed), c.kept) << c.typed;
    EXPECT_EQ(FilterCodeChars("ab12"), "12");  // small letters are the box's to raise
}

// A table added later with an item code column must join the rename and the use checks.
TEST(ItemCodeSet, EveryItemCodeColumnOfTheSchemaIsKnown) {
    std::set<std::pair<std::string, std::string>> known;
    for (const TItemCodeColumn& c : ItemCodeColumns()) {
        ASSERT_NE(schema::FindTable(c.table), nullptr) << c.table;
        ASSERT_NE(schema::FindTable(c.table)->FindColumn(c.column), nullptr) << c.table << "." << c.column;
        known.insert({c.table, c.column});
    }
    // Custody stocktaking counts custody items, whose codes are their own.
    const std::set<std::string> otherCodes{"CustodyStock_b"};
    for (const schema::TableDef& t : schema::Tables()) {
        if (otherCodes.count(t.name)) continue;
        for (const schema::Column& c : t.columns) {
            if (c.type.kind != schema::SqlTypeKind::VarChar) continue;
            std::string name = c.name;
            for (char& ch : name) ch = char(std::tolower(static_cast<unsigned char>(ch)));
            if (name != "item_id" && name != "asm_id" && name != "alter_id") continue;
            EXPECT_TRUE(known.count({t.name, c.name})) << t.name << "." << c.name << " holds item codes";
        }
    }
}

TEST_P(ItemCodesTest, ChangeRenamesEveryColumnInOneUnit) {
    db::Connection& db = Conn();
    int salt = 1;
    for (const TItemCodeColumn& c : ItemCodeColumns()) InsertItemCodeRow(db, c, "OLD1", salt++);
    InsertItemCodeRow(db, {"Items_Barcode", "BarCode", true}, "OLD1", salt++);  // a barcode of another item
    db.Execute("Update Items_Barcode Set Item_ID = 'OLD1' Where BarCode = 'OLD1'");
    EXPECT_TRUE(IsItemInUse(db, "OLD1"));

    ASSERT_EQ(ChangeItemCode(db, "OLD1", "NEW1"), TItemCodeChange::Changed);
    for (const TItemCodeColumn& c : ItemCodeColumns()) {
        EXPECT_EQ(Count(c, "OLD1"), 0) << c.table << "." << c.column;
        EXPECT_GE(Count(c, "NEW1"), 1) << c.table << "." << c.column;
    }
    EXPECT_EQ(BarcodeOwner(db, "NEW1"), "NEW1");
    EXPECT_EQ(BarcodeOwner(db, "OLD1"), "");
    if (db.Engine() == db::EngineType::Postgres) {  // the change logs saw the rename
        EXPECT_GT(db.Scalar("Select Count(*) From Items_Log").AsInt(), 0);
    }
}

TEST_P(ItemCodesTest, AFailureAnywhereRollsTheWholeChangeBack) {
    db::Connection& db = Conn();
    int salt = 1;
    for (const TItemCodeColumn& c : ItemCodeColumns()) InsertItemCodeRow(db, c, "OLD1", salt++);
    tallyra::testing::MakeTableRefuseChanges(db, "LowestItemCost");  // the last column renamed
    EXPECT_THROW(ChangeItemCode(db, "OLD1", "NEW1"), db::DbError);
    for (const TItemCodeColumn& c : ItemCodeColumns()) {
        EXPECT_EQ(Count(c, "NEW1"), 0) << c.table;
        EXPECT_GE(Count(c, "OLD1"), 1) << c.table;
    }
}

TEST_P(ItemCodesTest, ChangeRefusals) {
    db::Connection& db = Conn();
    InsertItemCodeRow(db, {"Items", "Item_id", true}, "A1", 1);
    InsertItemCodeRow(db, {"Items", "Item_id", true}, "A2", 2);
    db.Execute("Insert Into Items_Barcode (Item_ID, BarCode) Values ('A2', 'SCAN9')");
    InsertItemCodeRow(db, {"Trans_pos_b", "Item_id", false}, "GONE", 3);  // a deleted item's leftovers
    struct Case {
        const char* from;
        const char* to;
        TItemCodeChange result;
    };
    for (const Case& c :
         {Case{"NOPE", "B1", TItemCodeChange::NoSuchItem}, Case{"A1", "A1", TItemCodeChange::SameCode},
          Case{"", "B1", TItemCodeChange::Blank}, Case{"A1", "", TItemCodeChange::Blank},
          Case{"A1", "A2", TItemCodeChange::NewCodeHeld}, Case{"A1", "GONE", TItemCodeChange::NewCodeHeld},
          Case{"A1", "scan9", TItemCodeChange::NewCodeIsBarcode},
          Case{"A1", "ABCDEFGHIJKLMNOP", TItemCodeChange::TooLong}}) {
        EXPECT_EQ(ChangeItemCode(db, c.from, c.to), c.result) << c.from << " -> " << c.to;
    }
    EXPECT_EQ(db.Scalar("Select Count(*) From Items Where Item_id = 'A1'").AsInt(), 1);
}

// Every table that names an item keeps it from deletion and from a new code on the screen.
TEST_P(ItemCodesTest, EveryUseOfAnItemCounts) {
    db::Connection& db = Conn();
    int salt = 1;
    for (const TItemCodeColumn& c : ItemCodeColumns()) {
        if (c.itemDetail) continue;
        const std::string code = std::string("U") + std::to_string(salt);
        InsertItemCodeRow(db, {"Items", "Item_id", true}, code, 100 + salt);
        InsertItemCodeRow(db, c, code, salt++);
        EXPECT_TRUE(IsItemInUse(db, code)) << c.table << "." << c.column;
    }
    InsertItemCodeRow(db, {"Items", "Item_id", true}, "FREE", 999);
    for (const TItemCodeColumn& c : ItemCodeColumns())
        if (c.itemDetail && std::string_view(c.table) != "Items") InsertItemCodeRow(db, c, "FREE", salt++);
    EXPECT_FALSE(IsItemInUse(db, "FREE"));
    EXPECT_FALSE(ItemHasTransactions(db, "FREE"));
    DeleteItemRows(db, "FREE");
    EXPECT_FALSE(ItemCodeHeldAnywhere(db, "FREE"));
}

TEST_P(ItemCodesTest, FindsItemsByCodePattern) {
    db::Connection& db = Conn();
    for (const char* code : {"A10", "A2", "B_1"}) InsertItemCodeRow(db, {"Items", "Item_id", true}, code, code[1]);
    EXPECT_EQ(FindItemByCode(db, "A"), "A10");
    EXPECT_EQ(FindItemByCode(db, "A2"), "A2");
    EXPECT_EQ(FindItemByCode(db, "*1"), "A10");
    EXPECT_EQ(FindItemByCode(db, "B_"), "B_1");
    EXPECT_EQ(FindItemByCode(db, "A_"), "");  // "_" is a plain character
    EXPECT_EQ(FindItemByCode(db, "  "), "");
    // Codes are kept in capitals: a code typed in small letters finds them on both engines.
    EXPECT_EQ(FindItemByCode(db, "a2"), "A2");
    EXPECT_EQ(FindItemByCode(db, "b_"), "B_1");
}

// A batch price saved (after a document line) while another session renames the item:
// the price ends under the new code or nowhere, never under the old one.
TEST_P(ItemCodesTest, APriceSavedWhileTheItemIsRenamedLeavesNoRowUnderTheOldCode) {
    db::Connection& db = Conn();
    tallyra::testing::Session pricing(ConnectParams()), renaming(ConnectParams());
    const auto rows = [&](const std::string& code) {
        return db.Scalar("Select Count(*) From Items_prices Where Item_id = ?", {code}).AsInt();
    };
    // One after the other: the price comes after the rename.
    InsertItemCodeRow(db, {"Items", "Item_id", true}, "P0", 0);
    ASSERT_EQ(ChangeItemCode(renaming.conn.Db(), "P0", "Q0"), TItemCodeChange::Changed);
    pricing.stock->UpdateItemSalesPrice("P0", 1, 7, 20251231, 5);
    EXPECT_EQ(rows("P0"), 0);
    // At once.
    for (int round = 1; round <= 8; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        const std::string from = "P" + std::to_string(round), to = "Q" + std::to_string(round);
        InsertItemCodeRow(db, {"Items", "Item_id", true}, from, round);
        tallyra::testing::Race(
            [&] {
                pricing.stock->UpdateItemSalesPrice(from, 1, 7, 20251231, 5);
                return true;
            },
            [&] { return ChangeItemCode(renaming.conn.Db(), from, to) == TItemCodeChange::Changed; });
        EXPECT_EQ(rows(from), 0);
        EXPECT_LE(rows(to), 1);
    }
    EXPECT_TRUE(tallyra::testing::Audited(db));
}

TALLYRA_DB_ENGINES(ItemCodesTest);
