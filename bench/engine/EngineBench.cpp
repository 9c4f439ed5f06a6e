// The stock engine under a sale-like load. One unit of work is what saving a small sale
// does: three takes from stock, three item-ledger postings and one customer-ledger
// posting, committed durably (SQLite in WAL mode with synchronous=FULL).
//
//     build/bench/engine/bench_engine                      SQLite only
//     TALLYRA_PG="host=... user=... dbname=postgres" build/bench/engine/bench_engine
//
// Baselines in the same run, on the same file: the same row changes as hand-written
// sqlite3 statements, and one durable commit of a one-row change (the disk's fsync
// floor). The concurrent cases run 50 sessions, each on its own connection; every sale
// draws 3 of 1,000 items and one sale in ten includes the hot item; the counters give the
// units per second and the 50th, 95th and 99th percentile latency of a unit. With the
// writers queued in arrival order a unit waits for those ahead of it, so under 50 busy
// sessions its latency is about 50 units' time; the busy-handler case shows the polling
// SQLite does by itself, for comparison.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <barrier>
#include <chrono>
#include <cstdio>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "../SmallForm.h"
#include "BenchDatabases.h"
#include "RawSqlite.h"
#include "SaleUnit.h"
#include "Together.h"
#include "engine/CashLedgerss.h"
#include "engine/Stock.h"
#include "lib/Tx11AdoConnection.h"
#include "platform/db/Connection.h"
#include "platform/db/Transaction.h"
#include "schema/SchemaCreation.h"

using namespace tallyra;

namespace {

const int kSessions = bench::Sized(50, 5);
const int kCustomers = kSessions;
const int kSalesPerSession = bench::Sized(40, 4);
using bench::DrawItems;
using bench::ItemCode;
using bench::kItems;
using bench::Seller;

void Fill(const db::ConnectParams& params) {
    auto conn = db::Connection::Open(params);
    schema::CreateSchema(*conn);
    db::TransactionGuard unit(*conn);
    for (int i = 0; i < kItems; ++i) {
        const std::string code = ItemCode(i);
        conn->Execute("INSERT INTO Items (Item_id, Name_a, Name_e, Unit_id) VALUES (?, ?, ?, 1)",
                      {Variant(code), Variant("a" + code), Variant("e" + code)});
        conn->Execute("INSERT INTO Items_stock (Store_id, Item_id, Batch_id, Exp_date, Qty_in, Qty_out, Qty_book) "
                      "VALUES (1, ?, 0, 0, 100000000, 0, 0)",
                      {Variant(code)});
    }
    for (int c = 1; c <= kCustomers; ++c)
        conn->Execute("INSERT INTO Customers (Cust_id, Cust_Code, Cust_name, Cust_nameE) VALUES (?, ?, ?, ?)",
                      {Variant(c), Variant("C" + std::to_string(c)), Variant("c" + std::to_string(c)),
                       Variant("E" + std::to_string(c))});
    bench::CreateTickTable(*conn);
    unit.Commit();
}

bench::BenchDatabases& Dbs() {
    static bench::BenchDatabases dbs("tallyra-engine-bench", Fill, 60000);
    return dbs;
}

void SaleUnitOneWriter(benchmark::State& state, const db::ConnectParams& params) {
    Seller seller(params, 1);
    std::mt19937 rng(7);
    int n = 0;
    for (auto _ : state)
        if (!seller.Sale(DrawItems(rng, ++n % 10 == 0))) state.SkipWithError(seller.stock->ErrorMsg.c_str());
    state.counters["units/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

// 50 sessions, each on its own thread and connection, start together and run their sales;
// the time is the wall time of all of them.
void SaleUnitConcurrent(benchmark::State& state, const db::ConnectParams& params) {
    for (auto _ : state) {
        std::vector<std::unique_ptr<Seller>> sellers;
        for (int s = 0; s < kSessions; ++s) sellers.push_back(std::make_unique<Seller>(params, s + 1));
        std::vector<std::mt19937> rngs;
        for (int s = 0; s < kSessions; ++s) rngs.emplace_back(unsigned(100 + s));
        bench::RunTogether(state, kSessions, kSalesPerSession, [&](int s, int k) {
            return sellers[size_t(s)]->Sale(DrawItems(rngs[size_t(s)], (k + s) % 10 == 0));
        });
    }
}

void RawSaleUnit(benchmark::State& state) {
    bench::RawSqlite raw(Dbs().sqliteFile.string());
    sqlite3_stmt* begin = raw.Prepare("BEGIN IMMEDIATE");
    sqlite3_stmt* commit = raw.Prepare("COMMIT");
    sqlite3_stmt* take = raw.Prepare(
        "UPDATE Items_stock SET Qty_out = ROUND(Qty_out + 1, 4) WHERE Store_id = 1 AND Item_id = ?1 AND Batch_id = 0 "
        "AND Exp_date = 0 AND ROUND(Qty_in - Qty_out - 1, 4) >= 0");
    sqlite3_stmt* month = raw.Prepare(
        "UPDATE Items_ledger SET Qty_out = ROUND(Qty_out + 1, 4), Qty_end = ROUND(Qty_end - 1, 4) WHERE Store_id = 1 "
        "AND Item_id = ?1 AND Year_id = 2026 AND Month_id = 12");
    sqlite3_stmt* newMonth = raw.Prepare(
        "INSERT INTO Items_ledger (Store_id, Item_id, Year_id, Month_id, Qty_start, Qty_in, Qty_out, Qty_end) "
        "VALUES (1, ?1, 2026, 12, 0, 0, 1, -1)");
    sqlite3_stmt* later = raw.Prepare(
        "UPDATE Items_ledger SET Qty_start = Qty_start - 1, Qty_end = Qty_end - 1 WHERE Store_id = 1 AND Item_id = ?1 "
        "AND Year_id * 100 + Month_id > 202612");
    sqlite3_stmt* cust = raw.Prepare(
        "UPDATE Cust_ledger SET Trans_debits = Trans_debits + 10, End_debits = End_debits + 10 WHERE Cust_id = ?1 AND "
        "Year_id = 2026 AND Month_id = 12");
    sqlite3_stmt* newCust = raw.Prepare(
        "INSERT INTO Cust_ledger (Cust_id, Year_id, Month_id, Trans_debits, End_debits) VALUES (?1, 2026, 12, 10, 10)");
    sqlite3_stmt* custLater = raw.Prepare(
        "UPDATE Cust_ledger SET Start_debits = Start_debits + 10, End_debits = End_debits + 10 WHERE Cust_id = ?1 AND "
        "Year_id * 100 + Month_id > 202612");
    std::mt19937 rng(7);
    int n = 0;
    for (auto _ : state) {
        std::array<int, 3> items = DrawItems(rng, ++n % 10 == 0);
        std::sort(items.begin(), items.end());
        raw.Run(begin);
        for (int i : items) raw.Run(take, ItemCode(i).c_str());
        for (int i : items) {
            const std::string code = ItemCode(i);
            if (raw.Run(month, code.c_str()) == 0) raw.Run(newMonth, code.c_str());
            raw.Run(later, code.c_str());
        }
        if (raw.Run(cust, nullptr, 2) == 0) raw.Run(newCust, nullptr, 2);
        raw.Run(custLater, nullptr, 2);
        raw.Run(commit);
    }
    state.counters["units/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_Sqlite_SaleUnit_OneWriter(benchmark::State& state) { SaleUnitOneWriter(state, Dbs().sqlite); }
void BM_Sqlite_RawStatements_OneWriter(benchmark::State& state) { RawSaleUnit(state); }
void BM_Sqlite_DurableCommitFloor(benchmark::State& state) {
    bench::DurableCommitFloor(state, Dbs().sqliteFile.string());
}
void BM_Sqlite_SaleUnit_50Sessions(benchmark::State& state) { SaleUnitConcurrent(state, Dbs().sqlite); }
// The same without the in-process queue: writers poll for the file's lock with SQLite's
// growing sleeps, the few that keep winning finish fast and the others wait long.
void BM_Sqlite_SaleUnit_50Sessions_BusyHandler(benchmark::State& state) {
    db::ConnectParams polling = Dbs().sqlite;
    polling.queueWriters = false;
    SaleUnitConcurrent(state, polling);
}
void BM_Postgres_SaleUnit_OneWriter(benchmark::State& state) {
    if (!Dbs().hasPg) return state.SkipWithError("TALLYRA_PG is not set");
    SaleUnitOneWriter(state, Dbs().postgres);
}
void BM_Postgres_SaleUnit_50Sessions(benchmark::State& state) {
    if (!Dbs().hasPg) return state.SkipWithError("TALLYRA_PG is not set");
    SaleUnitConcurrent(state, Dbs().postgres);
}

}  // namespace

BENCHMARK(BM_Sqlite_DurableCommitFloor)->MinTime(2.0)->UseRealTime();
BENCHMARK(BM_Sqlite_RawStatements_OneWriter)->MinTime(2.0)->UseRealTime();
BENCHMARK(BM_Sqlite_SaleUnit_OneWriter)->MinTime(2.0)->UseRealTime();
BENCHMARK(BM_Sqlite_SaleUnit_50Sessions)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Sqlite_SaleUnit_50Sessions_BusyHandler)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Postgres_SaleUnit_OneWriter)->MinTime(2.0)->UseRealTime();
BENCHMARK(BM_Postgres_SaleUnit_50Sessions)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
