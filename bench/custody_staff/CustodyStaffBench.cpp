// The custody employee pickers over 20,000 employees, on each engine: from a keystroke in
// the search box to the first window of the list, through the employee picker (the name
// of the session's language, English here) and the custody search (either name, the
// typed texts alternately English and Arabic with the hamza forms to fold), each beside
// the same match inside the names written as plain SQL on the same connection.
//
//     build/bench/custody_staff/bench_custody_staff                      SQLite only
//     TALLYRA_PG="host=... user=... dbname=postgres" build/bench/custody_staff/bench_custody_staff
//
// Percentiles: every case runs in 20 repetitions and reports mean, median and p95.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "../BenchDatabases.h"
#include "../BenchSession.h"
#include "../Percentiles.h"
#include "../SmallForm.h"
#include "custody/staff/CLGeneralSearch.h"
#include "custody/staff/Emp_choose.h"
#include "lib/SearchText.h"
#include "platform/db/Transaction.h"
#include "platform/ui/UiTester.h"
#include "schema/SchemaCreation.h"
#include "shell/MainModule.h"

using namespace tallyra;

namespace {

const int kEmployees = bench::Sized(20000, 1000);

void Fill(const db::ConnectParams& params) {
    auto conn = db::Connection::Open(params);
    schema::CreateSchema(*conn);
    db::TransactionGuard unit(*conn);
    conn->Execute(
        "Insert Into Firms (Firm_ID, Firm_Code, Parent_id, Desc_Name_a, Desc_Name_e) Values (1, '01', 0, 'ق', 'D')");
    for (int i = 1; i <= kEmployees; ++i)
        conn->Execute(
            "Insert Into Employees (Emp_id, Emp_Code, Firm_id, Name_a, Name_e) Values (?, ?, 1, ?, ?)",
            {i, std::to_string(i), "موظف إداري رقم " + std::to_string(i), "Employee number " + std::to_string(i)});
    unit.Commit();
    conn->ExecuteDirect("ANALYZE");
}

bench::BenchDatabases& Dbs() {
    static bench::BenchDatabases dbs("tallyra-custody-staff-bench", Fill);
    return dbs;
}

db::EngineType EngineOf(const benchmark::State& state) {
    return state.range(0) == 0 ? db::EngineType::Sqlite : db::EngineType::Postgres;
}

bool Skip(benchmark::State& state) {
    if (EngineOf(state) == db::EngineType::Postgres && !Dbs().hasPg) {
        state.SkipWithError("TALLYRA_PG is not set");
        return true;
    }
    return false;
}

using Session = bench::BenchSession;

// The i-th of a spread of typed texts: part of a name, matching about one employee in ten;
// with Arabic, every other one is part of the Arabic name.
std::string Typed(int i, bool arabic) {
    char text[64];
    std::snprintf(text, sizeof text, arabic && i % 2 ? "اداري رقم %d" : "number %d", 100 + (i * 7919) % 900);
    return text;
}

void Keystrokes(benchmark::State& state, TListPickerForm& picker, Session& s, bool arabic) {
    int i = 0;
    for (auto _ : state) {
        s.tester.SetText(picker.xName, Typed(i++, arabic));
        s.tester.Change(picker.xName);
        auto rows = s.tester.Rows(picker.G, 0, 40);
        benchmark::DoNotOptimize(rows);
        if (rows.empty()) state.SkipWithError("nothing listed");
    }
}

void BM_EmpChooseKeystroke(benchmark::State& state) {
    if (Skip(state)) return;
    Session s(Dbs().Params(EngineOf(state)));
    TEmpChoose* picker = nullptr;
    s.tester.Run([&] {
        ShowEmpChoose({});
        picker = &s.module.Form<TEmpChoose>();
    });
    Keystrokes(state, *picker, s, false);
}

void BM_EmployeeSearchKeystroke(benchmark::State& state) {
    if (Skip(state)) return;
    Session s(Dbs().Params(EngineOf(state)));
    TCLGeneralSearch* search = nullptr;
    s.tester.Run([&] {
        ShowCLGeneralSearch({}, TCLSearchKind::Employees, Variant(0), "");
        for (ui::TUniForm* f : s.module.ShownForms())
            if (f->Name() == "CLGeneralSearch") search = static_cast<TCLGeneralSearch*>(f);
    });
    Keystrokes(state, *search, s, true);
}

// The same matches written by hand: count, then the first window in number order.
void RawContains(benchmark::State& state, const std::vector<std::string>& columns, bool arabic) {
    if (Skip(state)) return;
    auto conn = db::Connection::Open(Dbs().Params(EngineOf(state)));
    int i = 0;
    for (auto _ : state) {
        std::string pattern = "%" + Typed(i++, arabic) + "%";
        std::string where;
        db::Params values;
        for (const std::string& c : columns) {
            where += (where.empty() ? "" : " Or ") + std::string("lower(") + c + ") Like lower(?)";
            values.emplace_back(pattern);
        }
        auto n = conn->Scalar("Select Count(*) From Employees Where " + where, values);
        auto rows = conn->Query(
            "Select Emp_id, Name_a, Name_e From Employees Where " + where + " Order By Emp_id Limit 200", values);
        benchmark::DoNotOptimize(n);
        benchmark::DoNotOptimize(rows);
    }
}

void BM_EmpChooseKeystrokeRawSql(benchmark::State& state) { RawContains(state, {"Name_e"}, false); }
void BM_EmployeeSearchKeystrokeRawSql(benchmark::State& state) { RawContains(state, {"Name_a", "Name_e"}, true); }

void OnEachEngine(benchmark::internal::Benchmark* b) {
    b->ArgName("engine")
        ->Arg(0)
        ->Arg(1)
        ->Unit(benchmark::kMillisecond)
        ->Repetitions(bench::Sized(20, 1))
        ->ComputeStatistics("p95", bench::P95);
}

}  // namespace

BENCHMARK(BM_EmpChooseKeystroke)->Apply(OnEachEngine)->Iterations(5);
BENCHMARK(BM_EmpChooseKeystrokeRawSql)->Apply(OnEachEngine)->Iterations(5);
BENCHMARK(BM_EmployeeSearchKeystroke)->Apply(OnEachEngine)->Iterations(5);
BENCHMARK(BM_EmployeeSearchKeystrokeRawSql)->Apply(OnEachEngine)->Iterations(5);

int main(int argc, char** argv) {
    return tallyra::bench::RunBenchmarks(argc, argv, [] { Dbs(); });
}
