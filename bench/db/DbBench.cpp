// The database layer against the engines' own client libraries, on the same statements:
// single-row lookups by key, inserts inside one transaction, and reading a record set (with
// short names, with names of realistic length in English and Arabic, and with calculated
// columns, which have no declared type on SQLite and are read value by value as stored).
// Each case runs raw (sqlite3 / libpq by hand) and through the layer; the summary at the
// end prints the layer's time over the raw time.
//
//     build/bench/db/bench_db                   SQLite only
//     TALLYRA_PG="host=... user=... dbname=postgres" build/bench/db/bench_db
//     build/bench/db/bench_db --benchmark_repetitions=10 --benchmark_enable_random_interleaving=true
//                                   the ratio from each case's best run, the cases interleaved
//
// Reading a whole record set allocates a few megabytes per query, which glibc may give
// back to the system and fault in again on the next query. BENCH_KEEP_HEAP=1 raises
// malloc's trim and mmap thresholds to show the layer's cost without that effect.
#include <benchmark/benchmark.h>
#include <libpq-fe.h>
#include <malloc.h>
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include "BenchDatabases.h"
#include "lib/Tx11AdoConnection.h"
#include "lib/Tx60ADODataSet.h"
#include "platform/db/Connection.h"
#include "platform/db/Transaction.h"
#include "platform/db/postgres/PgConnection.h"
#include "platform/db/sqlite/SqliteConnection.h"

using namespace tallyra;

namespace {

// Item_id runs from 1 to kRows without a gap in both Items and ItemNames. The lookups rely on that
// to find a row for each key, and the read cases report kRows as the items of one iteration, so
// the fill and these uses must change together.
constexpr int kRows = 10000;        // rows of the lookup and read table
constexpr int kInsertBatch = 1000;  // inserts per transaction

const char* kCreate =
    "CREATE TABLE Items (Item_id INTEGER PRIMARY KEY, Name_e VARCHAR(40), Price NUMERIC(19,4), Qty INTEGER, "
    "Tax FLOAT)";
// Question marks suit SQLite and the layer, but libpq wants $1, $2, so RawLookup and RawInsert
// carry a second spelling of this statement and of kInsert for PostgreSQL. An edit here has to be
// repeated there, or the two sides time different statements.
const char* kLookup = "SELECT Name_e FROM Items WHERE Item_id = ?";
const char* kInsert = "INSERT INTO Lines (Line_id, Item_id, Price) VALUES (?, ?, ?)";
// The readers take columns by position: 0 Item_id, 1 Name_e, 2 Price, 3 Qty, 4 Tax. Reordering
// this list means changing RawRead and LayerRead too; DataSetRead finds its fields by name.
const char* kReadAll = "SELECT Item_id, Name_e, Price, Qty, Tax FROM Items";
// Names as items have them: English of 30-34 characters and Arabic of about 25 letters
// (two bytes each in UTF-8), longer than a value keeps in itself.
const char* kReadNames = "SELECT Item_id, Name_e, Name_a, Price FROM ItemNames";
// Calculated amounts as reports select them: a product, a COALESCE and a CASE over money.
const char* kReadCalculated =
    "SELECT Item_id, Price * Qty, COALESCE(Tax, 0), CASE WHEN Qty > 50 THEN Price ELSE 0 END FROM Items";

// Creates the tables through the layer, then writes both item tables in one transaction, which
// spares a commit per row. Lines stays empty here, since the insert cases clear and fill it
// themselves.
void Fill(const db::ConnectParams& params) {
    auto conn = db::Connection::Open(params);
    conn->ExecuteDirect(kCreate);
    conn->ExecuteDirect("CREATE TABLE Lines (Line_id INTEGER PRIMARY KEY, Item_id INTEGER, Price NUMERIC(19,4))");
    conn->ExecuteDirect(
        "CREATE TABLE ItemNames (Item_id INTEGER PRIMARY KEY, Name_e VARCHAR(60), Name_a VARCHAR(60), "
        "Price NUMERIC(19,4))");
    db::TransactionGuard unit(*conn);
    for (int i = 1; i <= kRows; ++i) {
        // Raw currency counts ten-thousandths: item 1 costs 1.2345 and item 10000 costs
        // 12345.0000, whose raw 123450000 still fits an int. Qty cycles through 0 to 99, so the
        // CASE in kReadCalculated takes its Price branch for 49 items of each hundred. Values go
        // in by position and must follow the column order of kCreate.
        conn->Execute("INSERT INTO Items VALUES (?, ?, ?, ?, ?)",
                      {i, "Item number " + std::to_string(i), Currency::FromRaw(i * 12345), i % 100, i * 0.01});
        conn->Execute("INSERT INTO ItemNames VALUES (?, ?, ?, ?)",
                      {i, "Wholesale carton of item no. " + std::to_string(i),
                       "كرتونة جملة من الصنف رقم " + std::to_string(i), Currency::FromRaw(i * 12345)});
    }
    unit.Commit();
}

// The databases are built on the first call and shared by all cases after that; main makes that
// first call before the benchmarks run.
bench::BenchDatabases& Dbs() {
    static bench::BenchDatabases d("tallyra-bench", Fill);
    return d;
}

// True means the caller must return before its timing loop. The error set on the state also marks
// the run as failed, so RatioReporter leaves it out and no PostgreSQL ratio is printed.
bool Skip(benchmark::State& state, db::EngineType engine) {
    if (engine == db::EngineType::Postgres && !Dbs().hasPg) {
        state.SkipWithError("TALLYRA_PG is not set");
        return true;
    }
    return false;
}

// ---- raw client libraries ----

sqlite3* RawSqlite(db::Connection& conn) { return static_cast<db::SqliteConnection&>(conn).Handle(); }
// The cast is unchecked, so the connection must have been opened on the matching engine. The raw
// cases borrow the layer's own handle, which gives both sides the same connection setup, and they
// leave closing it to the connection.
PGconn* RawPg(db::Connection& conn) { return static_cast<db::PgConnection&>(conn).Handle(); }

// Fetches one name per iteration with a statement prepared once, walking the keys in order and
// wrapping around: key 0 asks for item 1, key 9999 for item 10000, key 10000 for item 1 again.
void RawLookup(benchmark::State& state, db::EngineType engine) {
    if (Skip(state, engine)) return;
    auto conn = db::Connection::Open(Dbs().Params(engine));
    int key = 0;
    size_t bytes = 0;
    if (engine == db::EngineType::Sqlite) {
        sqlite3_stmt* stmt = nullptr;
        // Prepared outside the loop, so parsing is not timed. The layer cases hand over their SQL
        // text on each call, and whatever the layer does with it counts in their time.
        sqlite3_prepare_v2(RawSqlite(*conn), kLookup, -1, &stmt, nullptr);
        for (auto _ : state) {
            sqlite3_bind_int(stmt, 1, key++ % kRows + 1);
            if (sqlite3_step(stmt) == SQLITE_ROW) {
                // SQLite's text pointer is valid only until the statement is stepped, reset or
                // finalized, hence the copy, which also matches the string the layer case asks
                // for.
                std::string name((const char*)sqlite3_column_text(stmt, 0));
                bytes += name.size();
            }
            // A statement that has returned a row refuses new bindings until it is reset, so
            // without this the next key would not be bound.
            sqlite3_reset(stmt);
        }
        // Must come before conn goes out of scope, because SQLite does not close a connection
        // cleanly while it has unfinalized statements.
        sqlite3_finalize(stmt);
    } else {
        PGconn* pg = RawPg(*conn);
        // The null type list lets the server infer the parameter's type from Item_id. The prepared
        // name belongs to this session.
        PQclear(PQprepare(pg, "raw_lookup", "SELECT Name_e FROM Items WHERE Item_id = $1", 1, nullptr));
        for (auto _ : state) {
            // The parameter travels as text, and libpq reads it through the pointer in values, so
            // k has to live until the call returns.
            std::string k = std::to_string(key++ % kRows + 1);
            const char* values[] = {k.c_str()};
            PGresult* r = PQexecPrepared(pg, "raw_lookup", 1, values, nullptr, nullptr, 0);
            if (PQntuples(r) == 1) {
                std::string name(PQgetvalue(r, 0, 0));
                bytes += name.size();
            }
            PQclear(r);
        }
    }
    // Keeps the sum observable, so the compiler cannot drop the string work that feeds it.
    benchmark::DoNotOptimize(bytes);
    state.SetItemsProcessed(state.iterations());
}

// Each iteration is one transaction of kInsertBatch rows. Ids run on across iterations, 1 to 1000
// in the first and 1001 to 2000 in the second, so the primary key holds while the table grows.
void RawInsert(benchmark::State& state, db::EngineType engine) {
    if (Skip(state, engine)) return;
    auto conn = db::Connection::Open(Dbs().Params(engine));
    // The library may call this function several times while it settles on an iteration count, and
    // id restarts at 0 each time. Rows left from an earlier call would collide on Line_id. The
    // delete is outside the timed loop.
    conn->ExecuteDirect("DELETE FROM Lines");
    int id = 0;
    if (engine == db::EngineType::Sqlite) {
        sqlite3* raw = RawSqlite(*conn);
        sqlite3_stmt* stmt = nullptr;
        sqlite3_prepare_v2(raw, kInsert, -1, &stmt, nullptr);
        for (auto _ : state) {
            // IMMEDIATE takes the write lock at the start instead of at the first insert. Begin
            // and commit are both timed, spread over the batch's rows.
            sqlite3_exec(raw, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
            for (int i = 0; i < kInsertBatch; ++i) {
                sqlite3_bind_int(stmt, 1, ++id);
                sqlite3_bind_int(stmt, 2, i);
                sqlite3_bind_double(stmt, 3, 12.5);
                sqlite3_step(stmt);
                sqlite3_reset(stmt);
            }
            sqlite3_exec(raw, "COMMIT", nullptr, nullptr, nullptr);
        }
        sqlite3_finalize(stmt);
    } else {
        PGconn* pg = RawPg(*conn);
        PQclear(
            PQprepare(pg, "raw_insert", "INSERT INTO Lines (Line_id, Item_id, Price) VALUES ($1, $2, $3)", 3, nullptr));
        for (auto _ : state) {
            PQclear(PQexec(pg, "BEGIN"));
            for (int i = 0; i < kInsertBatch; ++i) {
                // Named strings rather than temporaries, because values holds pointers into them
                // until the insert returns.
                std::string a = std::to_string(++id), b = std::to_string(i);
                const char* values[] = {a.c_str(), b.c_str(), "12.5"};
                // Each insert waits for its own answer from the server, so a batch costs 1000
                // round trips besides BEGIN and COMMIT.
                PQclear(PQexecPrepared(pg, "raw_insert", 3, values, nullptr, nullptr, 0));
            }
            PQclear(PQexec(pg, "COMMIT"));
        }
    }
    state.SetItemsProcessed(state.iterations() * kInsertBatch);
}

// Reads the whole Items table per iteration and adds all five columns into one total, so that each
// value is converted. Item 1 gives 1 + 1.2345 + 1 + 0.01 + 13 letters = 16.2445.
void RawRead(benchmark::State& state, db::EngineType engine) {
    if (Skip(state, engine)) return;
    auto conn = db::Connection::Open(Dbs().Params(engine));
    double total = 0;
    if (engine == db::EngineType::Sqlite) {
        sqlite3_stmt* stmt = nullptr;
        sqlite3_prepare_v2(RawSqlite(*conn), kReadAll, -1, &stmt, nullptr);
        for (auto _ : state) {
            while (sqlite3_step(stmt) == SQLITE_ROW) {
                std::string name((const char*)sqlite3_column_text(stmt, 1));
                total += sqlite3_column_int(stmt, 0) + sqlite3_column_double(stmt, 2) + sqlite3_column_int(stmt, 3) +
                         sqlite3_column_double(stmt, 4) + double(name.size());
            }
            // Rewinds the finished statement so that the next iteration runs the query again from
            // the first row.
            sqlite3_reset(stmt);
        }
        sqlite3_finalize(stmt);
    } else {
        PGconn* pg = RawPg(*conn);
        PQclear(PQprepare(pg, "raw_read", kReadAll, 0, nullptr));
        for (auto _ : state) {
            // libpq gathers the complete result in client memory before this returns, whereas the
            // SQLite branch produces its rows one step at a time.
            PGresult* r = PQexecPrepared(pg, "raw_read", 0, nullptr, nullptr, nullptr, 0);
            for (int row = 0; row < PQntuples(r); ++row) {
                std::string name(PQgetvalue(r, row, 1));
                // Values arrive as text because the last argument above asks for text format, so
                // parsing numbers is part of the raw time on PostgreSQL.
                total += std::atoi(PQgetvalue(r, row, 0)) + std::strtod(PQgetvalue(r, row, 2), nullptr) +
                         std::atoi(PQgetvalue(r, row, 3)) + std::strtod(PQgetvalue(r, row, 4), nullptr) +
                         double(name.size());
            }
            PQclear(r);
        }
    }
    benchmark::DoNotOptimize(total);
    state.SetItemsProcessed(state.iterations() * kRows);
}

// Like RawRead, but with two longer strings per row, so copying and allocating text weighs more.
// The sizes added are bytes, not letters, which matters for the Arabic name.
void RawReadNames(benchmark::State& state, db::EngineType engine) {
    if (Skip(state, engine)) return;
    auto conn = db::Connection::Open(Dbs().Params(engine));
    double total = 0;
    if (engine == db::EngineType::Sqlite) {
        sqlite3_stmt* stmt = nullptr;
        sqlite3_prepare_v2(RawSqlite(*conn), kReadNames, -1, &stmt, nullptr);
        for (auto _ : state) {
            while (sqlite3_step(stmt) == SQLITE_ROW) {
                std::string english((const char*)sqlite3_column_text(stmt, 1));
                std::string arabic((const char*)sqlite3_column_text(stmt, 2));
                total += sqlite3_column_int(stmt, 0) + sqlite3_column_double(stmt, 3) + double(english.size()) +
                         double(arabic.size());
            }
            sqlite3_reset(stmt);
        }
        sqlite3_finalize(stmt);
    } else {
        PGconn* pg = RawPg(*conn);
        PQclear(PQprepare(pg, "raw_read_names", kReadNames, 0, nullptr));
        for (auto _ : state) {
            PGresult* r = PQexecPrepared(pg, "raw_read_names", 0, nullptr, nullptr, nullptr, 0);
            for (int row = 0; row < PQntuples(r); ++row) {
                std::string english(PQgetvalue(r, row, 1));
                std::string arabic(PQgetvalue(r, row, 2));
                total += std::atoi(PQgetvalue(r, row, 0)) + std::strtod(PQgetvalue(r, row, 3), nullptr) +
                         double(english.size()) + double(arabic.size());
            }
            PQclear(r);
        }
    }
    benchmark::DoNotOptimize(total);
    state.SetItemsProcessed(state.iterations() * kRows);
}

void RawReadCalculated(benchmark::State& state, db::EngineType engine) {
    if (Skip(state, engine)) return;
    auto conn = db::Connection::Open(Dbs().Params(engine));
    double total = 0;
    if (engine == db::EngineType::Sqlite) {
        sqlite3_stmt* stmt = nullptr;
        sqlite3_prepare_v2(RawSqlite(*conn), kReadCalculated, -1, &stmt, nullptr);
        for (auto _ : state) {
            // On SQLite the last column mixes types from row to row, an integer 0 or the stored
            // price; sqlite3_column_double converts either.
            while (sqlite3_step(stmt) == SQLITE_ROW)
                total += sqlite3_column_int(stmt, 0) + sqlite3_column_double(stmt, 1) + sqlite3_column_double(stmt, 2) +
                         sqlite3_column_double(stmt, 3);
            sqlite3_reset(stmt);
        }
        sqlite3_finalize(stmt);
    } else {
        PGconn* pg = RawPg(*conn);
        PQclear(PQprepare(pg, "raw_read_calculated", kReadCalculated, 0, nullptr));
        for (auto _ : state) {
            PGresult* r = PQexecPrepared(pg, "raw_read_calculated", 0, nullptr, nullptr, nullptr, 0);
            for (int row = 0; row < PQntuples(r); ++row)
                total += std::atoi(PQgetvalue(r, row, 0)) + std::strtod(PQgetvalue(r, row, 1), nullptr) +
                         std::strtod(PQgetvalue(r, row, 2), nullptr) + std::strtod(PQgetvalue(r, row, 3), nullptr);
            PQclear(r);
        }
    }
    benchmark::DoNotOptimize(total);
    state.SetItemsProcessed(state.iterations() * kRows);
}

// ---- through the layer ----

void LayerLookup(benchmark::State& state, db::EngineType engine) {
    if (Skip(state, engine)) return;
    auto conn = db::Connection::Open(Dbs().Params(engine));
    int key = 0;
    size_t bytes = 0;
    // Walks the same keys as RawLookup and takes the same string size, so the two differ only in
    // the path to the value.
    for (auto _ : state) bytes += conn->Scalar(kLookup, {key++ % kRows + 1}).AsString().size();
    benchmark::DoNotOptimize(bytes);
    state.SetItemsProcessed(state.iterations());
}

// The same lookup given as table, column and condition instead of a finished SELECT. It is also
// measured against RawLookup, so its ratio includes what DLookup adds on top.
void LayerDLookup(benchmark::State& state, db::EngineType engine) {
    if (Skip(state, engine)) return;
    Tx11AdoConnection conn;
    conn.SetConnectParams(Dbs().Params(engine));
    conn.Open();
    int key = 0;
    size_t bytes = 0;
    for (auto _ : state) bytes += conn.DLookup("Items", "Name_e", "Item_id = ?", {key++ % kRows + 1}).AsString().size();
    benchmark::DoNotOptimize(bytes);
    state.SetItemsProcessed(state.iterations());
}

// Mirrors RawInsert: the same clearing, the same running ids and one transaction per iteration,
// with the guard built inside the loop so that its begin and commit are timed.
void LayerInsert(benchmark::State& state, db::EngineType engine) {
    if (Skip(state, engine)) return;
    auto conn = db::Connection::Open(Dbs().Params(engine));
    conn->ExecuteDirect("DELETE FROM Lines");
    int id = 0;
    for (auto _ : state) {
        db::TransactionGuard unit(*conn);
        // Raw 125000 is the 12.5 that RawInsert writes. Braces evaluate from left to right, and
        // ++id is the one side effect among the values.
        for (int i = 0; i < kInsertBatch; ++i) conn->Execute(kInsert, {++id, i, Currency::FromRaw(125000)});
        unit.Commit();
    }
    state.SetItemsProcessed(state.iterations() * kInsertBatch);
}

void LayerRead(benchmark::State& state, db::EngineType engine) {
    if (Skip(state, engine)) return;
    auto conn = db::Connection::Open(Dbs().Params(engine));
    double total = 0;
    for (auto _ : state) {
        // The record set is built and destroyed within the iteration, so allocating and releasing
        // its memory is part of the measured time.
        db::RecordSet rs = conn->Query(kReadAll);
        for (size_t row = 0; row < rs.RowCount(); ++row)
            total += rs.Value(row, 0).AsInt() + rs.Value(row, 2).AsFloat() + rs.Value(row, 3).AsInt() +
                     rs.Value(row, 4).AsFloat() + double(rs.Value(row, 1).AsText().size());
    }
    benchmark::DoNotOptimize(total);
    state.SetItemsProcessed(state.iterations() * kRows);
}

void LayerReadNames(benchmark::State& state, db::EngineType engine) {
    if (Skip(state, engine)) return;
    auto conn = db::Connection::Open(Dbs().Params(engine));
    double total = 0;
    for (auto _ : state) {
        db::RecordSet rs = conn->Query(kReadNames);
        for (size_t row = 0; row < rs.RowCount(); ++row)
            total += rs.Value(row, 0).AsInt() + rs.Value(row, 3).AsFloat() + double(rs.Value(row, 1).AsText().size()) +
                     double(rs.Value(row, 2).AsText().size());
    }
    benchmark::DoNotOptimize(total);
    state.SetItemsProcessed(state.iterations() * kRows);
}

// Same sums as RawReadCalculated, with the columns taken by position from the record set.
void LayerReadCalculated(benchmark::State& state, db::EngineType engine) {
    if (Skip(state, engine)) return;
    auto conn = db::Connection::Open(Dbs().Params(engine));
    double total = 0;
    for (auto _ : state) {
        db::RecordSet rs = conn->Query(kReadCalculated);
        for (size_t row = 0; row < rs.RowCount(); ++row)
            total += rs.Value(row, 0).AsInt() + rs.Value(row, 1).AsFloat() + rs.Value(row, 2).AsFloat() +
                     rs.Value(row, 3).AsFloat();
    }
    benchmark::DoNotOptimize(total);
    state.SetItemsProcessed(state.iterations() * kRows);
}

// Walks the rows with a cursor instead of an index. The loop converts two of the five columns,
// while RawRead, its divisor, converts all five; bear that in mind when setting this ratio beside
// that of Read.
void DataSetRead(benchmark::State& state, db::EngineType engine) {
    if (Skip(state, engine)) return;
    Tx11AdoConnection conn;
    conn.SetConnectParams(Dbs().Params(engine));
    conn.Open();
    // Declared after conn, whose address it takes, so it is destroyed first.
    Tx60ADODataSet ds(&conn);
    ds.CommandText = kReadAll;
    double total = 0;
    for (auto _ : state) {
        ds.Close();
        ds.Open();
        // Fields are looked up by name once per opening, not once per row, and are fetched again
        // after each Open rather than kept across a Close. The same references serve each row as
        // Next moves on.
        TField& id = ds.FieldByName("Item_id");
        TField& price = ds.FieldByName("Price");
        for (ds.First(); !ds.Eof(); ds.Next()) total += id.AsInteger() + price.AsFloat();
    }
    benchmark::DoNotOptimize(total);
    state.SetItemsProcessed(state.iterations() * kRows);
}

// Registers one case per engine under names such as "Read/Sqlite". RatioReporter::Finalize builds
// the same names to find the times, so the suffixes must agree in both places.
void Register(const char* name, void (*fn)(benchmark::State&, db::EngineType)) {
    for (auto engine : {db::EngineType::Sqlite, db::EngineType::Postgres}) {
        std::string full = std::string(name) + (engine == db::EngineType::Sqlite ? "/Sqlite" : "/Postgres");
        benchmark::RegisterBenchmark(full.c_str(), fn, engine)->Unit(benchmark::kMicrosecond);
    }
}

// Prints each layer case's time per item over the raw case's. With repetitions
// (--benchmark_repetitions=5) the fastest run of each case counts, which a machine busy with
// other work disturbs least.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            // Repetitions also yield aggregate rows such as mean and stddev. They must stay out,
            // since a small stddev would win the minimum below and pass for a very fast run.
            if (run.error_occurred || run.iterations <= 0 || run.run_type != Run::RT_Iteration) continue;
            // Per iteration: the wall clock, and the processor time of this process.
            const Times t{run.GetAdjustedRealTime(), run.GetAdjustedCPUTime()};
            // emplace leaves an existing entry alone, and then the minimum is taken for each clock
            // separately: runs of 120 wall / 100 cpu and 110 wall / 105 cpu leave 110 and 100.
            auto [it, added] = times_.emplace(run.run_name.function_name, t);
            if (!added) it->second = {std::min(it->second.real, t.real), std::min(it->second.cpu, t.cpu)};
        }
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        // Layer case first, its raw divisor second. The names must match those registered in main;
        // a misspelt one finds no time and its line is silently missing from the summary.
        const std::pair<const char*, const char*> pairs[] = {{"Lookup", "RawLookup"},
                                                             {"DLookup", "RawLookup"},
                                                             {"Insert", "RawInsert"},
                                                             {"Read", "RawRead"},
                                                             {"DataSetRead", "RawRead"},
                                                             {"ReadNames", "RawReadNames"},
                                                             {"ReadCalculated", "RawReadCalculated"}};
        // The wall clock counts (a server's work included); the processor time of the
        // client shows the layer's own cost on a machine busy with other work.
        std::printf("\nlayer time / raw time         wall   client cpu\n");
        for (const char* engine : {"/Sqlite", "/Postgres"})
            for (auto [layer, raw] : pairs) {
                auto l = times_.find(std::string(layer) + engine), r = times_.find(std::string(raw) + engine);
                // Drops pairs without both times, as when PostgreSQL is not set or a filter left
                // one out, and keeps a zero raw time from becoming a divisor.
                if (l == times_.end() || r == times_.end() || r->second.real <= 0 || r->second.cpu <= 0) continue;
                // engine + 1 steps over the slash. Dividing times per iteration is fair because
                // both cases of a pair handle the same number of rows in each, and Register gives
                // them the same unit: 6 over 4 microseconds prints 1.50.
                std::printf("  %-15s %-9s   %5.2f   %5.2f\n", layer, engine + 1, l->second.real / r->second.real,
                            l->second.cpu / r->second.cpu);
            }
    }

private:
    struct Times {
        double real, cpu;
    };
    std::map<std::string, Times> times_;
};

}  // namespace

int main(int argc, char** argv) {
    // Only the variable's presence is tested, so BENCH_KEEP_HEAP=0 turns this on too.
    if (std::getenv("BENCH_KEEP_HEAP")) {
        // 256 << 20 is 256 MiB: free memory at the top of the heap stays with the process until it
        // exceeds that.
        mallopt(M_TRIM_THRESHOLD, 256 << 20);
        mallopt(M_MMAP_THRESHOLD, 256 << 20);
    }
    // Unless interleaving is asked for, cases run in the order registered, which puts each raw
    // case shortly before the layer cases divided by it.
    Register("RawLookup", RawLookup);
    Register("Lookup", LayerLookup);
    Register("DLookup", LayerDLookup);
    Register("RawInsert", RawInsert);
    Register("Insert", LayerInsert);
    Register("RawRead", RawRead);
    Register("Read", LayerRead);
    Register("DataSetRead", DataSetRead);
    Register("RawReadNames", RawReadNames);
    Register("ReadNames", LayerReadNames);
    Register("RawReadCalculated", RawReadCalculated);
    Register("ReadCalculated", LayerReadCalculated);
    benchmark::Initialize(&argc, argv);
    // Builds and fills the databases now, after the flags are read and before the first case
    // starts.
    Dbs();
    RatioReporter reporter;
    // Takes the place of the default console reporter; the library calls its Finalize after the
    // last case, and that prints the ratios.
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
