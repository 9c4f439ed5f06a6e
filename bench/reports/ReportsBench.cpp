// The sales invoice print on a busy database: one invoice of 200 lines among 5,000
// invoices whose 1,000,000 lines fill Trans_b, on each engine. Cases: the whole print
// (right, the header and its lines in one read unit, layout, preparing, the PDF written
// and shown), and beside it the same header and line queries alone on the same
// connection. The target: the whole print under 300 ms on SQLite (p50); the line query
// is bound to the invoice's key, so it reads 200 lines, not the million.
//
// The current stock of one store in totals (report 406) on a second database: 5,000
// items in stock in store 1, whose 1,000,000 document lines fill Trans_b. Cases: OK on the
// criteria form (checks, condition, query, layout, about 150 pages, the PDF written and
// shown), and beside it its query alone. The targets on SQLite: the query under 1 s, the
// whole confirm under 3.5 s.
//
//     build/bench/reports/bench_reports                      SQLite only
//     TALLYRA_PG="host=... user=... dbname=postgres" build/bench/reports/bench_reports
//
// Percentiles: every case runs in 10 repetitions and reports mean, median and p95.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "../Percentiles.h"
#include "ReportBenchSupport.h"
#include "common/DataFrTools.h"
#include "platform/db/Transaction.h"
#include "reports/Rep406_ItemsStock.h"
#include "reports/Rep422_SalesInvoice.h"
#include "schema/SchemaCreation.h"
#include "shell/MainModule.h"

using namespace tallyra;

namespace {

constexpr int kInvoices = 5000, kLinesEach = 200, kItems = 1000;
constexpr int32_t kPrinted = 2500;

using bench::Numbers;
using bench::ParamsOf;

void Fill(const db::ConnectParams& params) {
    auto conn = db::Connection::Open(params);
    schema::CreateSchema(*conn);
    const bool pg = conn->Engine() == db::EngineType::Postgres;
    auto numbers = [pg](int count) { return Numbers(pg, count); };
    const std::string code = pg ? "'I' || lpad((i % 1000)::text, 4, '0')" : "'I' || printf('%04d', i % 1000)";
    db::TransactionGuard unit(*conn);
    conn->Execute("INSERT INTO Stores (Store_id, Store_name, Store_nameE) VALUES (1, 'المخزن الرئيسي', 'Main store')");
    conn->Execute("INSERT INTO LUnit (Item_id, Name_a, Name_e) VALUES (1, 'حبة', 'Piece')");
    conn->Execute(
        "INSERT INTO Customers (Cust_id, Cust_Code, Cust_name, Cust_nameE) VALUES (5, 'C5', 'عمر الحربي', 'Omar')");
    conn->Execute("INSERT INTO Items (Item_id, Name_a, Name_e, Unit_id) SELECT " + code +
                  ", 'صنف رقم ' || i, 'Item number ' || i, 1 FROM (" + numbers(kItems) + ") q");
    conn->Execute(
        "INSERT INTO Trans_a (Store_id, Trans_type, Trans_ID, Trans_date, Cust_id, Net_cost, Amount, User_id) "
        "SELECT 1, 7, i, 20240305, 5, 2050, 0, 1 FROM (" +
        numbers(kInvoices) + ") q");
    const std::string per = std::to_string(kLinesEach);
    conn->Execute(
        "INSERT INTO Trans_b (Store_id, Trans_type, Trans_id, Row_id, Item_id, Trans_date, Unit_id, Unit_qty, Qty, "
        "Price, Disc_a, Disc_a_2, Exp_date) SELECT 1, 7, (i - 1) / " +
        per + " + 1, (i - 1) % " + per + " + 1, " + code + ", 20240305, 1, 1, 1 + i % 5, 10.25, 0, 0, 20251231 FROM (" +
        numbers(kInvoices * kLinesEach) + ") q");
    unit.Commit();
    conn->ExecuteDirect("ANALYZE");
}

bench::BenchDatabases& Databases() {
    static bench::BenchDatabases databases("tallyra-reports-bench", Fill);
    return databases;
}

using Session = bench::ReportSession;

void BM_SalesInvoicePrint(benchmark::State& state) {
    const db::ConnectParams* params = ParamsOf(Databases(), state);
    if (!params) return state.SkipWithError("no such engine here");
    Session s(*params);
    for (auto _ : state) {
        bool printed = false;
        s.tester.Run([&] { printed = PrintRep422(1, kPrinted); });
        if (!printed) return state.SkipWithError("the invoice did not print");
        state.PauseTiming();
        s.CloseReportWindows();
        state.ResumeTiming();
    }
}

void BM_SalesInvoiceQueriesAlone(benchmark::State& state) {
    const db::ConnectParams* params = ParamsOf(Databases(), state);
    if (!params) return state.SkipWithError("no such engine here");
    Session s(*params);
    std::vector<TPrintDataSet> sets;
    s.tester.Run([&] { sets = Rep422Print(1, kPrinted).DataSets; });
    db::Connection& conn = s.module.Conn.Db();
    for (auto _ : state) {
        db::TransactionGuard unit(conn, db::TxMode::Read);
        for (const TPrintDataSet& set : sets) {
            db::RecordSet rows = conn.Query(set.Sql, set.Params);
            benchmark::DoNotOptimize(rows);
        }
        unit.Commit();
    }
}

constexpr int kStockItems = 5000, kStockLines = 1000000;

void FillStock(const db::ConnectParams& params) {
    auto conn = db::Connection::Open(params);
    schema::CreateSchema(*conn);
    const bool pg = conn->Engine() == db::EngineType::Postgres;
    auto numbers = [pg](int count) { return Numbers(pg, count); };
    const std::string items = std::to_string(kStockItems);
    const std::string code =
        pg ? "'S' || lpad((i % " + items + ")::text, 5, '0')" : "'S' || printf('%05d', i % " + items + ")";
    db::TransactionGuard unit(*conn);
    conn->Execute("INSERT INTO Stores (Store_id, Store_name, Store_nameE) VALUES (1, 'المخزن الرئيسي', 'Main store')");
    conn->Execute("INSERT INTO Stores_user (User_id, Store_id) VALUES (2, 1)");
    conn->Execute("INSERT INTO LUnit (Item_id, Name_a, Name_e) VALUES (1, 'حبة', 'Piece')");
    conn->Execute("INSERT INTO IGroups (Group_id, Group_name, Group_name_e, Parent_id) VALUES (1, 'أغذية', 'Food', 0)");
    conn->Execute("INSERT INTO Items (Item_id, Name_a, Name_e, Group_id, Unit_id) SELECT " + code +
                  ", 'صنف رقم ' || i, 'Item number ' || i, 1, 1 FROM (" + numbers(kStockItems) + ") q");
    conn->Execute("INSERT INTO Items_units (Item_id, Unit_id, Qty, Cost, Price) SELECT " + code +
                  ", 1, 1, 2.5, 4 FROM (" + numbers(kStockItems) + ") q");
    conn->Execute("INSERT INTO Items_stock (Store_id, Item_id, Batch_id, Exp_date, Qty_in, Qty_out) SELECT 1, " + code +
                  ", 0, 0, 200 + i % 7, 100 FROM (" + numbers(kStockItems) + ") q");
    // Receipts and sales, one line each, spread over the items.
    conn->Execute(
        "INSERT INTO Trans_b (Store_id, Trans_type, Trans_id, Row_id, Item_id, Trans_date, Unit_id, Unit_qty, Qty, "
        "Qty_in, Qty_out, Exp_date) SELECT 1, 5 + 2 * (i % 2), (i - 1) / 100 + 1, (i - 1) % 100 + 1, " +
        code + ", 20240305, 1, 1, 1, 1 - i % 2, i % 2, 0 FROM (" + numbers(kStockLines) + ") q");
    unit.Commit();
    conn->ExecuteDirect("ANALYZE");
}

bench::BenchDatabases& StockDatabases() {
    static bench::BenchDatabases databases("tallyra-stock-bench", FillStock);
    return databases;
}

void BM_StockTotalsConfirm(benchmark::State& state) {
    const db::ConnectParams* params = ParamsOf(StockDatabases(), state);
    if (!params) return state.SkipWithError("no such engine here");
    Session s(*params);
    TRep406* form = &s.Open<TRep406>();
    for (auto _ : state) {
        s.tester.Click(form->btnOk);
        if (form->LastData().Count() == 0 || form->LastData().Rows("dbx").RowCount() != size_t(kStockItems))
            return state.SkipWithError("the stock did not print");
        state.PauseTiming();
        s.CloseReportWindows();
        state.ResumeTiming();
    }
}

void BM_StockTotalsQueryAlone(benchmark::State& state) {
    const db::ConnectParams* params = ParamsOf(StockDatabases(), state);
    if (!params) return state.SkipWithError("no such engine here");
    Session s(*params);
    TRep406* form = &s.Open<TRep406>();
    s.tester.Click(form->btnOk);
    const TPrintDataSet set = form->LastPrint().DataSets.at(0);
    db::Connection& conn = s.module.Conn.Db();
    for (auto _ : state) {
        db::RecordSet rows = conn.Query(set.Sql, set.Params);
        if (rows.RowCount() != size_t(kStockItems)) return state.SkipWithError("the query missed rows");
        benchmark::DoNotOptimize(rows);
    }
}

void OnEachEngine(benchmark::internal::Benchmark* b) {
    b->ArgName("engine")
        ->Arg(0)
        ->Arg(1)
        ->Unit(benchmark::kMillisecond)
        ->Repetitions(10)
        ->ComputeStatistics("p95", bench::P95);
}

}  // namespace

BENCHMARK(BM_SalesInvoicePrint)->Apply(OnEachEngine)->Iterations(3);
BENCHMARK(BM_SalesInvoiceQueriesAlone)->Apply(OnEachEngine)->Iterations(10);
BENCHMARK(BM_StockTotalsConfirm)->Apply(OnEachEngine)->Iterations(1);
BENCHMARK(BM_StockTotalsQueryAlone)->Apply(OnEachEngine)->Iterations(3);

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    Databases();  // the databases first, outside every timing
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
