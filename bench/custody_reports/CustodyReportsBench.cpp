// The depreciation table over 5,000 assets, each with a schedule of 60 monthly periods
// (300,000 rows) and 2,000 of them with a removal, on each engine. Cases: the print's
// data (the one grouped query in its read unit, as the print reads it), the same grouped
// query written by hand and run alone on the connection, and the whole print (right,
// data, layout, about 200 pages, the PDF written and shown). Targets: the data under
// 200 ms, the PDF under 2 s.
//
//     build/bench/custody_reports/bench_custody_reports                      SQLite only
//     TALLYRA_PG="host=... user=... dbname=postgres" build/bench/custody_reports/bench_custody_reports
//
// Percentiles: every case runs in 10 repetitions and reports mean, median and p95.
#include <benchmark/benchmark.h>

#include <string>

#include "../EngineCases.h"
#include "../ReportsBenchSupport.h"
#include "../SmallForm.h"
#include "custody/reports/C_Rep_418.h"
#include "platform/db/Transaction.h"
#include "schema/SchemaCreation.h"
#include "shell/MainModule.h"

using namespace tallyra;
using bench::NumbersSql;
using bench::OnEachEngineTenTimes;
using Session = bench::ReportSession;

namespace {

const int kAssets = bench::Sized(5000, 50), kPeriods = 60, kRemovals = bench::Sized(2000, 20);
// Half of the periods lie before this day, so the latest period up to it differs by asset.
constexpr int32_t kDay = 20240615;

void Fill(const db::ConnectParams& params) {
    auto conn = db::Connection::Open(params);
    schema::CreateSchema(*conn);
    const bool pg = conn->Engine() == db::EngineType::Postgres;
    const std::string div = " / ";  // whole numbers on both engines
    db::TransactionGuard unit(*conn);
    conn->Execute(
        "INSERT INTO Assets (Asset_id, Asset_name, Qty, Value_start, Life_count, Life_unit, Dep_method, Status_id) "
        "SELECT i, 'Asset number ' || i, 4, 6000 + i % 100, 60, 2, 1, 0 FROM (" +
        NumbersSql(pg, kAssets) + ") q");
    // Period n of asset a: the first of a month, the schedules starting in 2020 to 2023.
    const std::string asset = "((i - 1)" + div + std::to_string(kPeriods) + " + 1)";
    const std::string period = "((i - 1) % " + std::to_string(kPeriods) + " + 1)";
    const std::string month = "(" + asset + " % 4 * 12 + " + period + " - 1)";
    conn->Execute("INSERT INTO Trans_1 (Asset_id, Trans_id, Trans_date, Amount, Total, Cur_Val, Posted) SELECT " +
                  asset + ", " + period + ", (2020 + " + month + div + "12) * 10000 + (" + month +
                  " % 12 + 1) * 100 + 1, 100, " + period + " * 100, 6000 - " + period + " * 100, 0 FROM (" +
                  NumbersSql(pg, kAssets * kPeriods) + ") q");
    conn->Execute(
        "INSERT INTO Trans_4 (Asset_id, Trans_id, Trans_Date, Trans_Pos, Removed_Qty, Locked) SELECT i, i, 20230101, "
        "1, 1, 1 FROM (" +
        NumbersSql(pg, kRemovals) + ") q");
    unit.Commit();
    conn->ExecuteDirect("ANALYZE");
}

bench::BenchDatabases& Databases() {
    static bench::BenchDatabases databases("tallyra-custody-reports-bench", Fill);
    return databases;
}

void BM_DepreciationTableData(benchmark::State& state) {
    const db::ConnectParams* params = Databases().OfEngineArg(state.range(0));
    if (!params) return state.SkipWithError("no such engine here");
    Session s(*params);
    for (auto _ : state) {
        size_t rows = 0;
        s.tester.Run([&] {
            std::optional<TPrintData> data = ReadPrintData(C_Rep418Print(kDay));
            rows = data ? data->Header().RowCount() : 0;
        });
        if (rows != size_t(kAssets)) return state.SkipWithError("the table missed assets");
    }
}

// The same grouped query written by hand: the latest period up to the day per asset, and
// the removals summed per asset, joined to the assets.
void BM_DepreciationTableHandSql(benchmark::State& state) {
    const db::ConnectParams* params = Databases().OfEngineArg(state.range(0));
    if (!params) return state.SkipWithError("no such engine here");
    Session s(*params);
    db::Connection& conn = s.module.Conn.Db();
    const std::string sql =
        "SELECT a.Asset_id, a.Asset_name, a.Value_start, a.Qty, COALESCE(r.q, 0), COALESCE(t.Cur_Val, a.Value_start), "
        "COALESCE(t.Total, 0) FROM Assets a "
        "LEFT JOIN (SELECT Asset_id, SUM(Removed_Qty) AS q FROM Trans_4 GROUP BY Asset_id) r ON r.Asset_id = "
        "a.Asset_id "
        "LEFT JOIN (SELECT Asset_id, MAX(Trans_id) AS n FROM Trans_1 WHERE Trans_date <= ? GROUP BY Asset_id) l "
        "ON l.Asset_id = a.Asset_id "
        "LEFT JOIN Trans_1 t ON t.Asset_id = l.Asset_id AND t.Trans_id = l.n ORDER BY a.Asset_id";
    for (auto _ : state) {
        db::RecordSet rows = conn.Query(sql, {kDay});
        if (rows.RowCount() != size_t(kAssets)) return state.SkipWithError("the query missed assets");
        benchmark::DoNotOptimize(rows);
    }
}

void BM_DepreciationTablePdf(benchmark::State& state) {
    const db::ConnectParams* params = Databases().OfEngineArg(state.range(0));
    if (!params) return state.SkipWithError("no such engine here");
    Session s(*params);
    bench::TimePrints(
        state, s, [&] { return s.Printed([] { return RunDocumentPrint(C_Rep418Print(kDay)); }); },
        "the table did not print");
}

}  // namespace

BENCHMARK(BM_DepreciationTableData)->Apply(OnEachEngineTenTimes)->Iterations(5);
BENCHMARK(BM_DepreciationTableHandSql)->Apply(OnEachEngineTenTimes)->Iterations(5);
BENCHMARK(BM_DepreciationTablePdf)->Apply(OnEachEngineTenTimes)->Iterations(1);

int main(int argc, char** argv) {
    return tallyra::bench::RunBenchmarks(argc, argv, [] { Databases(); });
}
