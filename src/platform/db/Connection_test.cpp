#include "platform/db/Connection.h"

#include <gtest/gtest.h>

#include <functional>
#include <thread>
#include <tuple>

#include "platform/db/QueryBatch.h"
#include "platform/db/Transaction.h"
#include "platform/rtl/Text.h"
#include "testing/DbFixture.h"

using namespace tallyra;
using namespace tallyra::db;

namespace {

class Database : public tallyra::testing::DbTest {
protected:
    // One column of each type, declared as the schema declares it on each engine.
    void CreateTypesTable() {
        CreateFlagDomain();
        const bool pg = IsPostgres();
        Conn().ExecuteDirect(std::string("CREATE TABLE Kinds (Id INTEGER PRIMARY KEY, Big BIGINT, Ratio ") +
                             (pg ? "DOUBLE PRECISION" : "FLOAT") + ", Amount " + (pg ? "NUMERIC(19,4)" : "MONEY") +
                             ", Name VARCHAR(20), Active " + (pg ? "flag" : "BIT") + ", Data " +
                             (pg ? "BYTEA" : "BLOB") + ")");
    }
};

TEST_P(Database, ValuesKeepTheirExactTypes) {
    CreateTypesTable();
    const Currency amount = *Currency::Parse("12345678901.2345");
    Conn().Execute("INSERT INTO Kinds VALUES (?, ?, ?, ?, ?, ?, ?)",
                   {1, int64_t(9000000000LL), 0.1, amount, "Ünïcode عربي", true, Blob{0, 1, 255}});
    Conn().Execute("INSERT INTO Kinds (Id, Amount, Active) VALUES (?, ?, ?)", {2, Currency::FromRaw(-1), false});
    Conn().Execute("INSERT INTO Kinds (Id) VALUES (?)", {3});

    RecordSet rs = Conn().Query("SELECT Id, Big, Ratio, Amount, Name, Active, Data FROM Kinds ORDER BY Id");
    ASSERT_EQ(rs.RowCount(), 3u);
    const FieldType expected[] = {FieldType::Integer, FieldType::Int64, FieldType::Float, FieldType::Money,
                                  FieldType::Text,    FieldType::Flag,  FieldType::Blob};
    for (int i = 0; i < 7; ++i) EXPECT_EQ(rs.Field(i).type, expected[i]) << rs.Field(i).name;
    EXPECT_EQ(rs.Value(0, 0), Variant(1));
    EXPECT_EQ(rs.Value(0, 1), Variant(int64_t(9000000000LL)));
    EXPECT_EQ(rs.Value(0, 2), Variant(0.1));
    EXPECT_EQ(rs.Value(0, 3), Variant(amount));
    EXPECT_EQ(rs.Value(0, 4), Variant("Ünïcode عربي"));
    EXPECT_EQ(rs.Value(0, 5), Variant(true));
    EXPECT_EQ(rs.Value(0, 6), Variant(Blob{0, 1, 255}));
    EXPECT_EQ(rs.Value(1, "amount"), Variant(Currency::FromRaw(-1)));
    EXPECT_EQ(rs.Value(1, "ACTIVE"), Variant(false));
    for (int i = 1; i < 7; ++i) EXPECT_TRUE(rs.Value(2, i).IsNull()) << i;
    // Names are found without regard to case and carry the column they come from.
    EXPECT_EQ(rs.FieldIndex("NAME"), 4);
    EXPECT_EQ(rs.FieldIndex("missing"), -1);
    EXPECT_TRUE(SameText(rs.Field(3).baseTable, "Kinds"));
    EXPECT_EQ(rs.Field(4).size, 20);
    EXPECT_THROW(rs.Value(0, "missing"), DbError);
}

// Texts longer than a value keeps in itself, written over kept values of every length,
// read back as their own; Arabic counts in bytes, two a letter.
TEST_P(Database, LongTextsOverKeptValuesReadBackAsTheirOwn) {
    Conn().ExecuteDirect("CREATE TABLE Names (Id INTEGER PRIMARY KEY, Name VARCHAR(100))");
    const std::string arabic = "كرتونة جملة من الصنف رقم ١٢";
    const std::vector<std::string> names{
        std::string(40, 'a'), "short", std::string(90, 'b'), std::string(23, 'c'), "", arabic, std::string(22, 'd')};
    for (size_t i = 0; i < names.size(); ++i) Conn().Execute("INSERT INTO Names VALUES (?, ?)", {int(i), names[i]});
    for (const char* order : {"DESC", "ASC", "DESC"}) {
        RecordSet rs = Conn().Query(std::string("SELECT Name FROM Names ORDER BY Id ") + order);
        ASSERT_EQ(rs.RowCount(), names.size());
        for (size_t r = 0; r < names.size(); ++r) {
            const size_t id = std::string(order) == "ASC" ? r : names.size() - 1 - r;
            EXPECT_EQ(rs.Value(r, 0).AsText(), names[id]) << order << " " << id;
        }
    }
}

// Each query's values are written over those the last record set of the thread left: a
// longer or shorter text, another kind or a NULL in a text's place, and fewer values than
// before must read back as this query's own.
TEST_P(Database, QueriesAfterOthersReadOnlyTheirOwnValues) {
    CreateTypesTable();
    for (int id = 1; id <= 6; ++id)
        Conn().Execute("INSERT INTO Kinds (Id, Big, Name) VALUES (?, ?, ?)",
                       {id, int64_t(id) * 10, std::string(size_t(id) * 3, char('a' + id))});
    Conn().Execute("UPDATE Kinds SET Name = NULL WHERE Id = 4");
    { RecordSet first = Conn().Query("SELECT Name, Id FROM Kinds ORDER BY Id DESC"); }

    RecordSet rs = Conn().Query("SELECT Id, Name FROM Kinds WHERE Id <= 5 ORDER BY Id");
    ASSERT_EQ(rs.RowCount(), 5u);
    for (size_t r = 0; r < 5; ++r) {
        EXPECT_EQ(rs.Value(r, 0), Variant(int(r) + 1));
        if (r == 3)
            EXPECT_TRUE(rs.Value(r, 1).IsNull());
        else
            EXPECT_EQ(rs.Value(r, 1), Variant(std::string((r + 1) * 3, char('a' + r + 1))));
    }
    RecordSet fewer = Conn().Query("SELECT Big, Name FROM Kinds WHERE Id = ?", {2});
    ASSERT_EQ(fewer.RowCount(), 1u);
    EXPECT_EQ(fewer.Value(0, 0), Variant(int64_t(20)));
    EXPECT_EQ(fewer.Value(0, 1), Variant(std::string(6, 'c')));
    EXPECT_EQ(rs.Value(4, 1), Variant(std::string(15, 'f')));  // the earlier set is untouched
}

TEST_P(Database, MoneyIsExactAtTheEdges) {
    CreateTypesTable();
    const char* amounts[] = {"0.0001", "-0.0001", "0.1", "0.3", "99999999999.9999", "-12.5", "1234.5678"};
    int id = 0;
    for (const char* a : amounts)
        Conn().Execute("INSERT INTO Kinds (Id, Amount) VALUES (?, ?)", {++id, *Currency::Parse(a)});
    // A text value is read by the column as well.
    Conn().Execute("INSERT INTO Kinds (Id, Amount) VALUES (?, ?)", {++id, "7.25"});
    RecordSet rs = Conn().Query("SELECT Amount FROM Kinds ORDER BY Id");
    for (size_t i = 0; i < std::size(amounts); ++i)
        EXPECT_EQ(rs.Value(i, 0).AsCurrency(), *Currency::Parse(amounts[i])) << amounts[i];
    EXPECT_EQ(rs.Value(std::size(amounts), 0), Variant(*Currency::Parse("7.25")));
    // 0.1 + 0.2 adds up exactly once read back as money.
    Variant sum = Conn().Scalar("SELECT SUM(Amount) FROM Kinds WHERE Id IN (3, 4)");
    EXPECT_EQ(sum.AsCurrency(), *Currency::Parse("0.4"));
    if (IsPostgres()) {
        Conn().Execute("UPDATE Kinds SET Amount = ? WHERE Id = 1", {Currency::FromRaw(INT64_MAX)});
        EXPECT_EQ(Conn().Scalar("SELECT Amount FROM Kinds WHERE Id = 1"), Variant(Currency::FromRaw(INT64_MAX)));
    }
}

// A value as a failure shows it: the field type its kind belongs to, and its text.
std::string Shown(const Variant& v) {
    switch (v.kind()) {
        case Variant::Kind::Empty:
        case Variant::Kind::Null:
            return "null";
        case Variant::Kind::Bool:
            return std::string("flag ") + (v.AsBool() ? "true" : "false");
        case Variant::Kind::Int:
            return "integer " + v.AsString();
        case Variant::Kind::Int64:
            return "int64 " + v.AsString();
        case Variant::Kind::Float:
            return "float " + v.AsString();
        case Variant::Kind::Money:
            return "money " + v.AsString();
        case Variant::Kind::Text:
            return "text " + v.AsString();
        case Variant::Kind::Bytes:
            return "blob of " + std::to_string(v.AsBlob()->size());
    }
    return "?";
}

// A calculated column (a CASE, a COALESCE, a sum, an expression) has no declared type on
// the file database, which keeps a whole amount as an integer: a column whose first row
// is whole still reads a later row's fraction exactly, and the rows in the other order give
// the same column. Declared columns read as their declaration says.
TEST_P(Database, CalculatedAmountsKeepEveryRowsFraction) {
    CreateTypesTable();
    // Groups (Big): 1 sums to a whole 30, 2 to 60.5, 3 to 0.0001 beside a NULL.
    const std::tuple<int, int, const char*> rows[] = {
        {1, 1, "10"}, {2, 1, "20"}, {3, 2, "60.5"}, {4, 3, nullptr}, {5, 3, "0.0001"}};
    for (auto [id, group, amount] : rows)
        Conn().Execute("INSERT INTO Kinds (Id, Big, Amount) VALUES (?, ?, ?)",
                       {id, int64_t(group), amount ? Variant(*Currency::Parse(amount)) : Variant::Null()});

    // A fraction-holding column: Money where the engine types the expression, else Float.
    const FieldType fractional = IsPostgres() ? FieldType::Money : FieldType::Float;
    struct Case {
        const char* label;
        std::string select;  // one column, then the key that orders the rows
        FieldType type;
        std::vector<const char*> values;  // in ascending order of the key; nullptr for NULL
    };
    const Case cases[] = {
        {"case",
         "CASE WHEN Amount IS NULL THEN 0 ELSE Amount END AS V, Id AS K FROM Kinds",
         fractional,
         {"10", "20", "60.5", "0", "0.0001"}},
        {"coalesce", "COALESCE(Amount, 0) AS V, Id AS K FROM Kinds", fractional, {"10", "20", "60.5", "0", "0.0001"}},
        {"sum", "SUM(Amount) AS V, Big AS K FROM Kinds GROUP BY Big", fractional, {"30", "60.5", "0.0001"}},
        {"expression", "Amount * 3 AS V, Id AS K FROM Kinds", fractional, {"30", "60", "181.5", nullptr, "0.0003"}},
        {"declared money",
         "Amount AS V, Id AS K FROM Kinds",
         FieldType::Money,
         {"10", "20", "60.5", nullptr, "0.0001"}},
        {"whole count", "COUNT(Amount) AS V, Big AS K FROM Kinds GROUP BY Big", FieldType::Int64, {"2", "1", "1"}},
    };
    for (const Case& c : cases) {
        for (const bool ascending : {true, false}) {
            SCOPED_TRACE(std::string(c.label) + (ascending ? " ascending" : " descending"));
            RecordSet rs = Conn().Query("SELECT " + c.select + " ORDER BY K" + (ascending ? "" : " DESC"));
            ASSERT_EQ(rs.RowCount(), c.values.size());
            EXPECT_STREQ(FieldTypeName(rs.Field(0).type), FieldTypeName(c.type));
            for (size_t r = 0; r < rs.RowCount(); ++r) {
                const char* want = c.values[ascending ? r : c.values.size() - 1 - r];
                const Variant& got = rs.Value(r, 0);
                if (!want) {
                    EXPECT_EQ(Shown(got), "null") << "row " << r;
                    continue;
                }
                // Of the field's own type, and the amount exactly.
                EXPECT_EQ(Shown(got).substr(0, Shown(got).find(' ')), FieldTypeName(c.type)) << "row " << r;
                EXPECT_EQ(got.AsCurrency().ToString(), Currency::Parse(want)->ToString()) << "row " << r;
            }
        }
    }
}

TEST_P(Database, ExpressionsParametersAndErrors) {
    CreateTypesTable();
    RecordSet rs = Conn().Query("SELECT COUNT(*) AS n, '?' AS q, ? AS p FROM Kinds", {"x"});
    EXPECT_EQ(rs.Field(0).type, FieldType::Int64);
    EXPECT_EQ(rs.Value(0, "N"), Variant(int64_t(0)));
    EXPECT_EQ(rs.Value(0, "q"), Variant("?"));
    EXPECT_EQ(rs.Value(0, "p"), Variant("x"));
    // A parameter the server cannot type from the text alone.
    EXPECT_EQ(Conn().Scalar("SELECT CASE WHEN ? IS NULL THEN 1 ELSE 0 END", {5}).AsInt(), 0);
    EXPECT_EQ(Conn().Scalar("SELECT Name FROM Kinds WHERE Id = -1"), Variant());

    EXPECT_THROW(Conn().Execute("INSERT INTO Kinds (Id) VALUES (?)", {}), DbError);
    EXPECT_THROW(Conn().Execute("INSERT INTO Kinds (Id) VALUES (?)", {1, 2}), DbError);
    EXPECT_THROW(Conn().Query("SELECT Nope FROM Kinds"), DbError);
    EXPECT_NE(LowerAscii(Conn().LastError()).find("nope"), std::string::npos) << Conn().LastError();
    EXPECT_THROW(Conn().Execute("INSERT INTO Kinds (Id) VALUES (1); INSERT INTO Kinds (Id) VALUES (2)"), DbError);
    EXPECT_EQ(Conn().Scalar("SELECT COUNT(*) FROM Kinds").AsInt(), 0);
    // Bound text stays text, whatever it holds.
    const std::string hostile = "x'); DELETE FROM Kinds; --";
    Conn().Execute("INSERT INTO Kinds (Id, Name) VALUES (?, ?)", {1, hostile.substr(0, 20)});
    EXPECT_EQ(Conn().Scalar("SELECT Name FROM Kinds WHERE Name = ?", {hostile.substr(0, 20)}),
              Variant(hostile.substr(0, 20)));
    EXPECT_EQ(Conn().Execute("UPDATE Kinds SET Big = ? WHERE Id >= ?", {int64_t(1), 0}), 1);
}

TEST_P(Database, LiteralsReadBackAsTheirValues) {
    CreateTypesTable();
    const Variant values[] = {7, "it's", Currency::FromRaw(123456), 2.5, true, Blob{9, 8}};
    const char* columns[] = {"Big", "Name", "Amount", "Ratio", "Active", "Data"};
    Conn().Execute("INSERT INTO Kinds (Id) VALUES (1)");
    for (size_t i = 0; i < std::size(values); ++i) {
        Conn().ExecuteDirect(std::string("UPDATE Kinds SET ") + columns[i] + " = " + Conn().Literal(values[i]));
        Variant back = Conn().Scalar(std::string("SELECT ") + columns[i] + " FROM Kinds");
        if (i == 0)
            EXPECT_EQ(back.AsInt64(), 7);
        else
            EXPECT_EQ(back, values[i]) << columns[i];
    }
}

TEST_P(Database, UnitsOfWorkCommitRollBackAndNest) {
    Conn().ExecuteDirect("CREATE TABLE T (Id INTEGER PRIMARY KEY, V INTEGER)");
    auto count = [&] { return Conn().Scalar("SELECT COUNT(*) FROM T").AsInt(); };
    {
        TransactionGuard unit(Conn());
        Conn().Execute("INSERT INTO T VALUES (1, 1)");
    }  // no commit: rolled back
    EXPECT_EQ(count(), 0);
    EXPECT_FALSE(Conn().InTransaction());

    try {
        TransactionGuard unit(Conn());
        Conn().Execute("INSERT INTO T VALUES (1, 1)");
        throw std::runtime_error("the action ends");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(count(), 0);

    {
        TransactionGuard outer(Conn());
        Conn().Execute("INSERT INTO T VALUES (1, 1)");
        {
            TransactionGuard inner(Conn());
            Conn().Execute("INSERT INTO T VALUES (2, 2)");
            EXPECT_EQ(Conn().TransactionDepth(), 2);
        }  // the savepoint alone rolls back
        {
            TransactionGuard inner(Conn());
            Conn().Execute("INSERT INTO T VALUES (3, 3)");
            inner.Commit();
        }
        outer.Commit();
    }
    EXPECT_EQ(Conn().Scalar("SELECT SUM(Id) FROM T").AsInt(), 4);

    // A failed statement spoils its unit on both engines: committing rolls it back.
    {
        TransactionGuard unit(Conn());
        Conn().Execute("INSERT INTO T VALUES (10, 10)");
        EXPECT_THROW(Conn().Execute("INSERT INTO T VALUES (1, 1)"), DbError);  // duplicate key
        EXPECT_THROW(unit.Commit(), DbError);
    }
    EXPECT_EQ(count(), 2);
    // ... but a failure inside a savepoint that rolls back leaves the outer unit whole.
    {
        TransactionGuard outer(Conn());
        Conn().Execute("INSERT INTO T VALUES (20, 20)");
        {
            TransactionGuard inner(Conn());
            EXPECT_THROW(Conn().Execute("INSERT INTO T VALUES (1, 1)"), DbError);
        }
        Conn().Execute("INSERT INTO T VALUES (21, 21)");
        outer.Commit();
    }
    EXPECT_EQ(count(), 4);
    EXPECT_THROW(Conn().LockForUnit("t.id"), DbError);  // a lock outside a unit protects nothing
}

// On the server a unit's BEGIN and savepoints wait for its first statement and travel with
// it, a new statement's prepare travels with its first run, and a unit that sent nothing
// ends without a word: a statement costs one round trip, the commit one more. Whatever was
// held back, each unit keeps exactly its own rows.
TEST_P(Database, UnitsCostOneRoundTripAStatementAndOneToCommit) {
    Conn().ExecuteDirect("CREATE TABLE T (Id INTEGER PRIMARY KEY, V INTEGER)");
    int next = 0;
    auto insert = [&] { Conn().Execute("INSERT INTO T (Id, V) VALUES (?, 1)", {++next}); };
    struct Case {
        const char* name;
        std::function<void()> action;
        uint64_t serverTrips;
        int rowsAdded;
    };
    const Case cases[] = {
        {"a unit that sends nothing",
         [&] {
             TransactionGuard unit(Conn());
             TransactionGuard inner(Conn());
             inner.Commit();
             unit.Commit();
         },
         0, 0},
        {"a new statement and the commit",
         [&] {
             TransactionGuard unit(Conn());
             insert();
             unit.Commit();
         },
         2, 1},
        {"nested units, one of them empty, one rolled back before it sent anything",
         [&] {
             TransactionGuard unit(Conn());
             insert();
             {
                 TransactionGuard inner(Conn());
                 insert();
                 TransactionGuard innermost(Conn());
                 innermost.Commit();
                 inner.Commit();
             }
             { TransactionGuard undone(Conn()); }
             insert();
             unit.Commit();
         },
         4, 3},
        {"a nested unit rolled back after its statement ran",
         [&] {
             TransactionGuard unit(Conn());
             {
                 TransactionGuard inner(Conn());
                 insert();
             }
             insert();
             unit.Commit();
         },
         4, 1},
        {"a unit rolled back before it sent anything",
         [&] {
             TransactionGuard unit(Conn());
             TransactionGuard inner(Conn());
         },
         0, 0},
    };
    for (const Case& c : cases) {
        const int before = Conn().Scalar("SELECT COUNT(*) FROM T").AsInt();
        const Traffic sent = Conn().Sent();
        c.action();
        const Traffic used = Conn().Sent() - sent;
        EXPECT_FALSE(Conn().InTransaction()) << c.name;
        if (IsPostgres()) {
            EXPECT_EQ(used.roundTrips, c.serverTrips) << c.name;
        }
        EXPECT_EQ(Conn().Scalar("SELECT COUNT(*) FROM T").AsInt() - before, c.rowsAdded) << c.name;
    }
    // A parameter the server cannot type refuses the prepare inside the pipeline; the
    // statement is prepared again with the values' types and the unit stays whole.
    TransactionGuard unit(Conn());
    insert();
    EXPECT_EQ(Conn().Scalar("SELECT CASE WHEN ? IS NULL THEN 1 ELSE 2 END", {5}).AsInt(), 2);
    insert();
    unit.Commit();
    EXPECT_EQ(Conn().Scalar("SELECT COUNT(*) FROM T").AsInt(), next - 1);
}

// Statements whose answer nobody reads wait for the unit's next statement or its commit
// and travel with it: a unit of such writes costs one round trip on the server. One that
// fails fails its unit whole; a unit undone drops what it held, and its statements are
// ready again for the next unit.
TEST_P(Database, HeldStatementsTravelWithTheNextStatement) {
    Conn().ExecuteDirect("CREATE TABLE T (Id INTEGER PRIMARY KEY, V INTEGER)");
    auto count = [&] { return Conn().Scalar("SELECT COUNT(*) FROM T").AsInt(); };
    const char* insert = "INSERT INTO T (Id, V) VALUES (?, ?)";
    const char* scale = "UPDATE T SET V = V * ? WHERE Id = ?";
    const Traffic sent = Conn().Sent();
    {
        TransactionGuard unit(Conn());
        Conn().LockForUnitLater("t.id");
        for (int i = 1; i <= 3; ++i) Conn().ExecuteLater(insert, {i, i * 10});
        TransactionGuard inner(Conn());
        Conn().ExecuteLater("UPDATE T SET V = V + 1 WHERE Id = ?", {2});
        inner.Commit();
        unit.Commit();
    }
    if (IsPostgres()) {
        EXPECT_EQ((Conn().Sent() - sent).roundTrips, 1u);
    }
    EXPECT_EQ(Conn().Scalar("SELECT SUM(V) FROM T").AsInt(), 61);
    {
        TransactionGuard unit(Conn());
        Conn().ExecuteLater(insert, {4, 1});
        EXPECT_EQ(count(), 4);  // the reading statement runs after it
    }
    EXPECT_EQ(count(), 3);
    // A duplicate key: at once on the file database, with the commit on the server.
    auto failing = [&] {
        TransactionGuard unit(Conn());
        Conn().ExecuteLater(insert, {5, 1});
        Conn().ExecuteLater(insert, {1, 1});
        Conn().ExecuteLater("UPDATE T SET V = V - ? WHERE Id = ?", {1, 1});
        unit.Commit();
    };
    EXPECT_THROW(failing(), DbError);
    EXPECT_EQ(count(), 3);
    // The server then refuses the unit's every statement: each reports the held one's failure.
    if (IsPostgres()) {
        TransactionGuard unit(Conn());
        Conn().ExecuteLater(insert, {1, 1});
        std::vector<std::string> states;
        for (int i = 0; i < 2; ++i) try {
                count();
            } catch (const DbError& e) {
                states.push_back(e.SqlState());
            }
        EXPECT_EQ(states, std::vector<std::string>(2, "23505"));
    }
    {
        TransactionGuard unit(Conn());
        Conn().ExecuteLater(scale, {2, 1});
    }
    {
        TransactionGuard unit(Conn());
        Conn().ExecuteLater(scale, {3, 1});
        Conn().ExecuteLater("UPDATE T SET V = V - ? WHERE Id = ?", {1, 1});
        unit.Commit();
    }
    EXPECT_EQ(Conn().Scalar("SELECT V FROM T WHERE Id = 1").AsInt(), 29);
    Conn().ExecuteLater(insert, {6, 6});  // outside a unit it runs at once
    EXPECT_EQ(count(), 4);
}

// A change held back that is to change a row: on the server it answers true at once and
// goes with the unit's next round trip; changing no row fails that trip and the unit, which
// rolls back whole, thrown as NoRowChanged with the caller's reason, however the failure
// comes to light (the commit, a later statement, a batch). Another failure of the change
// stays what it was. The file database, and any change outside a unit, run it at once and
// answer whether it changed a row.
TEST_P(Database, AHeldChangeOfNoRowFailsItsUnitWithTheCallersReason) {
    Conn().ExecuteDirect("CREATE TABLE T (Id INTEGER PRIMARY KEY, V INTEGER)");
    Conn().Execute("INSERT INTO T (Id, V) VALUES (1, 5)");
    const char* take = "UPDATE T SET V = V - ? WHERE Id = ? AND V >= ?";
    const char* insert = "INSERT INTO T (Id, V) VALUES (?, ?)";
    auto value = [&](int id) { return Conn().Scalar("SELECT V FROM T WHERE Id = ?", {id}); };
    int told = 0;
    const std::function<void()> why = [&] { ++told; };
    const Traffic sent = Conn().Sent();
    {
        TransactionGuard unit(Conn());
        EXPECT_TRUE(Conn().ExecuteLaterChangingRow(take, {2, 1, 2}, why));
        Conn().ExecuteLater(insert, {2, 2});
        unit.Commit();
    }
    if (IsPostgres()) {
        EXPECT_EQ((Conn().Sent() - sent).roundTrips, 1u);
    }
    EXPECT_EQ(value(1).AsInt(), 3);
    EXPECT_EQ(value(2).AsInt(), 2);

    // Short, found at the commit, at the next statement, or by a batch.
    enum class Found { Commit, Statement, Batch };
    for (Found found : {Found::Commit, Found::Statement, Found::Batch}) {
        SCOPED_TRACE(int(found));
        told = 0;
        auto shortTake = [&] {
            TransactionGuard unit(Conn());
            Conn().ExecuteLater(insert, {3, 3});
            if (!Conn().ExecuteLaterChangingRow(take, {9, 1, 9}, why)) return false;
            if (found == Found::Statement) Conn().Scalar("SELECT COUNT(*) FROM T");
            if (found == Found::Batch) {
                QueryBatch reads(Conn());
                const size_t count = reads.Add("SELECT COUNT(*) FROM T");
                reads.Run();
                reads.Rows(count);
            }
            Conn().ExecuteLater("UPDATE T SET V = 0 WHERE Id = ?", {2});
            unit.Commit();
            return true;
        };
        if (IsPostgres()) {
            try {
                shortTake();
                ADD_FAILURE() << "a change of no row was committed";
            } catch (const NoRowChanged& e) {
                EXPECT_EQ(e.SqlState(), kNoRowChangedState);
                EXPECT_FALSE(Conn().InTransaction());
                e.Explain();
            }
        } else {
            EXPECT_FALSE(shortTake());
        }
        EXPECT_EQ(told, IsPostgres() ? 1 : 0);
        EXPECT_EQ(value(1).AsInt(), 3);
        EXPECT_EQ(value(2).AsInt(), 2);
        EXPECT_TRUE(value(3).IsNothing());
    }
    // A change that fails of itself reports its own failure.
    auto duplicate = [&] {
        TransactionGuard unit(Conn());
        Conn().ExecuteLaterChangingRow("UPDATE T SET Id = 2 WHERE Id = ?", {1}, why);
        unit.Commit();
    };
    try {
        duplicate();
        ADD_FAILURE() << "a duplicate key was committed";
    } catch (const NoRowChanged&) {
        ADD_FAILURE() << "a duplicate key reported as no row changed";
    } catch (const DbError&) {
    }
    // Outside a unit it runs at once.
    EXPECT_FALSE(Conn().ExecuteLaterChangingRow(take, {9, 1, 9}, why));
    EXPECT_TRUE(Conn().ExecuteLaterChangingRow(take, {1, 1, 1}, why));
    EXPECT_EQ(value(1).AsInt(), 2);
}

// A query held back that is to find a row, the same way: found, the unit commits in one
// round trip on the server; found none, the unit rolls back whole with the caller's reason
// there, and the file database answers false at once. It changes nothing it finds.
TEST_P(Database, AHeldQueryFindingNoRowFailsItsUnitWithTheCallersReason) {
    Conn().ExecuteDirect("CREATE TABLE T (Id INTEGER PRIMARY KEY, V INTEGER)");
    Conn().Execute("INSERT INTO T (Id, V) VALUES (1, 5)");
    const std::string find =
        std::string("SELECT 1 FROM T WHERE Id = ? AND V >= ?") + (IsPostgres() ? " FOR NO KEY UPDATE" : "");
    int told = 0;
    const std::function<void()> why = [&] { ++told; };
    for (const int least : {5, 9}) {
        SCOPED_TRACE(least);
        const bool held = least == 5;
        const Traffic sent = Conn().Sent();
        try {
            TransactionGuard unit(Conn());
            Conn().ExecuteLater("INSERT INTO T (Id, V) VALUES (?, 0)", {least});
            EXPECT_EQ(Conn().ExecuteLaterFindingRow(find, {1, least}, why), held || IsPostgres());
            if (held || IsPostgres()) unit.Commit();
        } catch (const NoRowChanged& e) {
            EXPECT_FALSE(held);
            EXPECT_FALSE(Conn().InTransaction());
            e.Explain();
        }
        if (IsPostgres() && held) {
            EXPECT_EQ((Conn().Sent() - sent).roundTrips, 1u);
        }
        EXPECT_EQ(Conn().Scalar("SELECT COUNT(*) FROM T WHERE Id = ?", {least}).AsInt(), held ? 1 : 0);
    }
    EXPECT_EQ(told, IsPostgres() ? 1 : 0);
    EXPECT_EQ(Conn().Scalar("SELECT V FROM T WHERE Id = 1").AsInt(), 5);
    // Outside a unit it runs at once.
    EXPECT_TRUE(Conn().ExecuteLaterFindingRow("SELECT 1 FROM T WHERE Id = ?", {1}, why));
    EXPECT_FALSE(Conn().ExecuteLaterFindingRow("SELECT 1 FROM T WHERE Id = ?", {2}, why));
}

// A held query that is to find several rows at once, the same way: all found, the unit
// commits in one round trip on the server; some not found, the unit rolls back whole with
// the caller's reason for the first of them by its number (here the second, not the
// first), and the file database answers the numbers not found at once.
TEST_P(Database, AHeldQueryFindingSeveralRowsFailsItsUnitNamingTheFirstNotFound) {
    Conn().ExecuteDirect("CREATE TABLE T (Id INTEGER PRIMARY KEY, V INTEGER)");
    Conn().Execute("INSERT INTO T (Id, V) VALUES (1, 5), (2, 5), (3, 5)");
    const std::string find =
        IsPostgres() ? "SELECT k.n FROM json_array_elements_text(CAST(? AS json)) WITH ORDINALITY AS k (id, n) JOIN T "
                       "ON T.Id = CAST(k.id AS INTEGER) FOR NO KEY UPDATE OF T"
                     : "SELECT k.key + 1 FROM json_each(?) AS k JOIN T ON T.Id = k.value";
    struct Case {
        const char* ids;
        size_t rows;
        std::vector<size_t> missing;
    };
    for (const Case& c : std::vector<Case>{{"[3, 1, 2]", 3, {}}, {"[1, 9, 2, 8]", 4, {2, 4}}, {"[7]", 1, {1}}}) {
        SCOPED_TRACE(c.ids);
        std::vector<size_t> told;
        const auto why = [&](size_t n) { told.push_back(n); };
        const Traffic sent = Conn().Sent();
        const int inserted = int(100 + c.rows);
        try {
            TransactionGuard unit(Conn());
            Conn().ExecuteLater("INSERT INTO T (Id, V) VALUES (?, 0)", {inserted});
            const std::vector<size_t> missing = Conn().ExecuteLaterFindingRows(find, {c.ids}, c.rows, why);
            EXPECT_EQ(missing, IsPostgres() ? std::vector<size_t>{} : c.missing);
            if (missing.empty()) unit.Commit();
        } catch (const NoRowChanged& e) {
            EXPECT_TRUE(IsPostgres());
            EXPECT_FALSE(Conn().InTransaction());
            e.Explain();
        }
        if (IsPostgres() && c.missing.empty()) {
            EXPECT_EQ((Conn().Sent() - sent).roundTrips, 1u);
        }
        EXPECT_EQ(told,
                  IsPostgres() && !c.missing.empty() ? std::vector<size_t>{c.missing.front()} : std::vector<size_t>{});
        EXPECT_EQ(Conn().Scalar("SELECT COUNT(*) FROM T WHERE Id = ?", {inserted}).AsInt(), c.missing.empty() ? 1 : 0);
    }
    EXPECT_EQ(Conn().Scalar("SELECT SUM(V) FROM T WHERE Id <= 3").AsInt(), 15);
    // Outside a unit it runs at once.
    const auto none = [](size_t) {};
    EXPECT_EQ(Conn().ExecuteLaterFindingRows(find, {"[2, 5]"}, 2, none), std::vector<size_t>{2});
    EXPECT_EQ(Conn().ExecuteLaterFindingRows(find, {"[]"}, 0, none), std::vector<size_t>{});
}

// A statement prepared ahead of its unit runs there as one the connection ran before: on
// the server without a prepare of its own in the unit's round trip. Preparing it costs one
// round trip, once; nothing of it runs. Inside a unit it is refused and the unit goes on;
// a statement the engine refuses is refused at once.
TEST_P(Database, StatementsPreparedAheadRunAsIfRunBefore) {
    Conn().ExecuteDirect("CREATE TABLE T (Id INTEGER PRIMARY KEY, V INTEGER)");
    const char* insert =
        "WITH last AS (SELECT COALESCE(MAX(Id), 0) AS n FROM T) INSERT INTO T (Id, V) SELECT n + 1, ? "
        "FROM last RETURNING Id + 0";
    const size_t cached = Conn().CachedStatements();
    Traffic sent = Conn().Sent();
    EXPECT_TRUE(Conn().PrepareAhead(insert));
    EXPECT_FALSE(Conn().PrepareAhead(insert));
    EXPECT_EQ(Conn().CachedStatements(), cached + 1);
    if (IsPostgres()) {
        EXPECT_EQ((Conn().Sent() - sent).roundTrips, 1u);
    }
    EXPECT_EQ(Conn().Scalar("SELECT COUNT(*) FROM T").AsInt(), 0);
    sent = Conn().Sent();
    {
        TransactionGuard unit(Conn());
        QueryBatch last(Conn());
        const size_t inserted = last.Add(insert, {7});
        unit.Commit(last);
        EXPECT_EQ(last.Scalar(inserted).AsInt(), 1);
    }
    // BEGIN, the statement and COMMIT in one round trip: no prepare, no savepoint around one.
    if (IsPostgres()) {
        EXPECT_EQ((Conn().Sent() - sent).statements, 3u);
        EXPECT_EQ((Conn().Sent() - sent).roundTrips, 1u);
    }
    EXPECT_EQ(Conn().Scalar("SELECT V FROM T WHERE Id = 1").AsInt(), 7);

    TransactionGuard unit(Conn());
    Conn().Execute("INSERT INTO T (Id, V) VALUES (2, 2)");
    EXPECT_THROW(Conn().PrepareAhead("SELECT V FROM T WHERE Id = ?"), DbError);
    Conn().Execute("INSERT INTO T (Id, V) VALUES (3, 3)");
    unit.Commit();
    EXPECT_EQ(Conn().Scalar("SELECT SUM(V) FROM T").AsInt(), 12);
    const size_t held = Conn().CachedStatements();
    EXPECT_THROW(Conn().PrepareAhead("SELECT V FROM NoSuchTable WHERE Id = ?"), DbError);
    EXPECT_EQ(Conn().CachedStatements(), held);
}

// A unit that keeps the plans made ahead runs its statement prepared ahead on the plan made
// then, planning nothing (the server counts each prepared statement's plans), in the same
// round trip; the setting ends with the unit, and the prepare leaves none behind. Outside a
// unit it is refused on both engines.
TEST_P(Database, AUnitKeepsThePlansMadeAhead) {
    Conn().ExecuteDirect("CREATE TABLE T (Id INTEGER PRIMARY KEY, V INTEGER)");
    const char* insert =
        "WITH last AS (SELECT COALESCE(MAX(Id), 0) AS n FROM T) INSERT INTO T (Id, V) SELECT n + 1, ? "
        "FROM last RETURNING Id + 0";
    EXPECT_THROW(Conn().RunOnPlansMadeAhead(), DbError);
    ASSERT_TRUE(Conn().PrepareAhead(insert));
    auto plans = [&] {
        const RecordSet rs = Conn().Query(
            "SELECT generic_plans, custom_plans FROM pg_prepared_statements WHERE statement LIKE 'WITH last AS%'");
        return std::pair{rs.Value(0, 0).AsInt(), rs.Value(0, 1).AsInt()};
    };
    auto mode = [&] { return Conn().Scalar("SELECT current_setting('plan_cache_mode')").AsString(); };
    if (IsPostgres()) {
        EXPECT_EQ(plans(), std::pair(1, 0)) << "made when prepared";
        EXPECT_EQ(mode(), "auto");
    }
    for (int v : {7, 8}) {
        const Traffic sent = Conn().Sent();
        TransactionGuard unit(Conn());
        Conn().RunOnPlansMadeAhead();
        QueryBatch last(Conn());
        const size_t inserted = last.Add(insert, {v});
        unit.Commit(last);
        EXPECT_EQ(last.Scalar(inserted).AsInt(), v - 6);
        if (IsPostgres()) {
            EXPECT_EQ((Conn().Sent() - sent).roundTrips, 1u);
        }
    }
    if (IsPostgres()) {
        EXPECT_EQ(plans(), std::pair(3, 0));
        EXPECT_EQ(mode(), "auto");
    }
    {
        TransactionGuard unit(Conn());
        Conn().Execute(insert, {9});
        unit.Commit();
    }
    if (IsPostgres()) {
        EXPECT_EQ(plans(), std::pair(3, 1)) << "a unit that does not keep them plans for the values";
    }
    EXPECT_EQ(Conn().Scalar("SELECT SUM(V) FROM T").AsInt(), 24);
}

// More statements than the cache keeps, inside one unit: those let go are deallocated
// along with later statements, never while a failed nested unit waits for its rollback.
TEST_P(Database, StatementsLetGoLeaveTheUnitWhole) {
    Conn().ExecuteDirect("CREATE TABLE T (Id INTEGER PRIMARY KEY, V INTEGER)");
    Conn().Execute("INSERT INTO T VALUES (1, 1)");
    TransactionGuard unit(Conn());
    for (int i = 0; i < 600; ++i) {
        ASSERT_EQ(Conn().Scalar("SELECT V + " + std::to_string(i) + " FROM T WHERE Id = ?", {1}).AsInt(), i + 1);
        if (i % 100 == 50) {
            TransactionGuard inner(Conn());
            EXPECT_THROW(Conn().Execute("INSERT INTO T VALUES (1, 1)"), DbError);  // duplicate key
        }
    }
    Conn().Execute("INSERT INTO T VALUES (2, 2)");
    unit.Commit();
    EXPECT_EQ(Conn().Scalar("SELECT SUM(V) FROM T").AsInt(), 3);
    if (IsPostgres()) {
        EXPECT_LE(Conn().Scalar("SELECT COUNT(*) FROM pg_prepared_statements").AsInt(),
                  int(Conn().CachedStatements()) + 1);
    }
    // A statement let go just before a read unit: its snapshot's BEGIN still comes first.
    for (int i = 0; i < 300; ++i) Conn().Scalar("SELECT " + std::to_string(i) + " + ?", {1});
    TransactionGuard read(Conn(), TxMode::Read);
    EXPECT_EQ(Conn().Scalar("SELECT V FROM T WHERE Id = ?", {2}).AsInt(), 2);
    read.Commit();
}

TEST_P(Database, WriteUnitsOfTwoSessionsTakeTurns) {
    Conn().ExecuteDirect("CREATE TABLE Counter (Id INTEGER PRIMARY KEY, N INTEGER)");
    Conn().Execute("INSERT INTO Counter VALUES (1, 0)");
    // Each session reads the number and writes it back one higher: a lost update would
    // show as a total below the number of increments.
    constexpr int kThreads = 4, kRounds = 25;
    std::vector<std::thread> threads;
    std::atomic<int> failures{0};
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&] {
            try {
                auto conn = OpenAnother();
                for (int i = 0; i < kRounds; ++i) {
                    TransactionGuard unit(*conn);
                    conn->LockForUnit("counter.n");
                    int n = conn->Scalar("SELECT N FROM Counter WHERE Id = 1").AsInt();
                    conn->Execute("UPDATE Counter SET N = ? WHERE Id = 1", {n + 1});
                    unit.Commit();
                }
            } catch (const std::exception& e) {
                ++failures;
                ADD_FAILURE() << e.what();
            }
        });
    for (auto& t : threads) t.join();
    EXPECT_EQ(failures, 0);
    EXPECT_EQ(Conn().Scalar("SELECT N FROM Counter").AsInt(), kThreads * kRounds);
}

TEST_P(Database, ReadUnitsSeeOneStateThroughout) {
    Conn().ExecuteDirect("CREATE TABLE Head (Id INTEGER PRIMARY KEY, Total INTEGER)");
    Conn().ExecuteDirect("CREATE TABLE Line (Id INTEGER PRIMARY KEY, V INTEGER)");
    Conn().Execute("INSERT INTO Head VALUES (1, 10)");
    Conn().Execute("INSERT INTO Line VALUES (1, 10)");
    auto other = OpenAnother();
    {
        TransactionGuard read(Conn(), TxMode::Read);
        EXPECT_EQ(Conn().Scalar("SELECT Total FROM Head").AsInt(), 10);
        // Another session commits a new state between the two reads.
        TransactionGuard write(*other);
        other->Execute("UPDATE Head SET Total = 20");
        other->Execute("UPDATE Line SET V = 20");
        write.Commit();
        EXPECT_EQ(Conn().Scalar("SELECT V FROM Line").AsInt(), 10);
        read.Commit();
    }
    EXPECT_EQ(Conn().Scalar("SELECT V FROM Line").AsInt(), 20);
}

TEST_P(Database, MetadataOfTablesAndColumns) {
    CreateTypesTable();
    Conn().ExecuteDirect(
        std::string("CREATE TABLE Logs (P_Id ") +
        (IsPostgres() ? "INTEGER GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY" : "INTEGER PRIMARY KEY AUTOINCREMENT") +
        ", Note VARCHAR(30) NOT NULL DEFAULT 'x')");
    EXPECT_TRUE(Conn().TableExists("KINDS"));
    EXPECT_TRUE(Conn().TableExists("logs"));
    EXPECT_FALSE(Conn().TableExists("Nothing"));
    EXPECT_TRUE(Conn().ColumnExists("kinds", "AMOUNT"));
    EXPECT_FALSE(Conn().ColumnExists("kinds", "Nope"));
    EXPECT_TRUE(Conn().Columns("Nothing").empty());

    std::vector<ColumnInfo> kinds = Conn().Columns("Kinds");
    ASSERT_EQ(kinds.size(), 7u);
    const FieldType expected[] = {FieldType::Integer, FieldType::Int64, FieldType::Float, FieldType::Money,
                                  FieldType::Text,    FieldType::Flag,  FieldType::Blob};
    for (size_t i = 0; i < kinds.size(); ++i) EXPECT_EQ(kinds[i].type, expected[i]) << kinds[i].name;
    EXPECT_TRUE(kinds[0].primaryKey);
    EXPECT_FALSE(kinds[1].primaryKey);
    EXPECT_EQ(kinds[4].size, 20);

    std::vector<ColumnInfo> logs = Conn().Columns("Logs");
    ASSERT_EQ(logs.size(), 2u);
    EXPECT_TRUE(logs[0].autoIncrement);
    EXPECT_TRUE(logs[1].notNull);
    EXPECT_TRUE(logs[1].hasDefault);
    EXPECT_FALSE(logs[1].autoIncrement);
}

TEST_P(Database, CachedStatementsFollowSchemaChanges) {
    Conn().ExecuteDirect("CREATE TABLE T (Id INTEGER PRIMARY KEY)");
    Conn().Execute("INSERT INTO T VALUES (1)");
    const size_t before = Conn().CachedStatements();
    for (int i = 0; i < 3; ++i) Conn().Query("SELECT * FROM T WHERE Id = ?", {1});
    EXPECT_EQ(Conn().CachedStatements(), before + 1);
    Conn().ExecuteDirect("ALTER TABLE T ADD COLUMN Name VARCHAR(10)");
    RecordSet rs = Conn().Query("SELECT * FROM T WHERE Id = ?", {1});
    EXPECT_EQ(rs.FieldCount(), 2);
    // Another session changes the table under this session's cached statement.
    OpenAnother()->ExecuteDirect("ALTER TABLE T ADD COLUMN Qty INTEGER");
    rs = Conn().Query("SELECT * FROM T WHERE Id = ?", {1});
    ASSERT_EQ(rs.FieldCount(), 3);
    EXPECT_EQ(rs.Field(2).type, FieldType::Integer);
    // The same columns with another type: the statement's rows are read by the new one.
    if (IsPostgres()) {
        OpenAnother()->ExecuteDirect("ALTER TABLE T ALTER COLUMN Qty TYPE NUMERIC(19,4)");
        Conn().Execute("UPDATE T SET Qty = ? WHERE Id = ?", {Currency::Parse("2.5").value(), 1});
        rs = Conn().Query("SELECT * FROM T WHERE Id = ?", {1});
        ASSERT_EQ(rs.FieldCount(), 3);
        EXPECT_EQ(rs.Field(2).type, FieldType::Money);
        EXPECT_EQ(rs.Value(0, 2).AsCurrency(), Currency::Parse("2.5").value());
    }
}

TEST(SqliteDatabase, IsDurableAndWaitsForLocks) {
    tallyra::testing::TestDatabase database(tallyra::testing::EngineParam::Sqlite);
    auto conn = database.Connect();
    EXPECT_EQ(conn->Scalar("PRAGMA journal_mode"), Variant("wal"));
    EXPECT_EQ(conn->Scalar("PRAGMA synchronous").AsInt(), 2);  // FULL
    EXPECT_EQ(conn->Scalar("PRAGMA temp_store").AsInt(), 2);   // MEMORY: scratch off the disk
    conn->ExecuteDirect("CREATE TABLE T (Id INTEGER)");

    ConnectParams quick = database.Params();
    quick.busyTimeoutMs = 50;
    auto other = Connection::Open(quick);
    TransactionGuard writer(*conn);  // BEGIN IMMEDIATE takes the write lock now
    EXPECT_THROW(TransactionGuard blocked(*other), DbError);
    EXPECT_EQ(other->Scalar("SELECT COUNT(*) FROM T").AsInt(), 0);  // readers go on
    writer.Rollback();
    TransactionGuard second(*other);
    second.Commit();
}

// A file whose tables carry figures (ANALYZE run on it) plans a lookup from a list it cannot
// size as the file without figures does, by the index alone: a Bloom filter there reads the
// whole table at every statement.
TEST(SqliteDatabase, AFileWithFiguresReadsALookupByItsIndexAlone) {
    tallyra::testing::TestDatabase database(tallyra::testing::EngineParam::Sqlite);
    auto conn = database.Connect();
    conn->ExecuteDirect(
        "CREATE TABLE Lines (Id INTEGER PRIMARY KEY, Item VARCHAR(15), Batch INTEGER, Qty NUMERIC); "
        "CREATE INDEX ix_Lines ON Lines (Item, Batch); "
        "WITH RECURSIVE n (i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 20000) "
        "INSERT INTO Lines (Item, Batch, Qty) SELECT 'I' || (i % 500), 0, 1 FROM n; ANALYZE");
    const std::string lookup =
        "WITH RECURSIVE holders (item, depth) AS (SELECT 'I7', 0 UNION ALL SELECT h.item, h.depth + 1 FROM holders "
        "h WHERE h.depth < 0) SELECT SUM(l.Qty) FROM holders h CROSS JOIN Lines l WHERE l.Item = h.item AND "
        "l.Batch = 0";
    const RecordSet plan = conn->Query("EXPLAIN QUERY PLAN " + lookup);
    std::string steps;
    for (size_t r = 0; r < plan.RowCount(); ++r) steps += plan.Value(r, 3).AsString() + "\n";
    EXPECT_EQ(steps.find("BLOOM"), std::string::npos) << steps;
    EXPECT_NE(steps.find("USING INDEX ix_Lines"), std::string::npos) << steps;
    EXPECT_EQ(conn->Scalar(lookup).AsInt(), 40);
}

// A column without a declared type may hold values of several storage classes on the file
// database: it takes the type that holds all of its values (whole numbers, then fractions,
// then texts), whichever row comes first, and no value is rounded or lost on the way.
TEST(SqliteDatabase, UndeclaredColumnsTakeTheTypeThatHoldsEveryValue) {
    tallyra::testing::TestDatabase database(tallyra::testing::EngineParam::Sqlite);
    auto conn = database.Connect();
    conn->ExecuteDirect("CREATE TABLE T (Id INTEGER PRIMARY KEY, Loose)");
    conn->ExecuteDirect(
        "INSERT INTO T VALUES (1, 7); INSERT INTO T VALUES (2, 2.5); INSERT INTO T VALUES (3, 'seven'); "
        "INSERT INTO T VALUES (4, NULL); INSERT INTO T VALUES (5, x'00ff')");
    struct Case {
        const char* ids;
        FieldType type;
        std::vector<Variant> values;  // in ascending order of Id
    };
    const Case cases[] = {
        {"1, 4", FieldType::Int64, {int64_t(7), Variant::Null()}},
        {"1, 2, 4", FieldType::Float, {7.0, 2.5, Variant::Null()}},
        {"1, 2, 3", FieldType::Text, {"7", "2.5", "seven"}},
        {"4", FieldType::Text, {Variant::Null()}},
        {"4, 5", FieldType::Blob, {Variant::Null(), Blob{0, 255}}},
    };
    for (const Case& c : cases) {
        for (const char* order : {"ASC", "DESC"}) {
            SCOPED_TRACE(std::string(c.ids) + " " + order);
            RecordSet rs =
                conn->Query(std::string("SELECT Loose FROM T WHERE Id IN (") + c.ids + ") ORDER BY Id " + order);
            ASSERT_EQ(rs.RowCount(), c.values.size());
            EXPECT_STREQ(FieldTypeName(rs.Field(0).type), FieldTypeName(c.type));
            for (size_t r = 0; r < rs.RowCount(); ++r)
                EXPECT_EQ(Shown(rs.Value(r, 0)),
                          Shown(c.values[std::string(order) == "ASC" ? r : c.values.size() - 1 - r]))
                    << "row " << r;
        }
    }
    // Declared columns read as declared, whatever the value stored in them.
    conn->ExecuteDirect("CREATE TABLE D (Id INTEGER PRIMARY KEY, Amount MONEY, Active BIT)");
    conn->ExecuteDirect("INSERT INTO D VALUES (1, 3, 1); INSERT INTO D VALUES (2, 3.25, 0)");
    RecordSet declared = conn->Query("SELECT Id, Amount, Active FROM D ORDER BY Id");
    const std::vector<std::vector<std::string>> shown{{"integer 1", "money 3", "flag true"},
                                                      {"integer 2", "money 3.25", "flag false"}};
    for (size_t r = 0; r < shown.size(); ++r)
        for (int f = 0; f < 3; ++f) EXPECT_EQ(Shown(declared.Value(r, f)), shown[r][size_t(f)]);
}

TEST(PostgresDatabase, OpensFromKeywordsOnly) {
    ConnectParams p = ConnectParams::PostgresFromKeywordString("host=/tmp/x user=someone dbname='my db'");
    EXPECT_EQ(p.Keyword("dbname"), "my db");
    EXPECT_EQ(p.Keyword("USER"), "someone");
    EXPECT_THROW(ConnectParams::PostgresFromKeywordString("host=/tmp/x user"), DbError);
    if (!tallyra::testing::TestDatabase::Available(tallyra::testing::EngineParam::Postgres))
        GTEST_SKIP() << "no PostgreSQL cluster";
    // A database name that would break a spliced connection string is just a name here.
    ConnectParams odd = ConnectParams::PostgresFromKeywordString(tallyra::testing::PgClusterKeywords());
    odd.SetKeyword("dbname", "x' host=elsewhere");
    try {
        Connection::Open(odd);
        FAIL() << "opened a database that does not exist";
    } catch (const DbError& e) {
        EXPECT_NE(std::string(e.what()).find("x' host=elsewhere"), std::string::npos) << e.what();
    }
}

TALLYRA_DB_ENGINES(Database);

}  // namespace
