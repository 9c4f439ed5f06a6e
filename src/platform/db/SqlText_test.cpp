/*
 * Checks the SQL text routines and the reading of declared column types by comparing results with
 * fixed expectations. No database is opened, so the engine is just an argument to SqlLiteral. The
 * splitting and type tests run through tables of cases, and a new case is one more row there.
 */
#include "platform/db/SqlText.h"

#include <gtest/gtest.h>

using namespace tallyra;
using namespace tallyra::db;

TEST(SqlText, SplitsOnlyOutsideQuotesAndComments) {
    struct Case {
        const char* batch;
        std::vector<std::string> statements;
    };
    const Case cases[] = {
        {"insert into t values (1);  ;  update t set a = 2", {"insert into t values (1)", "update t set a = 2"}},
        {"insert into t values ('a;b'); select 1", {"insert into t values ('a;b')", "select 1"}},
        {"insert into t values ('it''s; fine')", {"insert into t values ('it''s; fine')"}},
        {"select \"odd;name\" from t", {"select \"odd;name\" from t"}},
        {"select 1 -- a; comment\n; select 2", {"select 1 -- a; comment", "select 2"}},
        {"select /* a; /* nested; */ b; */ 1; select 2", {"select /* a; /* nested; */ b; */ 1", "select 2"}},
        {"do $body$ begin perform 1; end $body$; select 3", {"do $body$ begin perform 1; end $body$", "select 3"}},
        {"select E'a\\';b'; select 4", {"select E'a\\';b'", "select 4"}},
        {"  ;;  \n ; -- only a comment\n", {}},
        {"", {}},
    };
    // The batch is printed on a mismatch, since the loop's line alone would not tell which row
    // failed.
    for (const Case& c : cases) EXPECT_EQ(SplitStatements(c.batch), c.statements) << c.batch;
}

TEST(SqlText, PlaceholdersAreNumberedOutsideQuotes) {
    // Five question marks stand in the text, but those in the literal, the quoted name and the
    // comment do not count, which leaves 2.
    EXPECT_EQ(CountPlaceholders("select '?', \"?\" from t where a = ? and b = ? -- ?"), 2);
    EXPECT_EQ(NumberPlaceholders("update t set a = ?, b = '?' where c = ? /* ? */"),
              "update t set a = $1, b = '?' where c = $2 /* ? */");
    // A dollar quote hides its "?" as well, so numbering starts at the one after it.
    EXPECT_EQ(NumberPlaceholders("select $$?$$, ?"), "select $$?$$, $1");
}

TEST(SqlText, QuotingAndLiterals) {
    EXPECT_EQ(QuoteText("O'Brien"), "'O''Brien'");
    EXPECT_EQ(QuoteText("x'; drop table t; --"), "'x''; drop table t; --'");
    // The length 3 is given because a string built from the bare literal would end at the NUL and
    // never hold it.
    EXPECT_THROW(QuoteText(std::string("a\0b", 3)), DbError);
    EXPECT_EQ(SqlLiteral(EngineType::Sqlite, Variant::Null()), "NULL");
    EXPECT_EQ(SqlLiteral(EngineType::Sqlite, Variant()), "NULL");
    EXPECT_EQ(SqlLiteral(EngineType::Postgres, true), "1");
    EXPECT_EQ(SqlLiteral(EngineType::Postgres, false), "0");
    // A raw currency value carries four decimals, so -12345 stands for -1.2345.
    EXPECT_EQ(SqlLiteral(EngineType::Sqlite, Currency::FromRaw(-12345)), "-1.2345");
    EXPECT_EQ(SqlLiteral(EngineType::Sqlite, 0.1), "0.1");
    EXPECT_EQ(SqlLiteral(EngineType::Sqlite, std::numeric_limits<double>::infinity()), "NULL");
    EXPECT_EQ(SqlLiteral(EngineType::Sqlite, Blob{0x01, 0xAB}), "X'01AB'");
    // The doubled backslash is C++ escaping; the SQL holds a single one.
    EXPECT_EQ(SqlLiteral(EngineType::Postgres, Blob{0x01, 0xAB}), "'\\x01AB'::bytea");
    EXPECT_TRUE(IsSchemaChange("  -- note\n alter table t add x int"));
    EXPECT_FALSE(IsSchemaChange("select 'create'"));
}

TEST(SqlText, DeclaredTypes) {
    struct Case {
        const char* declared;
        FieldType type;
    };
    // Upper and lower case spellings are mixed on purpose of coverage, and a size in brackets does
    // not alter the kind, except that numeric(19,4) is expected as Money. TINYINT is a Flag while
    // smallint is an Integer. An empty declaration and a timestamp both give Text.
    const Case cases[] = {
        {"MONEY", FieldType::Money},
        {"numeric(19,4)", FieldType::Money},
        {"BIT", FieldType::Flag},
        {"TINYINT", FieldType::Flag},
        {"flag", FieldType::Flag},
        {"boolean", FieldType::Flag},
        {"FLOAT", FieldType::Float},
        {"double precision", FieldType::Float},
        {"REAL", FieldType::Float},
        {"INTEGER", FieldType::Integer},
        {"smallint", FieldType::Integer},
        {"BIGINT", FieldType::Int64},
        {"VARCHAR(15)", FieldType::Text},
        {"character varying(50)", FieldType::Text},
        {"TEXT", FieldType::Text},
        {"BLOB", FieldType::Blob},
        {"bytea", FieldType::Blob},
        {"IMAGE", FieldType::Blob},
        {"", FieldType::Text},
        {"timestamp without time zone", FieldType::Text},
    };
    for (const Case& c : cases) EXPECT_EQ(FieldTypeFromDeclared(c.declared), c.type) << c.declared;
    EXPECT_EQ(TextSizeFromDeclared("VARCHAR(15)"), 15);
    EXPECT_EQ(TextSizeFromDeclared("character varying(50)"), 50);
    // A type declared without a length gives 0.
    EXPECT_EQ(TextSizeFromDeclared("TEXT"), 0);
}
