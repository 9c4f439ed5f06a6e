// The expired items (report 459), the items transfers' item totals (report 472) and the
// bonus items (report 447) on one database per engine: 20,000 items; 600,000 stock rows
// of store 1 in 30 batches each, 5,000 of them expiring by the report's date, a tenth with
// their batch's price row; 2,000 transfers from store 1 to stores 2 to 5 with 200,000
// lines; and 300,000 purchase and sales lines with a bonus, 100,000 of them in July 2024.
//
// Each report's statement is taken from its criteria form after OK, then timed alone on
// the session's connection, and on SQLite beside the same statement through raw sqlite3
// (every column read). Report 459 is also timed from OK to its PDF (about 5,000 rows), and
// report 447 beside the way of looking up each line's item name, its unit and the unit's
// name one by one (three look-ups per line).
//
// The targets on SQLite: 459's query under 300 ms and its PDF under 3 s; 472's item totals
// under 500 ms; 447's month under 1 s. PostgreSQL's figures stand beside them.
//
//     build/bench/reports/bench_expiry_transfers                      SQLite only
//     TALLYRA_PG="host=... user=... dbname=postgres" build/bench/reports/bench_expiry_transfers
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "../BenchDatabases.h"
#include "../Percentiles.h"
#include "../RawSqlite.h"
#include "../ReportsBenchSupport.h"
#include "../SmallForm.h"
#include "lib/IntDates.h"
#include "platform/db/Transaction.h"
#include "reports/Rep447_BonusItems.h"
#include "reports/Rep459_ExpiredItems.h"
#include "reports/Rep472_ItemsTransfer.h"
#include "schema/SchemaCreation.h"

using namespace tallyra;

namespace {

// The small form takes a tenth of each (kTransferItems stays a multiple of 200: its blocks
// of 100 items fall to the four destinations every other one).
const int kItems = bench::Sized(20000, 2000), kStockRows = bench::Sized(600000, 60000), kExpiryDays = 120,
          kExpiring = kStockRows / kExpiryDays;
const int kTransfers = bench::Sized(2000, 200), kTransferLines = kTransfers * 100,
          kTransferItems = bench::Sized(5000, 1000);
const int kBonusDocs = bench::Sized(3000, 300), kBonusLinesEach = 100, kJulyDocs = kBonusDocs / 3,
          kJulyLines = kJulyDocs * kBonusLinesEach;

void Fill(const db::ConnectParams& params) {
    auto conn = db::Connection::Open(params);
    schema::CreateSchema(*conn);
    const bool pg = conn->Engine() == db::EngineType::Postgres;
    auto numbers = [pg](int count) { return bench::NumbersSql(pg, count); };
    const std::string items = std::to_string(kItems);
    const std::string code = bench::CodeSql(pg, "I", "i % " + items, 5);
    db::TransactionGuard unit(*conn);
    for (int s = 1; s <= 5; ++s) {
        conn->Execute("INSERT INTO Stores (Store_id, Store_name, Store_nameE) VALUES (?, ?, ?)",
                      {s, "مستودع " + std::to_string(s), "Store " + std::to_string(s)});
        conn->Execute("INSERT INTO Stores_user (User_id, Store_id) VALUES (2, ?)", {s});
    }
    conn->Execute("INSERT INTO LUnit (Item_id, Name_a, Name_e) VALUES (1, 'حبة', 'Piece')");
    conn->Execute(
        "INSERT INTO Vendors (Vendor_id, Vendor_Code, Vendor_name, Vendor_nameE) SELECT i, 'V' || i, "
        "'مورد ' || i, 'Vendor ' || i FROM (" +
        numbers(50) + ") q");
    conn->Execute("INSERT INTO Items (Item_id, Name_a, Name_e, Unit_id, Group_id, Vendor_id) SELECT " + code +
                  ", 'صنف رقم ' || i, 'Item number ' || i, 1, 1, i % 50 + 1 FROM (" + numbers(kItems) + ") q");
    // The expiry dates, one every 30 days from 15 January 2024.
    conn->Execute("CREATE TABLE Bench_days (Day_no INTEGER, Day_date INTEGER)");
    for (int d = 0; d < kExpiryDays; ++d)
        conn->Execute("INSERT INTO Bench_days (Day_no, Day_date) VALUES (?, ?)", {d, IncIntDateDays(20240115, 30 * d)});
    conn->Execute(
        "INSERT INTO Items_stock (Store_id, Item_id, Batch_id, Exp_date, Qty_in, Qty_out, Qty_book) SELECT 1, " + code +
        ", (i - 1) / " + items + " + 1, Bench_days.Day_date, 10, i % 3, 0 FROM (" + numbers(kStockRows) +
        ") q JOIN Bench_days ON Bench_days.Day_no = (i - 1) % 120");
    conn->Execute(
        "INSERT INTO Items_prices (Item_id, Unit_id, Batch_ID, Exp_Date, Purch_Price, Sales_Price) SELECT Item_id, 1, "
        "Batch_id, Exp_date, 2.5, 4 FROM Items_stock WHERE Batch_id <= 3");
    // Transfers of 100 lines each from store 1.
    conn->Execute(
        "INSERT INTO Trans_a (Store_id, Trans_type, Trans_ID, TStore_id, Trans_date, Deleted, User_id) "
        "SELECT 1, 4, i, i % 4 + 2, 20240701 + i % 28, 0, 2 FROM (" +
        numbers(kTransfers) + ") q");
    const std::string transferItem = bench::CodeSql(pg, "I", "i % " + std::to_string(kTransferItems), 5);
    conn->Execute(
        "INSERT INTO Trans_b (Store_id, Trans_type, Trans_id, Row_id, Item_id, Batch_id, Exp_date, Trans_date, "
        "Unit_id, Unit_qty, Qty, Qty_out, Cost, Price, Deleted) SELECT 1, 4, (i - 1) / 100 + 1, (i - 1) % 100 + 1, " +
        transferItem +
        ", 1, 20250101, 20240701 + ((i - 1) / 100 + 1) % 28, 1, 1, 1 + i % 5, 1 + i % 5, 2.5, 4, 0 FROM (" +
        numbers(kTransferLines) + ") q");
    // Purchases, their returns, sales and their returns: the first 1,000 documents in July
    // 2024, the others in the months before.
    conn->Execute(
        "INSERT INTO Trans_a (Store_id, Trans_type, Trans_ID, Trans_date, Vendor_id, Deleted, User_id) "
        "SELECT 1, 5 + i % 4, i, CASE WHEN i <= " + std::to_string(kJulyDocs) + " THEN 20240701 + i % 28 ELSE 20240101 + i % 28 + 100 * (i % 6) "
        "END, i % 50 + 1, 0, 2 FROM (" +
        numbers(kBonusDocs) + ") q");
    conn->Execute(
        "INSERT INTO Trans_b (Store_id, Trans_type, Trans_id, Row_id, Item_id, Batch_id, Exp_date, Trans_date, "
        "Unit_id, Unit_qty, Qty, Bonus_Qty, Cost, Price, Deleted) SELECT 1, Trans_a.Trans_type, Trans_a.Trans_ID, "
        "(i - 1) % 100 + 1, " +
        code + ", 1, 20250101, Trans_a.Trans_date, 1, 1, 5, 1, 2.5, 4, 0 FROM (" +
        numbers(kBonusDocs * kBonusLinesEach) +
        ") q JOIN Trans_a ON Trans_a.Store_id = 1 AND Trans_a.Trans_type = 5 + ((i - 1) / 100 + 1) % 4 "
        "AND Trans_a.Trans_ID = (i - 1) / 100 + 1");
    unit.Commit();
    conn->ExecuteDirect("ANALYZE");
}

bench::BenchDatabases& Databases() {
    static bench::BenchDatabases databases("tallyra-expiry-bench", Fill);
    return databases;
}

// A session with the shipped layouts and each report's form filled as its case needs.
struct Session : bench::ReportSession {
    using ReportSession::ReportSession;
    // The stock expiring by the first expiry date.
    TRep459& Expired() {
        TRep459& f = OpenScreen<TRep459>();
        tester.SetText(f.DateTo.Edit, "15-01-2024");
        return f;
    }
    TRep472& TransferTotals() { return OpenScreen<TRep472>(); }
    TRep447& BonusOfJuly() {
        TRep447& f = OpenScreen<TRep447>();
        tester.SetText(f.Dates.DateRange_a, "01-07-2024");
        tester.SetText(f.Dates.DateRange_b, "31-07-2024");
        return f;
    }
    // The statement of the form's last OK; empty when it printed nothing.
    TPrintDataSet Statement(TCriteriaReportForm& f) {
        tester.Click(f.btnOk);
        CloseReportWindows();
        return f.LastData().Count() ? f.LastPrint().DataSets.at(0) : TPrintDataSet{};
    }
};

// The statement alone on the session's connection, checked for its rows.
void QueryAlone(benchmark::State& state, TCriteriaReportForm& (*open)(Session&), size_t rows) {
    const db::ConnectParams* params = Databases().OfEngineArg(state.range(0));
    if (!params) return state.SkipWithError("no such engine here");
    Session s(*params);
    const TPrintDataSet set = s.Statement(open(s));
    if (set.Sql.empty()) return state.SkipWithError("the report did not print");
    db::Connection& conn = s.module.Conn.Db();
    std::vector<double> ms;
    for (auto _ : state) {
        size_t read = 0;
        ms.push_back(bench::Timed([&] { read = conn.Query(set.Sql, set.Params).RowCount(); }));
        if (read != rows) return state.SkipWithError(("the statement read " + std::to_string(read)).c_str());
    }
    bench::Report(state, ms);
}

// Baseline: the same statement through raw sqlite3 on the same file, every column read.
void RawStatement(benchmark::State& state, TCriteriaReportForm& (*open)(Session&), size_t rows) {
    const bench::BenchDatabases& databases = Databases();
    Session s(databases.sqlite);
    const TPrintDataSet set = s.Statement(open(s));
    if (set.Sql.empty()) return state.SkipWithError("the report did not print");
    bench::RawSqlite raw(databases.sqliteFile.string());
    sqlite3_stmt* statement = raw.Prepare(set.Sql.c_str());
    std::vector<double> ms;
    for (auto _ : state) {
        size_t read = 0;
        ms.push_back(bench::Timed([&] { read = bench::ReadRaw(statement, set.Params); }));
        if (read != rows) return state.SkipWithError("the statement missed rows");
    }
    bench::Report(state, ms);
}

TCriteriaReportForm& Expired(Session& s) { return s.Expired(); }
TCriteriaReportForm& TransferTotals(Session& s) { return s.TransferTotals(); }
TCriteriaReportForm& BonusOfJuly(Session& s) { return s.BonusOfJuly(); }

// Each destination gets every other block of 100 of the 5,000 items: 2,500 items each.
const size_t kTotalsRows = 4 * kTransferItems / 2;

void BM_ExpiredQueryAlone(benchmark::State& state) { QueryAlone(state, Expired, kExpiring); }
void BM_ExpiredRawSqlite(benchmark::State& state) { RawStatement(state, Expired, kExpiring); }
void BM_TransferTotalsQueryAlone(benchmark::State& state) { QueryAlone(state, TransferTotals, kTotalsRows); }
void BM_TransferTotalsRawSqlite(benchmark::State& state) { RawStatement(state, TransferTotals, kTotalsRows); }
void BM_BonusMonthQueryAlone(benchmark::State& state) { QueryAlone(state, BonusOfJuly, kJulyLines); }
void BM_BonusMonthRawSqlite(benchmark::State& state) { RawStatement(state, BonusOfJuly, kJulyLines); }

// OK on the expired items' form to its PDF of about 5,000 rows.
void BM_ExpiredPrint(benchmark::State& state) {
    const db::ConnectParams* params = Databases().OfEngineArg(state.range(0));
    if (!params) return state.SkipWithError("no such engine here");
    Session s(*params);
    TRep459& f = s.Expired();
    if (bench::PrintedRows(s, f, "dsExpired") != size_t(kExpiring))
        return state.SkipWithError("the expired items did not print");
    std::vector<double> ms;
    for (auto _ : state) {
        ms.push_back(bench::Timed([&] { s.tester.Click(f.btnOk); }));
        if (f.LastData().Count() == 0) return state.SkipWithError("the expired items did not print");
        s.CloseReportWindows();
    }
    bench::Report(state, ms);
}

// Baseline: July's bonus lines without their names, then each line's item name, its unit
// and the unit's name looked up one by one.
void BM_BonusMonthLookupsPerLine(benchmark::State& state) {
    const db::ConnectParams* params = Databases().OfEngineArg(state.range(0));
    if (!params) return state.SkipWithError("no such engine here");
    Session s(*params);
    const TPrintDataSet set = s.Statement(s.BonusOfJuly());
    if (set.Sql.empty()) return state.SkipWithError("the report did not print");
    const std::string lines =
        "Select Trans_b.Item_id From Trans_b Where " +
        set.Sql.substr(set.Sql.find(" Where ") + 7, set.Sql.find(" Order By ") - set.Sql.find(" Where ") - 7);
    Tx11AdoConnection& conn = s.module.Conn;
    std::vector<double> ms;
    for (auto _ : state) {
        size_t named = 0;
        ms.push_back(bench::Timed([&] {
            const db::RecordSet rows = conn.Db().Query(lines, set.Params);
            for (size_t r = 0; r < rows.RowCount(); ++r) {
                const Variant item = rows.Value(r, 0);
                const Variant name = conn.DLookup("Items", "Name_e", "Item_id = ?", {item});
                const Variant unitId = conn.DLookup("Items", "Unit_id", "Item_id = ?", {item});
                const Variant unit = conn.DLookup("LUnit", "Name_e", "Item_id = ?", {unitId});
                named += !name.IsNothing() && !unit.IsNothing();
            }
        }));
        if (named != size_t(kJulyLines)) return state.SkipWithError("lines were not named");
    }
    bench::Report(state, ms);
}

// Repetitions of iterations, in milliseconds, with the 95th percentile (once in the small
// form, over the real fill: its sizes are written into its statements).
void Timing(benchmark::internal::Benchmark* b, int repetitions, int iterations) {
    b->Unit(benchmark::kMillisecond)->Repetitions(bench::Sized(repetitions, 1))->ComputeStatistics("p95", bench::P95);
    b->Iterations(bench::Sized(iterations, 1));
}
void Quick(benchmark::internal::Benchmark* b) { Timing(b, 5, 3); }
void Slow(benchmark::internal::Benchmark* b) { Timing(b, 3, 1); }
void Once(benchmark::internal::Benchmark* b) { Timing(b, 1, 1); }
void EachEngine(benchmark::internal::Benchmark* b) { b->ArgName("engine")->Arg(0)->Arg(1); }

}  // namespace

BENCHMARK(BM_ExpiredQueryAlone)->Apply(EachEngine)->Apply(Quick);
BENCHMARK(BM_ExpiredRawSqlite)->Apply(Quick);
BENCHMARK(BM_ExpiredPrint)->Apply(EachEngine)->Apply(Slow);
BENCHMARK(BM_TransferTotalsQueryAlone)->Apply(EachEngine)->Apply(Quick);
BENCHMARK(BM_TransferTotalsRawSqlite)->Apply(Quick);
BENCHMARK(BM_BonusMonthQueryAlone)->Apply(EachEngine)->Apply(Quick);
BENCHMARK(BM_BonusMonthRawSqlite)->Apply(Quick);
BENCHMARK(BM_BonusMonthLookupsPerLine)->Apply(EachEngine)->Apply(Once);

int main(int argc, char** argv) {
    return tallyra::bench::RunBenchmarks(argc, argv, [] { Databases(); });
}
