/*
 * Makes a throwaway database for a test and removes it again. On SQLite that is a file in a folder
 * of its own; on PostgreSQL the cluster's keywords open an admin connection that creates the
 * database, and then, with dbname changed, serve for the test's own connections. pgName_ is set on
 * PostgreSQL alone and tells the destructor what to drop. DbTest connects in SetUp, and TearDown
 * closes that connection before the database goes.
 */
#include "testing/DbFixture.h"

#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <cstdlib>
#include <random>

namespace tallyra::testing {
namespace {

std::string UniqueDatabaseName() {
    static std::atomic<unsigned> counter{0};
    std::random_device random;
    // The process id keeps runs side by side apart, the counter the databases of one process, and
    // the random part runs that meet the same id again.
    return "tallyra_test_" + std::to_string(getpid()) + "_" + std::to_string(++counter) + "_" +
           std::to_string(random() % 1000000);
}

}  // namespace

db::EngineType ToEngineType(EngineParam engine) {
    return engine == EngineParam::Postgres ? db::EngineType::Postgres : db::EngineType::Sqlite;
}

std::string EngineParamName(const ::testing::TestParamInfo<EngineParam>& info) {
    return info.param == EngineParam::Postgres ? "Postgres" : "Sqlite";
}

std::string PgClusterKeywords() {
    const char* value = std::getenv("TALLYRA_PG");
    return value ? value : "";
}

bool TestDatabase::Available(EngineParam engine) {
    return engine == EngineParam::Sqlite || !PgClusterKeywords().empty();
}

TestDatabase::TestDatabase(EngineParam engine) : engine_(engine) {
    if (engine == EngineParam::Sqlite) {
        folder_ = std::make_unique<TempDir>();
        params_ = db::ConnectParams::Sqlite((folder_->path() / "test.db").string());
        return;
    }
    const std::string cluster = PgClusterKeywords();
    if (cluster.empty()) throw db::DbError("TALLYRA_PG is not set: no PostgreSQL cluster to test on");
    db::ConnectParams admin = db::ConnectParams::PostgresFromKeywordString(cluster);
    // The name is made here from digits and letters only, so it may stand in the text.
    std::string name = UniqueDatabaseName();
    // PostgreSQL lets a copy of template0 take another encoding than the template's own, so UTF8
    // holds whatever the cluster's default is.
    db::Connection::Open(admin)->ExecuteDirect("CREATE DATABASE " + name + " TEMPLATE template0 ENCODING 'UTF8'");
    pgName_ = name;
    params_ = admin;
    params_.SetKeyword("dbname", name);
}

TestDatabase::TestDatabase(EngineParam engine, const TestDatabase& original) : engine_(engine) {
    if (engine != original.engine_) throw db::DbError("A test database copies only a database of its own engine");
    if (engine == EngineParam::Sqlite) {
        folder_ = std::make_unique<TempDir>();
        params_ = db::ConnectParams::Sqlite((folder_->path() / "test.db").string());
        // In WAL mode committed pages may still be only in the -wal file, so test.db alone could
        // lack them; a file that does not exist is passed over.
        for (const char* suffix : {"", "-wal", "-shm"}) {
            std::filesystem::path from = original.params_.path + suffix;
            if (std::filesystem::exists(from)) std::filesystem::copy_file(from, params_.path + suffix);
        }
        return;
    }
    db::ConnectParams admin = db::ConnectParams::PostgresFromKeywordString(PgClusterKeywords());
    std::string name = UniqueDatabaseName();
    db::Connection::Open(admin)->ExecuteDirect("CREATE DATABASE " + name + " TEMPLATE " + original.pgName_);
    pgName_ = name;
    params_ = admin;
    params_.SetKeyword("dbname", name);
}

TestDatabase::~TestDatabase() {
    if (pgName_.empty()) return;
    try {
        db::ConnectParams admin = db::ConnectParams::PostgresFromKeywordString(PgClusterKeywords());
        // FORCE ends sessions still connected to the database, which would otherwise make the drop
        // fail.
        db::Connection::Open(admin)->ExecuteDirect("DROP DATABASE IF EXISTS " + pgName_ + " WITH (FORCE)");
    } catch (const std::exception& e) {
        ADD_FAILURE() << "Could not drop the test database " << pgName_ << ": " << e.what();
    }
}

void DbTest::SetUp() {
    // GTEST_SKIP returns from SetUp, so a skipped case has neither database nor connection;
    // TearDown still runs and resets empty pointers.
    if (!TestDatabase::Available(GetParam())) GTEST_SKIP() << "TALLYRA_PG is not set: PostgreSQL case skipped";
    database_ = std::make_unique<TestDatabase>(GetParam());
    conn_ = database_->Connect();
}

void DbTest::TearDown() {
    conn_.reset();
    database_.reset();
}

void DbTest::CreateFlagDomain() {
    if (IsPostgres()) Conn().ExecuteDirect("CREATE DOMAIN flag AS SMALLINT");
}

}  // namespace tallyra::testing
