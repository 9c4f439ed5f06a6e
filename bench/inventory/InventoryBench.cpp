// The receiving voucher (inventory/Stock_In.h) on each engine, in a store of 100,000
// receiving vouchers of 2 lines each, the last of them 500 lines long:
//   - a line save of that voucher, from the Save event to its answer through the widget
//     layer, beside the same row changes written by hand in one unit on the same
//     connection (the header's claim, the line, its stock row, its ledger month, the two
//     totals, the commit);
//   - opening the screen on the store (its first answer), beside the header list's SELECT.
// SQLite runs as the program runs it (WAL, synchronous=FULL). Every timed event is one
// sample; the counters give its median, p95 and mean in milliseconds.
//
//     build/bench/inventory/bench_inventory                      SQLite only
//     TALLYRA_PG="host=... user=... dbname=postgres" build/bench/inventory/bench_inventory
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "../BenchDatabases.h"
#include "../BenchSession.h"
#include "../Percentiles.h"
#include "../SmallForm.h"
#include "inventory/Stock_In.h"
#include "platform/db/Transaction.h"
#include "platform/ui/UiTester.h"
#include "schema/SchemaCreation.h"
#include "shell/MainModule.h"

using namespace tallyra;

namespace {

const int kVouchers = bench::Sized(100000, 1000);
constexpr int kLines = 2;
constexpr int kLongVoucherLines = 500;
constexpr int kItems = 1000;
const int kSamples = bench::Sized(200, 5);
const char* const kListSql =
    "Select Store_id, Trans_type, Trans_ID From Trans_a Where Trans_type In (1) And Store_id = 1 And Deleted = 0 "
    "Order By Trans_date, Trans_ID";

// Receiving vouchers of store 1, each with its lines, and the items' stock and one ledger
// month, made by the database itself; the last voucher has 500 lines.
void Fill(const db::ConnectParams& params) {
    auto conn = db::Connection::Open(params);
    schema::CreateSchema(*conn);
    const bool pg = conn->Engine() == db::EngineType::Postgres;
    auto numbers = [pg](int count) { return bench::NumbersSql(pg, count); };
    auto code = [pg](const std::string& n) { return bench::CodeSql(pg, "I", n, 4); };
    const std::string items = std::to_string(kItems);
    db::TransactionGuard unit(*conn);
    conn->Execute("INSERT INTO Stores (Store_id, Store_name, Store_nameE) VALUES (1, 'أ', 'A'), (2, 'ب', 'B')");
    conn->Execute("INSERT INTO LUnit (Item_id, Name_a, Name_e) VALUES (1, 'حبة', 'Piece')");
    conn->Execute("INSERT INTO Items (Item_id, Name_a, Name_e, Unit_id) SELECT " + code("i") +
                  ", 'صنف ' || i, 'Item ' || i, 1 FROM (" + numbers(kItems) + ") q");
    conn->Execute("INSERT INTO Items_units (Item_id, Unit_id, Qty, Cost, Price) SELECT Item_id, 1, 1, 1, 2 FROM Items");
    conn->Execute("INSERT INTO Trans_a (Store_id, Trans_type, Trans_ID, Trans_date) SELECT 1, 1, i, 20240310 FROM (" +
                  numbers(kVouchers) + ") q");
    conn->Execute(
        "INSERT INTO Trans_b (Store_id, Trans_type, Trans_id, Row_id, Item_id, Trans_date, Unit_id, Unit_qty, Qty, "
        "Qty_in, Cost, Price) SELECT 1, 1, a.Trans_ID, r.i, " +
        code("1 + (a.Trans_ID * 7 + r.i) % " + items) + ", 20240310, 1, 1, 1, 1, 0, 0 FROM Trans_a a CROSS JOIN (" +
        numbers(kLines) + ") r WHERE a.Trans_ID < " + std::to_string(kVouchers));
    conn->Execute(
        "INSERT INTO Trans_b (Store_id, Trans_type, Trans_id, Row_id, Item_id, Trans_date, Unit_id, Unit_qty, Qty, "
        "Qty_in, Cost, Price) SELECT 1, 1, " +
        std::to_string(kVouchers) + ", i, " + code("1 + i % " + items) + ", 20240310, 1, 1, 1, 1, 0, 0 FROM (" +
        numbers(kLongVoucherLines) + ") q");
    conn->Execute(
        "INSERT INTO Items_stock (Store_id, Item_id, Batch_id, Exp_date, Qty_in, Qty_out, Qty_book) "
        "SELECT 1, Item_id, 0, 0, Sum(Qty_in), 0, 0 FROM Trans_b GROUP BY Item_id");
    conn->Execute(
        "INSERT INTO Items_ledger (Store_id, Item_id, Year_id, Month_id, Qty_start, Qty_in, Qty_out, Qty_end) "
        "SELECT 1, Item_id, 2024, 3, 0, Sum(Qty_in), 0, Sum(Qty_in) FROM Trans_b GROUP BY Item_id");
    unit.Commit();
    conn->ExecuteDirect("ANALYZE");
}

const bench::BenchDatabases& Databases() {
    static const bench::BenchDatabases databases("tallyra-inventory", Fill);
    return databases;
}

// A staff session of store 1 with the receiving voucher opened as the Items menu opens it.
struct Session : bench::BenchSession {
    using BenchSession::BenchSession;
    TStockIn& Open() {
        TStockIn* form = nullptr;
        tester.Run([&] { form = &StockIn(); });
        return *form;
    }
};

using bench::Report;
using bench::Timed;

int ColumnOf(const TStockIn& f, const char* field) {
    int column = 0;
    while (f.G.Columns()[size_t(column)].FieldName != field) ++column;
    return column;
}

// Line 250 of the 500-line voucher, its quantity between 1 and 2, saved; each save one
// sample. Beside it the same changes by hand.
void BM_LineSave(benchmark::State& state) {
    const db::ConnectParams* params = Databases().OfEngineArg(state.range(0));
    if (!params) return state.SkipWithError("no PostgreSQL cluster (TALLYRA_PG)");
    Session s(*params);
    auto& f = s.Open();
    s.tester.Click(f.btnCancel);
    s.tester.Click(f.btnLast);
    if (f.CurrentNumber() != kVouchers || f.db2.RecordCount() != kLongVoucherLines)
        return state.SkipWithError("the last voucher is not the long one");
    const int qty = ColumnOf(f, "Qty");
    std::vector<double> screen, raw;
    for (auto _ : state) {
        for (int i = 0; i < kSamples; ++i) {
            s.tester.EditCell(f.G, 249, qty, i % 2 ? "1" : "2");
            screen.push_back(Timed([&] { s.tester.Click(f.btnSave2); }));
            if (!s.tester.Dialogs().empty()) return state.SkipWithError(s.tester.Dialogs().back().Text.c_str());
        }
        db::Connection& db = s.module.Conn.Db();
        const std::string item = f.db2.FieldByName("Item_id").AsString();
        for (int i = 0; i < kSamples; ++i) {
            const int q = i % 2 ? 1 : 2, delta = i % 2 ? -1 : 1;
            raw.push_back(Timed([&] {
                db::TransactionGuard unit(db);
                db.Execute(
                    "Update Trans_a Set Deleted = Deleted Where Store_id = 1 And Trans_type = 1 And "
                    "Trans_ID = ? And Deleted = 0",
                    {kVouchers});
                db.Execute(
                    "Update Trans_b Set Qty = ?, Qty_in = ? Where Store_id = 1 And Trans_type = 1 And Trans_id = ? "
                    "And Row_id = 250",
                    {q, q, kVouchers});
                db.Execute(
                    "Update Items_stock Set Qty_in = Qty_in + ? Where Store_id = 1 And Item_id = ? And Batch_id = 0 "
                    "And Exp_date = 0",
                    {delta, item});
                db.Execute(
                    "Update Items_ledger Set Qty_in = Qty_in + ?, Qty_end = Qty_end + ? Where Store_id = 1 And "
                    "Item_id = ? And Year_id = 2024 And Month_id = 3",
                    {delta, delta, item});
                for (const char* total : {"Qty * Price", "Qty * Cost"})
                    db.Scalar(std::string("Select Sum(") + total +
                                  ") From Trans_b Where Store_id = 1 And Trans_type = 1 And Trans_id = ?",
                              {kVouchers});
                unit.Commit();
            }));
        }
    }
    bench::ReportBesideRaw(state, screen, raw);
}

// The screen opened from the menu on the store of 100,000 vouchers (its first answer),
// beside the SELECT of the header list alone.
void BM_Open(benchmark::State& state) {
    const db::ConnectParams* params = Databases().OfEngineArg(state.range(0));
    if (!params) return state.SkipWithError("no PostgreSQL cluster (TALLYRA_PG)");
    Session s(*params);
    std::vector<double> open, list;
    for (auto _ : state) {
        TStockIn* f = nullptr;
        open.push_back(Timed([&] { f = &s.Open(); }));
        if (f->DocumentCount() != kVouchers) return state.SkipWithError("the list is not the store's vouchers");
        s.tester.CloseForm(*f);
        db::Connection& db = s.module.Conn.Db();
        list.push_back(Timed([&] { db.Query(kListSql); }));
    }
    Report(state, open, "open_");
    Report(state, list, "list_");
}

}  // namespace

BENCHMARK(BM_LineSave)->Apply(bench::OnEachEngine)->Iterations(1);
// Five openings: the first reads a cold cache.
BENCHMARK(BM_Open)->Apply(bench::OnEachEngine)->Iterations(5);

int main(int argc, char** argv) {
    return tallyra::bench::RunBenchmarks(argc, argv, [] { Databases(); });
}
