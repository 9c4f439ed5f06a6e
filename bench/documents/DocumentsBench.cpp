// The document form on its probe member (masterdata/DocumentProbe.h), on each engine, over
// a store of 20,000 documents of 10 lines each and as many more lines in another store:
//   - a line save, from the Save event to its answer through the widget layer, beside the
//     same row changes written by hand in one unit on the same connection (the line, its
//     stock row, its ledger month, the sum, the header, the commit);
//   - opening the screen (its first answer) and moving to the next document;
//   - the heap the open screen holds.
// SQLite runs as the program runs it (WAL, synchronous=FULL). Every timed event is one
// sample; the counters give its median, p95 and mean in milliseconds.
//
//     build/bench/documents/bench_documents                      SQLite only
//     TALLYRA_PG="host=... user=... dbname=postgres" build/bench/documents/bench_documents
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "../BenchDatabases.h"
#include "../BenchSession.h"
#include "../Percentiles.h"
#include "../Traffic.h"
#include "../SmallForm.h"
#include "masterdata/DocumentProbe.h"
#include "platform/db/Transaction.h"
#include "platform/ui/UiTester.h"
#include "schema/SchemaCreation.h"
#include "shell/MainModule.h"

using namespace tallyra;

namespace {

const int kDocuments = bench::Sized(20000, 200);
constexpr int kLines = 10;
constexpr int kItems = 1000;
const int kSamples = bench::Sized(200, 5);

// Documents of type 1 in stores 1 and 2, each with its lines, the items' stock and one
// ledger month, made by the database itself.
void Fill(const db::ConnectParams& params) {
    auto conn = db::Connection::Open(params);
    schema::CreateSchema(*conn);
    const bool pg = conn->Engine() == db::EngineType::Postgres;
    auto numbers = [pg](int count) { return bench::NumbersSql(pg, count); };
    const std::string code = bench::CodeSql(pg, "I", "i", 4);
    db::TransactionGuard unit(*conn);
    conn->Execute("INSERT INTO Stores (Store_id, Store_name, Store_nameE) VALUES (1, 'أ', 'A'), (2, 'ب', 'B')");
    conn->Execute("INSERT INTO LUnit (Item_id, Name_a, Name_e) VALUES (1, 'حبة', 'Piece'), (2, 'كرتون', 'Carton')");
    // The bench session's user (BenchSession.h) works in both stores.
    conn->Execute("INSERT INTO Stores_user (User_id, Store_id) VALUES (2, 1), (2, 2)");
    conn->Execute("INSERT INTO Items (Item_id, Name_a, Name_e, Unit_id) SELECT " + code +
                  ", 'صنف ' || i, 'Item ' || i, 1 FROM (" + numbers(kItems) + ") q");
    conn->Execute("INSERT INTO Items_units (Item_id, Unit_id, Qty, Cost, Price) SELECT Item_id, 1, 1, 1, 2 FROM Items");
    for (int store : {1, 2}) {
        const std::string s = std::to_string(store);
        conn->Execute("INSERT INTO Trans_a (Store_id, Trans_type, Trans_ID, Trans_date, Items_cost) SELECT " + s +
                      ", 1, i + " + std::to_string((store - 1) * kDocuments) + ", 20240310, " + std::to_string(kLines) +
                      " FROM (" + numbers(kDocuments) + ") q");
        conn->Execute(
            "INSERT INTO Trans_b (Store_id, Trans_type, Trans_id, Row_id, Item_id, Trans_date, Unit_id, Unit_qty, "
            "Qty, Qty_in, Cost) SELECT a.Store_id, 1, a.Trans_ID, r.i, " +
            bench::CodeSql(pg, "I", "1 + (a.Trans_ID * 7 + r.i) % " + std::to_string(kItems), 4) +
            ", 20240310, 1, 1, 1, 1, 1 FROM Trans_a a CROSS JOIN (" + numbers(kLines) + ") r WHERE a.Store_id = " + s);
        conn->Execute(
            "INSERT INTO Items_stock (Store_id, Item_id, Batch_id, Exp_date, Qty_in, Qty_out, Qty_book) SELECT " + s +
            ", Item_id, 0, 0, Sum(Qty_in), 0, 0 FROM Trans_b WHERE Store_id = " + s + " GROUP BY Item_id");
        conn->Execute(
            "INSERT INTO Items_ledger (Store_id, Item_id, Year_id, Month_id, Qty_start, Qty_in, Qty_out, Qty_end) "
            "SELECT " +
            s + ", Item_id, 2024, 3, 0, Sum(Qty_in), 0, Sum(Qty_in) FROM Trans_b WHERE Store_id = " + s +
            " GROUP BY Item_id");
    }
    unit.Commit();
    conn->ExecuteDirect("ANALYZE");
}

const bench::BenchDatabases& Databases() {
    static const bench::BenchDatabases databases("tallyra-documents", Fill);
    return databases;
}

using Session = bench::BenchSession;
using bench::OnEachEngine;
using bench::Timed;

// One line of the last document edited (its quantity between 1 and 2) and saved, each save
// one sample; beside it the same changes by hand.
void BM_LineSave(benchmark::State& state) {
    const db::ConnectParams* params = Databases().OfEngineArg(state.range(0));
    if (!params) return state.SkipWithError("no PostgreSQL cluster (TALLYRA_PG)");
    Session s(*params);
    auto& f = s.OpenScreen<testing::TDocumentProbe>();
    s.tester.Click(f.btnCancel);
    s.tester.Click(f.btnLast);
    int qtyColumn = 0;
    while (f.G.Columns()[size_t(qtyColumn)].FieldName != "Qty") ++qtyColumn;
    std::vector<double> screen, raw;
    bench::TrafficSamples traffic, rawTraffic;
    for (auto _ : state) {
        for (int i = 0; i < kSamples; ++i) {
            s.tester.EditCell(f.G, 4, qtyColumn, i % 2 ? "1" : "2");
            screen.push_back(traffic.Timed(s.module.Conn.Db(), [&] { s.tester.Click(f.btnSave2); }));
            if (!s.tester.Dialogs().empty()) return state.SkipWithError(s.tester.Dialogs().back().Text.c_str());
        }
        // The same rows by hand: line, stock, ledger month, sum, header, commit.
        db::Connection& db = s.module.Conn.Db();
        const int32_t number = f.CurrentNumber();
        const std::string item = f.db2.FieldByName("Item_id").AsString();
        for (int i = 0; i < kSamples; ++i) {
            const int qty = i % 2 ? 1 : 2, delta = i % 2 ? -1 : 1;
            raw.push_back(rawTraffic.Timed(db, [&] {
                db::TransactionGuard unit(db);
                db.Execute(
                    "Update Trans_a Set Deleted = Deleted Where Store_id = 1 And Trans_type = 1 And Trans_ID = ?",
                    {number});
                db.Execute(
                    "Update Trans_b Set Qty = ?, Qty_in = ? Where Store_id = 1 And Trans_type = 1 And "
                    "Trans_id = ? And Row_id = 5",
                    {qty, qty, number});
                db.Execute(
                    "Update Items_stock Set Qty_in = Qty_in + ? Where Store_id = 1 And Item_id = ? And "
                    "Batch_id = 0 And Exp_date = 0",
                    {delta, item});
                db.Execute(
                    "Update Items_ledger Set Qty_in = Qty_in + ?, Qty_end = Qty_end + ? Where Store_id = 1 And "
                    "Item_id = ? And Year_id = 2024 And Month_id = 3",
                    {delta, delta, item});
                const Variant sum = db.Scalar(
                    "Select Sum(Qty * Cost) From Trans_b Where Store_id = 1 And Trans_type = 1 And Trans_id = ?",
                    {number});
                db.Execute(
                    "Update Trans_a Set Items_cost = ?, User_id = 2 Where Store_id = 1 And Trans_type = 1 And "
                    "Trans_ID = ?",
                    {sum, number});
                unit.Commit();
            }));
        }
    }
    bench::ReportBesideRaw(state, screen, raw);
    traffic.Report(state);
    rawTraffic.Report(state, "raw_");
}

// The screen opened on the store (its first answer, the heap it holds), then moves to the
// next document.
void BM_OpenAndNext(benchmark::State& state) {
    bench::MeasureOpenAndNext<testing::TDocumentProbe>(state, Databases().OfEngineArg(state.range(0)), kDocuments,
                                                       kSamples);
}

}  // namespace

BENCHMARK(BM_LineSave)->Apply(OnEachEngine)->Iterations(1);
// Five openings: the first reads a cold cache.
BENCHMARK(BM_OpenAndNext)->Apply(OnEachEngine)->Iterations(5);

int main(int argc, char** argv) {
    return tallyra::bench::RunBenchmarks(argc, argv, [] { Databases(); });
}
