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
// The debt ages (report 445) on a third database: 5,000 customers and 200,000 sales
// invoices spread over 300 days. Cases: the whole print (right, the one grouped query with
// its six conditional sums, layout, about 200 pages, the PDF written and shown), its query
// alone, and as baselines the same statement through raw sqlite3 and the six look-ups per
// customer (30,000 sums) that a report computing each bucket by itself would run. The
// targets on SQLite: the query under 300 ms, the whole print under 3 s.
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

#include "../EngineCases.h"
#include "../RawSqlite.h"
#include "../ReportsBenchSupport.h"
#include "../SmallForm.h"
#include "common/DataFrTools.h"
#include "lib/IntDates.h"
#include "platform/db/Transaction.h"
#include "platform/rtl/DateTime.h"
#include "reports/Rep406_ItemsStock.h"
#include "reports/Rep422_SalesInvoice.h"
#include "reports/Rep445_DebtsAges.h"
#include "schema/SchemaCreation.h"
#include "shell/MainModule.h"

using namespace tallyra;
using bench::OnEachEngineTenTimes;
using Session = bench::ReportSession;

namespace {

const int kInvoices = bench::Sized(5000, 50), kLinesEach = 200, kItems = 1000;
const int32_t kPrinted = kInvoices / 2;

void Fill(const db::ConnectParams& params) {
    auto conn = db::Connection::Open(params);
    schema::CreateSchema(*conn);
    const bool pg = conn->Engine() == db::EngineType::Postgres;
    auto numbers = [pg](int count) { return bench::NumbersSql(pg, count); };
    const std::string code = bench::CodeSql(pg, "I", "i % 1000", 4);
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

void BM_SalesInvoicePrint(benchmark::State& state) {
    const db::ConnectParams* params = Databases().OfEngineArg(state.range(0));
    if (!params) return state.SkipWithError("no such engine here");
    Session s(*params);
    bench::TimePrints(
        state, s, [&] { return s.Printed([] { return PrintRep422(1, kPrinted); }); }, "the invoice did not print");
}

void BM_SalesInvoiceQueriesAlone(benchmark::State& state) {
    const db::ConnectParams* params = Databases().OfEngineArg(state.range(0));
    if (!params) return state.SkipWithError("no such engine here");
    Session s(*params);
    std::vector<TPrintDataSet> sets;
    s.tester.Run([&] { sets = Rep422Print(1, kPrinted).DataSets; });
    for (auto _ : state) benchmark::DoNotOptimize(bench::ReadAll(s.module.Conn.Db(), sets));
}

const int kStockItems = 5000, kStockLines = bench::Sized(1000000, 10000);

void FillStock(const db::ConnectParams& params) {
    auto conn = db::Connection::Open(params);
    schema::CreateSchema(*conn);
    const bool pg = conn->Engine() == db::EngineType::Postgres;
    auto numbers = [pg](int count) { return bench::NumbersSql(pg, count); };
    const std::string items = std::to_string(kStockItems);
    const std::string code = bench::CodeSql(pg, "S", "i % " + items, 5);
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
    const db::ConnectParams* params = StockDatabases().OfEngineArg(state.range(0));
    if (!params) return state.SkipWithError("no such engine here");
    Session s(*params);
    TRep406* form = &s.OpenScreen<TRep406>();
    if (bench::PrintedRows(s, *form, "dbx") != size_t(kStockItems)) return state.SkipWithError("the stock did not print");
    bench::TimePrints(
        state, s,
        [&] {
            s.tester.Click(form->btnOk);
            return form->LastData().Count() != 0;
        },
        "the stock did not print");
}

void BM_StockTotalsQueryAlone(benchmark::State& state) {
    const db::ConnectParams* params = StockDatabases().OfEngineArg(state.range(0));
    if (!params) return state.SkipWithError("no such engine here");
    Session s(*params);
    TRep406* form = &s.OpenScreen<TRep406>();
    s.tester.Click(form->btnOk);
    const TPrintDataSet set = form->LastPrint().DataSets.at(0);
    db::Connection& conn = s.module.Conn.Db();
    for (auto _ : state) {
        db::RecordSet rows = conn.Query(set.Sql, set.Params);
        if (rows.RowCount() != size_t(kStockItems)) return state.SkipWithError("the query missed rows");
        benchmark::DoNotOptimize(rows);
    }
}

const int kDebtCustomers = bench::Sized(5000, 500), kDebtInvoices = bench::Sized(200000, 2000);

// Customer 0 is the cash customer; invoices of customers 1 to 5,000 over the last 300
// days, a third of them partly paid, one in fifty deleted.
void FillDebts(const db::ConnectParams& params) {
    auto conn = db::Connection::Open(params);
    schema::CreateSchema(*conn);
    const bool pg = conn->Engine() == db::EngineType::Postgres;
    auto numbers = [pg](int count) { return bench::NumbersSql(pg, count); };
    const int32_t today = DateToInt(Today());
    db::TransactionGuard unit(*conn);
    conn->Execute("INSERT INTO Stores (Store_id, Store_name, Store_nameE) VALUES (1, 'المخزن الرئيسي', 'Main store')");
    conn->Execute("INSERT INTO Stores_user (User_id, Store_id) VALUES (2, 1)");
    conn->Execute(
        "INSERT INTO Customers (Cust_id, Cust_Code, Cust_name, Cust_nameE) SELECT i - 1, 'C' || (i - 1), "
        "'عميل رقم ' || (i - 1), 'Customer number ' || (i - 1) FROM (" +
        numbers(kDebtCustomers + 1) + ") q");
    // The invoice dates, one per day back from today, as the stored integers.
    conn->Execute("CREATE TABLE Bench_days (Day_no INTEGER, Day_date INTEGER)");
    for (int day = 0; day < 300; ++day)
        conn->Execute("INSERT INTO Bench_days (Day_no, Day_date) VALUES (?, ?)", {day, IncIntDateDays(today, -day)});
    conn->Execute(
        "INSERT INTO Trans_a (Store_id, Trans_type, Trans_ID, Trans_date, Cust_id, Net_cost, Amount, Deleted, User_id) "
        "SELECT 1, 7, i, Bench_days.Day_date, i % " +
        std::to_string(kDebtCustomers) +
        " + 1, 100 + i % 37, Case When i % 3 = 0 Then 40 Else 0 End, Case When i % 50 = 0 Then 1 Else 0 End, 2 "
        "FROM (" +
        numbers(kDebtInvoices) + ") q JOIN Bench_days ON Bench_days.Day_no = i % 300");
    unit.Commit();
    conn->ExecuteDirect("ANALYZE");
}

bench::BenchDatabases& DebtDatabases() {
    static bench::BenchDatabases databases("tallyra-debts-bench", FillDebts);
    return databases;
}

// The report's statement as the session makes it.
TPrintDataSet DebtsQuery(Session& s) {
    TPrintDataSet set;
    s.tester.Run([&] { set = TRep445(DateToInt(Today())).Query(); });
    return set;
}

void BM_DebtAgesPrint(benchmark::State& state) {
    const db::ConnectParams* params = DebtDatabases().OfEngineArg(state.range(0));
    if (!params) return state.SkipWithError("no such engine here");
    Session s(*params);
    bench::TimePrints(
        state, s, [&] { return s.Printed([] { return PrintRep445(); }); }, "the debts did not print");
}

void BM_DebtAgesQueryAlone(benchmark::State& state) {
    const db::ConnectParams* params = DebtDatabases().OfEngineArg(state.range(0));
    if (!params) return state.SkipWithError("no such engine here");
    Session s(*params);
    const TPrintDataSet set = DebtsQuery(s);
    db::Connection& conn = s.module.Conn.Db();
    for (auto _ : state) {
        db::RecordSet rows = conn.Query(set.Sql, set.Params);
        if (rows.RowCount() != size_t(kDebtCustomers)) return state.SkipWithError("the query missed customers");
        benchmark::DoNotOptimize(rows);
    }
}

// Baseline: the same statement on the same file through raw sqlite3, every column read.
void BM_DebtAgesRawSqlite(benchmark::State& state) {
    const bench::BenchDatabases& databases = DebtDatabases();
    Session s(databases.sqlite);
    const TPrintDataSet set = DebtsQuery(s);
    bench::RawSqlite raw(databases.sqliteFile.string());
    sqlite3_stmt* statement = raw.Prepare(set.Sql.c_str());
    for (auto _ : state) {
        int i = 0;
        for (const Variant& v : set.Params) sqlite3_bind_int64(statement, ++i, v.AsInt64());
        size_t rows = 0;
        double sum = 0;
        while (sqlite3_step(statement) == SQLITE_ROW) {
            ++rows;
            for (int c = 5; c < sqlite3_column_count(statement); ++c) sum += sqlite3_column_double(statement, c);
        }
        sqlite3_reset(statement);
        if (rows != size_t(kDebtCustomers)) return state.SkipWithError("the statement missed customers");
        benchmark::DoNotOptimize(sum);
    }
}

// Baseline: each customer's six buckets by six sums of their own, as a report walking its
// customers would compute them.
void BM_DebtAgesSixLookupsPerCustomer(benchmark::State& state) {
    const db::ConnectParams* params = DebtDatabases().OfEngineArg(state.range(0));
    if (!params) return state.SkipWithError("no such engine here");
    Session s(*params);
    const int32_t today = DateToInt(Today());
    const int32_t bounds[][2] = {{IncIntDateDays(today, -30), today},
                                 {IncIntDateDays(today, -60), IncIntDateDays(today, -31)},
                                 {IncIntDateDays(today, -90), IncIntDateDays(today, -61)},
                                 {IncIntDateDays(today, -120), IncIntDateDays(today, -91)},
                                 {IncIntDateDays(today, -150), IncIntDateDays(today, -121)},
                                 {0, IncIntDateDays(today, -151)}};
    for (auto _ : state) {
        Currency total;
        s.tester.Run([&] {
            for (int customer = 1; customer <= kDebtCustomers; ++customer)
                for (const auto& b : bounds)
                    total = total + s.module.Conn
                                        .DSum("Trans_a", "Net_cost - Amount",
                                              "Cust_id = ? And Trans_type = 7 And Trans_date >= ? And Trans_date <= ?",
                                              {customer, b[0], b[1]})
                                        .AsCurrency();
        });
        benchmark::DoNotOptimize(total);
    }
}

}  // namespace

BENCHMARK(BM_SalesInvoicePrint)->Apply(OnEachEngineTenTimes)->Iterations(3);
BENCHMARK(BM_SalesInvoiceQueriesAlone)->Apply(OnEachEngineTenTimes)->Iterations(10);
BENCHMARK(BM_StockTotalsConfirm)->Apply(OnEachEngineTenTimes)->Iterations(1);
BENCHMARK(BM_StockTotalsQueryAlone)->Apply(OnEachEngineTenTimes)->Iterations(3);
BENCHMARK(BM_DebtAgesPrint)->Apply(OnEachEngineTenTimes)->Iterations(1);
BENCHMARK(BM_DebtAgesQueryAlone)->Apply(OnEachEngineTenTimes)->Iterations(3);
BENCHMARK(BM_DebtAgesRawSqlite)->Apply(bench::OnSqliteTenTimes)->Iterations(3);
BENCHMARK(BM_DebtAgesSixLookupsPerCustomer)->Apply(OnEachEngineTenTimes)->Repetitions(3)->Iterations(1);

int main(int argc, char** argv) {
    return tallyra::bench::RunBenchmarks(argc, argv, [] { Databases(); });
}
