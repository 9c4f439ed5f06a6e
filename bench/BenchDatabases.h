#pragma once
// One database per engine for a whole benchmark run: a SQLite file in the temporary
// folder, and, when TALLYRA_PG names a cluster, a PostgreSQL database created there; both
// filled by the benchmark's own function and removed at the end. PostgreSQL figures come
// from a cluster that flushes its writes as a shop's does: scripts/bench-pg.sh starts one
// (fsync and synchronous commit on), sets TALLYRA_PG and removes it after the run.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <random>
#include <string>

#include "platform/db/Connection.h"

namespace tallyra::bench {

// A query of the whole numbers 1 to count in column i, for filling tables by the database.
inline std::string NumbersSql(bool pg, int count) {
    const std::string n = std::to_string(count);
    return pg ? "SELECT i FROM generate_series(1, " + n + ") AS n(i)"
              : "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " + n + ") SELECT i FROM n";
}

// A code of `prefix` and the whole number `number` (an SQL expression) padded with zeros
// to `width` digits, on either engine: CodeSql(pg, "I", "i % 1000", 4) gives I0001 for i = 1.
inline std::string CodeSql(bool pg, const std::string& prefix, const std::string& number, int width) {
    const std::string digits = std::to_string(width);
    return pg ? "'" + prefix + "' || lpad((" + number + ")::text, " + digits + ", '0')"
              : "'" + prefix + "' || printf('%0" + digits + "d', " + number + ")";
}

// A name for this run's temporary file, folder or database: the prefix, the process and a
// random part. The process alone is not enough: a machine that runs each build in a fresh
// container hands out the same process numbers again, and a run that was stopped leaves
// its files behind in a shared temporary folder.
inline std::string RunName(const std::string& prefix) {
    std::random_device random;
    return prefix + "-" + std::to_string(getpid()) + "-" + std::to_string(random() % 1000000000u);
}

// A fresh folder under the temporary folder, named by RunName.
inline std::filesystem::path RunFolder(const std::string& prefix) {
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / RunName(prefix);
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    return folder;
}

struct BenchDatabases {
    std::filesystem::path sqliteFile;
    std::string pgAdmin, pgName;
    db::ConnectParams sqlite, postgres;
    bool hasPg = false;

    // Name: the files' and databases' prefix ("tallyra-bench" gives
    // tallyra-bench-<pid>-<random>.db and tallyra_bench_<pid>_<random>).
    BenchDatabases(const std::string& name, const std::function<void(const db::ConnectParams&)>& fill,
                   int busyTimeoutMs = 15000) {
        const std::string run = RunName(name);
        sqliteFile = std::filesystem::temp_directory_path() / (run + ".db");
        for (const char* suffix : {"", "-wal", "-shm"}) std::filesystem::remove(sqliteFile.string() + suffix);
        sqlite = db::ConnectParams::Sqlite(sqliteFile.string());
        sqlite.busyTimeoutMs = busyTimeoutMs;
        fill(sqlite);
        if (const char* pg = std::getenv("TALLYRA_PG")) {
            pgAdmin = pg;
            pgName = run;
            for (char& c : pgName)
                if (c == '-') c = '_';
            db::ConnectParams admin = db::ConnectParams::PostgresFromKeywordString(pgAdmin);
            db::Connection::Open(admin)->ExecuteDirect("CREATE DATABASE " + pgName);
            postgres = admin;
            postgres.SetKeyword("dbname", pgName);
            fill(postgres);
            hasPg = true;
        }
    }
    ~BenchDatabases() {
        for (const char* suffix : {"", "-wal", "-shm"}) std::filesystem::remove(sqliteFile.string() + suffix);
        if (!hasPg) return;
        try {
            db::Connection::Open(db::ConnectParams::PostgresFromKeywordString(pgAdmin))
                ->ExecuteDirect("DROP DATABASE IF EXISTS " + pgName + " WITH (FORCE)");
        } catch (const std::exception& e) {
            std::fprintf(stderr, "could not drop %s: %s\n", pgName.c_str(), e.what());
        }
    }
    const db::ConnectParams& Params(db::EngineType engine) const {
        return engine == db::EngineType::Postgres ? postgres : sqlite;
    }
    // The database of a benchmark's engine argument (0 SQLite, 1 PostgreSQL); null when
    // that engine is not here.
    const db::ConnectParams* OfEngineArg(int64_t arg) const {
        if (arg != 1) return &sqlite;
        return hasPg ? &postgres : nullptr;
    }
};

// A benchmark program's main: the command line read, `first` run before any benchmark
// (the databases filled, outside every timing), then the benchmarks the command line names.
inline int RunBenchmarks(int argc, char** argv, const std::function<void()>& first) {
    benchmark::Initialize(&argc, argv);
    first();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

}  // namespace tallyra::bench
