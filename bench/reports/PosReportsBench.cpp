// The point of sale's reports on a busy database, on each engine: 20 terminals selling
// for the 30 days of June 2024, 72,000 invoices and returns of ten lines each (720,000
// lines in Trans_pos_b) and 50,000 vouchers of the terminals' boxes.
//
// The shift report (444), detailed, for one day (2,400 documents, 24,000 lines): OK on
// its criteria form (checks, condition, totals and lines in one read unit, layout, the
// PDF written and shown), and beside it its two queries alone in one read unit, and the
// same two statements through raw sqlite3. The targets on SQLite: the queries under
// 200 ms, the whole confirm under 2 s.
//
// The cashier's end of day (PrintRep470Period) for one day of terminal 1 (about 83 of
// the 50,000 vouchers, and what they add to its box): the whole print, its two queries
// alone, and the same through raw sqlite3. The target on SQLite: the whole print under
// 300 ms.
//
//     build/bench/reports/bench_pos_reports                      SQLite only
//     TALLYRA_PG="host=... user=... dbname=postgres" build/bench/reports/bench_pos_reports
//
// Percentiles: every case runs in 10 repetitions and reports mean, median and p95.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "../EngineCases.h"
#include "../RawSqlite.h"
#include "../ReportsBenchSupport.h"
#include "platform/db/Transaction.h"
#include "reports/Rep444_POS_shift.h"
#include "reports/Rep470_POS_CashBook.h"
#include "schema/SchemaCreation.h"
#include "shell/MainModule.h"

using namespace tallyra;

namespace {

constexpr int kTerminals = 20, kDays = 30, kDocuments = 72000, kLinesEach = 10, kVouchers = 50000, kItems = 500;
constexpr int32_t kFirstDay = 20240601, kDay = 20240615;

void Fill(const db::ConnectParams& params) {
    auto conn = db::Connection::Open(params);
    schema::CreateSchema(*conn);
    const bool pg = conn->Engine() == db::EngineType::Postgres;
    auto numbers = [pg](int count) { return bench::NumbersSql(pg, count); };
    auto code = [pg](const std::string& n) { return bench::CodeSql(pg, "P", n + " % " + std::to_string(kItems), 4); };
    const std::string terminals = std::to_string(kTerminals), days = std::to_string(kDays),
                      first = std::to_string(kFirstDay);
    // Document d (from 1): terminal (d - 1) % 20 + 1, day ((d - 1) / 20) % 30; every 25th a return.
    auto cashier = [&](const std::string& d) { return "(" + d + " - 1) % " + terminals + " + 1"; };
    auto date = [&](const std::string& d) { return first + " + ((" + d + " - 1) / " + terminals + ") % " + days; };
    auto type = [](const std::string& d) { return "Case When " + d + " % 25 = 0 Then 8 Else 7 End"; };
    db::TransactionGuard unit(*conn);
    conn->Execute("INSERT INTO Stores (Store_id, Store_name, Store_nameE) VALUES (1, 'المخزن الرئيسي', 'Main store')");
    conn->Execute("INSERT INTO Stores_user (User_id, Store_id) VALUES (2, 1)");
    conn->Execute("INSERT INTO LUnit (Item_id, Name_a, Name_e) VALUES (1, 'حبة', 'Piece')");
    conn->Execute("INSERT INTO Items (Item_id, Name_a, Name_e, Unit_id) SELECT " + code("i") +
                  ", 'صنف رقم ' || i, 'Item number ' || i, 1 FROM (" + numbers(kItems) + ") q");
    conn->Execute("INSERT INTO POS (POS_id, POS_name) SELECT i, 'Till ' || i FROM (" + numbers(kTerminals) + ") q");
    conn->Execute(
        "INSERT INTO Trans_pos_a (Cashier_id, Store_id, Trans_type, Trans_id, Trans_date, Net_cost, User_id) SELECT " +
        cashier("i") + ", 1, " + type("i") + ", i, " + date("i") + ", 100 + i % 37, 2 FROM (" + numbers(kDocuments) +
        ") q");
    const std::string doc = "((i - 1) / " + std::to_string(kLinesEach) + " + 1)";
    conn->Execute(
        "INSERT INTO Trans_pos_b (Store_id, Trans_type, Trans_id, Cashier_id, Row_id, Item_id, Trans_date, Unit_id, "
        "Qty, Price) SELECT 1, " +
        type(doc) + ", " + doc + ", " + cashier(doc) + ", (i - 1) % " + std::to_string(kLinesEach) + " + 1, " +
        code("i") + ", " + date(doc) + ", 1, 1 + i % 3, 2.5 + i % 17 FROM (" + numbers(kDocuments * kLinesEach) +
        ") q");
    // Receipts, outlays, deposits and draws in turn; every fifth by card.
    conn->Execute(
        "INSERT INTO POS_Vouchers (POS_id, Trans_type, Trans_id, Trans_date, Debits, Credits, Pay_mode, User_id) "
        "SELECT " +
        cashier("i") + ", Case i % 4 When 0 Then 0 When 1 Then 1 When 2 Then 3 Else 4 End, i, " + date("i") +
        ", Case When i % 4 In (1, 3) Then 5 + i % 11 Else 0 End, Case When i % 4 In (0, 2) Then 20 + i % 13 Else 0 "
        "End, Case When i % 5 = 0 Then 2 Else 0 End, 2 FROM (" +
        numbers(kVouchers) + ") q");
    unit.Commit();
    conn->ExecuteDirect("ANALYZE");
}

bench::BenchDatabases& Databases() {
    static bench::BenchDatabases databases("tallyra-pos-reports-bench", Fill);
    return databases;
}

// A staff session of terminal 1 with the layouts the program ships.
struct Session : bench::ReportSession {
    explicit Session(const db::ConnectParams& params) : ReportSession(params) { module.SetupData.POSNo = 1; }
    // The shift report's form, detailed, for the day.
    TRep444& ShiftForm() {
        TRep444* form = nullptr;
        tester.Run([&] {
            form = &module.Form<TRep444>();
            form->Show();
            form->cDetailed.Checked = true;
            form->Dates.C.Checked = true;
            form->Dates.BoundA = form->Dates.BoundB = kDay;
        });
        return *form;
    }
    std::vector<TPrintDataSet> CashBookSets() {
        std::vector<TPrintDataSet> sets;
        tester.Run([&] { sets = Rep470TerminalPrint(kDay, kDay).DataSets; });
        return sets;
    }
};

// Baseline: the same statements through raw sqlite3 on the same file, in one read
// transaction, every column read.
void RawStatements(benchmark::State& state, const std::vector<TPrintDataSet>& sets) {
    bench::RawSqlite raw(Databases().sqliteFile.string());
    std::vector<sqlite3_stmt*> statements;
    for (const TPrintDataSet& set : sets) statements.push_back(raw.Prepare(set.Sql.c_str()));
    for (auto _ : state) {
        sqlite3_exec(raw.db, "BEGIN", nullptr, nullptr, nullptr);
        size_t rows = 0;
        for (size_t i = 0; i < statements.size(); ++i) rows += bench::ReadRaw(statements[i], sets[i].Params);
        sqlite3_exec(raw.db, "COMMIT", nullptr, nullptr, nullptr);
        if (rows == 0) return state.SkipWithError("the statements read nothing");
    }
}

void BM_ShiftDetailedConfirm(benchmark::State& state) {
    const db::ConnectParams* params = Databases().OfEngineArg(state.range(0));
    if (!params) return state.SkipWithError("no such engine here");
    Session s(*params);
    TRep444& form = s.ShiftForm();
    bench::TimePrints(
        state, s,
        [&] {
            s.tester.Click(form.btnOk);
            return form.LastData().Count() == 2 && form.LastData().Rows("dby").RowCount() != 0;
        },
        "the shift did not print");
    state.counters["lines"] = double(form.LastData().Rows("dby").RowCount());
}

void BM_ShiftQueriesAlone(benchmark::State& state) {
    const db::ConnectParams* params = Databases().OfEngineArg(state.range(0));
    if (!params) return state.SkipWithError("no such engine here");
    Session s(*params);
    TRep444& form = s.ShiftForm();
    s.tester.Click(form.btnOk);
    const std::vector<TPrintDataSet> sets = form.LastPrint().DataSets;
    for (auto _ : state)
        if (bench::ReadAll(s.module.Conn.Db(), sets) == 0) return state.SkipWithError("the queries read nothing");
}

void BM_ShiftRawSqlite(benchmark::State& state) {
    const bench::BenchDatabases& databases = Databases();
    Session s(databases.sqlite);
    TRep444& form = s.ShiftForm();
    s.tester.Click(form.btnOk);
    const std::vector<TPrintDataSet> sets = form.LastPrint().DataSets;
    RawStatements(state, sets);
}

void BM_CashierEndOfDayPrint(benchmark::State& state) {
    const db::ConnectParams* params = Databases().OfEngineArg(state.range(0));
    if (!params) return state.SkipWithError("no such engine here");
    Session s(*params);
    bench::TimePrints(
        state, s, [&] { return s.Printed([] { return PrintRep470Period(kDay, kDay); }); },
        "the cash book did not print");
}

void BM_CashierEndOfDayQueriesAlone(benchmark::State& state) {
    const db::ConnectParams* params = Databases().OfEngineArg(state.range(0));
    if (!params) return state.SkipWithError("no such engine here");
    Session s(*params);
    const std::vector<TPrintDataSet> sets = s.CashBookSets();
    for (auto _ : state)
        if (bench::ReadAll(s.module.Conn.Db(), sets) == 0) return state.SkipWithError("the queries read nothing");
}

void BM_CashierEndOfDayRawSqlite(benchmark::State& state) {
    const bench::BenchDatabases& databases = Databases();
    Session s(databases.sqlite);
    const std::vector<TPrintDataSet> sets = s.CashBookSets();
    RawStatements(state, sets);
}

}  // namespace

BENCHMARK(BM_ShiftDetailedConfirm)->Apply(bench::OnEachEngineTenTimes)->Iterations(1);
BENCHMARK(BM_ShiftQueriesAlone)->Apply(bench::OnEachEngineTenTimes)->Iterations(3);
BENCHMARK(BM_ShiftRawSqlite)->Apply(bench::OnSqliteTenTimes)->Iterations(3);
BENCHMARK(BM_CashierEndOfDayPrint)->Apply(bench::OnEachEngineTenTimes)->Iterations(5);
BENCHMARK(BM_CashierEndOfDayQueriesAlone)->Apply(bench::OnEachEngineTenTimes)->Iterations(10);
BENCHMARK(BM_CashierEndOfDayRawSqlite)->Apply(bench::OnSqliteTenTimes)->Iterations(10);

int main(int argc, char** argv) {
    return tallyra::bench::RunBenchmarks(argc, argv, [] { Databases(); });
}
