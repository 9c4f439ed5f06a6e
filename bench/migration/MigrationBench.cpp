// Migrating 1,000,000 Trans_b rows from a file database into a new server database and into
// a new file database, verification included, beside the engines' own fastest way to take
// the same rows: COPY into PostgreSQL and one prepared INSERT into SQLite, fed by a raw
// sqlite3 read. Peak memory (the process's high-water mark) is reported after each case;
// it should not grow with the row count.
//
//     bench/migration/run.sh                    starts a throwaway cluster of its own
//     BENCH_ROWS=100000 bench/migration/run.sh  a smaller table
#include <benchmark/benchmark.h>
#include <libpq-fe.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "../BenchDatabases.h"
#include "../SmallForm.h"
#include "lib/Tx11AdoConnection.h"
#include "platform/db/Connection.h"
#include "platform/db/Transaction.h"
#include "shell/OrvinAdoConnection.h"
#include "schema/Schema.h"
#include "schema/SchemaCreation.h"
#include "schema/SchemaScript.h"

using namespace tallyra;

namespace {

// BENCH_ROWS wins over the built-in sizes, and text that atoi cannot read as a number gives 0
// rows. Setup fills the source once, while the cases call this again for their rows counter.
int Rows() {
    const char* n = std::getenv("BENCH_ROWS");
    return n ? std::atoi(n) : bench::Sized(1000000, 10000);
}

// The 17 columns in the one order that the filling INSERT, the raw SELECT, the COPY and the
// prepared INSERT share. Adding or moving a column means changing the placeholder lists and both
// loops to 17 as well.
const char* kColumns =
    "Store_id, Trans_type, Trans_id, Row_id, Item_id, Batch_id, Trans_date, Exp_date, Unit_id, Unit_qty, Qty, "
    "Qty_in, Qty_out, Cost, Price, Deleted, TaxAmount";

// Linux gives ru_maxrss in kilobytes. The mark never falls within a process, so a case's figure
// also covers the source's filling and the cases run before it.
double PeakMegabytes() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_maxrss) / 1024.0;
}

struct Setup {
    std::filesystem::path dir;
    std::filesystem::path source;
    TConfigFiles files;
    std::string pgKeywords;
    TServerLogin login;

    Setup() {
        dir = bench::RunFolder("tallyra-migration-bench");
        std::filesystem::create_directories(dir / "files");
        files = {dir / "files", dir / "TallyraWeb.ini"};
        source = dir / "Old.db";
        if (const char* pg = std::getenv("TALLYRA_PG")) {
            pgKeywords = pg;
            const db::ConnectParams p = db::ConnectParams::PostgresFromKeywordString(pg);
            login.ServerName = p.Keyword("host") + (p.Keyword("port").empty() ? "" : ":" + p.Keyword("port"));
            login.SQLUsr = p.Keyword("user");
            login.SQlpasswrd = p.Keyword("password");
        }
        auto conn = db::Connection::Open(db::ConnectParams::Sqlite(source.string()));
        schema::CreateSchema(*conn);
        db::TransactionGuard unit(*conn);
        const std::string insert = std::string("INSERT INTO Trans_b (") + kColumns +
                                   ") VALUES (?, ?, ?, ?, ?, 0, 20240101, 0, 1, 1, ?, ?, 0, ?, ?, ?, ?)";
        const int rows = Rows();
        // Ten rows make one Trans_id, so Trans_id and Row_id together never repeat. Row 123456
        // gets store 16, Trans_id 12345, Row_id 6, ITEM3456 and a raw Qty of 67872 (4567872 %
        // 1000000 - 500000). The product is taken in 64 bits because i * 37 would pass the int
        // range above some 58 million rows.
        for (int i = 0; i < rows; ++i) {
            conn->Execute(insert, {i % 20, 1, i / 10, i % 10, "ITEM" + std::to_string(i % 5000),
                                   Currency::FromRaw(int64_t(i) * 37 % 1000000 - 500000), Currency(i % 100),
                                   Currency::FromRaw(12345), Currency::FromRaw(99999), i % 7 == 0 ? 1 : 0,
                                   double(i % 13) / 8});
        }
        unit.Commit();
    }
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    ~Setup() {
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
};

// The source is built on the first call and removed at normal exit. Each case calls this before
// its loop, which keeps the filling out of the timing.
Setup& Shared() {
    static Setup s;
    return s;
}

// Connects through the database named in TALLYRA_PG, since PostgreSQL cannot drop the database a
// session is connected to. FORCE ends sessions still open on the target, which would otherwise
// make the drop fail.
void DropServerDatabase(const std::string& name) {
    auto admin = db::Connection::Open(db::ConnectParams::PostgresFromKeywordString(Shared().pgKeywords));
    admin->ExecuteDirect("DROP DATABASE IF EXISTS " + name + " WITH (FORCE)");
}

// The real Trans_b with its indexes, as a new server database has it.
void CreateTransB(PGconn* pg) {
    PQclear(PQexec(pg, "CREATE DOMAIN flag AS SMALLINT"));
    for (const std::string& sql :
         schema::CreateTableWithIndexes(*schema::FindTable("Trans_b"), db::EngineType::Postgres))
        PQclear(PQexec(pg, sql.c_str()));
}

// The seconds between the migration's "Start Filling table Trans_b" and its verification:
// the copy phase of the one big table.
struct CopyPhase {
    // Both start at the clock's epoch, so Seconds gives 0 if neither log line was seen.
    std::chrono::steady_clock::time_point start, end;
    void Watch(TOrvinAdoConnection& manager) {
        // The observer holds a pointer to this object, which must outlive the manager's logging;
        // the cases declare the phase outside their loop for that. The lines are compared whole,
        // so rewording either message in the migration stops the measurement without an error.
        manager.LogObserver = [this](const std::string& line) {
            if (line == "Start Filling table Trans_b") start = std::chrono::steady_clock::now();
            if (line == "Verifying table Trans_b") end = std::chrono::steady_clock::now();
        };
    }
    double Seconds() const { return std::chrono::duration<double>(end - start).count(); }
};

void BM_MigrateToServer(benchmark::State& state) {
    Setup& s = Shared();
    if (s.pgKeywords.empty()) return state.SkipWithError("TALLYRA_PG is not set");
    CopyPhase phase;
    for (auto _ : state) {
        state.PauseTiming();
        // A database left by an earlier run has to go first, because the migration is to create it
        // anew.
        DropServerDatabase("bench_migrated");
        Tx11AdoConnection session;
        TOrvinAdoConnection manager(session, s.files, false, TSetupRequester{"127.0.0.1", ""});
        TMMConnectionSettings target(s.files);
        // The administrator the operator names for the new database (a migration adds none without one).
        target.AdminUserName = "admin";
        target.AdminUserPass = "Bench-admin-1";
        // With this engine type the target is the PostgreSQL server of TALLYRA_PG, whose address
        // and login Setup took apart.
        target.EngineType = etSQLServer;
        target.DatabaseName = "bench_migrated";
        target.ServerName = s.login.ServerName;
        target.SQLUsr = s.login.SQLUsr;
        target.SQlpasswrd = s.login.SQlpasswrd;
        TMigrationSource from;
        from.file = s.source;
        phase.Watch(manager);
        state.ResumeTiming();
        if (!manager.MigrateAccessToSQL(target, from)) state.SkipWithError("the migration failed");
    }
    state.counters["rows"] = Rows();
    state.counters["copy_s"] = phase.Seconds();
    state.counters["peak_MB"] = PeakMegabytes();
    DropServerDatabase("bench_migrated");
}

void BM_MigrateToFile(benchmark::State& state) {
    Setup& s = Shared();
    CopyPhase phase;
    for (auto _ : state) {
        state.PauseTiming();
        // This path must match the DataPath and DatabaseName set below, or an earlier run's result
        // would stay in the way.
        std::filesystem::remove(s.files.filesFolder / "Migrated.db");
        Tx11AdoConnection session;
        TOrvinAdoConnection manager(session, s.files, false, TSetupRequester{"127.0.0.1", ""});
        TMMConnectionSettings target(s.files);
        // The administrator the operator names for the new database (a migration adds none without one).
        target.AdminUserName = "admin";
        target.AdminUserPass = "Bench-admin-1";
        target.EngineType = etAccess;
        target.DataPath = s.files.filesFolder.string() + "/";
        target.DatabaseName = "Migrated";
        TMigrationSource from;
        from.file = s.source;
        phase.Watch(manager);
        state.ResumeTiming();
        // The source comes first here and the target second, the reverse of MigrateAccessToSQL.
        if (!manager.MigrateAccessToNewAccess(from, target)) state.SkipWithError("the migration failed");
    }
    state.counters["rows"] = Rows();
    state.counters["copy_s"] = phase.Seconds();
    state.counters["peak_MB"] = PeakMegabytes();
}

// The same rows read with sqlite3 by hand, written by the engine's own fastest path.
template <typename Write>
void ReadRaw(Write write) {
    // Rows are handed over one at a time from the live statement, so memory does not grow with the
    // table. Text pointers taken from it last only until the next step, so the callback must copy
    // or bind them at once.
    sqlite3* db = nullptr;
    sqlite3_open_v2(Shared().source.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(db, (std::string("SELECT ") + kColumns + " FROM Trans_b").c_str(), -1, &stmt, nullptr);
    while (sqlite3_step(stmt) == SQLITE_ROW) write(stmt);
    sqlite3_finalize(stmt);
    sqlite3_close(db);
}

void BM_RawCopyIntoServer(benchmark::State& state) {
    Setup& s = Shared();
    if (s.pgKeywords.empty()) return state.SkipWithError("TALLYRA_PG is not set");
    for (auto _ : state) {
        state.PauseTiming();
        PGconn* pg = PQconnectdb(s.pgKeywords.c_str());
        PQclear(PQexec(pg, "DROP DATABASE IF EXISTS bench_raw"));
        PQclear(PQexec(pg, "CREATE DATABASE bench_raw"));
        PQfinish(pg);
        // libpq lets the later of two equal keywords win, so the appended dbname replaces the one
        // in TALLYRA_PG. This needs the keyword=value form, not a URI.
        pg = PQconnectdb((s.pgKeywords + " dbname=bench_raw").c_str());
        CreateTransB(pg);
        state.ResumeTiming();
        PQclear(PQexec(pg, "BEGIN"));
        PQclear(PQexec(pg, (std::string("COPY Trans_b (") + kColumns + ") FROM STDIN").c_str()));
        std::string buffer;
        ReadRaw([&](sqlite3_stmt* stmt) {
            // COPY's text format: tabs between columns, \N for null, a newline after each row.
            // Nothing is escaped, which holds only while the source texts contain no tab, newline
            // or backslash, as with "ITEM" and a number.
            for (int i = 0; i < 17; ++i) {
                if (i) buffer += '\t';
                const char* t = reinterpret_cast<const char*>(sqlite3_column_text(stmt, i));
                buffer += t ? t : "\\N";
            }
            buffer += '\n';
            // Tested after a whole row, so the buffer passes 64 KiB by less than one row before it
            // is sent.
            if (buffer.size() > 65536) {
                PQputCopyData(pg, buffer.data(), int(buffer.size()));
                buffer.clear();
            }
        });
        PQputCopyData(pg, buffer.data(), int(buffer.size()));
        // A null message ends the COPY normally. Its results must then be read until null before
        // the connection accepts the COMMIT.
        PQputCopyEnd(pg, nullptr);
        while (PGresult* r = PQgetResult(pg)) PQclear(r);
        PQclear(PQexec(pg, "COMMIT"));
        state.PauseTiming();
        PQfinish(pg);
        pg = PQconnectdb(s.pgKeywords.c_str());
        PQclear(PQexec(pg, "DROP DATABASE bench_raw"));
        PQfinish(pg);
        state.ResumeTiming();
    }
    state.counters["rows"] = Rows();
}

void BM_RawInsertIntoFile(benchmark::State& state) {
    Setup& s = Shared();
    for (auto _ : state) {
        state.PauseTiming();
        const std::filesystem::path file = s.dir / "raw.db";
        std::filesystem::remove(file);
        sqlite3* out = nullptr;
        sqlite3_open(file.c_str(), &out);
        // These come before the transaction, inside which the journal mode and synchronous setting
        // cannot be changed. A negative cache_size counts KiB, so this is 64 MiB.
        sqlite3_exec(out, "PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL; PRAGMA cache_size = -65536", nullptr,
                     nullptr, nullptr);
        for (const std::string& sql :
             schema::CreateTableWithIndexes(*schema::FindTable("Trans_b"), db::EngineType::Sqlite))
            sqlite3_exec(out, sql.c_str(), nullptr, nullptr, nullptr);
        state.ResumeTiming();
        // One transaction around every row means one synced commit, not one per row.
        sqlite3_exec(out, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
        sqlite3_stmt* insert = nullptr;
        sqlite3_prepare_v2(out,
                           (std::string("INSERT INTO Trans_b (") + kColumns +
                            ") VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)")
                               .c_str(),
                           -1, &insert, nullptr);
        ReadRaw([&](sqlite3_stmt* stmt) {
            // Parameters count from 1 and columns from 0. Binding the value itself keeps its
            // storage type, with no detour through text.
            for (int i = 0; i < 17; ++i) sqlite3_bind_value(insert, i + 1, sqlite3_column_value(stmt, i));
            sqlite3_step(insert);
            // Without the reset, the next row's binds would be refused.
            sqlite3_reset(insert);
        });
        // The statement must be finalized before the close below, which fails while one is still
        // open.
        sqlite3_finalize(insert);
        sqlite3_exec(out, "COMMIT", nullptr, nullptr, nullptr);
        // Closing the last connection to a WAL database normally checkpoints it, and that work
        // stays outside the measured time.
        state.PauseTiming();
        sqlite3_close(out);
        state.ResumeTiming();
    }
    state.counters["rows"] = Rows();
}

}  // namespace

// Real time is reported because the server works in another process, whose effort this one's CPU
// time would miss.
BENCHMARK(BM_RawCopyIntoServer)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
BENCHMARK(BM_MigrateToServer)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
BENCHMARK(BM_RawInsertIntoFile)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
BENCHMARK(BM_MigrateToFile)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
BENCHMARK_MAIN();
