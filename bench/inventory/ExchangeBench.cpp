// The item master data of 300,000 items (two units, a barcode and a price row each) as an
// exchange text, on each engine:
//   - the export (Items_Export_Rec_gen) beside one SELECT per table reading the same rows;
//   - the import into an emptied database (Items_Data_Import_All) beside the same rows
//     written as multi-row INSERTs in one unit.
// Each reports its peak memory (the process's high-water mark, reset before the phase) and
// the text's size; one sample each.
//
//     build/bench/inventory/bench_inventory --benchmark_filter=Exchange
#include <benchmark/benchmark.h>

#include <fstream>
#include <string>
#include <vector>

#include "../BenchDatabases.h"
#include "../PeakMemory.h"
#include "../Percentiles.h"
#include "../SmallForm.h"
#include "inventory/Export_Import_Vouchers.h"
#include "lib/Tx11AdoConnection.h"
#include "platform/db/Transaction.h"
#include "platform/rtl/ProgramFolders.h"
#include "schema/SchemaCreation.h"

using namespace tallyra;

namespace {

// Both sides of each comparison and the row check in the import scale with this count, and it must
// stay below 1,000,000 because the item codes hold six digits.
const int kItems = bench::Sized(300000, 3000);

// Shared by the raw side of the export and by Empty, so a table added here is both read and
// cleared. Fill puts no rows into Items_asm and Items_alter.
const char* const kTables[] = {"LUnit",       "IGroups",      "Items",     "Items_Barcode",
                               "Items_units", "Items_prices", "Items_asm", "Items_alter"};

// Loads the source database in one unit, set-based: the items come from a generated number series,
// and the unit, barcode and price rows are then selected from Items, so each table follows the
// item count by itself.
void Fill(const db::ConnectParams& params) {
    auto conn = db::Connection::Open(params);
    schema::CreateSchema(*conn);
    const bool pg = conn->Engine() == db::EngineType::Postgres;
    const std::string numbers = bench::NumbersSql(pg, kItems);
    const std::string code = bench::CodeSql(pg, "X", "i", 6);
    db::TransactionGuard unit(*conn);
    conn->Execute("INSERT INTO LUnit (Item_id, Name_a, Name_e) VALUES (1, 'حبة', 'Piece')");
    conn->Execute("INSERT INTO LUnit (Item_id, Name_a, Name_e) VALUES (2, 'كرتون', 'Carton')");
    conn->Execute("INSERT INTO IGroups (Group_id, Group_name, Group_name_e) VALUES (1, 'عام', 'General')");
    conn->Execute("INSERT INTO Items (Item_id, Name_a, Name_e, Group_id, Unit_id) SELECT " + code +
                  ", 'صنف ' || i, 'Item ' || i, 1, 1 FROM (" + numbers + ") q");
    conn->Execute(
        "INSERT INTO Items_units (Item_id, Unit_id, Qty, Cost, Price) SELECT Item_id, 1, 1, 1.25, 2 FROM Items");
    // The carton is twelve pieces at the piece's figures: 12 x 1.25 = 15 for the cost and 12 x 2 =
    // 24 for the price. The hand-written rows in the import benchmark use the same numbers, so
    // change them together.
    conn->Execute(
        "INSERT INTO Items_units (Item_id, Unit_id, Qty, Cost, Price) SELECT Item_id, 2, 12, 15, 24 FROM Items");
    conn->Execute("INSERT INTO Items_Barcode (Item_ID, BarCode) SELECT Item_id, 'B' || Item_id FROM Items");
    conn->Execute(
        "INSERT INTO Items_prices (Item_id, Unit_id, Batch_ID, Exp_Date, Purch_Price, Sales_Price) SELECT Item_id, 1, "
        "0, "
        "0, 1.25, 2 FROM Items");
    unit.Commit();
    // Run after the commit, so that the planner's statistics describe the loaded tables and not
    // empty ones.
    conn->ExecuteDirect("ANALYZE");
}

void Schema(const db::ConnectParams& params) {
    auto conn = db::Connection::Open(params);
    schema::CreateSchema(*conn);
}

struct TDatabases {
    bench::BenchDatabases source{"tallyra-exchange-src", Fill};
    bench::BenchDatabases target{"tallyra-exchange-dst", Schema};
};

// Constructed at the first call and kept until the process ends. Both benchmarks call it ahead of
// their loops, so the construction stays out of the timings.
const TDatabases& Databases() {
    static const TDatabases databases;
    return databases;
}

std::unique_ptr<Tx11AdoConnection> Open(const db::ConnectParams& params) {
    auto conn = std::make_unique<Tx11AdoConnection>();
    conn->SetConnectParams(params);
    conn->Open();
    return conn;
}

using bench::PeakMiB;
using bench::ResetPeak;

// Clears the tables in a single unit. The import calls it outside the timed lambdas, so the
// deletes are not counted.
void Empty(db::Connection& db) {
    db::TransactionGuard unit(db);
    for (const char* t : kTables) db.Execute(std::string("DELETE FROM ") + t);
    unit.Commit();
}

// The static's initialiser runs once per process, so both benchmarks can call this and share one
// folder.
void ProgramFolder() {
    static const bool done = [] {
        const auto folder = bench::RunFolder("tallyra-exchange");
        InitProgramFolders(folder);
        return true;
    }();
    (void)done;
}

void BM_ExchangeItemsExport(benchmark::State& state) {
    const db::ConnectParams* params = Databases().source.OfEngineArg(state.range(0));
    // A null pointer means that the engine has no database to run on; the benchmark is then
    // reported as skipped.
    if (!params) return state.SkipWithError("no PostgreSQL cluster (TALLYRA_PG)");
    ProgramFolder();
    auto conn = Open(*params);
    std::vector<double> screen, raw;
    size_t size = 0;
    double peak = 0;
    for (auto _ : state) {
        TExpVoucher exp;
        std::string xml;
        ResetPeak();
        screen.push_back(bench::Timed([&] { xml = exp.Items_Export_Rec_gen(*conn, 0, 0); }));
        // Read before the raw queries run, as their result sets could raise the high-water mark
        // and be charged to the export.
        peak = PeakMiB();
        if (!exp.ErrorMsg.empty()) return state.SkipWithError(exp.ErrorMsg.c_str());
        size = xml.size();
        raw.push_back(bench::Timed([&] {
            size_t rows = 0;
            for (const char* t : kTables) rows += conn->Db().Query(std::string("SELECT * FROM ") + t).RowCount();
            benchmark::DoNotOptimize(rows);
        }));
    }
    bench::ReportBesideRaw(state, screen, raw);
    state.counters["peak_rss_mib"] = peak;
    state.counters["text_mib"] = double(size) / (1 << 20);
}

void BM_ExchangeItemsImport(benchmark::State& state) {
    const db::ConnectParams* from = Databases().source.OfEngineArg(state.range(0));
    const db::ConnectParams* to = Databases().target.OfEngineArg(state.range(0));
    if (!from || !to) return state.SkipWithError("no PostgreSQL cluster (TALLYRA_PG)");
    ProgramFolder();
    TExpVoucher exp;
    // Exported once, outside the loop. The temporary connection lives until the end of this
    // statement, which covers the whole export. The text stays in memory during the import, so it
    // counts towards the import's peak.
    const std::string xml = exp.Items_Export_Rec_gen(*Open(*from), 0, 0);
    auto conn = Open(*to);
    db::Connection& db = conn->Db();
    std::vector<double> screen, raw;
    double peak = 0;
    for (auto _ : state) {
        // Removes what the hand-written INSERTs of a previous iteration left, so each import
        // starts from empty tables.
        Empty(db);
        TImportVoucher imp;
        bool ok = false;
        ResetPeak();
        screen.push_back(bench::Timed([&] { ok = imp.Items_Data_Import_All(*conn, xml); }));
        peak = PeakMiB();
        if (!ok) return state.SkipWithError(imp.ErrorMsg.c_str());
        // Every item has a piece row and a carton row, so 300,000 items must give 600,000 rows
        // here.
        if (db.Scalar("SELECT COUNT(*) FROM Items_units").AsInt() != 2 * kItems)
            return state.SkipWithError("the import lost rows");
        // Removes the imported rows, so the hand-written INSERTs also start from empty tables.
        Empty(db);
        // The same rows, 500 to a statement, in one unit.
        raw.push_back(bench::Timed([&] {
            db::TransactionGuard unit(db);
            db.Execute(
                "INSERT INTO LUnit (Item_id, Name_a, Name_e) VALUES (1, 'حبة', 'Piece'), (2, 'كرتون', 'Carton')");
            db.Execute("INSERT INTO IGroups (Group_id, Group_name, Group_name_e) VALUES (1, 'عام', 'General')");
            // Builds one INSERT per 500 items, not per 500 rows: with perItem 2 a statement holds
            // 1,000 rows, and at five parameters each it binds 5,000. The callback must append
            // exactly as many values as marks has question marks, in the same order.
            auto rows = [&](const std::string& head, const std::string& marks, int perItem,
                            const std::function<void(db::Params&, int, int)>& values) {
                for (int start = 0; start < kItems; start += 500) {
                    std::string sql = head;
                    db::Params p;
                    for (int i = start; i < std::min(start + 500, kItems); ++i)
                        for (int k = 0; k < perItem; ++k) {
                            // An empty parameter list marks the first row of a statement, which
                            // takes no comma. This relies on every callback appending at least one
                            // value.
                            sql += (p.empty() ? "" : ", ") + marks;
                            values(p, i, k);
                        }
                    db.Execute(sql, p);
                }
            };
            // Pads to six digits: 42 gives four zeros and X000042. A seven-digit number would make
            // the unsigned subtraction wrap round.
            auto code = [](int i) {
                std::string d = std::to_string(i);
                return "X" + std::string(6 - d.size(), '0') + d;
            };
            rows(
                "INSERT INTO Items (Item_id, Name_a, Name_e, Group_id, Unit_id, Use_date, Is_asm, Can_buy, Can_sell, "
                "Country_Of_Origin_id) VALUES ",
                "(?, ?, ?, 1, 1, 0, 0, 1, 1, NULL)", 1, [&](db::Params& p, int i, int) {
                    p.insert(p.end(), {code(i), "صنف " + std::to_string(i), "Item " + std::to_string(i)});
                });
            rows("INSERT INTO Items_Barcode (Item_ID, BarCode) VALUES ", "(?, ?)", 1, [&](db::Params& p, int i, int) {
                p.insert(p.end(), {code(i), "B" + code(i)});
            });
            rows("INSERT INTO Items_units (Item_id, Unit_id, Qty, Cost, Price) VALUES ", "(?, ?, ?, ?, ?)", 2,
                 [&](db::Params& p, int i, int k) {
                     // k = 0 is the piece (unit 1, quantity 1, cost 1.25, price 2) and k = 1 the
                     // carton (unit 2, quantity 12, cost 15, price 24). The raw value 12500 is
                     // 1.25 in ten-thousandths.
                     p.insert(p.end(),
                              {code(i), k + 1, k ? 12 : 1, k ? Currency(15) : Currency::FromRaw(12500), k ? 24 : 2});
                 });
            rows("INSERT INTO Items_prices (Item_id, Unit_id, Batch_ID, Exp_Date, Purch_Price, Sales_Price) VALUES ",
                 "(?, 1, 0, 0, ?, 2)", 1, [&](db::Params& p, int i, int) {
                     p.insert(p.end(), {code(i), Currency::FromRaw(12500)});
                 });
            // Inside the timed lambda, so the cost of the commit belongs to the raw figure.
            unit.Commit();
        }));
    }
    bench::ReportBesideRaw(state, screen, raw);
    state.counters["peak_rss_mib"] = peak;
    state.counters["text_mib"] = double(xml.size()) / (1 << 20);
}

}  // namespace

BENCHMARK(BM_ExchangeItemsExport)->Apply(bench::OnEachEngine)->Iterations(1);
BENCHMARK(BM_ExchangeItemsImport)->Apply(bench::OnEachEngine)->Iterations(1);
