// The sales invoice print on a busy database: one invoice of 200 lines among 5,000
// invoices whose 1,000,000 lines fill Trans_b, on each engine. Cases: the whole print
// (right, the header and its lines in one read unit, layout, preparing, the PDF written
// and shown), and beside it the same header and line queries alone on the same
// connection. The target: the whole print under 300 ms on SQLite (p50); the line query
// is bound to the invoice's key, so it reads 200 lines, not the million.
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

#include "../BenchDatabases.h"
#include "../BenchSession.h"
#include "../Percentiles.h"
#include "common/DataFrTools.h"
#include "platform/db/Transaction.h"
#include "reports/Rep422_SalesInvoice.h"
#include "schema/SchemaCreation.h"
#include "shell/MainModule.h"

using namespace tallyra;

namespace {

constexpr int kInvoices = 5000, kLinesEach = 200, kItems = 1000;
constexpr int32_t kPrinted = 2500;

void Fill(const db::ConnectParams& params) {
    auto conn = db::Connection::Open(params);
    schema::CreateSchema(*conn);
    const bool pg = conn->Engine() == db::EngineType::Postgres;
    auto numbers = [&](int count) {
        return pg ? "SELECT i FROM generate_series(1, " + std::to_string(count) + ") AS n(i)"
                  : "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " +
                        std::to_string(count) + ") SELECT i FROM n";
    };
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

const db::ConnectParams* ParamsOf(const benchmark::State& state) {
    if (state.range(0) == 1 && !Databases().hasPg) return nullptr;
    return &Databases().Params(state.range(0) == 1 ? db::EngineType::Postgres : db::EngineType::Sqlite);
}

// A staff session with the layouts the program ships.
struct Session : bench::BenchSession {
    explicit Session(const db::ConnectParams& params) : BenchSession(params) {
        std::filesystem::create_directory_symlink(std::filesystem::path(TALLYRA_RESOURCES) / "Reports",
                                                  program.path() / "Reports");
    }
};

void BM_SalesInvoicePrint(benchmark::State& state) {
    const db::ConnectParams* params = ParamsOf(state);
    if (!params) return state.SkipWithError("no such engine here");
    Session s(*params);
    for (auto _ : state) {
        bool printed = false;
        s.tester.Run([&] { printed = PrintRep422(1, kPrinted); });
        if (!printed) return state.SkipWithError("the invoice did not print");
        state.PauseTiming();
        // The report windows each print opens.
        for (ui::TUniForm* form : s.module.ShownForms())
            if (form->Name() == "FormUrlView") s.tester.CloseForm(*form);
        state.ResumeTiming();
    }
}

void BM_SalesInvoiceQueriesAlone(benchmark::State& state) {
    const db::ConnectParams* params = ParamsOf(state);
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

void OnEachEngine(benchmark::internal::Benchmark* b) {
    b->ArgName("engine")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Repetitions(10)->ComputeStatistics("p95", bench::P95);
}

}  // namespace

BENCHMARK(BM_SalesInvoicePrint)->Apply(OnEachEngine)->Iterations(3);
BENCHMARK(BM_SalesInvoiceQueriesAlone)->Apply(OnEachEngine)->Iterations(10);

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    Databases();  // the databases first, outside every timing
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
