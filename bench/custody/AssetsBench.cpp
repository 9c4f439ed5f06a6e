// The asset master's save and the asset picker, on each engine (SQLite as the program runs
// it: WAL, synchronous=FULL):
//   - saving an asset through its screen, its schedule rebuilt: 3,650 daily rows, and 100
//     yearly rows; beside the same rows replaced by a hand-written prepared insert in one
//     transaction, and (SQLite) the empty durable commit the disk allows;
//   - a keystroke in the asset picker over 30,000 assets to its first window of rows
//     (mean, median and p95 of 10 repetitions, as every case).
//
//     build/bench/custody/bench_custody_assets                      SQLite only
//     TALLYRA_PG="host=... user=... dbname=postgres" build/bench/custody/bench_custody_assets
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include "../BenchDatabases.h"
#include "../BenchSession.h"
#include "../EngineCases.h"
#include "../Percentiles.h"
#include "../RawSqlite.h"
#include "../SmallForm.h"
#include "custody/assets/Asset_Edit.h"
#include "custody/assets/Asset_Select.h"
#include "custody/assets/Depreciation.h"
#include "platform/db/Transaction.h"
#include "schema/SchemaCreation.h"

using namespace tallyra;

namespace {

const int kAssets = bench::Sized(30000, 10000);
constexpr int kDaily = 1, kYearly = 2;  // the two assets the saves time

void Fill(const db::ConnectParams& params) {
    auto conn = db::Connection::Open(params);
    schema::CreateSchema(*conn);
    bench::CreateTickTable(*conn);
    db::TransactionGuard unit(*conn);
    conn->Execute("Insert Into L04 (Item_id, Name_a, Name_e, Parent_id) Values (1, 'المبنى', 'Building', 0)");
    conn->Execute("Insert Into L05 (Item_id, Name_a, Name_e) Values (1, 'أثاث', 'Furniture')");
    for (int i = 1; i <= kAssets; ++i) {
        const bool daily = i == kDaily;
        conn->Execute(
            "Insert Into Assets (Asset_id, Asset_name, Location_id, Class_id, Qty, Value_start, Value_salvage, "
            "Life_count, Life_unit, Dep_method, Dep_date, Status_id) Values (?, ?, 1, 1, 1, 100000, 0, ?, ?, 1, "
            "20200101, ?)",
            {i, (i % 3 ? "Office chair no. " : "Laptop computer no. ") + std::to_string(i), daily ? 3650 : 100,
             daily ? kDay : kYear, i % 10 == 0 ? 2 : 0});
    }
    for (int id : {kDaily, kYearly}) BuildDepreciationSchedule(*conn, id);
    unit.Commit();
    conn->ExecuteDirect("ANALYZE");
}

bench::BenchDatabases& Dbs() {
    static bench::BenchDatabases dbs("tallyra-custody-bench", Fill);
    return dbs;
}

// The database of the case's engine; null (the case skipped) when it is not here.
const db::ConnectParams* ParamsOf(benchmark::State& state) {
    const db::ConnectParams* params = Dbs().OfEngineArg(state.range(0));
    if (!params) state.SkipWithError("TALLYRA_PG is not set");
    return params;
}

// The asset's save on its screen: a remark changed and saved, the schedule rebuilt.
void SaveThroughScreen(benchmark::State& state, int assetId, int rows) {
    const db::ConnectParams* params = ParamsOf(state);
    if (!params) return;
    bench::BenchSession s(*params);
    TAssetEdit& f = s.OpenScreen<TAssetEdit>();
    s.tester.Run([&] { f.FindAsset(assetId); });
    int i = 0;
    for (auto _ : state) {
        s.tester.SetText(f.xRemarks, "save " + std::to_string(i++));
        s.tester.Change(f.xRemarks);
        s.tester.Click(f.btnSave);
    }
    if (f.db3.RecordCount() != rows) state.SkipWithError("the schedule was not rebuilt");
}

void BM_SaveAssetDailyRows(benchmark::State& state) { SaveThroughScreen(state, kDaily, 3650); }
void BM_SaveAssetYearlyRows(benchmark::State& state) { SaveThroughScreen(state, kYearly, 100); }

// The same rows replaced by hand: one delete and one prepared insert per row, one commit.
void RawReplace(benchmark::State& state, int assetId) {
    const db::ConnectParams* params = ParamsOf(state);
    if (!params) return;
    auto conn = db::Connection::Open(*params);
    TScheduleAsset a;
    a.Value_start = Currency(100000);
    a.Life_count = assetId == kDaily ? 3650 : 100;
    a.Life_unit = assetId == kDaily ? kDay : kYear;
    a.Dep_method = kStraightLine;
    a.Dep_date = 20200101;
    const std::vector<TScheduleRow> rows = ScheduleRows(a);
    if (state.range(0) == 0) {
        bench::RawSqlite raw(Dbs().sqliteFile.string());
        sqlite3_stmt* begin = raw.Prepare("BEGIN IMMEDIATE");
        sqlite3_stmt* del = raw.Prepare("Delete From Trans_1 Where Asset_id = ?1");
        sqlite3_stmt* ins = raw.Prepare(
            "Insert Into Trans_1 (Asset_id, Trans_id, Trans_date, Amount, Total, Cur_Val, Posted) Values "
            "(?1, ?2, ?3, ?4, ?5, ?6, 0)");
        sqlite3_stmt* commit = raw.Prepare("COMMIT");
        for (auto _ : state) {
            raw.Step(begin);
            raw.Step(del, {assetId});
            for (const TScheduleRow& r : rows) {
                sqlite3_bind_int(ins, 1, assetId);
                sqlite3_bind_int(ins, 2, r.Trans_id);
                sqlite3_bind_int(ins, 3, r.Trans_date);
                sqlite3_bind_double(ins, 4, r.Amount.ToDouble());
                sqlite3_bind_double(ins, 5, r.Total.ToDouble());
                sqlite3_bind_double(ins, 6, r.Cur_Val.ToDouble());
                sqlite3_step(ins);
                sqlite3_reset(ins);
            }
            raw.Step(commit);
        }
        return;
    }
    for (auto _ : state) {
        db::TransactionGuard unit(*conn);
        conn->Execute("Delete From Trans_1 Where Asset_id = ?", {assetId});
        for (const TScheduleRow& r : rows)
            conn->Execute(
                "Insert Into Trans_1 (Asset_id, Trans_id, Trans_date, Amount, Total, Cur_Val, Posted) Values (?, ?, "
                "?, ?, ?, ?, 0)",
                {assetId, r.Trans_id, r.Trans_date, r.Amount, r.Total, r.Cur_Val});
        unit.Commit();
    }
}

void BM_RawReplaceDailyRows(benchmark::State& state) { RawReplace(state, kDaily); }
void BM_RawReplaceYearlyRows(benchmark::State& state) { RawReplace(state, kYearly); }

void BM_Sqlite_DurableCommitFloor(benchmark::State& state) {
    Dbs();
    bench::DurableCommitFloor(state, Dbs().sqliteFile.string());
}

// A keystroke in the picker of available assets to its first window.
void BM_AssetSelectKeystroke(benchmark::State& state) {
    const db::ConnectParams* params = ParamsOf(state);
    if (!params) return;
    bench::BenchSession s(*params);
    s.tester.Run([&] { ShowAssetSelect({}, 0); });
    TAssetSelect& picker = s.module.Form<TAssetSelect>();
    int i = 0;
    for (auto _ : state) {
        char typed[32];
        std::snprintf(typed, sizeof typed, "no. %d", 100 + (i++ * 7919) % 900);
        s.tester.SetText(picker.xName, typed);
        s.tester.Change(picker.xName);
        auto rows = s.tester.Rows(picker.G, 0, 40);
        benchmark::DoNotOptimize(rows);
        if (rows.empty()) state.SkipWithError("nothing listed");
    }
}

}  // namespace

BENCHMARK(BM_SaveAssetDailyRows)->Apply(bench::OnEachEngineTenTimes)->Iterations(5)->UseRealTime();
BENCHMARK(BM_RawReplaceDailyRows)->Apply(bench::OnEachEngineTenTimes)->Iterations(5)->UseRealTime();
BENCHMARK(BM_SaveAssetYearlyRows)->Apply(bench::OnEachEngineTenTimes)->Iterations(20)->UseRealTime();
BENCHMARK(BM_RawReplaceYearlyRows)->Apply(bench::OnEachEngineTenTimes)->Iterations(20)->UseRealTime();
BENCHMARK(BM_Sqlite_DurableCommitFloor)->Unit(benchmark::kMillisecond)->Iterations(50)->UseRealTime();
BENCHMARK(BM_AssetSelectKeystroke)->Apply(bench::OnEachEngineTenTimes)->Iterations(5)->UseRealTime();

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    Dbs();  // the databases first, outside every timing
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
