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
// The sales and returns report (453) over 30,000 sales (the invoices of June 1 to 13, 29,952
// documents) and the detailed shift report (444) over the same days (299,520 lines): OK on
// the criteria form to the PDF written, with "peak_mib", what the print added to the
// process's resident memory at its peak, beside the report's queries alone read to the end
// (the rows held in memory, as a whole read holds them) with their own peak. The rows
// stream from the database into the pages and each page into the PDF, so a print's peak
// stays flat however many rows it prints, and its time is its query's and the PDF's.
//
// Percentiles: every case runs in 10 repetitions (the month-long prints in 3) and reports
// mean, median and p95.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <vector>

#include "../EngineCases.h"
#include "../PeakMemory.h"
#include "../RawSqlite.h"
#include "../ReportsBenchSupport.h"
#include "../SmallForm.h"
#include "common/DataFrTools.h"
#include "platform/db/Transaction.h"
#include "platform/report/Writers.h"
#include "reports/Rep444_POS_shift.h"
#include "reports/Rep453_POS_Rejections.h"
#include "reports/Rep470_POS_CashBook.h"
#include "schema/SchemaCreation.h"
#include "shell/MainModule.h"

using namespace tallyra;

namespace {

const int kTerminals = 20, kDays = 30, kDocuments = bench::Sized(72000, 720), kLinesEach = 10, kVouchers = bench::Sized(50000, 500), kItems = 500;
constexpr int32_t kFirstDay = 20240601, kDay = 20240615;
// Thirteen days of 2,400 documents, 96 in a hundred of them sales: 29,952 sales.
constexpr int32_t kLongTo = 20240613;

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
    // The shift report's form, detailed, for the day (or the period).
    TRep444& ShiftForm(int32_t from = kDay, int32_t to = kDay) {
        TRep444* form = nullptr;
        tester.Run([&] {
            form = &module.Form<TRep444>();
            form->Show();
            form->cDetailed.Checked = true;
            form->Dates.C.Checked = true;
            form->Dates.BoundA = from;
            form->Dates.BoundB = to;
        });
        return *form;
    }
    // The sales and returns report's form: the invoices of store 1 in the long period.
    TRep453& SalesForm() {
        TRep453* form = nullptr;
        tester.Run([&] {
            form = &module.Form<TRep453>();
            form->Show();
            form->Dates.C.Checked = true;
            form->Dates.BoundA = kFirstDay;
            form->Dates.BoundB = kLongTo;
        });
        return *form;
    }
    // OK on a criteria form; true when it wrote a new PDF.
    bool Confirm(TCriteriaReportForm& form) {
        std::filesystem::path before, after;
        tester.Run([&] { before = DataFrTools().LastFile(); });
        tester.Click(form.btnOk);
        tester.Run([&] { after = DataFrTools().LastFile(); });
        return !after.empty() && after != before && std::filesystem::file_size(after) > 0;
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
        state, s, [&] { return s.Confirm(form); }, "the shift did not print");
}

// A criteria report's OK to its PDF, with the peak it adds ("peak_mib", the last
// iteration's) and the PDF's size.
void TimeConfirm(benchmark::State& state, Session& s, TCriteriaReportForm& form) {
    double peak = 0;
    bench::TimePrints(
        state, s,
        [&] {
            bool printed = false;
            peak = bench::PeakGrowthMiB([&] { printed = s.Confirm(form); });
            return printed;
        },
        "the report did not print");
    std::filesystem::path pdf;
    s.tester.Run([&] { pdf = DataFrTools().LastFile(); });
    state.counters["peak_mib"] = peak;
    state.counters["pdf_mib"] = pdf.empty() ? 0 : double(std::filesystem::file_size(pdf)) / (1 << 20);
}

// A print's datasets read whole in one read unit, with the peak they add and the rows read.
void TimeQueriesAlone(benchmark::State& state, Session& s, const std::vector<TPrintDataSet>& sets) {
    double peak = 0;
    size_t rows = 0;
    for (auto _ : state) {
        peak = bench::PeakGrowthMiB([&] { rows = bench::ReadAll(s.module.Conn.Db(), sets); });
        if (rows == 0) return state.SkipWithError("the queries read nothing");
    }
    state.counters["peak_mib"] = peak;
    state.counters["rows"] = double(rows);
}

void BM_SalesReport30000Print(benchmark::State& state) {
    const db::ConnectParams* params = Databases().OfEngineArg(state.range(0));
    if (!params) return state.SkipWithError("no such engine here");
    Session s(*params);
    TimeConfirm(state, s, s.SalesForm());
}

void BM_SalesReport30000QueryAlone(benchmark::State& state) {
    const db::ConnectParams* params = Databases().OfEngineArg(state.range(0));
    if (!params) return state.SkipWithError("no such engine here");
    Session s(*params);
    TRep453& form = s.SalesForm();
    s.tester.Click(form.btnOk);
    TimeQueriesAlone(state, s, form.LastPrint().DataSets);
}

// The same report's pages written to a PDF from memory: the PDF library's own rate, which
// the print's time is measured against.
void BM_SalesReport30000PdfAlone(benchmark::State& state) {
    const db::ConnectParams* params = Databases().OfEngineArg(state.range(0));
    if (!params) return state.SkipWithError("no such engine here");
    Session s(*params);
    TRep453& form = s.SalesForm();
    s.tester.Click(form.btnOk);
    report::Report rep;
    s.tester.Run([&] {
        TPrintData data;
        PrepareDocumentPrint(form.LastPrint(), rep, data);
    });
    if (rep.Prepared().pages.empty()) return state.SkipWithError("the report was not prepared");
    const std::filesystem::path file = s.program.path() / "alone.pdf";
    for (auto _ : state) report::WritePdf(rep.Prepared(), file);
    state.counters["pages"] = double(rep.Prepared().pages.size());
}

void BM_ShiftReport30000Print(benchmark::State& state) {
    const db::ConnectParams* params = Databases().OfEngineArg(state.range(0));
    if (!params) return state.SkipWithError("no such engine here");
    Session s(*params);
    TimeConfirm(state, s, s.ShiftForm(kFirstDay, kLongTo));
}

void BM_ShiftReport30000QueriesAlone(benchmark::State& state) {
    const db::ConnectParams* params = Databases().OfEngineArg(state.range(0));
    if (!params) return state.SkipWithError("no such engine here");
    Session s(*params);
    TRep444& form = s.ShiftForm(kFirstDay, kLongTo);
    s.tester.Click(form.btnOk);
    TimeQueriesAlone(state, s, form.LastPrint().DataSets);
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

// The month-long prints: three repetitions of one print each.
static void OnEachEngineThreeTimes(benchmark::internal::Benchmark* b) {
    b->ArgName("engine")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Repetitions(bench::Sized(3, 1))->Iterations(1);
}

BENCHMARK(BM_SalesReport30000Print)->Apply(OnEachEngineThreeTimes);
BENCHMARK(BM_SalesReport30000QueryAlone)->Apply(OnEachEngineThreeTimes);
BENCHMARK(BM_SalesReport30000PdfAlone)->Apply(OnEachEngineThreeTimes);
BENCHMARK(BM_ShiftReport30000Print)->Apply(OnEachEngineThreeTimes);
BENCHMARK(BM_ShiftReport30000QueriesAlone)->Apply(OnEachEngineThreeTimes);
BENCHMARK(BM_ShiftDetailedConfirm)->Apply(bench::OnEachEngineTenTimes)->Iterations(1);
BENCHMARK(BM_ShiftQueriesAlone)->Apply(bench::OnEachEngineTenTimes)->Iterations(3);
BENCHMARK(BM_ShiftRawSqlite)->Apply(bench::OnSqliteTenTimes)->Iterations(3);
BENCHMARK(BM_CashierEndOfDayPrint)->Apply(bench::OnEachEngineTenTimes)->Iterations(5);
BENCHMARK(BM_CashierEndOfDayQueriesAlone)->Apply(bench::OnEachEngineTenTimes)->Iterations(10);
BENCHMARK(BM_CashierEndOfDayRawSqlite)->Apply(bench::OnSqliteTenTimes)->Iterations(10);

int main(int argc, char** argv) {
    return tallyra::bench::RunBenchmarks(argc, argv, [] { Databases(); });
}
