// The server database's change-log triggers and date and time functions, on PostgreSQL.
#include "schema/ServerObjects.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "platform/rtl/Text.h"
#include "schema/CatalogueVersion.h"
#include "schema/SchemaCreation.h"
#include "testing/DbFixture.h"

namespace tallyra::schema {
namespace {

using tallyra::testing::EngineParam;
using tallyra::testing::TestDatabase;

// The fixture gives a test its own PostgreSQL database with the schema created, so the log
// triggers are those CreateSchema installed; no test here runs LogTriggerStatements itself. A test
// changes rows through Conn(), reads back what the triggers wrote with Logged(), and calls
// ClearLogs() when rows left by its preparation would get in the way.
class ServerObjects : public ::testing::Test {
protected:
    void SetUp() override {
        // GTEST_SKIP returns from SetUp, and googletest then leaves out the test body, so conn_ is
        // not dereferenced while it is still null.
        if (!TestDatabase::Available(EngineParam::Postgres)) GTEST_SKIP() << "TALLYRA_PG is not set";
        database_ = std::make_unique<TestDatabase>(EngineParam::Postgres);
        conn_ = database_->Connect();
        // The triggers come with the schema, so this has to run before the first change a test
        // wants to see logged.
        CreateSchema(*conn_);
    }
    db::Connection& Conn() { return *conn_; }

    // Returns the logged statements in P_Id order. The triggers leave P_Id to the table, and the
    // logged time cannot replace it as the sort key, because rows changed by one statement can
    // share the same millisecond. Reading does not empty the log.
    std::vector<std::string> Logged(const char* logTable = "Items_Log") {
        // A table name cannot be a bound parameter, so it is joined into the text; the callers
        // pass literals.
        db::RecordSet rs = Conn().Query(std::string("SELECT SQL_Batch FROM ") + logTable + " ORDER BY P_Id");
        std::vector<std::string> out;
        for (size_t r = 0; r < rs.RowCount(); ++r) out.push_back(rs.Value(r, 0).AsString());
        return out;
    }
    // Both logs are emptied together, so a caller need not know which of them its preparation
    // filled. The deletes are not logged themselves, as neither log table is in the trigger list.
    void ClearLogs() { Conn().ExecuteDirect("DELETE FROM Items_Log; DELETE FROM Items_Stock_Log"); }

private:
    // Members are destroyed in reverse order of declaration, so the connection goes before the
    // database it was opened on. Keep conn_ declared after database_.
    std::unique_ptr<TestDatabase> database_;
    std::unique_ptr<db::Connection> conn_;
};

// The two lists must be equal, so a trigger added to the schema but not named by either name
// function fails this test just as a missing one does.
TEST_F(ServerObjects, TriggersExist) {
    // PostgreSQL makes internal triggers of its own, for foreign keys for instance; tgisinternal
    // keeps them out of the list.
    db::RecordSet rs = Conn().Query("SELECT tgname FROM pg_trigger WHERE NOT tgisinternal ORDER BY tgname");
    std::vector<std::string> names;
    for (size_t r = 0; r < rs.RowCount(); ++r) names.push_back(rs.Value(r, 0).AsString());
    std::vector<std::string> expected;
    // The triggers are created with unquoted names, which PostgreSQL folds to lower case:
    // LUnit_Delete_log is stored as lunit_delete_log.
    for (const std::string& n : LogTriggerNames()) expected.push_back(LowerAscii(n));
    // The schema also carries the catalogue version triggers, and the query above returns them
    // along with the log triggers.
    for (const std::string& n : CatalogueVersionTriggerNames(db::EngineType::Postgres))
        expected.push_back(LowerAscii(n));
    // The catalogue's name type sorts by byte value, and so does std::string. This matters for
    // names such as items_alter__inserted_log, which comes before items_alter_delete_log because
    // an underscore is lower than a small letter.
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(names, expected);
}

// The insert gives Name_a before Name_e, but the logged statement has them the other way round:
// its column order comes from the trigger's insertColumns, not from the statement that made the
// change.
TEST_F(ServerObjects, AUnitInsertIsLoggedAsItsInsert) {
    Conn().Execute("INSERT INTO LUnit (Item_id, Name_a, Name_e) VALUES (5, 'علبة', 'Box')");
    EXPECT_EQ(Logged(),
              (std::vector<std::string>{"Insert Into LUnit (Item_id, Name_e, Name_a) Values (5, 'Box', 'علبة')"}));
    // Today is asked of the server in the same session, since the trigger takes its date from the
    // server's clock too; the date and time zone of the machine running the test play no part.
    db::RecordSet row = Conn().Query(
        "SELECT Ch_Date, Ch_Time, to_char(clock_timestamp(), 'YYYYMMDD')::integer AS today FROM Items_Log");
    EXPECT_EQ(row.Value(0, "Ch_Date").AsInt(), row.Value(0, "today").AsInt());
    // Ch_Time is hour * 1000000 + minute * 10000 + second * 100 + millisecond. 13:45:07.250 gives
    // 13000000 + 450000 + 700 + 250 = 13450950.
    const int time = row.Value(0, "Ch_Time").AsInt();
    EXPECT_GE(time, 0);
    // Hour and minute can be read back exactly, because seconds and milliseconds add at most 5900
    // + 999 = 6899 and so do not carry into the minutes. In the example 13450950 / 1000000 is 13
    // and 13450950 / 10000 % 100 is 45. Seconds and milliseconds overlap, so they are not checked
    // apart.
    EXPECT_LT(time / 1000000, 24);
    EXPECT_LT(time / 10000 % 100, 60);
}

// What each kind of change writes into the logs.
TEST_F(ServerObjects, StatementsOfEachChange) {
    auto& c = Conn();
    // The doubled quote is SQL escaping: the stored name has one apostrophe, and the trigger must
    // double it again when it writes the name into a statement. The columns not given here show up
    // in the first logged update with the values the table gave them.
    c.Execute("INSERT INTO Items (Item_id, Name_a, Name_e, Group_id, Unit_id) VALUES ('A1', 'أ', 'O''Brien', 3, 1)");
    c.Execute("INSERT INTO Items_stock (Store_id, Item_id, Qty_in) VALUES (4, 'A1', 12.5)");
    // The two inserts above have been logged already; without this the first case would find an
    // extra row.
    ClearLogs();
    // A null logged text means the change must leave the log empty.
    struct Case {
        const char* change;
        const char* logTable;
        const char* logged;
    };
    // The cases run in order on the same data. The first renames item A1 to B1, so later item
    // cases use B1, while the stock row keeps A1. In that first case Item_id is set last, because
    // a key outside updateColumns is added only when its value changed, and the where clause holds
    // the old key. Money shows four decimals, 12.5 as 12.5000; an empty country becomes Null, but
    // an empty remark becomes ''.
    const Case cases[] = {
        {"UPDATE Items SET Item_id = 'B1' WHERE Item_id = 'A1'", "Items_Log",
         "Update Items Set Name_a = 'أ', Name_e = 'O''Brien', Group_id = 3, Unit_id = 1, Use_date = 0, Is_asm = 0, "
         "Can_buy = 1, Can_sell = 1, Country_Of_Origin_id = Null, Item_id = 'B1' where (Item_id = 'A1')"},
        {"UPDATE Items_stock SET Qty_out = 2 WHERE Item_id = 'A1'", "Items_Stock_Log",
         "Update Items_stock Set Qty_in = 12.5000, Qty_out = 2.0000, Qty_book = 0.0000 where (Item_id = 'A1') and "
         "(Store_id = 4) and (Batch_id = 0) and (Exp_date = 0)"},
        {"DELETE FROM Items_stock WHERE Item_id = 'A1'", "Items_Stock_Log",
         "Delete from Items_stock where (Item_id = 'A1') and (Store_id = 4) and (Batch_id = 0) and (Exp_date = 0)"},
        {"INSERT INTO Items_alter (Item_id, Alter_id) VALUES ('B1', 'C1')", "Items_Log",
         "Insert Into Items_alter (Item_id, Alter_id, Remarks) Values ('B1', 'C1', '')"},
        {"INSERT INTO Items_units (Item_id, Unit_id, Qty, Cost) VALUES ('B1', 2, 1.5, 3.1234)", "Items_Log",
         "Insert Into Items_units (Item_id, Unit_id, Qty, Cost, Price) Values ('B1', 2, 1.5000, 3.1234, 0.0000)"},
        {"UPDATE Items_Barcode SET BarCode = 'x' WHERE BarCode = 'none'", "Items_Log", nullptr},
        {"DELETE FROM Items WHERE Item_id = 'B1'", "Items_Log", "Delete from Items where (Item_id = 'B1')"},
    };
    for (const Case& k : cases) {
        // The failure messages below would not tell which case they belong to; the trace adds the
        // change's SQL.
        SCOPED_TRACE(k.change);
        c.Execute(k.change);
        std::vector<std::string> logged = Logged(k.logTable);
        // The barcode update matches no row, and a FOR EACH ROW trigger does not fire for zero
        // rows, so nothing may be logged. The log is then empty already and needs no clearing
        // before the next case.
        if (!k.logged) {
            EXPECT_TRUE(logged.empty());
            continue;
        }
        // An ASSERT leaves the test at once, which keeps logged[0] from being read on an empty
        // vector.
        ASSERT_EQ(logged.size(), 1u);
        EXPECT_EQ(logged[0], k.logged);
        // Each case expects exactly one row, so the row just checked has to go before the next
        // change.
        ClearLogs();
    }
}

// The store is taken from NEW for an insert and from OLD for a delete, since a deleted row has no
// NEW values. Both log rows must therefore show store 7, and the general log must stay empty, as
// stock changes go to Items_Stock_Log alone.
TEST_F(ServerObjects, StockLogRowsCarryTheStore) {
    Conn().Execute("INSERT INTO Items_stock (Store_id, Item_id) VALUES (7, 'A1')");
    Conn().Execute("DELETE FROM Items_stock");
    db::RecordSet rs = Conn().Query("SELECT Store_Id FROM Items_Stock_Log ORDER BY P_Id");
    ASSERT_EQ(rs.RowCount(), 2u);
    EXPECT_EQ(rs.Value(0, 0).AsInt(), 7);
    EXPECT_EQ(rs.Value(1, 0).AsInt(), 7);
    EXPECT_EQ(Conn().Scalar("SELECT COUNT(*) FROM Items_Log").AsInt(), 0);
}

// Turns a result into one text so that two databases can be compared with a single string
// comparison. Each field ends with a bar and each row with a line break: A1 with a null beside it
// gives "A1|Null|". Rows are taken in the order returned, so the query must sort them.
std::string Rendered(db::Connection& conn, const std::string& select) {
    db::RecordSet rs = conn.Query(select);
    std::string out;
    for (size_t r = 0; r < rs.RowCount(); ++r) {
        for (int f = 0; f < rs.FieldCount(); ++f) {
            const Variant& v = rs.Value(r, f);
            // Null is tested first, before the value is converted by the field's type. Money has a
            // branch of its own because the last one converts to a whole number, which would lose
            // the decimals.
            if (v.IsNull())
                out += "Null";
            else if (rs.Field(f).type == db::FieldType::Money)
                out += v.AsCurrency().ToString();
            else if (rs.Field(f).type == db::FieldType::Text)
                out += v.AsString();
            else
                out += std::to_string(v.AsInt64());
            out += "|";
        }
        out += "\n";
    }
    return out;
}

// Another installation that runs the logged statements in order, on either engine, ends
// with the same item data and stock: multi-row updates, quotes in names and money
// decimals included.
TEST_F(ServerObjects, ReplayingTheLogsRepeatsTheChanges) {
    auto& c = Conn();
    // The changes build on one another. The barcode update alters a key column that is also a
    // logged column: it sets BarCode = '6281001' where BarCode = '628100', so the old key must
    // stand in the condition. The cost update changes the fourth decimal, 2.125 to 2.1251. The
    // null remark is logged as '', so the replay would hold an empty text where the source has
    // null; the last change deletes that row, and both sides compare as empty.
    const char* changes[] = {
        "INSERT INTO LUnit (Item_id, Name_a, Name_e) VALUES (1, 'حبة', 'Piece'), (2, 'علبة', 'Box')",
        "UPDATE LUnit SET Name_e = Name_e || 's'",
        "INSERT INTO IGroups (Group_id, Group_name, Group_name_e, Parent_id) VALUES (1, 'مواد', 'Goods', NULL)",
        "INSERT INTO Items (Item_id, Name_a, Name_e, Group_id, Unit_id, Country_Of_Origin_id) "
        "VALUES ('A1', 'شاي', 'Tea', 1, 1, 966), ('A2', 'قهوة', 'Children''s coffee', 1, 2, NULL)",
        "INSERT INTO Items_units (Item_id, Unit_id, Qty, Cost, Price) VALUES ('A1', 1, 1, 2.125, 3.3333), "
        "('A1', 2, 12.5, 25.5, 40)",
        "UPDATE Items_units SET Cost = Cost + 0.0001 WHERE Item_id = 'A1'",
        "INSERT INTO Items_Barcode (Item_ID, BarCode) VALUES ('A1', '628100'), ('A2', '628200')",
        "UPDATE Items_Barcode SET BarCode = BarCode || '1'",
        "INSERT INTO Items_prices (Item_id, Unit_id, Batch_ID, Exp_Date, Purch_Price, Sales_Price) "
        "VALUES ('A1', 1, 3, 20251231, 1.5, 2.75)",
        "INSERT INTO Items_asm (Item_id, Asm_id, Qty) VALUES ('A2', 'A1', 0.5)",
        "INSERT INTO Items_alter (Item_id, Alter_id, Remarks) VALUES ('A1', 'A2', NULL)",
        "INSERT INTO Items_stock (Store_id, Item_id, Batch_id, Exp_date, Qty_in) VALUES (1, 'A1', 3, 20251231, 100)",
        "UPDATE Items_stock SET Qty_out = Qty_out + 7.25, Qty_book = 1",
        "UPDATE Items SET Item_id = 'B2', Name_e = 'Coffee' WHERE Item_id = 'A2'",
        "DELETE FROM Items_alter",
    };
    // Run one after another, so the log's P_Id order is the order of this list, and a replay finds
    // the rows that its updates and deletes refer to.
    for (const char* change : changes) c.ExecuteDirect(change);

    // Every query sorts, because Rendered compares rows by position. Items is read by named
    // columns without User_Id, which differs on purpose: the logged insert writes -1. The SELECT *
    // queries also compare columns added later, so a new column that the triggers do not log fails
    // here once its values differ.
    const char* tables[] = {
        "SELECT Item_id, Name_a, Name_e FROM LUnit ORDER BY 1",
        "SELECT Group_id, Group_name, Group_name_e, Parent_id FROM IGroups ORDER BY 1",
        "SELECT Item_id, Name_a, Name_e, Group_id, Unit_id, Use_date, Is_asm, Can_buy, Can_sell, Country_Of_Origin_id "
        "FROM Items ORDER BY 1",
        "SELECT * FROM Items_units ORDER BY 1, 2",
        "SELECT * FROM Items_Barcode ORDER BY 1, 2",
        "SELECT * FROM Items_prices ORDER BY 1, 2",
        "SELECT * FROM Items_asm ORDER BY 1, 2",
        "SELECT * FROM Items_alter ORDER BY 1, 2",
        "SELECT * FROM Items_stock ORDER BY 1, 2",
    };
    // Each log keeps its own order but the two are not merged by time. That is enough here,
    // because the stock log's statements touch Items_stock and the general log's statements do
    // not.
    std::vector<std::string> statements = Logged();
    for (const std::string& s : Logged("Items_Stock_Log")) statements.push_back(s);
    // The same statement texts run on both engines, which is why they name tables without brackets
    // and write their values as plain literals.
    for (EngineParam engine : {EngineParam::Sqlite, EngineParam::Postgres}) {
        SCOPED_TRACE(engine == EngineParam::Sqlite ? "replayed on the file database" : "replayed on the server");
        TestDatabase other(engine);
        auto replay = other.Connect();
        // The target starts from the same schema but without the source's rows, so what the
        // comparison finds there comes from the replayed statements.
        CreateSchema(*replay);
        // Stops at the first statement that fails and prints it; the ones after it may depend on
        // its rows, and their failures would only hide the cause.
        for (const std::string& s : statements) ASSERT_NO_THROW(replay->Execute(s)) << s;
        for (const char* select : tables) EXPECT_EQ(Rendered(*replay, select), Rendered(c, select)) << select;
        // A replayed item belongs to no local user.
        EXPECT_EQ(Rendered(*replay, "SELECT DISTINCT User_id FROM Items"), "-1|\n");
    }
}

// Report SQL calls these on both engines: the server's functions and the file database's
// registered ones give the same texts.
class ReportDateFunctions : public tallyra::testing::DbTest {};

// Runs one table of expressions on whichever engine the parameter selects, so the expected texts
// are the contract that both implementations share. A change to one of the server functions needs
// the same change on the file database's side, and a case here.
TEST_P(ReportDateFunctions, SameTextsOnBothEngines) {
    // On the server the functions are installed from the statements under test. They are CREATE OR
    // REPLACE, so definitions already there do not get in the way.
    if (Conn().Engine() == db::EngineType::Postgres)
        for (const std::string& s : ServerFunctionStatements()) Conn().ExecuteDirect(s);
    struct Case {
        const char* expression;
        const char* expected;
    };
    // 1345 on a 12-hour clock is hour 13, so "p" and 13 - 12 = 1, giving 01:45p. Hour 12 gets "p"
    // but is not reduced, and hour 0 stays 00. A null ShowAM is not 1, so the 24-hour form
    // results. For the Hijri date 14401104 the day count is 509934 + 4 + 295 + 227015 = 737248;
    // less 730182 that is 7066 days after 1 March 2000, which is 6 July 2019. Saturday is dow 6,
    // and (6 + 1) % 7 + 1 = 1.
    const Case cases[] = {
        {"IntToDateStr(20190703, 0)", "03/07/2019"},
        {"IntToDateStr(20190703, 1)", "2019/07/03"},
        {"IntToDateStr(20190703, 2)", "20190703"},
        {"IntToDateStr(0, 0)", "0"},
        {"sp_IntToTimeStr(1345, 1, 0)", "01:45p"},
        {"sp_IntToTimeStr(1345, 1, 1)", "01:45م"},
        {"sp_IntToTimeStr(1345, 0, 0)", "13:45"},
        {"sp_IntToTimeStr(905, 1, 0)", "09:05a"},
        {"sp_IntToTimeStr(905, 1, 1)", "09:05ص"},
        {"sp_IntToTimeStr(1200, 1, 0)", "12:00p"},
        {"sp_IntToTimeStr(30, 0, 0)", "00:30"},
        {"sp_IntToTimeStr(0, 1, 0)", ""},
        {"sp_MinIndexToTimeStr(825, 0, 0)", "13:45"},
        {"sp_MinIndexToTimeStr(825, 1, 0)", "01:45p"},
        {"sp_MinIndexToTimeStr(59, 1, 0)", "00:59a"},
        {"sp_MinIndexToTimeStr(-5, 1, 0)", ""},
        {"DayName(1, 0)", "Saturday"},
        {"DayName(7, 1)", "الجمعة"},
        {"DayName(8, 0)", ""},
        // 6 July 2019 was a Saturday; in the Hijri calendar it is 4/11/1440.
        {"CAST(DateDayNo(20190706, 0) AS TEXT)", "1"},
        {"CAST(DateDayNo(20190712, 0) AS TEXT)", "7"},
        {"CAST(DateDayNo(20000229, 0) AS TEXT)", "4"},  // a Tuesday
        {"COALESCE(CAST(DateDayNo(19000229, 0) AS TEXT), 'none')", "none"},
        {"DateDayName(20190706, 0, 0)", "Saturday"},
        {"DateDayName(14401104, 1, 0)", "Saturday"},
        {"DateDayName(14400101, 1, 1)", "الثلاثاء"},  // 11 September 2018
        {"DateDayName(20190231, 0, 0)", ""},
        {"COALESCE(CAST(DateDayNo(0, 0) AS TEXT), 'none')", "none"},
        {"COALESCE(IntToDateStr(NULL, 0), 'none')", "none"},
        {"IntToDateStr(20190703, NULL)", "20190703"},
        {"IntToDateStr(123, 1)", "123"},
        {"sp_IntToTimeStr(NULL, 1, 0)", ""},
        {"sp_IntToTimeStr(1345, NULL, 0)", "13:45"},
        {"DayName(NULL, 1)", ""},
        {"DateDayName(20190706, 0, NULL)", "Saturday"},
        {"DateDayName(14401131, 1, 0)", ""},
    };
    // Results are compared as text, so day numbers are cast in the SQL. Where Null is the expected
    // result, COALESCE turns it into 'none', which keeps it apart from the empty text other cases
    // expect.
    for (const Case& k : cases) {
        EXPECT_EQ(Conn().Scalar(std::string("SELECT ") + k.expression).AsString(), k.expected) << k.expression;
    }
}
// Googletest runs a TEST_P body only for a suite that has been instantiated with parameters, so a
// new parameterised suite needs such a line too.
TALLYRA_DB_ENGINES(ReportDateFunctions);

}  // namespace
}  // namespace tallyra::schema
