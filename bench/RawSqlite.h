#pragma once
// The baselines of the engine benchmarks: hand-written sqlite3 statements on the same file
// (WAL, synchronous=FULL), and one durable commit of a one-row change, which is what the
// disk's fsync allows. The benchmark's fill makes the commit floor's table with
// CreateTickTable. Link the benchmark with SQLite::SQLite3.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdint>
#include <cstdio>
#include <initializer_list>
#include <string>
#include <vector>

#include "platform/db/Connection.h"

namespace tallyra::bench {

struct RawSqlite {
    sqlite3* db = nullptr;
    std::vector<sqlite3_stmt*> statements;

    explicit RawSqlite(const std::string& path) {
        sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);
        sqlite3_busy_timeout(db, 60000);
        sqlite3_exec(db, "PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL", nullptr, nullptr, nullptr);
    }
    ~RawSqlite() {
        for (sqlite3_stmt* s : statements) sqlite3_finalize(s);
        sqlite3_close(db);
    }
    RawSqlite(const RawSqlite&) = delete;
    RawSqlite& operator=(const RawSqlite&) = delete;

    sqlite3_stmt* Prepare(const char* sql) {
        sqlite3_stmt* s = nullptr;
        if (sqlite3_prepare_v2(db, sql, -1, &s, nullptr) != SQLITE_OK) std::fprintf(stderr, "%s\n", sqlite3_errmsg(db));
        statements.push_back(s);
        return s;
    }
    // Binds a text and a number (0: none) as ?1 and ?2 (the number alone as ?1); the rows
    // changed.
    int Run(sqlite3_stmt* s, const char* text = nullptr, int number = 0) {
        if (text) sqlite3_bind_text(s, 1, text, -1, SQLITE_TRANSIENT);
        if (number) sqlite3_bind_int(s, text ? 2 : 1, number);
        sqlite3_step(s);
        sqlite3_reset(s);
        return sqlite3_changes(db);
    }
    // Binds the integers in order; the first column of the row it reads, else the rows
    // changed.
    int64_t Step(sqlite3_stmt* s, std::initializer_list<int64_t> values = {}) {
        int i = 0;
        for (int64_t v : values) sqlite3_bind_int64(s, ++i, v);
        const int64_t out = sqlite3_step(s) == SQLITE_ROW ? sqlite3_column_int64(s, 0) : sqlite3_changes(db);
        sqlite3_reset(s);
        return out;
    }
};

// A statement through raw sqlite3 with the whole numbers of `params` bound in order, every
// column of every row read as text; the rows read.
inline size_t ReadRaw(sqlite3_stmt* statement, const db::Params& params) {
    int i = 0;
    for (const Variant& v : params) sqlite3_bind_int64(statement, ++i, v.AsInt64());
    size_t rows = 0, bytes = 0;
    while (sqlite3_step(statement) == SQLITE_ROW) {
        ++rows;
        for (int c = 0; c < sqlite3_column_count(statement); ++c) {
            sqlite3_column_text(statement, c);
            bytes += size_t(sqlite3_column_bytes(statement, c));
        }
    }
    sqlite3_reset(statement);
    benchmark::DoNotOptimize(bytes);
    return rows;
}

// The one-row table the commit floor changes.
inline void CreateTickTable(db::Connection& conn) {
    conn.ExecuteDirect("CREATE TABLE Bench_tick (Id INTEGER PRIMARY KEY, N INTEGER)");
    conn.Execute("INSERT INTO Bench_tick (Id, N) VALUES (1, 0)");
}

// One durable commit of a one-row change a unit, on the benchmark's file.
inline void DurableCommitFloor(benchmark::State& state, const std::string& path) {
    RawSqlite raw(path);
    sqlite3_stmt* begin = raw.Prepare("BEGIN IMMEDIATE");
    sqlite3_stmt* tick = raw.Prepare("UPDATE Bench_tick SET N = N + 1 WHERE Id = 1");
    sqlite3_stmt* commit = raw.Prepare("COMMIT");
    for (auto _ : state) {
        raw.Run(begin);
        raw.Run(tick);
        raw.Run(commit);
    }
    state.counters["units/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

}  // namespace tallyra::bench
