// The stock engine's long operations against their baselines:
//   adaptation of a stocktaking of 5,000 lines (figure: under 2 s), beside the insertion of
//   the same 5,000 adjustment lines alone in one unit;
//   the full rebuild of 1,000,000 generated document lines (fixed seed: 5 stores, batches,
//   kits, transfers, point-of-sale lines, 24 months; figure: under 30 s), replayed in
//   memory and writing only the rows that differ, beside reading the same lines and the
//   row-by-row replay through the ordinary postings on a 20,000-line slice.
//
//     build/bench/engine/bench_stock                      SQLite (WAL, synchronous=FULL)
//     TALLYRA_PG="host=... user=... dbname=postgres" build/bench/engine/bench_stock
#include <benchmark/benchmark.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "../SmallForm.h"
#include "BenchDatabases.h"
#include "engine/Stock.h"
#include "lib/Tx11AdoConnection.h"
#include "platform/db/Connection.h"
#include "platform/db/Transaction.h"
#include "schema/SchemaCreation.h"

using namespace tallyra;

namespace {

std::string Code(char prefix, int i) {
    char code[16];
    std::snprintf(code, sizeof code, "%c%04d", prefix, i);
    return code;
}

// Rows of one table written in statements of many rows.
class BulkInsert {
public:
    // The head must name exactly as many columns as `columns`, and each Row must pass that many
    // values; nothing here checks either count. The connection is held by reference and must
    // outlive this object.
    BulkInsert(db::Connection& conn, std::string head, int columns)
        : conn_(conn), head_(std::move(head)), n_(columns) {}
    // Writes the rows left over, but at the end of the scope. Where that falls after the unit's
    // Commit, the caller must call Flush first or the last rows land outside the unit.
    ~BulkInsert() { Flush(); }
    void Row(std::initializer_list<Variant> values) {
        params_.insert(params_.end(), values);
        // A full batch goes out at once, which bounds the parameters of one statement: 200 rows of
        // 7 columns bind 1,400 values, 200 rows of 14 bind 2,800.
        if (++rows_ == 200) Flush();
    }
    void Flush() {
        // With nothing waiting there is no statement to build, so an explicit Flush followed by
        // the destructor's writes the rows once.
        if (rows_ == 0) return;
        std::string sql = head_ + " VALUES ";
        std::string one = "(";
        for (int c = 0; c < n_; ++c) one += c ? ", ?" : "?";
        one += ")";
        // One group of placeholders per row, in the order the values were collected: two rows of
        // three columns give "(?, ?, ?), (?, ?, ?)".
        for (int r = 0; r < rows_; ++r) sql += (r ? ", " : "") + one;
        conn_.Execute(sql, params_);
        params_.clear();
        rows_ = 0;
    }

private:
    db::Connection& conn_;
    std::string head_;
    int n_, rows_ = 0;
    db::Params params_;
};

// ---- Adaptation --------------------------------------------------------------------

const int kCountedItems = bench::Sized(5000, 100);

// Gives every counted item one stock row in store 1, with batch 0, expiry 0 and a balance of
// 1,000,000, so differences of one piece per stocktaking leave the balance far from zero.
void FillAdaptation(const db::ConnectParams& params) {
    auto conn = db::Connection::Open(params);
    schema::CreateSchema(*conn);
    db::TransactionGuard unit(*conn);
    BulkInsert items(*conn, "INSERT INTO Items (Item_id, Name_a, Name_e, Unit_id, Is_asm)", 5);
    BulkInsert units(*conn, "INSERT INTO Items_units (Item_id, Unit_id, Qty, Cost, Price)", 5);
    BulkInsert stock(*conn,
                     "INSERT INTO Items_stock (Store_id, Item_id, Batch_id, Exp_date, Qty_in, Qty_out, Qty_book)", 7);
    for (int i = 0; i < kCountedItems; ++i) {
        const std::string code = Code('I', i);
        items.Row({Variant(code), Variant(code), Variant(code), Variant(1), Variant(0)});
        units.Row({Variant(code), Variant(1), Variant(1), Variant(0), Variant(0)});
        stock.Row(
            {Variant(1), Variant(code), Variant(0), Variant(0), Variant(Currency(1000000)), Variant(0), Variant(0)});
    }
    // The three builders live until the function returns, after the commit, so their last partial
    // batches have to be written here to belong to the unit.
    items.Flush();
    units.Flush();
    stock.Flush();
    unit.Commit();
}

bench::BenchDatabases& AdaptDbs() {
    // Built and filled on the first call and then shared by InsertLines and Adaptation; what one
    // case commits stays there for the next.
    static bench::BenchDatabases dbs("tallyra-adapt-bench", FillAdaptation);
    return dbs;
}

// A stocktaking of every item: differences of +1 and -1 by turns.
void Count(db::Connection& conn, int transId) {
    // The sheet is committed as a unit of its own, so it is already stored when Adaptation starts
    // its timed call.
    db::TransactionGuard unit(conn);
    conn.Execute("INSERT INTO Stock_a (Store_id, Trans_id, Trans_date, Posted) VALUES (1, ?, 20261201, 0)",
                 {Variant(transId)});
    // Each line as a sheet holds it: the balance it showed, the count, and their difference.
    const db::RecordSet balances =
        conn.Query("SELECT Item_id, Qty_in - Qty_out FROM Items_stock WHERE Store_id = 1 ORDER BY Item_id");
    BulkInsert lines(conn,
                     "INSERT INTO Stock_b (Store_id, Trans_id, Item_id, Unit_id, Unit_qty, Batch_id, Exp_date, Qty, "
                     "Qty_Stock, Difference)",
                     10);
    // Stops at the shorter of the item count and the rows found. The sign goes by position, and
    // the ordered query keeps an item at the same position in each stocktaking.
    for (int i = 0; i < kCountedItems && size_t(i) < balances.RowCount(); ++i) {
        // The difference is the shown balance less the count. With a balance of 1,000,000, the
        // item at position 0 gets difference 1 and a count of 999,999; the one at position 1 gets
        // -1 and a count of 1,000,001.
        const Currency balance = balances.Value(size_t(i), 1).AsCurrency(), difference(i % 2 ? -1 : 1);
        lines.Row({Variant(1), Variant(transId), balances.Value(size_t(i), 0), Variant(1), Variant(Currency(1)),
                   Variant(0), Variant(0), Variant(balance - difference), Variant(balance), Variant(difference)});
    }
    lines.Flush();
    unit.Commit();
}

// Each iteration needs a fresh unposted stocktaking, so Count writes one with the clock stopped
// and only AdaptStocktaking is timed. A result of 0 is taken as failure and reported with the
// engine's message.
void Adaptation(benchmark::State& state, db::EngineType engine) {
    if (engine == db::EngineType::Postgres && !AdaptDbs().hasPg) return state.SkipWithError("TALLYRA_PG not set");
    Tx11AdoConnection conn;
    conn.SetConnectParams(AdaptDbs().Params(engine));
    conn.Open();
    auto stock = TTStock::CreateUser(conn);
    // Static, so the number goes on rising when the function is entered again for a repetition or
    // the other engine; the sheets of earlier runs are still in the database.
    static int transId = 0;
    for (auto _ : state) {
        state.PauseTiming();
        Count(conn.Db(), ++transId);
        state.ResumeTiming();
        if (stock->AdaptStocktaking(1, transId, 1, 20261201) == 0) state.SkipWithError(stock->ErrorMsg.c_str());
    }
}

// The baseline: the same 5,000 adjustment lines inserted alone in one unit.
void InsertLines(benchmark::State& state, db::EngineType engine) {
    if (engine == db::EngineType::Postgres && !AdaptDbs().hasPg) return state.SkipWithError("TALLYRA_PG not set");
    auto conn = db::Connection::Open(AdaptDbs().Params(engine));
    // Static for the same reason as in Adaptation: the lines are committed and stay, so a repeated
    // number would write the same document again. The first one used is 100001.
    static int transId = 100000;
    for (auto _ : state) {
        db::TransactionGuard unit(*conn);
        ++transId;
        // One Execute per line rather than a BulkInsert, so the figure holds 5,000 single
        // statements and one commit.
        for (int i = 0; i < kCountedItems; ++i)
            conn->Execute(
                "INSERT INTO Trans_b (Trans_type, Store_id, Trans_id, Trans_date, Row_id, Item_id, Unit_id, "
                "Unit_qty, Qty, Qty_out, Batch_id, Exp_date, Cost, Price, Deleted) VALUES "
                "(3, 1, ?, 20261212, ?, ?, 1, 1, 1, 0, 0, 0, 0, 0, 1)",
                {Variant(transId), Variant(i + 1), Variant(Code('I', i))});
        unit.Commit();
    }
}

// ---- Rebuild -----------------------------------------------------------------------

const int kLines = bench::Sized(1000000, 10000);
constexpr int kPlainItems = 2000;
// Kits take the item indexes after the plain ones: 2000 to 2049 become K0000 to K0049.
constexpr int kKits = 50;
constexpr int kStores = 5;
constexpr int kPerDocument = 10;

// Turns a month counted from January 2025 into a yyyymmdd number: month 0, day 5 gives 20250105;
// month 23, day 28 gives 20261228. Days stop at 28 in the caller, so the date exists in every
// month.
int32_t MonthDate(int m, int day) { return (2025 + m / 12) * 10000 + (m % 12 + 1) * 100 + day; }

// Generates the items, kits and documents, commits them, and only then lets a second session work
// out the stock and ledger tables from the lines. That session has its own connection, so the
// commit must come first.
void FillRebuild(const db::ConnectParams& params) {
    auto conn = db::Connection::Open(params);
    schema::CreateSchema(*conn);
    db::TransactionGuard unit(*conn);
    {
        // These builders sit in a block of their own, so their destructors write the last rows
        // before the documents are generated and well before the commit.
        BulkInsert items(*conn, "INSERT INTO Items (Item_id, Name_a, Name_e, Unit_id, Is_asm)", 5);
        BulkInsert units(*conn, "INSERT INTO Items_units (Item_id, Unit_id, Qty, Cost, Price)", 5);
        BulkInsert parts(*conn, "INSERT INTO Items_asm (Item_id, Asm_id, Qty)", 3);
        for (int i = 0; i < kPlainItems + kKits; ++i) {
            const bool kit = i >= kPlainItems;
            const std::string code = kit ? Code('K', i - kPlainItems) : Code('I', i);
            items.Row({Variant(code), Variant(code), Variant(code), Variant(1), Variant(kit ? 1 : 0)});
            units.Row({Variant(code), Variant(1), Variant(1), Variant(0), Variant(0)});
            if (kit) {
                // The first kit, index 2000, holds two of I0000 and one of I0001. The remainder
                // keeps parts among the plain items, so no kit contains a kit, and the two
                // formulas never meet: they would need 6i + 1 to be a multiple of 2000, but it is
                // odd.
                parts.Row({Variant(code), Variant(Code('I', (i * 7) % kPlainItems)), Variant(Currency(2))});
                parts.Row({Variant(code), Variant(Code('I', (i * 13 + 1) % kPlainItems)), Variant(Currency(1))});
            }
        }
    }
    // All draws come from this one generator in a fixed order, so adding, removing or moving a
    // draw changes every document after it.
    std::mt19937 rng(20261212);
    std::uniform_int_distribution<int> item(0, kPlainItems + kKits - 1), store(1, kStores), batch(0, 3), month(0, 23),
        day(1, 28), qty(1, 20), kind(0, 99);
    BulkInsert heads(*conn, "INSERT INTO Trans_a (Store_id, Trans_type, Trans_ID, Trans_date, TStore_id)", 5);
    BulkInsert lines(*conn,
                     "INSERT INTO Trans_b (Store_id, Trans_type, Trans_id, Row_id, Item_id, Batch_id, Trans_date, "
                     "Exp_date, Unit_id, Unit_qty, Qty, Qty_in, Qty_out)",
                     13);
    BulkInsert posHeads(*conn, "INSERT INTO Trans_pos_a (Cashier_id, Store_id, Trans_type, Trans_id, Trans_date)", 5);
    BulkInsert posLines(*conn,
                        "INSERT INTO Trans_pos_b (Store_id, Trans_type, Trans_id, Cashier_id, Row_id, Item_id, "
                        "Batch_id, Trans_date, Exp_date, Unit_id, Unit_qty, Qty, Qty_in, Qty_out)",
                        14);
    int next[10] = {};
    for (int doc = 0; doc < kLines / kPerDocument; ++doc) {
        // The draw is a percentage. Types 1, 5 and 8 take 45 and point-of-sale returns 5, half the
        // documents bringing stock in; type 4 takes 7 and only moves stock between stores.
        const int k = kind(rng);
        // Receipts outweigh issues so most keys stay covered.
        const int type = k < 25   ? 1
                         : k < 40 ? 5
                         : k < 45 ? 8
                         : k < 65 ? 7
                         : k < 70 ? 2
                         : k < 73 ? 6
                         : k < 80 ? 4
                         : k < 83 ? 3
                         : k < 85 ? 9
                         : k < 95 ? 107
                                  : 108;
        // Values above 100 mark point-of-sale documents: 107 becomes type 7 in the Trans_pos
        // tables, while a plain 7 goes to Trans_a and Trans_b.
        const bool pos = type > 100;
        const int t = pos ? type - 100 : type;
        // The store also fixes where a transfer goes, the next one round: 1 sends to 2 and 5 sends
        // to 1, so a transfer never has the same store at both ends.
        const int s = store(rng), m = month(rng);
        const int32_t date = MonthDate(m, day(rng));
        // Numbers run per type across all stores. Point-of-sale type 7 counts in slot 0 and type 8
        // in slot 9, which ordinary type 9 uses too; that leaves gaps in both series but no
        // duplicates, as they go to different tables.
        const int id = ++next[pos ? (t == 7 ? 0 : 9) : t];
        if (pos)
            posHeads.Row({Variant(1), Variant(s), Variant(t), Variant(id), Variant(date)});
        else
            heads.Row({Variant(s), Variant(t), Variant(id), Variant(date),
                       t == 4 ? Variant(s % kStores + 1) : Variant::Null()});
        for (int r = 1; r <= kPerDocument; ++r) {
            const int i = item(rng);
            const std::string code = i >= kPlainItems ? Code('K', i - kPlainItems) : Code('I', i);
            const Currency q(qty(rng));
            // Type 3 alternates: odd rows bring stock in and even rows take it out, five of each
            // in a document of ten lines.
            const bool in = t == 1 || t == 5 || t == 8 || (t == 3 && r % 2);
            const int b = batch(rng);
            // The expiry follows from the batch, so an item has at most four stock keys in a
            // store: batch 0 has expiry 0, batch 1 has 20300102 and batch 3 has 20300104.
            const int32_t exp = b ? 20300101 + b : 0;
            if (pos)
                posLines.Row({Variant(s), Variant(t), Variant(id), Variant(1), Variant(r), Variant(code), Variant(b),
                              Variant(date), Variant(exp), Variant(1), Variant(Currency(1)), Variant(q),
                              Variant(in ? q : Currency()), Variant(in ? Currency() : q)});
            else
                lines.Row({Variant(s), Variant(t), Variant(id), Variant(r), Variant(code), Variant(b), Variant(date),
                           Variant(exp), Variant(1), Variant(Currency(1)), Variant(q), Variant(in ? q : Currency()),
                           Variant(in ? Currency() : q)});
        }
    }
    // Headers and lines fill their batches at different speeds, 200 lines after 20 documents but
    // 200 headers only after 200, so lines can be written before their header. These flushes
    // complete both before the commit.
    heads.Flush();
    lines.Flush();
    posHeads.Flush();
    posLines.Flush();
    unit.Commit();
    // The tables as postings would have left them.
    Tx11AdoConnection session;
    session.SetConnectParams(params);
    session.Open();
    // A failure is only printed, so the cases still run. After a success the tables agree with the
    // lines, and a timed rebuild has just the drift made for it to repair.
    if (!TTStock::CreateUser(session)->RecalcItemsStock(false)) std::fprintf(stderr, "the first rebuild failed\n");
}

bench::BenchDatabases& RebuildDbs() {
    static bench::BenchDatabases dbs("tallyra-rebuild-bench", FillRebuild, 120000);
    return dbs;
}

void FullRebuild(benchmark::State& state, db::EngineType engine) {
    if (engine == db::EngineType::Postgres && !RebuildDbs().hasPg) return state.SkipWithError("TALLYRA_PG not set");
    Tx11AdoConnection conn;
    conn.SetConnectParams(RebuildDbs().Params(engine));
    conn.Open();
    auto stock = TTStock::CreateUser(conn);
    int64_t written = 0;
    for (auto _ : state) {
        // The drift is made again before each rebuild, with the clock stopped, because the
        // previous iteration has already repaired it. Without it, later iterations would find
        // nothing to write.
        state.PauseTiming();
        // Some drift for the rebuild to repair: 50 items' rows in every store.
        conn.Db().Execute("UPDATE Items_stock SET Qty_out = Qty_out + 1 WHERE Item_id < 'I0050'");
        state.ResumeTiming();
        if (!stock->RecalcItemsStock(false)) state.SkipWithError(stock->ErrorMsg.c_str());
        written += stock->RebuildReport.rowsWritten;
    }
    // The counter is the average of rows written per rebuild, not the total of the run.
    state.counters["rows_written"] = double(written) / double(state.iterations());
}

// Baseline: reading the same lines, page by page as the replay does.
void ReadLines(benchmark::State& state, db::EngineType engine) {
    if (engine == db::EngineType::Postgres && !RebuildDbs().hasPg) return state.SkipWithError("TALLYRA_PG not set");
    auto conn = db::Connection::Open(RebuildDbs().Params(engine));
    for (auto _ : state) {
        size_t rows = 0;
        // The starting key lies below every generated one, whose parts all begin at 1, so the
        // first page needs no query of its own.
        db::Params after{Variant(-32768), Variant(-32768), Variant(INT32_MIN), Variant(INT32_MIN)};
        for (;;) {
            const db::RecordSet rs = conn->Query(
                "SELECT Store_id, Trans_type, Item_id, Batch_id, Exp_date, Trans_date, Qty_in, Qty_out, Trans_id, "
                "Row_id FROM Trans_b WHERE Deleted = 0 AND (Store_id, Trans_type, Trans_id, Row_id) > (?, ?, ?, ?) "
                "ORDER BY Store_id, Trans_type, Trans_id, Row_id LIMIT 50000",
                after);
            rows += rs.RowCount();
            // A short page is the last one. If the lines fill their pages exactly, one more query
            // returns no rows and ends the loop here.
            if (rs.RowCount() < 50000) break;
            const size_t last = rs.RowCount() - 1;
            // The next page starts after the last row's store, type, document and row. The last
            // two are columns 8 and 9 of the result, and the order has to match the key in the
            // query.
            after = {rs.Value(last, 0), rs.Value(last, 1), rs.Value(last, 8), rs.Value(last, 9)};
        }
        rows += conn->Query(
                        "SELECT Store_id, Trans_type, Item_id, Batch_id, Exp_date, Trans_date, Qty_in, Qty_out "
                        "FROM Trans_pos_b WHERE Deleted = 0")
                    .RowCount();
        // Keeps the row count in use, so the compiler cannot drop the work that leads to it.
        benchmark::DoNotOptimize(rows);
    }
}

// Baseline: the row-by-row replay, every line posted through the ordinary operations, on
// the first 20,000 lines (rolled back afterwards).
void RowByRowSlice(benchmark::State& state, db::EngineType engine) {
    if (engine == db::EngineType::Postgres && !RebuildDbs().hasPg) return state.SkipWithError("TALLYRA_PG not set");
    Tx11AdoConnection conn;
    conn.SetConnectParams(RebuildDbs().Params(engine));
    conn.Open();
    auto stock = TTStock::CreateUser(conn);
    // Read once, outside the timing. The join supplies the receiving store that transfers need,
    // and the date order lets stock and months build up as time passes. Point-of-sale lines are
    // not part of the slice.
    const db::RecordSet slice = conn.Db().Query(
        "SELECT b.Store_id, b.Trans_type, b.Item_id, b.Batch_id, b.Exp_date, b.Trans_date, b.Qty_in, b.Qty_out, "
        "a.TStore_id FROM Trans_b b JOIN Trans_a a ON a.Store_id = b.Store_id AND a.Trans_type = b.Trans_type AND "
        "a.Trans_ID = b.Trans_id WHERE b.Deleted = 0 ORDER BY b.Trans_date LIMIT 20000");
    for (auto _ : state) {
        // Each iteration starts from the same tables, because the unit is rolled back at its end.
        // The figure therefore includes the clearing and the rollback but no durable commit.
        db::TransactionGuard unit(conn.Db());
        conn.Db().Execute("UPDATE Items_stock SET Qty_in = 0, Qty_out = 0, Qty_book = 0");
        // The months come back as the lines are posted, in date order, as they first came.
        conn.Db().Execute("DELETE FROM Items_ledger");
        for (size_t r = 0; r < slice.RowCount(); ++r) {
            const std::string store = slice.Value(r, 0).AsString(), item = slice.Value(r, 2).AsString();
            const int type = slice.Value(r, 1).AsInt(), batch = slice.Value(r, 3).AsInt(),
                      exp = slice.Value(r, 4).AsInt(), date = slice.Value(r, 5).AsInt();
            const Currency in = slice.Value(r, 6).AsCurrency(), out = slice.Value(r, 7).AsCurrency();
            // Splits the yyyymmdd date: 20261228 gives year 2026 and, from 1228 / 100, month 12.
            const int16_t y = int16_t(date / 10000), m = int16_t(date % 10000 / 100);
            if (in > Currency() && type != 4) {
                stock->DoAddToStock(store, item, batch, exp, 1, 1, in, 0);
                stock->DoUpdateItemLedger(store, item, y, m, in, 0);
            }
            // Lines of type 9 carry an outgoing quantity but post nothing here, neither to stock
            // nor to the month.
            if (out > Currency() && type != 9) {
                stock->DoOuTfrxomStock(store, item, batch, exp, 1, 1, out);
                stock->DoUpdateItemLedger(store, item, y, m, 0, out);
                // A transfer is stored as one outgoing line, so its other half is made here: 7
                // pieces out of store 5 are also added to store 1, in stock and in the month's
                // ledger. Only type 4 has a receiving store; for the others the column is null.
                if (type == 4) {
                    const std::string to = slice.Value(r, 8).AsString();
                    stock->DoAddToStock(to, item, batch, exp, 1, 1, out, 0);
                    stock->DoUpdateItemLedger(to, item, y, m, out, 0);
                }
            }
        }
        unit.Rollback();
    }
}

}  // namespace

// The iteration counts are fixed, so the library does not repeat a case until it has enough time;
// each pass here is long or leaves committed rows behind. Each baseline of a single run stands
// beside the case it is compared with.
BENCHMARK_CAPTURE(InsertLines, Sqlite, db::EngineType::Sqlite)->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Adaptation, Sqlite, db::EngineType::Sqlite)->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(InsertLines, Postgres, db::EngineType::Postgres)->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Adaptation, Postgres, db::EngineType::Postgres)->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ReadLines, Sqlite, db::EngineType::Sqlite)->Iterations(2)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(FullRebuild, Sqlite, db::EngineType::Sqlite)->Iterations(2)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(RowByRowSlice, Sqlite, db::EngineType::Sqlite)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ReadLines, Postgres, db::EngineType::Postgres)->Iterations(2)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(FullRebuild, Postgres, db::EngineType::Postgres)->Iterations(2)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(RowByRowSlice, Postgres, db::EngineType::Postgres)->Iterations(1)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
