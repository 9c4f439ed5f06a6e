// A store's stock, the change logs, a lacking-items request and the general export as
// exchange texts: a store replaced whole (store 0 and a bad row refused), the stock-log
// position read with the rows, the replay of log statements all or nothing with only the
// triggers' shapes accepted, and a store-stock import racing postings.
#include <gtest/gtest.h>

#include <pugixml.hpp>

#include "engine/Stock.h"
#include "inventory/ExchangeXml.h"
#include "inventory/Export_Import_Vouchers.h"
#include "inventory/StockVoucherTestSupport.h"
#include "shell/ConnectionOptions.h"

using namespace tallyra;
using tallyra::testing::TScreenSession;

namespace {

// Fixture for the parameterised tests below, which run against either engine; the helpers hide
// where the engines differ and where exports have to run.
class ExchangeStockLogsTest : public tallyra::testing::StockVoucherTest {
protected:
    // The change logs and their positions exist only on Postgres, so tests branch on this to
    // expect either real log behaviour or a refusal.
    bool OnServer() { return GetParam() == tallyra::testing::EngineParam::Postgres; }
    // Runs the export inside Ui().Run and checks there that no error was set, so an empty result
    // here means the store had nothing to export and not that the export failed.
    std::string StoreStock(int16_t store) {
        std::string xml;
        Ui().Run([&] {
            TExpVoucher exp;
            xml = exp.ItemsStock_Export_Rec_gen(store);
            EXPECT_EQ(exp.ErrorMsg, "");
        });
        return xml;
    }
    // Reads the stored replay position of the item log. It is kept as an option row under User_id
    // -1 and compared as text, so "10" and "13" are strings in the tests.
    std::string LogPosition(Tx11AdoConnection& conn) {
        return conn.Db()
            .Scalar("Select Option_data From Options Where User_id = -1 And Option_name = 'Items_Log_P_ID'")
            .AsString();
    }
};

// Builds a change-log text from (position, statement) pairs in the order given. The default root
// makes an item log; passing Item_Stock_Log_Changes_Export makes a stock log.
std::string LogText(const std::vector<std::pair<int, std::string>>& rows,
                    const char* root = "Item_Log_Changes_Export") {
    exchange::TXmlWriter w;
    w.Begin(root);
    for (const auto& [id, sql] : rows) {
        w.Begin("R");
        // The two logs name the position attribute differently: R_P_ID under the item-log root,
        // P_ID under any other root passed in.
        w.Attr(std::string_view(root) == "Item_Log_Changes_Export" ? "R_P_ID" : "P_ID", std::to_string(id));
        w.Attr("SQL_Batch", sql);
        w.End();
    }
    return w.Take();
}

}  // namespace

// Checks the statement filter on its own, without a database. Each statement is judged twice, once
// against the item tables and once against the stock table, because a statement allowed in one log
// must be refused in the other.
TEST(ExchangeReplayShapes, OnlyTheTriggersStatementsPass) {
    // The allowed tables are passed in by the caller, so the same Delete passes or fails depending
    // on the list: Items is accepted with the first list and refused with the second.
    const std::vector<std::string_view> items{"Items", "LUnit", "Items_alter"}, stock{"Items_stock"};
    // The two flags are the expected verdicts: item for the item-log tables, stock for
    // Items_stock. Both false means neither log may carry the statement.
    struct Case {
        const char* sql;
        bool item, stock;
    };
    // Accepted forms use literal values and a where clause of bracketed equalities joined by And.
    // Keywords and names match in any case, and a doubled quote, a semicolon or dashes inside a
    // quoted literal are plain text: 'x;--' passes, while the same characters outside quotes are
    // refused. Subselects, function calls, an Or, a missing where and fewer values than columns
    // are refused too.
    const Case cases[] = {
        {"Update Items Set Name_a = 'أ', Name_e = 'O''Brien', Group_id = 3, Country_Of_Origin_id = Null, "
         "Item_id = 'B1' where (Item_id = 'A1')",
         true, false},
        {"Insert Into Items_alter (Item_id, Alter_id, Remarks) Values ('B1', 'C1', '')", true, false},
        {"Delete from Items where (Item_id = 'B1')", true, false},
        {"Update Items_stock Set Qty_in = 12.5000, Qty_out = -2.0000 where (Item_id = 'A1') and (Store_id = 4)", false,
         true},
        {"Delete from Items_stock where (Item_id = 'A1') and (Store_id = 3) and (Batch_id = 0) and (Exp_date = 0)",
         false, true},
        // A stock statement that names no store would change the item in every store.
        {"Delete from Items_stock where (Item_id = 'A1') and (Batch_id = 0) and (Exp_date = 0)", false, false},
        {"Update Items_stock Set Qty_in = 1, Store_id = 3 where (Item_id = 'A1')", false, false},
        {"Insert Into Items_stock (Item_id, Qty_in) Values ('A1', 5)", false, false},
        {"delete FROM items WHERE (item_id = 'x;--')", true, false},
        {"Delete from secUsers where (User_id = 1)", false, false},
        {"Delete from Items where (Item_id = 'A1'); Drop Table Items", false, false},
        {"Delete from Items where (Item_id = 'A1');", false, false},
        {"Delete from Items where (Item_id = 'A1') -- note", false, false},
        {"Delete from Items where (Item_id = 'A1') /* note */", false, false},
        {"Delete from Items where (Item_id = 'A1') or (1 = 1)", false, false},
        {"Delete from Items", false, false},
        {"Insert Into Items (Item_id, Name_a) Values ((Select User_pass From secUsers), 'x')", false, false},
        {"Insert Into Items (Item_id, Name_a) Values ('x')", false, false},
        {"Update Items Set Name_a = lower(Name_e) where (Item_id = 'A1')", false, false},
        {"Update Items Set Name_a = 'x where (Item_id = 'A1')", false, false},
        {"Select * From Items", false, false},
        {"", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sql);
        EXPECT_EQ(exchange::IsReplayStatement(c.sql, items), c.item);
        EXPECT_EQ(exchange::IsReplayStatement(c.sql, stock), c.stock);
    }
}

// Exports store 2 here and imports the text into a second session with its own data. The import
// must replace that store's rows as a whole, leave other stores alone and change nothing when it
// refuses.
TEST_P(ExchangeStockLogsTest, AStoresStockReplacesItsStockElsewhere) {
    Receive(2, "A1", 5);
    Receive(2, "A6", 3, 7, 20251231);
    Issue(2, "A1", 2);
    // A recognisable starting value: if it is still 77 after an export, the export did not touch
    // the position.
    Module().SetupData.Items_Stock_Log_P_ID = 77;
    // Store 3 has no stock, so the text is empty and the position must stay as it was.
    EXPECT_EQ(StoreStock(3), "");
    EXPECT_EQ(Module().SetupData.Items_Stock_Log_P_ID, 77);
    const std::string xml = StoreStock(2);
    // The quantities in and out travel separately, not as a balance: 5 received and 2 issued give
    // QI="5" QO="2". Rows with a batch and expiry keep both, as A6 does.
    EXPECT_EQ(xml, R"(<Items_stock Store_Id="2"><R Store_Id="2" I="A1" B="0" E="0" QI="5" QO="2" QB="0"/>)"
                   R"(<R Store_Id="2" I="A6" B="7" E="20251231" QI="3" QO="0" QB="0"/></Items_stock>)");
    // With a server the export also moves the position to the store's newest log entry, so that a
    // later log export can start where this snapshot ends. The file engine has no log and keeps
    // 77.
    const int logged =
        OnServer() ? Conn().Db().Scalar("Select Max(P_Id) From Items_Stock_Log Where Store_Id = 2").AsInt() : 77;
    EXPECT_EQ(Module().SetupData.Items_Stock_Log_P_ID, logged);

    TScreenSession other(GetParam());
    db::Connection& to = other.Conn().Db();
    to.Execute("Insert Into Stores (Store_id, Store_name, Store_nameE) Values (2, 'الفرع', 'Branch')");
    // This row is absent from the imported text and so must disappear, while the store 1 row
    // inserted next must survive.
    to.Execute("Insert Into Items_stock (Store_id, Item_id, Qty_in) Values (2, 'A2', 9)");
    to.Execute("Insert Into Items_stock (Store_id, Item_id, Qty_in) Values (1, 'A1', 4)");
    // Renders each stock row as store, item, "=" and net quantity, for example "1A1=4". The Order
    // By makes the list comparable as a whole.
    auto rows = [&] {
        std::vector<std::string> out;
        const db::RecordSet rs =
            to.Query("Select Store_id, Item_id, Qty_in - Qty_out From Items_stock Order By Store_id, Item_id");
        for (size_t r = 0; r < rs.RowCount(); ++r)
            out.push_back(rs.Value(r, 0).AsString() + rs.Value(r, 1).AsString() + "=" +
                          rs.Value(r, 2).AsCurrency().ToString());
        return out;
    };
    const std::vector<std::string> before{"1A1=4", "2A2=9"};
    struct Bad {
        std::string xml;
        const char* error;
    };
    // Both bad-row texts name a store that exists, so they get past the store check and fail on a
    // row. In the third text the first row is valid and the second has no item, so an import that
    // wrote rows before checking them all would show up in rows().
    const Bad refusals[] = {
        {R"(<Items_stock Store_Id="0"><R Store_Id="0" I="A1" B="0" E="0" QI="5" QO="0" QB="0"/></Items_stock>)",
         "The text's store number must be above 0 (0)."},
        {R"(<Items_stock Store_Id="99"><R Store_Id="99" I="A1" B="0" E="0" QI="5" QO="0" QB="0"/></Items_stock>)",
         "The store 99 is no store of this installation."},
        {R"(<Items_stock Store_Id="2"><R Store_Id="2" I="A1" B="0" E="0" QI="5" QO="0" QB="0"/>)"
         R"(<R Store_Id="2" I="" B="0" E="0" QI="5" QO="0" QB="0"/></Items_stock>)",
         "Element R 2: the attribute I is empty (\"\")."},
        {R"(<Items_stock Store_Id="2"><R Store_Id="2" I="A1" B="0" E="0" QI="five" QO="0" QB="0"/></Items_stock>)",
         "Element R 1: the attribute QI is not a number (\"five\")."},
    };
    TImportVoucher imp;
    for (const Bad& b : refusals) {
        SCOPED_TRACE(b.xml);
        EXPECT_FALSE(imp.ItemsStock_Import_Rec_gen(other.Conn(), b.xml));
        EXPECT_EQ(imp.ErrorMsg, b.error);
        // Compared after each refusal, so a partial delete or insert is pinned to the text that
        // caused it.
        EXPECT_EQ(rows(), before);
    }
    ASSERT_TRUE(imp.ItemsStock_Import_Rec_gen(other.Conn(), xml)) << imp.ErrorMsg;
    // A2 is gone because the text did not list it, A1 arrives as 5 - 2 = 3, and store 1 is
    // untouched.
    EXPECT_EQ(rows(), (std::vector<std::string>{"1A1=4", "2A1=3", "2A6=3"}));
    ExpectAudits();
}

// Replays three logs: one that the database rejects midway, one with a statement the filter
// forbids, and a good one. Only the good one may change rows or move the stored position.
TEST_P(ExchangeStockLogsTest, ItemLogStatementsReplayAllOrNothing) {
    const std::string good = LogText({{11, "Insert Into LUnit (Item_id, Name_e, Name_a) Values (9, 'Bundle', 'ربطة')"},
                                      {12, "Update Items Set Name_e = 'Apple juice 1L' where (Item_id = 'A1')"},
                                      {13, "Delete from LUnit where (Item_id = 3)"}});
    // Statement 12 reuses the key of unit 1, which already exists. Statement 11 is valid and comes
    // first, so it has to be undone when 12 fails.
    const std::string failing =
        LogText({{11, "Insert Into LUnit (Item_id, Name_e, Name_a) Values (9, 'Bundle', 'ربطة')"},
                 {12, "Insert Into LUnit (Item_id, Name_e, Name_a) Values (1, 'Piece', 'حبة')"},
                 {13, "Delete from LUnit where (Item_id = 3)"}});
    // The first statement is allowed and the second names a table outside the item list; the whole
    // text must be refused, including the allowed part.
    const std::string forbidden =
        LogText({{11, "Insert Into LUnit (Item_id, Name_e, Name_a) Values (9, 'Bundle', 'ربطة')"},
                 {12, "Delete from secUsers where (User_id = 2)"}});
    TImportVoucher imp;
    TExpVoucher exp;
    // Without a server both directions refuse with the same message, and the three units stay as
    // they were.
    if (!OnServer()) {
        EXPECT_FALSE(imp.Item_Log_Changes_Import(Conn(), good));
        EXPECT_EQ(imp.ErrorMsg, "The change logs exist only on the database server.");
        EXPECT_EQ(exp.Item_Log_Changes_Export(Conn(), 0), "");
        EXPECT_EQ(exp.ErrorMsg, "The change logs exist only on the database server.");
        EXPECT_EQ(Count("LUnit"), 3);
        return;
    }
    // Starts just below the first entry, 11, so that both an unwanted move and the final advance
    // to 13 are visible.
    Conn().Db().Execute("Insert Into Options (User_id, Option_name, Option_data) Values (-1, 'Items_Log_P_ID', '10')");
    struct Case {
        const std::string& xml;
        const char* error;
    };
    for (const Case& c : {Case{failing,
                               "The database refused element R 2: another row already holds that name, "
                               "barcode or key."},
                          Case{forbidden,
                               "Element R 2: the statement is no change the log may carry; the whole text "
                               "is refused."}}) {
        EXPECT_FALSE(imp.Item_Log_Changes_Import(Conn(), c.xml));
        EXPECT_EQ(imp.ErrorMsg, c.error);
        // Still three units: unit 9 from statement 11 was not kept, and unit 3 was not deleted.
        EXPECT_EQ(Count("LUnit"), 3);
        EXPECT_EQ(Count("secUsers", "User_id = 2"), 1);
        EXPECT_EQ(LogPosition(Conn()), "10");
    }
    // Taken just before the good replay, so the export below holds only what that replay makes the
    // triggers log.
    const int from = Conn().Db().Scalar("Select Max(P_Id) From Items_Log").AsInt();
    ASSERT_TRUE(imp.Item_Log_Changes_Import(Conn(), good)) << imp.ErrorMsg;
    // Unit 9 was added and unit 3 deleted, which leaves the total at three; naming the ids is what
    // proves that both statements ran.
    EXPECT_EQ(Count("LUnit", "Item_id In (1, 2, 9)"), 3);
    EXPECT_EQ(Count("Items", "Name_e = 'Apple juice 1L'"), 1);
    EXPECT_EQ(LogPosition(Conn()), "13");

    // What the triggers logged of that replay travels on, in order, after a position.
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_string(exp.Item_Log_Changes_Export(Conn(), from).c_str()));
    std::vector<std::string> logged;
    int last = 0;
    for (const pugi::xml_node r : doc.child("Item_Log_Changes_Export").children("R")) {
        logged.push_back(r.attribute("SQL_Batch").value());
        // Positions must rise strictly, since a receiver replays the rows in text order and the
        // last one serves as its new position.
        EXPECT_GT(r.attribute("R_P_ID").as_int(), last);
        last = r.attribute("R_P_ID").as_int();
    }
    // The insert and delete come back as they were sent, but the update does not: the replayed
    // statement set only Name_e, while the trigger logs the item's other columns with their
    // current values as well.
    EXPECT_EQ(logged, (std::vector<std::string>{
                          "Insert Into LUnit (Item_id, Name_e, Name_a) Values (9, 'Bundle', 'ربطة')",
                          "Update Items Set Name_a = 'أرز مصري', Name_e = 'Apple juice 1L', Group_id = Null, Unit_id = "
                          "1, Use_date = 0, Is_asm = 0, Can_buy = 1, Can_sell = 1, Country_Of_Origin_id = Null where "
                          "(Item_id = 'A1')",
                          "Delete from LUnit where (Item_id = 3)"}));
    // Nothing was logged after the last position, so the export is empty and not a root without
    // rows.
    EXPECT_EQ(exp.Item_Log_Changes_Export(Conn(), last), "");
}

// The position is passed in as the starting point and handed back as the last entry exported. The
// first half covers an export with nothing to send, the second a real one and its replay
// elsewhere.
TEST_P(ExchangeStockLogsTest, AStoresStockLogTravelsAfterAPosition) {
    int32_t position = 40;
    std::string xml;
    Ui().Run([&] {
        TExpVoucher exp;
        xml = exp.Item_Stock_Log_Changes_Export(3, position);
        if (!OnServer()) {
            EXPECT_EQ(exp.ErrorMsg, "The change logs exist only on the database server.");
        }
    });
    EXPECT_EQ(xml, "");
    // An empty export leaves the caller's position alone on both engines, so the same call can be
    // repeated later.
    EXPECT_EQ(position, 40);
    if (!OnServer()) return;
    const char* insert =
        "Insert Into Items_stock (Item_id, Store_id, Batch_id, Exp_date, Qty_in, Qty_out, Qty_book) "
        "Values ('A1', 3, 0, 0, 5.0000, 0.0000, 0.0000)";
    const char* update =
        "Update Items_stock Set Qty_in = 6.0000, Qty_out = 1.0000, Qty_book = 0.0000 where (Item_id "
        "= 'A1') and (Store_id = 3) and (Batch_id = 0) and (Exp_date = 0)";
    // The entries surround the position 40 for store 3: 39 is already behind it, 41 and 42
    // qualify, and 43 is newer but belongs to store 2.
    for (auto [id, store, sql] :
         std::vector<std::tuple<int, int, const char*>>{{39, 3, "Delete from Items_stock where (Item_id = 'Z')"},
                                                        {41, 3, insert},
                                                        {42, 3, update},
                                                        {43, 2, insert}})
        Conn().Db().Execute(
            "Insert Into Items_Stock_Log (P_Id, Store_Id, Ch_date, Ch_Time, SQL_Batch) Values (?, ?, 0, 0, ?)",
            {id, store, sql});
    Ui().Run([&] {
        TExpVoucher exp;
        xml = exp.Item_Stock_Log_Changes_Export(3, position);
    });
    // The position follows the last entry of the requested store, 42, and not the newest entry of
    // the log, 43.
    EXPECT_EQ(position, 42);
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_string(xml.c_str()));
    EXPECT_STREQ(doc.child("Item_Stock_Log_Changes_Export").attribute("Store_Id").value(), "3");
    EXPECT_EQ(doc.child("Item_Stock_Log_Changes_Export").child("R").attribute("P_ID").as_int(), 41);

    TScreenSession other(GetParam());
    TImportVoucher imp;
    ASSERT_TRUE(imp.Items_Stock_Log_Changes_Import(other.Conn(), xml)) << imp.ErrorMsg;
    // The update's values apply after the insert: 6 in less 1 out leaves 5.
    EXPECT_EQ(other.Conn().Db().Scalar("Select Qty_in - Qty_out From Items_stock Where Store_id = 3").AsCurrency(),
              Currency(5));
    // The stock log carries changes of the stock only.
    EXPECT_FALSE(imp.Items_Stock_Log_Changes_Import(
        other.Conn(), LogText({{44, "Delete from LUnit where (Item_id = 1)"}}, "Item_Stock_Log_Changes_Export")));
    EXPECT_EQ(imp.ErrorMsg, "Element R 1: the statement is no change the log may carry; the whole text is refused.");
}

// A store counted anew on one installation replays on another in that store only.
TEST_P(ExchangeStockLogsTest, AStoresStockLogReplaysInItsStoreOnly) {
    if (!OnServer()) GTEST_SKIP() << "the file database keeps no change logs";
    Receive(3, "A1", 5);
    Receive(3, "A6", 3, 7, 20251231);
    // Read after the receipts so that their own log entries are left out; Coalesce gives 0 where
    // the log is still empty and Max would be Null.
    int32_t position = Conn().Db().Scalar("Select Coalesce(Max(P_Id), 0) From Items_Stock_Log").AsInt();
    // The count as the data collector's installation sent it back: what the documents say.
    const std::string counted = StoreStock(3);
    TImportVoucher imp;
    // Importing the store's own figures still replaces its rows, and the triggers log that
    // replacement; this is what gives the export below something to carry.
    ASSERT_TRUE(imp.ItemsStock_Import_Rec_gen(Conn(), counted)) << imp.ErrorMsg;
    std::string xml;
    Ui().Run([&] {
        TExpVoucher exp;
        xml = exp.Item_Stock_Log_Changes_Export(3, position);
        EXPECT_EQ(exp.ErrorMsg, "");
    });
    ASSERT_NE(xml, "");
    // The logged statements must name the store, because the filter refuses a stock statement
    // without one and it would otherwise reach the same item in every store.
    EXPECT_NE(xml.find("(Store_id = 3)"), std::string::npos) << xml;

    TScreenSession other(GetParam());
    db::Connection& to = other.Conn().Db();
    // Store 1 here holds the same items, and for A6 the same batch and expiry, as the log changes
    // in store 3. Only the store condition keeps these rows out of the replay.
    to.Execute("Insert Into Items_stock (Store_id, Item_id, Qty_in) Values (1, 'A1', 9)");
    to.Execute(
        "Insert Into Items_stock (Store_id, Item_id, Batch_id, Exp_date, Qty_in) Values (1, 'A6', 7, 20251231, 8)");
    ASSERT_TRUE(imp.Items_Stock_Log_Changes_Import(other.Conn(), xml)) << imp.ErrorMsg;
    EXPECT_EQ(to.Scalar("Select Count(*) From Items_stock Where Store_id = 1").AsInt(), 2);
    // Store 1 keeps 9 + 8 = 17, and store 3 receives 5 + 3 = 8.
    EXPECT_EQ(to.Scalar("Select Sum(Qty_in - Qty_out) From Items_stock Where Store_id = 1").AsCurrency(), Currency(17));
    EXPECT_EQ(to.Scalar("Select Sum(Qty_in - Qty_out) From Items_stock Where Store_id = 3").AsCurrency(), Currency(8));
    ExpectAudits();
}

// Takes a lacking-items request through export and import, then checks the shape of the general
// export.
TEST_P(ExchangeStockLogsTest, ALackingRequestAndTheGeneralExport) {
    // Creates items A1 to A3 with quantities 2, 4 and 6. CurrentItemQty is Null on purpose: the
    // export must write it as 0.
    for (int row = 1; row <= 3; ++row)
        Conn().Db().Execute(
            "Insert Into Purchase_b (Store_id, Trans_id, Trans_Type, Row_id, Item_id, Qty, Unit_id, Unit_qty, "
            "CurrentItemQty) Values (1, 8, 5, ?, ?, ?, 1, 1, Null)",
            {row, "A" + std::to_string(row), row * 2});
    std::string xml, general;
    Ui().Run([&] {
        TExpVoucher exp;
        xml = exp.ItemLacking_Export_Rec_Gen(1, 5, 8, 20240301, 2, 0);
        // The title becomes the root name, with a prefix and the space replaced: "Stock list"
        // gives U_Stock_list. The first query supplies the master rows, the second the rows below
        // each master, and the last the Stores section.
        general = exp.General_Export_Rec_gen("Stock list", "Select Store_id, Store_nameE From Stores Order By Store_id",
                                             "Select Item_id From LUnit Order By Item_id", "", "", "",
                                             "Select Store_id From Stores Where Store_id = 1");
        EXPECT_EQ(exp.ErrorMsg, "");
    });
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_string(xml.c_str()));
    // The request's head comes first under the root and the item rows follow as its siblings, so
    // next_sibling() is the first item.
    const pugi::xml_node head = doc.child("LackingRequest").first_child();
    EXPECT_STREQ(head.name(), "ItemLacking");
    EXPECT_STREQ(head.attribute("UserName").value(), "ali");
    EXPECT_STREQ(head.next_sibling().attribute("CurrentItemQty").value(), "0");
    TImportVoucher imp;
    ASSERT_TRUE(imp.ItemLacking_Import_Rec(Conn(), xml, 2)) << imp.ErrorMsg;
    EXPECT_EQ(Count("Rec_Lack_item_A", "Store_id = 1 And Trans_id = 8 And Trans_Date = 20240301 And User_Id = 1"), 1);
    EXPECT_EQ(Count("Rec_Lack_item_B", "Store_id = 1 And Trans_id = 8"), 3);
    // The third row was inserted with 3 * 2 = 6, so quantity and item stayed paired through the
    // export and import.
    EXPECT_EQ(Count("Rec_Lack_item_B", "Item_id = 'A3' And Qty = 6"), 1);

    ASSERT_TRUE(doc.load_string(general.c_str()));
    const pugi::xml_node root = doc.child("U_Stock_list");
    ASSERT_TRUE(root);
    EXPECT_EQ(std::distance(root.child("Stores").children("R").begin(), root.child("Stores").children("R").end()), 1);
    int masters = 0;
    for (const pugi::xml_node m : root.children("M")) {
        ++masters;
        // The detail query does not refer to its master, so each of the three stores carries the
        // same three units.
        EXPECT_EQ(std::distance(m.children("R").begin(), m.children("R").end()), 3);
    }
    EXPECT_EQ(masters, 3);
}

// Adds a second user's session, reached through Other(), and Race, which takes one action for each
// side. It is a suite of its own and needs its own engine list at the end.
class ExchangeStockLogsRaceTest : public tallyra::testing::WithSecondUser<ExchangeStockLogsTest> {};

// The replaced stock holds postings off: they wait (or are told to try again), and one that
// waited lands on the new stock.
TEST_P(ExchangeStockLogsRaceTest, AStoreStockImportRacingPostings) {
    const std::string xml =
        R"(<Items_stock Store_Id="2"><R Store_Id="2" I="A1" B="0" E="0" QI="50" QO="0" QB="0"/></Items_stock>)";
    // Repeated to give different interleavings a chance. Every round imports the same text, so
    // what an earlier round left, 50 or 55, does not matter.
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        bool imported = false, posted = false;
        std::string refusal;
        Race(
            [&] {
                TImportVoucher imp;
                imported = imp.ItemsStock_Import_Rec_gen(Conn(), xml);
                refusal = imp.ErrorMsg;
            },
            [&] {
                TTStock& stock = *Other().Module().Stock;
                posted = stock.DoAddToStock("2", "A1", 0, 0, 1, 1, 5, 0);
                // Losing the race is allowed, but only with the try-again message; another refusal
                // would be a real failure.
                if (!posted) {
                    EXPECT_NE(stock.ErrorMsg.find(StockTryAgainText().english), std::string::npos) << stock.ErrorMsg;
                }
            });
        // The import has to win in every round; only the posting may be turned away.
        EXPECT_TRUE(imported) << refusal;
        const Currency in = Conn().Db().Scalar("Select Qty_in From Items_stock Where Store_id = 2").AsCurrency();
        // 50 fits a posting that was refused or that came first and was then replaced. 55 is the
        // import's 50 plus the posted 5, and is right only if the posting reported success.
        EXPECT_TRUE(in == Currency(50) || (posted && in == Currency(55))) << in.ToString();
    }
}

TALLYRA_DB_ENGINES(ExchangeStockLogsTest);
TALLYRA_DB_ENGINES(ExchangeStockLogsRaceTest);
