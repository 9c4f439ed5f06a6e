// The customer's statement on a busy database: one customer with 10,000 movements in the
// period (5,000 invoices, 5,000 receipts) and 2,000 before it, among 1,000,000 documents and
// vouchers of a thousand customers, on each engine. Cases: the build (the two queries,
// the opening balance, the merge, the sort and the running balances, in one read unit),
// the whole confirm (the build, the layout and about 250 pages to a PDF), and beside them
// the two queries alone. The targets on SQLite: the build under 300 ms, the PDF under 5 s.
//
// The vendors' ledger preparation on a second database: 5,000 vendors with 24 months of
// ledger rows each get the row of the next month, as report 424 does before it reads (one
// unit of work, each vendor a savepoint), beside one empty durable commit. The target:
// under 2 s on SQLite with synchronous=FULL.
//
//     build/bench/reports/bench_statements                   SQLite only
//     TALLYRA_PG="host=... user=... dbname=postgres" build/bench/reports/bench_statements
//
// Percentiles: every case runs in repetitions and reports mean, median and p95.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>

#include "../EngineCases.h"
#include "../ReportsBenchSupport.h"
#include "../SmallForm.h"
#include "platform/db/Transaction.h"
#include "reports/Rep430_CustomerTrans.h"
#include "schema/SchemaCreation.h"
#include "shell/MainModule.h"

using namespace tallyra;
using bench::OnEachEngineTenTimes;

namespace {

const int kOthers = bench::Sized(494000, 4940), kOwnBefore = bench::Sized(1000, 100),
          kOwnInPeriod = bench::Sized(5000, 200);
const size_t kLines = 2 * kOwnInPeriod;
const int kVendors = bench::Sized(5000, 200), kMonths = 24;

void FillStatements(const db::ConnectParams& params) {
    auto conn = db::Connection::Open(params);
    schema::CreateSchema(*conn);
    const bool pg = conn->Engine() == db::EngineType::Postgres;
    auto numbers = [pg](int count) { return bench::NumbersSql(pg, count); };
    db::TransactionGuard unit(*conn);
    conn->Execute("INSERT INTO Stores (Store_id, Store_name, Store_nameE) VALUES (1, 'المخزن الرئيسي', 'Main store')");
    conn->Execute("INSERT INTO Stores_user (User_id, Store_id) VALUES (2, 1)");
    conn->Execute(
        "INSERT INTO Customers (Cust_id, Cust_Code, Cust_name, Cust_nameE) SELECT i, 'C' || i, 'عميل ' || i, "
        "'Customer ' || i FROM (" +
        numbers(999) + ") q");
    // The other customers' invoices and receipts, over the first half of 2024.
    const std::string otherDate = "20240101 + (i % 6) * 100 + (i % 28)";
    conn->Execute(
        "INSERT INTO Trans_a (Store_id, Trans_type, Trans_ID, Trans_date, Cust_id, Net_cost, Amount, Pay_Method_no, "
        "User_id) SELECT 1, 7, i, " +
        otherDate + ", 6 + i % 990, 150.25, 0, 0, 2 FROM (" + numbers(kOthers) + ") q");
    conn->Execute(
        "INSERT INTO Vouchers (Trans_type, Trans_id, Trans_date, Cust_id, Debits, Credits, Pay_mode, User_id) "
        "SELECT 0, i, " +
        otherDate + ", 6 + i % 990, 0, 150.25, 0, 2 FROM (" + numbers(kOthers) + ") q");
    // Customer 5: a thousand of each in 2023, then five thousand of each from March to June
    // 2024; every tenth document a return.
    const std::string before = std::to_string(kOwnBefore);
    const std::string ownDate =
        "CASE WHEN i <= " + before +
        " THEN 20230101 + (i % 12) * 100 + (i % 28) ELSE 20240301 + (i % 4) * 100 + (i % 28) END";
    conn->Execute(
        "INSERT INTO Trans_a (Store_id, Trans_type, Trans_ID, Trans_date, Cust_id, Net_cost, Amount, Pay_Method_no, "
        "User_id) SELECT 1, CASE WHEN i % 10 = 0 THEN 8 ELSE 7 END, " +
        std::to_string(kOthers) + " + i, " + ownDate + ", 5, 100 + i % 50, 0, i % 2, 2 FROM (" +
        numbers(kOwnBefore + kOwnInPeriod) + ") q");
    conn->Execute(
        "INSERT INTO Vouchers (Trans_type, Trans_id, Trans_date, Cust_id, Debits, Credits, Pay_mode, User_id) "
        "SELECT 0, " +
        std::to_string(kOthers) + " + i, " + ownDate + ", 5, 0, 90 + i % 40, i % 3, 2 FROM (" +
        numbers(kOwnBefore + kOwnInPeriod) + ") q");
    unit.Commit();
    conn->ExecuteDirect("ANALYZE");
}

bench::BenchDatabases& StatementDatabases() {
    static bench::BenchDatabases databases("tallyra-statement-bench", FillStatements);
    return databases;
}

// A session with customer 5's statement from March to June 2024 confirmed once.
struct Session : bench::ReportSession {
    explicit Session(const db::ConnectParams& params) : ReportSession(params), form(OpenScreen<TRep430>()) {
        tester.SetText(form.Party.Code, "C5");
        tester.Change(form.Party.Code);
        tester.SetText(form.Dates.DateRange_a, "01-03-2024");
        tester.SetText(form.Dates.DateRange_b, "30-06-2024");
        tester.Click(form.btnOk);
        CloseReportWindows();
    }
    TRep430& form;
};

// The session of a case; null (the case skipped) when its engine is not here or the
// statement was refused.
std::unique_ptr<Session> StatementSession(benchmark::State& state) {
    const db::ConnectParams* params = StatementDatabases().OfEngineArg(state.range(0));
    if (!params) {
        state.SkipWithError("no such engine here");
        return nullptr;
    }
    auto s = std::make_unique<Session>(*params);
    if (s->form.LastData().Count() == 0) {
        state.SkipWithError("the statement was refused");
        return nullptr;
    }
    return s;
}

void BM_StatementBuild(benchmark::State& state) {
    const auto s = StatementSession(state);
    if (!s) return;
    const TDocumentPrint print = s->form.LastPrint();
    for (auto _ : state) {
        std::optional<TPrintData> data;
        s->tester.Run([&] { data = ReadPrintData(print); });
        if (!data) return state.SkipWithError("the statement was not read");
        report::DataSource& lines = data->Source("db1");
        size_t count = 0;
        for (lines.First(); !lines.Eof(); lines.Next()) ++count;
        if (count != kLines) return state.SkipWithError("the statement missed lines");
    }
}

void BM_StatementQueriesAlone(benchmark::State& state) {
    const auto s = StatementSession(state);
    if (!s) return;
    const TDocumentPrint print = s->form.LastPrint();
    db::Connection& conn = s->module.Conn.Db();
    for (auto _ : state) {
        size_t rows = 0;
        db::TransactionGuard unit(conn, db::TxMode::Read);
        for (const TPrintDataSet& set : print.DataSets) rows += conn.Query(set.Sql, set.Params).RowCount();
        unit.Commit();
        if (rows != kLines) return state.SkipWithError("the queries missed rows");
    }
}

void BM_StatementConfirm(benchmark::State& state) {
    const auto s = StatementSession(state);
    if (!s) return;
    for (auto _ : state) {
        s->tester.Click(s->form.btnOk);
        if (s->form.LastData().Count() == 0) return state.SkipWithError("the statement did not print");
        state.PauseTiming();
        s->CloseReportWindows();
        state.ResumeTiming();
    }
}

void FillLedgers(const db::ConnectParams& params) {
    auto conn = db::Connection::Open(params);
    schema::CreateSchema(*conn);
    const bool pg = conn->Engine() == db::EngineType::Postgres;
    conn->ExecuteDirect("CREATE TABLE Bench_tick (Id INTEGER PRIMARY KEY, N INTEGER)");
    conn->Execute("INSERT INTO Bench_tick (Id, N) VALUES (1, 0)");
    db::TransactionGuard unit(*conn);
    conn->Execute(
        "INSERT INTO Vendors (Vendor_id, Vendor_Code, Vendor_name, Vendor_nameE) SELECT i, 'V' || i, 'مورد ' || i, "
        "'Vendor ' || i FROM (" +
        bench::NumbersSql(pg, kVendors) + ") q");
    // 2022 and 2023, each month moving 10 on the debit side and 4 on the credit side.
    const std::string months = std::to_string(kMonths);
    conn->Execute(
        "INSERT INTO Vendors_ledger (Vendor_id, Year_id, Month_id, Start_debits, Start_credits, Trans_debits, "
        "Trans_credits, End_debits, End_credits) SELECT (i - 1) / " +
        months + " + 1, 2022 + ((i - 1) % " + months + ") / 12, (i - 1) % 12 + 1, ((i - 1) % " + months +
        ") * 6, 0, 10, 4, ((i - 1) % " + months + ") * 6 + 6, 0 FROM (" + bench::NumbersSql(pg, kVendors * kMonths) +
        ") q");
    unit.Commit();
    conn->ExecuteDirect("ANALYZE");
}

bench::BenchDatabases& LedgerDatabases() {
    static bench::BenchDatabases databases("tallyra-ledger-bench", FillLedgers);
    return databases;
}

void BM_VendorLedgerPreparation(benchmark::State& state) {
    const db::ConnectParams* params = LedgerDatabases().OfEngineArg(state.range(0));
    if (!params) return state.SkipWithError("no such engine here");
    bench::BenchSession s(*params);
    db::Connection& conn = s.module.Conn.Db();
    for (auto _ : state) {
        s.tester.Run([&] {
            db::TransactionGuard unit(conn);
            s.module.CashLedger->UpdateVendorLedgerRep(2024, 1);
            unit.Commit();
        });
        state.PauseTiming();
        const int64_t added =
            conn.Scalar("SELECT COUNT(*) FROM Vendors_ledger WHERE Year_id = 2024 AND Month_id = 1").AsInt64();
        conn.Execute("DELETE FROM Vendors_ledger WHERE Year_id = 2024");
        conn.Execute("DELETE FROM Cash_ledger WHERE Year_id = 2024");
        state.ResumeTiming();
        if (added != kVendors) return state.SkipWithError("the month was not added to every vendor");
    }
}

void BM_EmptyDurableCommit(benchmark::State& state) {
    const db::ConnectParams* params = LedgerDatabases().OfEngineArg(state.range(0));
    if (!params) return state.SkipWithError("no such engine here");
    auto conn = db::Connection::Open(*params);
    for (auto _ : state) {
        db::TransactionGuard unit(*conn);
        conn->Execute("UPDATE Bench_tick SET N = N + 1 WHERE Id = 1");
        unit.Commit();
    }
}

}  // namespace

BENCHMARK(BM_StatementBuild)->Apply(OnEachEngineTenTimes)->UseRealTime()->Iterations(3);
BENCHMARK(BM_StatementQueriesAlone)->Apply(OnEachEngineTenTimes)->UseRealTime()->Iterations(3);
BENCHMARK(BM_StatementConfirm)->Apply(OnEachEngineTenTimes)->UseRealTime()->Repetitions(bench::Sized(3, 1))->Iterations(1);
BENCHMARK(BM_VendorLedgerPreparation)->Apply(OnEachEngineTenTimes)->UseRealTime()->Repetitions(bench::Sized(5, 1))->Iterations(1);
BENCHMARK(BM_EmptyDurableCommit)->Apply(OnEachEngineTenTimes)->UseRealTime()->Repetitions(bench::Sized(5, 1))->Iterations(bench::Sized(50, 5));

int main(int argc, char** argv) {
    return tallyra::bench::RunBenchmarks(argc, argv, [] {
        StatementDatabases();
        LedgerDatabases();
    });
}
