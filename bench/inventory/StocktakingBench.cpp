// The stocktaking sheet (inventory/Stock_Taking.h) on each engine, in a store of 300,000
// items, each with a stock row, a tenth with a barcode:
//   - "Fill Grid" of a new sheet (every stock row counted at its balance, the sheet's lines
//     read again), beside the one INSERT ... SELECT that writes the same lines, and the
//     screen's reading of the filled sheet again alone (reread_);
//   - a collector file of 100,000 records (a tenth by barcode) imported into a new sheet,
//     beside reading the file's records alone and the same lines written as multi-row
//     INSERTs.
// Each new sheet is one sample (three of each); the counters give the milliseconds.
//
//     build/bench/inventory/bench_inventory --benchmark_filter=Stocktaking
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "../BenchDatabases.h"
#include "../BenchSession.h"
#include "../Percentiles.h"
#include "../SmallForm.h"
#include "inventory/Stock_Taking.h"
#include "inventory/StocktakingImport.h"
#include "platform/db/Transaction.h"
#include "schema/SchemaCreation.h"

using namespace tallyra;

namespace {

const int kItems = bench::Sized(300000, 3000);
const int kRecords = bench::Sized(100000, 1000);
constexpr int kSheets = 3;

std::string Code(int i) {
    std::string digits = std::to_string(i);
    return "S" + std::string(6 - digits.size(), '0') + digits;
}

void Fill(const db::ConnectParams& params) {
    auto conn = db::Connection::Open(params);
    schema::CreateSchema(*conn);
    const bool pg = conn->Engine() == db::EngineType::Postgres;
    // The items are numbered from 0, as Code() numbers them.
    const std::string numbers = "SELECT i - 1 AS i FROM (" + bench::NumbersSql(pg, kItems) + ") m";
    const std::string code = bench::CodeSql(pg, "S", "i", 6);
    db::TransactionGuard unit(*conn);
    conn->Execute("INSERT INTO Stores (Store_id, Store_name, Store_nameE) VALUES (1, 'أ', 'A')");
    conn->Execute("INSERT INTO LUnit (Item_id, Name_a, Name_e) VALUES (1, 'حبة', 'Piece')");
    conn->Execute("INSERT INTO Items (Item_id, Name_a, Name_e, Unit_id) SELECT " + code +
                  ", 'صنف ' || i, 'Item ' || i, 1 FROM (" + numbers + ") q");
    conn->Execute("INSERT INTO Items_units (Item_id, Unit_id, Qty, Cost, Price) SELECT Item_id, 1, 1, 1, 2 FROM Items");
    conn->Execute("INSERT INTO Items_Barcode (Item_ID, BarCode) SELECT " + code + ", 'B' || " + code + " FROM (" +
                  numbers + ") q WHERE i % 10 = 0");
    conn->Execute(
        "INSERT INTO Items_stock (Store_id, Item_id, Batch_id, Exp_date, Qty_in, Qty_out, Qty_book) SELECT 1, " + code +
        ", 0, 0, 10, i % 7, 0 FROM (" + numbers + ") q");
    unit.Commit();
    conn->ExecuteDirect("ANALYZE");
}

const bench::BenchDatabases& Databases() {
    static const bench::BenchDatabases databases("tallyra-stocktaking", Fill);
    return databases;
}

// The screen on a new, saved sheet of store 1.
TStockTaking& NewSheet(bench::BenchSession& s) {
    TStockTaking* form = nullptr;
    s.tester.Run([&] { form = &StockTaking(); });
    if (form->HasHeader()) {
        s.tester.Run([&] { form->Refresh(); });
        s.tester.Click(form->btnAdd);
    }
    s.tester.Click(form->btnSave);
    return *form;
}

// 100,000 records of distinct items: every tenth by its barcode, the others by code.
std::string CollectorFile() {
    std::string file;
    for (int i = 0; i < kRecords; ++i)
        file += (i % 10 == 0 ? "B" + Code(i * 3) : Code(i * 3)) + "," + std::to_string(1 + i % 5) + "\r\n";
    return file;
}

void BM_StocktakingFill(benchmark::State& state) {
    const db::ConnectParams* params = Databases().OfEngineArg(state.range(0));
    if (!params) return state.SkipWithError("no PostgreSQL cluster (TALLYRA_PG)");
    bench::BenchSession s(*params);
    std::vector<double> screen, raw, reread;
    for (auto _ : state) {
        for (int i = 0; i < kSheets; ++i) {
            TStockTaking& f = NewSheet(s);
            screen.push_back(bench::Timed([&] { s.tester.Run([&] { f.FillStockLines(false); }); }));
            if (f.db2.RecordCount() != kItems) return state.SkipWithError("the sheet does not count every item");
            reread.push_back(bench::Timed([&] { s.tester.Run([&] { f.Refresh(); }); }));
            // The database's own copy of the same rows, into a sheet of its own.
            db::Connection& db = s.module.Conn.Db();
            const int sheet = 30000 - i;  // below the screen's numbers, which follow the highest
            raw.push_back(bench::Timed([&] {
                db::TransactionGuard unit(db);
                db.Execute("INSERT INTO Stock_a (Store_id, Trans_id, Trans_date, Posted) VALUES (1, ?, 20240305, 0)",
                           {sheet});
                db.Execute(
                    "INSERT INTO Stock_b (Trans_id, Store_id, Item_id, Batch_id, Exp_date, Qty, Difference, Qty_Stock, "
                    "Unit_id, Unit_qty, cost, Price) SELECT ?, s.Store_id, s.Item_id, s.Batch_id, s.Exp_date, "
                    "s.Qty_in - s.Qty_out, 0, s.Qty_in - s.Qty_out, i.Unit_id, 1, 0, 0 FROM Items_stock s JOIN Items "
                    "i ON i.Item_id = s.Item_id WHERE s.Store_id = 1",
                    {sheet});
                unit.Commit();
            }));
        }
    }
    bench::ReportBesideRaw(state, screen, raw);
    bench::Report(state, reread, "reread_");
}

void BM_StocktakingImport(benchmark::State& state) {
    const db::ConnectParams* params = Databases().OfEngineArg(state.range(0));
    if (!params) return state.SkipWithError("no PostgreSQL cluster (TALLYRA_PG)");
    bench::BenchSession s(*params);
    const std::string file = CollectorFile();
    std::vector<double> screen, parse, raw;
    for (auto _ : state) {
        for (int i = 0; i < kSheets; ++i) {
            TStockTaking& f = NewSheet(s);
            screen.push_back(bench::Timed([&] { s.tester.Run([&] { f.ImportCollectorFile(file); }); }));
            if (!s.tester.Dialogs().empty()) return state.SkipWithError(s.tester.Dialogs().back().Text.c_str());
            if (f.db2.RecordCount() != kRecords) return state.SkipWithError("the sheet does not hold every record");
            parse.push_back(bench::Timed([&] {
                int n = 0;
                for (const std::string& line : CollectorFileLines(CollectorFileText(file)))
                    n += ParseCollectorRecord(line, 0).has_value();
                benchmark::DoNotOptimize(n);
            }));
            // The same lines, 500 to a statement.
            db::Connection& db = s.module.Conn.Db();
            const int sheet = 20000 - i;
            raw.push_back(bench::Timed([&] {
                db::TransactionGuard unit(db);
                db.Execute("INSERT INTO Stock_a (Store_id, Trans_id, Trans_date, Posted) VALUES (1, ?, 20240305, 0)",
                           {sheet});
                for (int start = 0; start < kRecords; start += 500) {
                    std::string sql =
                        "INSERT INTO Stock_b (Store_id, Trans_id, Item_id, Batch_id, Exp_date, Unit_id, Unit_qty, Qty, "
                        "Qty_Stock, Difference, cost, Price) VALUES ";
                    db::Params values;
                    for (int r = start; r < std::min(start + 500, kRecords); ++r) {
                        sql += (r == start ? "" : ", ") + std::string("(1, ?, ?, 0, 0, 1, 1, ?, 10, 9, 1, 2)");
                        values.push_back(sheet);
                        values.push_back(Code(r * 3));
                        values.push_back(1 + r % 5);
                    }
                    db.Execute(sql, values);
                }
                unit.Commit();
            }));
        }
    }
    bench::ReportBesideRaw(state, screen, raw);
    bench::Report(state, parse, "parse_");
}

}  // namespace

BENCHMARK(BM_StocktakingFill)->Apply(bench::OnEachEngine)->Iterations(1);
BENCHMARK(BM_StocktakingImport)->Apply(bench::OnEachEngine)->Iterations(1);
