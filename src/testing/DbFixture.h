#pragma once
// Database tests run one body on both engines. Derive the test class from DbTest, write
// TEST_P bodies against Conn() (or ConnectParams() to open more connections to the same
// database), and instantiate the suite with TALLYRA_DB_ENGINES:
//
//     class StockPosting : public tallyra::testing::DbTest {};
//     TEST_P(StockPosting, RefusesNegativeStock) {
//         Conn().ExecuteDirect("CREATE TABLE t (id INTEGER PRIMARY KEY, qty NUMERIC(19,4))");
//         ...
//     }
//     TALLYRA_DB_ENGINES(StockPosting);
//
// Every test gets a fresh, empty database: a SQLite file in a temporary folder, or a
// PostgreSQL database created with a unique name in the cluster named by the TALLYRA_PG
// environment variable (a libpq keyword string; ./test.sh starts a throwaway cluster and
// sets it) and dropped afterwards. Without TALLYRA_PG the PostgreSQL case is skipped, so
// the SQLite half runs alone on a machine without PostgreSQL.
//
// Flags on PostgreSQL are SMALLINT columns of the domain "flag"; a test that declares its
// own tables with flags calls CreateFlagDomain() first (the real schema creates it).
//
// Fixtures that need a database without deriving from DbTest (a session, a screen) use
// TestDatabase directly.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/db/Connection.h"
#include "testing/TempDir.h"

namespace tallyra::testing {

enum class EngineParam { Sqlite, Postgres };

db::EngineType ToEngineType(EngineParam engine);
// "Sqlite" / "Postgres": the suffix of the test names.
std::string EngineParamName(const ::testing::TestParamInfo<EngineParam>& info);
// The PostgreSQL cluster of the test run, or "" when there is none.
std::string PgClusterKeywords();

// A fresh empty database of one engine, removed with the object. Throws DbError when it
// cannot be made; Available() tells beforehand whether the engine can be tested here.
class TestDatabase {
public:
    explicit TestDatabase(EngineParam engine);
    // A copy of another database of the same engine (a template made once per test
    // executable); nothing may be connected to the original while it is copied.
    TestDatabase(EngineParam engine, const TestDatabase& original);
    ~TestDatabase();
    TestDatabase(const TestDatabase&) = delete;
    TestDatabase& operator=(const TestDatabase&) = delete;

    static bool Available(EngineParam engine);
    EngineParam Engine() const { return engine_; }
    // What opens a connection to this database (give it to the layer under test).
    const db::ConnectParams& Params() const { return params_; }
    std::unique_ptr<db::Connection> Connect() const { return db::Connection::Open(params_); }

private:
    EngineParam engine_;
    db::ConnectParams params_;
    std::unique_ptr<TempDir> folder_;  // SQLite
    std::string pgName_;               // PostgreSQL
};

class DbTest : public ::testing::TestWithParam<EngineParam> {
protected:
    void SetUp() override;
    void TearDown() override;

    db::Connection& Conn() { return *conn_; }
    const db::ConnectParams& ConnectParams() const { return database_->Params(); }
    std::unique_ptr<db::Connection> OpenAnother() const { return database_->Connect(); }
    db::EngineType Engine() const { return ToEngineType(GetParam()); }
    bool IsPostgres() const { return GetParam() == EngineParam::Postgres; }
    // "CREATE DOMAIN flag AS SMALLINT" on PostgreSQL; nothing on SQLite, which keeps the
    // declared name FLAG as it is.
    void CreateFlagDomain();

private:
    std::unique_ptr<TestDatabase> database_;
    std::unique_ptr<db::Connection> conn_;
};

}  // namespace tallyra::testing

#define TALLYRA_DB_ENGINES(Suite)                                                                              \
    INSTANTIATE_TEST_SUITE_P(                                                                                  \
        Engines, Suite,                                                                                        \
        ::testing::Values(::tallyra::testing::EngineParam::Sqlite, ::tallyra::testing::EngineParam::Postgres), \
        ::tallyra::testing::EngineParamName)
