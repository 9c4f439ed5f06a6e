// One item's movements with its running balance (report 408) on a busy database, on each
// engine: 5 stores, 2,000 items, about 400,000 stock document lines over 2023 and 2024
// (every type, 3% deleted, 5% bookings) and 100,000 point-of-sale lines. One item has, in
// store 1, 4,000 counted lines in 2024 (its own lines, transfers in from store 2 and till
// lines: about 100 pages of the Arabic layout) and 2,000 in 2023, beside bookings, deleted
// lines and lines of other stores that the report leaves out.
//
// Case 1, the print: OK on the criteria form to the PDF (the dates parsed, the opening
// balance, the lines, the layout, preparing, the PDF written), at least 100 pages. Case 2,
// the baseline: the same lines and opening balance read alone through the database layer
// in one read unit. Targets on SQLite: case 1 under 2.5 s (p50) and within 2 s of case 2;
// case 2 under 150 ms. Case 1 reports its samples beside case 2's taken in the same run
// (raw_median_ms), their ratio (x_raw) and pages per second; PostgreSQL's figures stand
// beside, without a target.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "../BenchDatabases.h"
#include "../Percentiles.h"
#include "../ReportsBenchSupport.h"
#include "../SmallForm.h"
#include "common/DataFrTools.h"
#include "platform/db/Transaction.h"
#include "reports/Rep408_ItemTrans.h"
#include "schema/SchemaCreation.h"

using namespace tallyra;

namespace {

const int kItems = 2000, kLines = bench::Sized(394000, 3940), kTillLines = bench::Sized(100000, 1000);
constexpr int kCounted = 4000, kEarlier = 2000;
const char* const kItem = "M0000";

void FillMovements(const db::ConnectParams& params) {
    auto conn = db::Connection::Open(params);
    schema::CreateSchema(*conn);
    const bool pg = conn->Engine() == db::EngineType::Postgres;
    auto numbers = [pg](int count) { return bench::NumbersSql(pg, count); };
    // Items M0001 to M1999 for the busy lines; M0000 is the printed item.
    const std::string code = bench::CodeSql(pg, "M", "i % 1999 + 1", 4);
    // A date of 2023 or 2024 (DateOf(i, year)), a valid day of every month.
    const auto dateOf = [](const std::string& year) {
        return year + " * 10000 + (1 + (i / 7) % 12) * 100 + 1 + (i / 3) % 28";
    };
    db::TransactionGuard unit(*conn);
    conn->Execute(
        "INSERT INTO Stores (Store_id, Store_name, Store_nameE) SELECT i, 'مستودع ' || i, 'Store ' || i FROM (" +
        numbers(5) + ") q");
    conn->Execute("INSERT INTO Stores_user (User_id, Store_id) VALUES (2, 1)");
    conn->Execute("INSERT INTO LUnit (Item_id, Name_a, Name_e) VALUES (1, 'حبة', 'Piece'), (2, 'كرتون', 'Carton')");
    conn->Execute("INSERT INTO Items (Item_id, Name_a, Name_e, Unit_id) SELECT " + bench::CodeSql(pg, "M", "i - 1", 4) +
                  ", 'صنف رقم ' || i, 'Item number ' || i, 1 FROM (" + numbers(kItems) + ") q");
    // The busy lines: every type (one in twenty a booking), 3% deleted, receipts in and
    // issues out, in the five stores over two years; transfers get their headers.
    conn->Execute(
        "INSERT INTO Trans_b (Store_id, Trans_type, Trans_id, Row_id, Item_id, Batch_id, Trans_date, Exp_date, "
        "Unit_id, Unit_qty, Qty, Qty_in, Qty_out, Deleted) SELECT 1 + i % 5, t, i, 1, " +
        code + ", 0, " + dateOf("(2023 + i % 2)") +
        ", 0, 1, 1, 1 + i % 5, CASE WHEN t IN (1, 5, 8, 10) OR (t = 3 AND i % 2 = 0) THEN 1 + i % 5 ELSE 0 END, "
        "CASE WHEN t IN (1, 5, 8, 10) OR (t = 3 AND i % 2 = 0) THEN 0 ELSE 1 + i % 5 END, "
        "CASE WHEN i % 100 < 3 THEN 1 ELSE 0 END FROM (SELECT i, CASE WHEN i % 20 = 0 THEN 9 ELSE 1 + (i / 20) % 12 "
        "END AS t FROM (" +
        numbers(kLines) + ") n) q");
    conn->Execute(
        "INSERT INTO Trans_a (Store_id, Trans_type, Trans_ID, Trans_date, TStore_id) SELECT Store_id, 4, Trans_id, "
        "Trans_date, 1 + Store_id % 5 FROM Trans_b WHERE Trans_type = 4");
    conn->Execute(
        "INSERT INTO Trans_pos_b (Store_id, Trans_type, Trans_id, Cashier_id, Row_id, Item_id, Trans_date, Unit_id, "
        "Unit_qty, Qty, Qty_in, Qty_out) SELECT 1 + i % 5, 7 + i % 2, i, 1, 1, " +
        code + ", " + dateOf("(2023 + i % 2)") +
        ", 1, 1, 1, CASE WHEN i % 2 = 1 THEN 1 ELSE 0 END, CASE WHEN i % 2 = 0 THEN 1 ELSE 0 END FROM (" +
        numbers(kTillLines) + ") q");
    // The printed item in store 1: 2,000 counted lines in 2023; in 2024 3,000 of its own
    // (receipts, issues, adjustments, some in cartons), 500 transfers in from store 2 and
    // 500 till lines; then 700 that do not count there.
    const std::string item = std::string("'") + kItem + "'";
    const int own = kCounted - 1000;
    conn->Execute(
        "INSERT INTO Trans_b (Store_id, Trans_type, Trans_id, Row_id, Item_id, Batch_id, Trans_date, Exp_date, "
        "Unit_id, Unit_qty, Qty, Qty_in, Qty_out) SELECT 1, t, 1000000 + i, 1, " +
        item + ", i % 4, CASE WHEN i <= " + std::to_string(kEarlier) + " THEN " + dateOf("2023") + " ELSE " +
        dateOf("2024") +
        " END, 20261231, 1 + i % 2, 1 + (i % 2) * 11, 1, CASE WHEN t IN (1, 5, 8) OR (t = 3 AND i % 2 = 0) THEN 1 + (i "
        "% 2) * 11 ELSE 0 END, CASE WHEN t IN (1, 5, 8) OR (t = 3 AND i % 2 = 0) THEN 0 ELSE 1 END FROM (SELECT i, "
        "CASE i % 7 WHEN 0 THEN 1 WHEN 1 THEN 5 WHEN 2 THEN 8 WHEN 3 THEN 3 WHEN 4 THEN 2 WHEN 5 THEN 6 ELSE 7 END AS "
        "t FROM (" +
        numbers(kEarlier + own) + ") n) q");
    conn->Execute(
        "INSERT INTO Trans_b (Store_id, Trans_type, Trans_id, Row_id, Item_id, Trans_date, Unit_id, Unit_qty, Qty, "
        "Qty_out) SELECT 2, 4, 2000000 + i, 1, " +
        item + ", " + dateOf("2024") + ", 1, 1, 2, 2 FROM (" + numbers(500) + ") q");
    conn->Execute(
        "INSERT INTO Trans_a (Store_id, Trans_type, Trans_ID, Trans_date, TStore_id) SELECT 2, 4, 2000000 + i, " +
        dateOf("2024") + ", 1 FROM (" + numbers(500) + ") q");
    conn->Execute(
        "INSERT INTO Trans_pos_b (Store_id, Trans_type, Trans_id, Cashier_id, Row_id, Item_id, Trans_date, Unit_id, "
        "Unit_qty, Qty, Qty_in, Qty_out) SELECT 1, 7 + i % 2, 1000000 + i, 1, 1, " +
        item + ", " + dateOf("2024") + ", 1, 1, 1, i % 2, 1 - i % 2 FROM (" + numbers(500) + ") q");
    // Bookings, a type that moves no stock, deleted lines and another store's lines.
    conn->Execute(
        "INSERT INTO Trans_b (Store_id, Trans_type, Trans_id, Row_id, Item_id, Trans_date, Unit_id, Unit_qty, Qty, "
        "Qty_in, Qty_out, Deleted) SELECT CASE WHEN i % 7 = 0 THEN 3 ELSE 1 END, CASE i % 4 WHEN 0 THEN 9 WHEN 1 THEN "
        "10 ELSE 7 END, 3000000 + i, 1, " +
        item + ", " + dateOf("2024") + ", 1, 1, 1, 0, 1, CASE WHEN i % 4 >= 2 AND i % 7 <> 0 THEN 1 ELSE 0 END FROM (" +
        numbers(700) + ") q");
    unit.Commit();
    conn->ExecuteDirect("ANALYZE");
}

bench::BenchDatabases& MovementDatabases() {
    static bench::BenchDatabases databases("tallyra-movements-bench", FillMovements);
    return databases;
}

// The pages of a PDF as its page tree counts them.
int PdfPageCount(const std::filesystem::path& pdf) {
    std::ifstream in(pdf, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const size_t tree = bytes.find("/Type /Pages");
    const size_t count = tree == std::string::npos ? tree : bytes.find("/Count ", tree);
    return count == std::string::npos ? 0 : std::atoi(bytes.c_str() + count + 7);
}

// The report's form in an Arabic session, asked for the item in store 1 over 2024.
TRep408_& AskedForm(bench::ReportSession& s) {
    s.tester.Run([&] { s.module.SetRTL(true); });
    TRep408_& form = s.OpenScreen<TRep408_>();
    s.tester.SetText(form.Item.F, kItem);
    s.tester.Change(form.Item.F);
    s.tester.SetText(form.Dates.DateRange_a, "2024-01-01");
    s.tester.SetText(form.Dates.DateRange_b, "2024-12-31");
    return form;
}

// Case 2 once: the lines and the opening balance in one read unit, in milliseconds.
double ReadAlone(db::Connection& conn, const std::vector<TPrintDataSet>& sets) {
    return bench::Timed([&] {
        db::TransactionGuard unit(conn, db::TxMode::Read);
        size_t rows = 0;
        for (const TPrintDataSet& set : sets) rows += conn.Query(set.Sql, set.Params).RowCount();
        unit.Commit();
        benchmark::DoNotOptimize(rows);
    });
}

// The datasets of a first confirm, outside every timing, whose rows are kept to be counted
// (the timed prints stream theirs into the pages and keep none); none when the item's
// counted lines did not all print.
std::vector<TPrintDataSet> PrintedSets(bench::ReportSession& s, TRep408_& form) {
    if (bench::PrintedRows(s, form, "dbx") != size_t(kCounted)) return {};
    return form.LastPrint().DataSets;
}

// Case 1, each print beside a read of case 2 in the same run: both as samples (median_ms,
// p95_ms, mean_ms and raw_...), their ratio (x_raw), the pages and pages per second.
void BM_ItemMovementsConfirm(benchmark::State& state) {
    const db::ConnectParams* params = MovementDatabases().OfEngineArg(state.range(0));
    if (!params) return state.SkipWithError("no such engine here");
    bench::ReportSession s(*params);
    TRep408_& form = AskedForm(s);
    const std::vector<TPrintDataSet> sets = PrintedSets(s, form);
    if (sets.empty()) return state.SkipWithError("the item's lines did not print");
    std::vector<double> prints, alone;
    int pages = 0;
    for (auto _ : state) {
        prints.push_back(bench::Timed([&] { s.tester.Click(form.btnOk); }));
        state.PauseTiming();
        if (form.LastData().Count() == 0) return state.SkipWithError("the item's lines did not print");
        s.tester.Run([&] { pages = PdfPageCount(DataFrTools().LastFile()); });
        if (pages < 100) return state.SkipWithError("fewer than 100 pages");
        s.CloseReportWindows();
        alone.push_back(ReadAlone(s.module.Conn.Db(), sets));
        state.ResumeTiming();
    }
    bench::ReportBesideRaw(state, prints, alone);
    state.counters["pages"] = pages;
    state.counters["pages_per_s"] = pages / (state.counters["median_ms"] / 1000);
}

// Case 2 alone.
void BM_ItemMovementsQueriesAlone(benchmark::State& state) {
    const db::ConnectParams* params = MovementDatabases().OfEngineArg(state.range(0));
    if (!params) return state.SkipWithError("no such engine here");
    bench::ReportSession s(*params);
    TRep408_& form = AskedForm(s);
    const std::vector<TPrintDataSet> sets = PrintedSets(s, form);
    if (sets.empty()) return state.SkipWithError("the item's lines did not print");
    std::vector<double> alone;
    for (auto _ : state) alone.push_back(ReadAlone(s.module.Conn.Db(), sets));
    bench::Report(state, alone);
}

}  // namespace

BENCHMARK(BM_ItemMovementsConfirm)->Apply(bench::OnEachEngine)->Iterations(bench::Sized(10, 1));
BENCHMARK(BM_ItemMovementsQueriesAlone)->Apply(bench::OnEachEngine)->Iterations(bench::Sized(30, 3));
