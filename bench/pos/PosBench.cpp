// The till (pos/Pos_Invoice.h) on each engine, over 300,000 items with barcodes and stock
// and a year of 150,000 three-line sales on 10 terminals (TALLYRA_POS_BENCH_ITEMS and
// TALLYRA_POS_BENCH_SALES make them smaller; TALLYRA_POS_BENCH_SCANS sets the scans of one
// till, 300), and on the same items without a history:
//   - a scan to its committed posting: a barcode typed into the grid's item cell and Enter,
//     in-process through the widget layer, until the line, its stock and item-ledger
//     postings and the sale's totals are committed; one till alone, and 20 tills scanning
//     every 250 ms; the one till's typed code (the line filled from it) counted apart
//     (typed_ counters);
//   - a sale: three scans, F11 (the cash voucher, the terminal box's posting), the next
//     sale started; and, apart, the receipt of a paid sale to PDF;
//   - beside them, taken in turn with the scans, the same row changes of a scan written by
//     hand in one durable unit, as sqlite3 statements or through libpq on PostgreSQL, and on
//     SQLite the empty durable commit (x_raw: the scan's median over the hand-written one's;
//     on PostgreSQL x_sqlite: its median over the SQLite scan's of the same run, and
//     raw_x_sqlite: the hand-written scan's median over it, the floor x_sqlite can reach).
//   - the return side: the sale search's first window over the year (all of a terminal's
//     sales with something to return, and narrowed to an item); a return line saved (its
//     stock, the sale line, the totals, the refund voucher and the box) beside the same
//     row changes by hand in sqlite3; the end of day's lists and amounts over a busy day
//     of 2,000 vouchers at one terminal.
// SQLite runs as the program runs it (WAL, synchronous=FULL). Counters: median, p95 and
// mean in milliseconds (and of a scan's own processor time, cpu_; its allocations, the
// median count); beside them the statements and round trips of each event (trips,
// stmts: the median per event; Traffic.h), and on PostgreSQL the write-ahead log each scan
// and each hand-written scan writes (wal_bytes, raw_wal_bytes: medians). The PostgreSQL
// half belongs on a cluster that writes as a shop's does: scripts/bench-pg.sh starts one
// with fsync on.
//
//     build/bench/pos/bench_pos                      SQLite only
//     TALLYRA_PG="host=... user=... dbname=postgres" build/bench/pos/bench_pos
#include <benchmark/benchmark.h>
#include <libpq-fe.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <map>
#include <memory>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "../BenchDatabases.h"
#include "../BenchSession.h"
#include "../Percentiles.h"
#include "../RawSqlite.h"
#include "../SmallForm.h"
#include "../Together.h"
#include "../Traffic.h"
#include "common/DateTexts.h"
#include "masterdata/Sales_Select_POS_Item.h"
#include "platform/db/Transaction.h"
#include "platform/ui/UiTester.h"
#include "pos/POS_BOX_CheckOut.h"
#include "pos/Pos_Invoice.h"
#include "pos/Sales_POS_Reject.h"
#include "pos/Search_inv.h"
#include "schema/SchemaCreation.h"
#include "shell/MainModule.h"
#include "testing/AllocationCount.h"

using namespace tallyra;
using bench::Report;
using bench::Timed;

namespace {

int Sized(const char* variable, int fallback) {
    const char* v = std::getenv(variable);
    return v && std::atoi(v) > 0 ? std::atoi(v) : fallback;
}
const int kItems = Sized("TALLYRA_POS_BENCH_ITEMS", bench::Sized(300000, 3000));
const int kSales = Sized("TALLYRA_POS_BENCH_SALES", bench::Sized(150000, 1500));
constexpr int kHistoryTills = 10;
constexpr int kTills = 20;
// Scans of one till (TALLYRA_POS_BENCH_SCANS sets more, for a profile of thousands).
const int kSamples = Sized("TALLYRA_POS_BENCH_SCANS", bench::Sized(300, 5));
// A till's sale is paid after this many scans; the hand-written scans start a sale of their
// own as often, numbered from kHandSale.
constexpr int kScansPerSale = 30;
constexpr int kHandSale = 990000;

std::string Barcode(int i) { return std::to_string(6200000000000LL + i); }

// Items I000000.. with a barcode each, plenty of stock and this month's ledger row; the
// terminals; with history, a year of sales (three lines, paid in cash) on 10 terminals,
// their vouchers and the terminals' box months.
void Fill(const db::ConnectParams& params, bool history) {
    auto conn = db::Connection::Open(params);
    schema::CreateSchema(*conn);
    const bool pg = conn->Engine() == db::EngineType::Postgres;
    auto code = [pg](const std::string& n) {
        return pg ? "'I' || lpad((" + n + ")::text, 6, '0')" : "'I' || printf('%06d', " + n + ")";
    };
    const int today = TodayIntDate(), month = today / 100;
    db::TransactionGuard unit(*conn);
    conn->Execute("INSERT INTO Stores (Store_id, Store_name, Store_nameE) VALUES (1, 'أ', 'A')");
    // The bench session's user (BenchSession.h) works in the store.
    conn->Execute("INSERT INTO Stores_user (User_id, Store_id) VALUES (2, 1)");
    conn->Execute("INSERT INTO LUnit (Item_id, Name_a, Name_e) VALUES (1, 'حبة', 'Piece')");
    conn->Execute("INSERT INTO Items (Item_id, Name_a, Name_e, Unit_id, Can_sell) SELECT " + code("i - 1") +
                  ", 'صنف ' || i, 'Item ' || i, 1, 1 FROM (" + bench::NumbersSql(pg, kItems) + ") q");
    conn->Execute("INSERT INTO Items_units (Item_id, Unit_id, Qty, Cost, Price) SELECT Item_id, 1, 1, 1, 2 FROM Items");
    conn->Execute("INSERT INTO Items_Barcode (Item_ID, BarCode) SELECT " + code("i - 1") + ", " +
                  (pg ? "(6200000000000 + i - 1)::text" : "CAST(6200000000000 + i - 1 AS TEXT)") + " FROM (" +
                  bench::NumbersSql(pg, kItems) + ") q");
    conn->Execute(
        "INSERT INTO Items_stock (Store_id, Item_id, Batch_id, Exp_date, Qty_in, Qty_out, Qty_book) SELECT 1, Item_id, "
        "0, 0, 100000000, 0, 0 FROM Items");
    conn->Execute(
        "INSERT INTO Items_ledger (Store_id, Item_id, Year_id, Month_id, Qty_start, Qty_in, Qty_out, Qty_end) SELECT "
        "1, "
        "Item_id, ?, ?, 0, 100000000, 0, 100000000 FROM Items",
        {month / 100, month % 100});
    conn->Execute("INSERT INTO POS (POS_id, POS_name, Is_active) SELECT i, 'Till ' || i, 1 FROM (" +
                  bench::NumbersSql(pg, kTills + 1) + ") q");
    if (history) {
        // Sale i on terminal 1 + i % 10, dated over the last year, three lines of 2.
        const std::string date = pg ? "CAST(to_char(current_date - (i % 365), 'YYYYMMDD') AS INTEGER)"
                                    : "CAST(strftime('%Y%m%d', 'now', '-' || (i % 365) || ' days') AS INTEGER)";
        conn->Execute(
            "INSERT INTO Trans_pos_a (Cashier_id, Store_id, Trans_type, Trans_id, Trans_date, Items_cost, Net_cost, "
            "Amount_Cash, User_id, Deleted, Posted, V_Cash_Id, V_Cash_Type, V_Cash_POS) SELECT 1 + i % " +
            std::to_string(kHistoryTills) + ", 1, 7, i, " + date + ", 6, 6, 6, 2, 0, 0, i, 0, 1 + i % " +
            std::to_string(kHistoryTills) + " FROM (" + bench::NumbersSql(pg, kSales) + ") q");
        conn->Execute(
            "INSERT INTO Trans_pos_b (Store_id, Trans_type, Trans_id, Cashier_id, Row_id, Item_id, Batch_id, "
            "Trans_date, "
            "Exp_date, Unit_id, Unit_qty, Qty, Qty_out, Price, Deleted) SELECT 1, 7, a.Trans_id, a.Cashier_id, r.i, " +
            code("(a.Trans_id * 3 + r.i) % " + std::to_string(kItems)) +
            ", 0, a.Trans_date, 0, 1, 1, 1, 1, 2, 0 FROM Trans_pos_a a CROSS JOIN (" + bench::NumbersSql(pg, 3) +
            ") r");
        conn->Execute(
            "INSERT INTO POS_Vouchers (POS_id, Trans_type, Trans_id, Trans_date, Source_type, Source_id, Debits, "
            "Credits, Pay_mode, User_id, Store_id, Cashier_id, Deleted, Out_Of_Box, Posted) SELECT Cashier_id, 0, "
            "Trans_id, Trans_date, 7, Trans_id, 0, 6, 0, 2, 1, Cashier_id, 0, 0, 0 FROM Trans_pos_a");
        // The boxes' months: each closes at its vouchers up to its end (months in order).
        conn->Execute(
            "INSERT INTO POS_Cash_ledger (Year_id, Month_id, POS_id, Start_debits, Start_credits, Trans_debits, "
            "Trans_credits, End_debits, End_credits) SELECT y, m, p, 0, 0, s, 0, 0, 0 FROM (SELECT Trans_date / 10000 "
            "y, "
            "Trans_date / 100 % 100 m, POS_id p, Sum(Credits) s FROM POS_Vouchers GROUP BY Trans_date / 10000, "
            "Trans_date / 100 % 100, POS_id) q");
        conn->Execute(
            "UPDATE POS_Cash_ledger SET Start_debits = (SELECT Coalesce(Sum(o.Trans_debits), 0) FROM POS_Cash_ledger o "
            "WHERE o.POS_id = POS_Cash_ledger.POS_id AND o.Year_id * 100 + o.Month_id < POS_Cash_ledger.Year_id * 100 "
            "+ "
            "POS_Cash_ledger.Month_id)");
        conn->Execute("UPDATE POS_Cash_ledger SET End_debits = Start_debits + Trans_debits");
    }
    if (!pg) bench::CreateTickTable(*conn);
    unit.Commit();
    conn->ExecuteDirect("ANALYZE");
}

const bench::BenchDatabases& Databases(bool history) {
    static const bench::BenchDatabases full(
        "tallyra-pos", [](const db::ConnectParams& p) { Fill(p, true); }, 120000);
    static const bench::BenchDatabases empty(
        "tallyra-pos-empty", [](const db::ConnectParams& p) { Fill(p, false); }, 120000);
    return history ? full : empty;
}

// A cashier at a terminal: the till open on its new sale.
struct Cashier : bench::BenchSession {
    Cashier(const db::ConnectParams& params, int pos, unsigned seed) : BenchSession(params), rng(seed) {
        // The receipt's layout as shipped with the program.
        std::filesystem::create_directory_symlink(std::filesystem::path(TALLYRA_RESOURCES) / "Reports",
                                                  program.path() / "Reports");
        module.SetupData.POSNo = pos;
        form = &OpenScreen<TPosInvoice>();
    }
    std::string Message() {
        auto dialogs = tester.Dialogs();
        std::string text = dialogs.empty() ? "" : dialogs.back().Text;
        while (!tester.Dialogs().empty()) tester.Answer(tester.Dialogs().back().Buttons.front());
        return text;
    }
    // A drawn item's barcode typed into the new line's code cell (not timed).
    void Type() {
        const int item = std::uniform_int_distribution<int>(0, kItems - 1)(rng);
        tester.EditCell(form->G, std::max(form->db2.RecNo() - 1, 0), 0, Barcode(item));
    }
    void Enter() { tester.Key(form->G, "Enter"); }
    void Pay() { tester.Key(form->G, "F11"); }
    TPosInvoice* form = nullptr;
    std::mt19937 rng;
};

// The row changes of a scan, by hand, in one durable unit: the line, the stock, the item
// ledger month and the sale's totals (on terminal 20's sales from kHandSale).
struct HandWrittenScan {
    explicit HandWrittenScan(bench::RawSqlite& r)
        : raw(r),
          begin(raw.Prepare("BEGIN IMMEDIATE")),
          line(raw.Prepare(
              "INSERT INTO Trans_pos_b (Store_id, Trans_type, Trans_id, Cashier_id, Row_id, Item_id, Batch_id, "
              "Trans_date, Exp_date, Unit_id, Unit_qty, Qty, Qty_out, Price, Deleted) VALUES (1, 7, ?1, 20, ?2, ?3, 0, "
              "20260101, 0, 1, 1, 1, 1, 2, 0)")),
          stock(raw.Prepare(
              "UPDATE Items_stock SET Qty_out = Qty_out + 1 WHERE Store_id = 1 AND Item_id = ?1 AND Batch_id = 0 AND "
              "Exp_date = 0")),
          ledger(raw.Prepare(
              "UPDATE Items_ledger SET Qty_out = Qty_out + 1, Qty_end = Qty_end - 1 WHERE Store_id = 1 AND Item_id = "
              "?1 AND Year_id = ?2 / 100 AND Month_id = ?2 % 100")),
          totals(raw.Prepare(
              "UPDATE Trans_pos_a SET Items_cost = (SELECT Sum(Qty * Price) FROM Trans_pos_b WHERE Store_id = 1 AND "
              "Trans_type = 7 AND Cashier_id = 20 AND Trans_id = ?1) WHERE Store_id = 1 AND Trans_type = 7 AND "
              "Cashier_id = 20 AND Trans_id = ?1")),
          commit(raw.Prepare("COMMIT")) {}
    void operator()(int sale, int row, const std::string& item, int month) {
        raw.Step(begin);
        sqlite3_bind_int(line, 1, sale);
        sqlite3_bind_int(line, 2, row);
        sqlite3_bind_text(line, 3, item.c_str(), -1, SQLITE_TRANSIENT);
        raw.Step(line);
        raw.Run(stock, item.c_str());
        raw.Run(ledger, item.c_str(), month);
        raw.Step(totals, {sale});
        raw.Step(commit);
    }
    bench::RawSqlite& raw;
    sqlite3_stmt *begin, *line, *stock, *ledger, *totals, *commit;
};

// The same row changes on PostgreSQL by hand through libpq, in one transaction, as a
// careful hand would send them: each statement prepared once, and the unit's BEGIN and its
// four changes sent together in one pipeline; then COMMIT, once the stock's answer says the
// store held the unit (ROLLBACK otherwise). Two round trips.
class HandWrittenScanPg {
public:
    explicit HandWrittenScanPg(const db::ConnectParams& params) {
        std::vector<const char*> keys, values;
        for (const auto& [k, v] : params.keywords) {
            keys.push_back(k.c_str());
            values.push_back(v.c_str());
        }
        keys.push_back(nullptr);
        values.push_back(nullptr);
        conn_ = PQconnectdbParams(keys.data(), values.data(), 0);
        Prepare("stock",
                "UPDATE Items_stock SET Qty_out = Qty_out + 1 WHERE Store_id = 1 AND Item_id = $1 AND Batch_id = 0 "
                "AND Exp_date = 0 AND Qty_in - Qty_out >= 1");
        Prepare("line",
                "INSERT INTO Trans_pos_b (Store_id, Trans_type, Trans_id, Cashier_id, Row_id, Item_id, Batch_id, "
                "Trans_date, Exp_date, Unit_id, Unit_qty, Qty, Qty_out, Price, Deleted) VALUES (1, 7, $1, 20, $2, $3, "
                "0, 20260101, 0, 1, 1, 1, 1, 2, 0)");
        Prepare("ledger",
                "UPDATE Items_ledger SET Qty_out = Qty_out + 1, Qty_end = Qty_end - 1 WHERE Store_id = 1 AND Item_id "
                "= $1 AND Year_id = $2::int / 100 AND Month_id = $2::int % 100");
        Prepare("totals",
                "UPDATE Trans_pos_a SET Items_cost = (SELECT Sum(Qty * Price) FROM Trans_pos_b WHERE Store_id = 1 "
                "AND Trans_type = 7 AND Cashier_id = 20 AND Trans_id = $1::int) WHERE Store_id = 1 AND Trans_type = "
                "7 AND Cashier_id = 20 AND Trans_id = $1::int");
    }
    ~HandWrittenScanPg() { PQfinish(conn_); }
    HandWrittenScanPg(const HandWrittenScanPg&) = delete;
    HandWrittenScanPg& operator=(const HandWrittenScanPg&) = delete;

    void operator()(int sale, int row, const std::string& item, int month) {
        const std::string saleText = std::to_string(sale), rowText = std::to_string(row),
                          monthText = std::to_string(month);
        PQenterPipelineMode(conn_);
        PQsendQueryParams(conn_, "BEGIN", 0, nullptr, nullptr, nullptr, nullptr, 0);
        Send("stock", {item.c_str()});
        Send("line", {saleText.c_str(), rowText.c_str(), item.c_str()});
        Send("ledger", {item.c_str(), monthText.c_str()});
        Send("totals", {saleText.c_str()});
        PQpipelineSync(conn_);
        // BEGIN's answer, then the stock's: whether the store held the unit.
        bool held = false;
        for (int step = 0; PGresult* r = NextResult(); ++step) {
            if (PQresultStatus(r) != PGRES_COMMAND_OK) std::fprintf(stderr, "scan by hand: %s", PQerrorMessage(conn_));
            if (step == 1) held = std::atoi(PQcmdTuples(r)) == 1;
            PQclear(r);
        }
        PQexitPipelineMode(conn_);
        PQclear(PQexec(conn_, held ? "COMMIT" : "ROLLBACK"));
    }

private:
    void Prepare(const char* name, const char* sql) { PQclear(PQprepare(conn_, name, sql, 0, nullptr)); }
    void Send(const char* name, std::vector<const char*> values) {
        PQsendQueryPrepared(conn_, name, int(values.size()), values.data(), nullptr, nullptr, 0);
    }
    // The pipeline's next statement's result; nullptr once its sync arrives (or nothing more
    // will: a lost connection).
    PGresult* NextResult() {
        for (int nulls = 0; nulls < 2;) {
            PGresult* r = PQgetResult(conn_);
            if (!r) {
                ++nulls;  // the end of one statement's results
                continue;
            }
            if (PQresultStatus(r) == PGRES_PIPELINE_SYNC) {
                PQclear(r);
                return nullptr;
            }
            return r;
        }
        return nullptr;
    }
    PGconn* conn_ = nullptr;
};

// The server's write-ahead log written around each sample (not timed), in bytes: what a
// scan leaves for its commit's flush. Nothing on SQLite.
class WalWritten {
public:
    explicit WalWritten(const db::ConnectParams& params) {
        if (params.engine == db::EngineType::Postgres) conn_ = db::Connection::Open(params);
    }
    template <class F>
    void Around(F&& f) {
        if (!conn_) return f();
        const std::string from = conn_->Scalar("Select pg_current_wal_insert_lsn()::text").AsString();
        f();
        bytes_.push_back(double(
            conn_->Scalar("Select pg_wal_lsn_diff(pg_current_wal_insert_lsn(), ?::pg_lsn)::bigint", {from}).AsInt64()));
    }
    // The median bytes a sample as prefix + "wal_bytes".
    void Report(benchmark::State& state, const std::string& prefix = "") {
        if (bytes_.empty()) return;
        std::sort(bytes_.begin(), bytes_.end());
        state.counters[prefix + "wal_bytes"] = bytes_[bytes_.size() / 2];
    }

private:
    std::unique_ptr<db::Connection> conn_;
    std::vector<double> bytes_;
};

// The processor time the calling thread has used, in milliseconds: what a scan costs the
// program itself, apart from its waits for the database and from the machine's other load
// (cpu_ counters; on PostgreSQL the libpq calls' own work is in it, the server's is not).
double ThreadCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

// One till: scans (each a sample, paid every 30 so that sales stay of a till's size), each
// followed by the same row changes by hand on the same engine (sqlite3 or libpq) and on
// SQLite by the empty durable commit.
void BM_Scan(benchmark::State& state) {
    const bool history = state.range(1) != 0;
    const db::ConnectParams* params = Databases(history).OfEngineArg(state.range(0));
    if (!params) return state.SkipWithError("no PostgreSQL cluster (TALLYRA_PG)");
    // The fill leaves the server checkpointing its writes for a while, sharing the disk with
    // the first part of the run only: every run starts from a finished checkpoint instead.
    if (params->engine == db::EngineType::Postgres) db::Connection::Open(*params)->ExecuteDirect("CHECKPOINT");
    Cashier c(*params, 1, 7);
    std::vector<double> scans, raw, floor, scanCpu, scanAllocations, typed;
    bench::TrafficSamples traffic, typedTraffic;
    WalWritten scanWal(*params), rawWal(*params);
    // The hand-written scans' sales, one for every 30 scans as the till's: the totals sum a
    // sale of a till's size, not every line written by hand in the run.
    {
        auto conn = db::Connection::Open(*params);
        for (int sale = 0; sale <= kSamples / kScansPerSale; ++sale)
            conn->Execute(
                "INSERT INTO Trans_pos_a (Cashier_id, Store_id, Trans_type, Trans_id, Trans_date, User_id, Deleted, "
                "Posted) VALUES (20, 1, 7, ?, 20260101, 2, 0, 0)",
                {kHandSale + sale});
    }
    // Each scan, then a hand-written scan of a drawn item on terminal 20's sale (and on
    // SQLite an empty durable commit): taken in turn, the two see the machine as it is in
    // the same moments, however its load changes over the run.
    auto scanAndByHand = [&](auto& handWritten, auto&& emptyCommit) {
        const int month = TodayIntDate() / 100;
        std::mt19937 rng(11);
        for (int i = 0; i < kSamples; ++i) {
            if (i % kScansPerSale == kScansPerSale - 1) c.Pay();
            typed.push_back(typedTraffic.Timed(c.module.Conn.Db(), [&] { c.Type(); }));
            scanWal.Around([&] {
                const double cpuFrom = ThreadCpuMs();
                const size_t allocatedFrom = testing::AllocationsOnThisThread();
                scans.push_back(traffic.Timed(c.module.Conn.Db(), [&] { c.Enter(); }));
                scanAllocations.push_back(double(testing::AllocationsOnThisThread() - allocatedFrom));
                scanCpu.push_back(ThreadCpuMs() - cpuFrom);
            });
            if (const std::string m = c.Message(); !m.empty()) return m;
            char item[16];
            std::snprintf(item, sizeof item, "I%06d", std::uniform_int_distribution<int>(0, kItems - 1)(rng));
            const int sale = kHandSale + i / kScansPerSale, row = i % kScansPerSale + 1;
            rawWal.Around([&] { raw.push_back(Timed([&] { handWritten(sale, row, item, month); })); });
            emptyCommit();
        }
        return std::string();
    };
    for (auto _ : state) {
        std::string refused;
        if (state.range(0) == 1) {
            HandWrittenScanPg handWritten(*params);
            refused = scanAndByHand(handWritten, [] {});
        } else {
            const std::string path = Databases(history).sqliteFile.string();
            bench::RawSqlite by(path);
            HandWrittenScan handWritten(by);
            sqlite3_stmt* begin = by.Prepare("BEGIN IMMEDIATE");
            sqlite3_stmt* tick = by.Prepare("UPDATE Bench_tick SET N = N + 1 WHERE Id = 1");
            sqlite3_stmt* commit = by.Prepare("COMMIT");
            refused = scanAndByHand(handWritten, [&] {
                floor.push_back(Timed([&] {
                    by.Run(begin);
                    by.Run(tick);
                    by.Run(commit);
                }));
            });
        }
        if (!refused.empty()) return state.SkipWithError(refused.c_str());
    }
    bench::ReportBesideRaw(state, scans, raw);
    if (!floor.empty()) Report(state, floor, "commit_");
    Report(state, scanCpu, "cpu_");
    std::sort(scanAllocations.begin(), scanAllocations.end());
    state.counters["allocations"] = scanAllocations[scanAllocations.size() / 2];
    traffic.Report(state);
    // The typed code before each Enter, apart: the line's fill from the code.
    Report(state, typed, "typed_");
    typedTraffic.Report(state, "typed_");
    scanWal.Report(state);
    rawWal.Report(state, "raw_");
    // PostgreSQL's scan over SQLite's of the same run and data (SQLite's runs first).
    static std::map<bool, double> sqliteMedian;
    if (state.range(0) == 0)
        sqliteMedian[history] = state.counters["median_ms"];
    else if (sqliteMedian.count(history)) {
        state.counters["x_sqlite"] = state.counters["median_ms"] / sqliteMedian[history];
        // The floor of x_sqlite on this machine: the hand-written scan's own ratio.
        state.counters["raw_x_sqlite"] = state.counters["raw_median_ms"] / sqliteMedian[history];
    }
}

// A whole sale: three scans, F11 (voucher, box, next sale); then receipts of paid sales.
void BM_Sale(benchmark::State& state) {
    const db::ConnectParams* params = Databases(true).OfEngineArg(state.range(0));
    if (!params) return state.SkipWithError("no PostgreSQL cluster (TALLYRA_PG)");
    Cashier c(*params, 2, 9);
    std::vector<double> sales, receipts;
    bench::TrafficSamples traffic;
    for (auto _ : state) {
        for (int i = 0; i < kSamples / 3; ++i) {
            sales.push_back(traffic.Timed(c.module.Conn.Db(), [&] {
                for (int k = 0; k < 3; ++k) {
                    c.Type();
                    c.Enter();
                }
                c.Pay();
            }));
            if (const std::string m = c.Message(); !m.empty()) return state.SkipWithError(m.c_str());
        }
        const int paid = c.form->CurrentNumber() - 1;
        c.tester.Run([&] { c.form->OpenOn(paid); });
        for (int i = 0; i < kSamples / 3; ++i)
            receipts.push_back(Timed([&] { c.tester.Run([&] { c.form->PrintReceipt(false); }); }));
        if (const std::string m = c.Message(); !m.empty()) return state.SkipWithError(m.c_str());
    }
    Report(state, sales);
    Report(state, receipts, "receipt_");
    traffic.Report(state);
}

// 20 tills at once, each scanning every 250 ms (the pause not counted).
void BM_Scan_20Tills(benchmark::State& state) {
    const db::ConnectParams* params = Databases(true).OfEngineArg(state.range(0));
    if (!params) return state.SkipWithError("no PostgreSQL cluster (TALLYRA_PG)");
    std::vector<double> scans;
    std::mutex mutex;
    bench::TrafficSamples traffic;
    for (auto _ : state) {
        std::vector<std::unique_ptr<Cashier>> tills;
        for (int t = 0; t < kTills; ++t) tills.push_back(std::make_unique<Cashier>(*params, t + 1, unsigned(100 + t)));
        bench::RunTogether(state, kTills, 40, [&](int t, int k) {
            Cashier& c = *tills[size_t(t)];
            std::this_thread::sleep_for(std::chrono::milliseconds(250));
            if (k % 20 == 19) c.Pay();
            c.Type();
            const double ms = traffic.Timed(c.module.Conn.Db(), [&] { c.Enter(); });
            std::lock_guard lock(mutex);
            scans.push_back(ms);
            return c.Message().empty();
        });
    }
    // The scans alone, without the cashier's pause.
    Report(state, scans, "scan_");
    traffic.Report(state, "scan_");
}

// The search as the return opens it, on terminal 1's 15,000 sales of the year: opened
// (count and first window), then narrowed to an item typed.
void BM_SaleSearch(benchmark::State& state) {
    const db::ConnectParams* params = Databases(true).OfEngineArg(state.range(0));
    if (!params) return state.SkipWithError("no PostgreSQL cluster (TALLYRA_PG)");
    bench::BenchSession s(*params);
    s.module.SetupData.POSNo = 1;
    std::vector<double> opened, narrowed;
    bench::TrafficSamples traffic;
    for (auto _ : state) {
        for (int i = 0; i < 30; ++i) {
            opened.push_back(
                traffic.Timed(s.module.Conn.Db(), [&] { s.tester.Run([] { ShowPOSInvoiceSearch({}); }); }));
            auto& f = s.module.Form<TSearchPOsSalesInvoiceForm>();
            if (f.List.RecordCount() == 0) return state.SkipWithError("the search lists nothing");
            char item[16];
            std::snprintf(item, sizeof item, "I%06d", (i * 7919) % kItems);
            narrowed.push_back(Timed([&] { s.tester.Run([&] { f.SetItemText(item); }); }));
            s.tester.Run([&] { f.CancelChoice(); });
        }
    }
    Report(state, opened);
    Report(state, narrowed, "item_");
    traffic.Report(state);
}

// The row changes of a return line by hand, in one durable unit: the line, the sale line's
// Qty_in by its conditional statement, the stock and item-ledger month, the return's
// totals, the refund voucher and the box's month.
struct HandWrittenReturnLine {
    explicit HandWrittenReturnLine(bench::RawSqlite& r)
        : raw(r),
          begin(raw.Prepare("BEGIN IMMEDIATE")),
          line(raw.Prepare(
              "INSERT INTO Trans_pos_b (Store_id, Trans_type, Trans_id, Cashier_id, Row_id, Return_id, Item_id, "
              "Batch_id, Trans_date, Exp_date, Unit_id, Unit_qty, Qty, Qty_in, Price, Deleted) VALUES (1, 8, ?1, 20, "
              "1, "
              "1, ?2, 0, 20260101, 0, 1, 1, 1, 1, 2, 0)")),
          sale(raw.Prepare("UPDATE Trans_pos_b SET Qty_in = Qty_in + 1 WHERE Store_id = 1 AND Trans_type = 7 AND "
                           "Cashier_id = ?1 AND Trans_id = ?2 AND Row_id = 1 AND Qty_in + 1 <= Qty_out")),
          stock(raw.Prepare("UPDATE Items_stock SET Qty_in = Qty_in + 1 WHERE Store_id = 1 AND Item_id = ?1 AND "
                            "Batch_id = 0 AND Exp_date = 0")),
          ledger(raw.Prepare("UPDATE Items_ledger SET Qty_in = Qty_in + 1, Qty_end = Qty_end + 1 WHERE Store_id = 1 "
                             "AND Item_id = ?1 AND Year_id * 100 + Month_id = ?2")),
          totals(raw.Prepare("UPDATE Trans_pos_a SET Items_cost = (SELECT Sum(Qty * Price) FROM Trans_pos_b WHERE "
                             "Store_id = 1 AND Trans_type = 8 AND Cashier_id = 20 AND Trans_id = ?1), Net_cost = 2 "
                             "WHERE Store_id = 1 AND Trans_type = 8 AND Cashier_id = 20 AND Trans_id = ?1")),
          voucher(raw.Prepare("INSERT INTO POS_Vouchers (POS_id, Trans_type, Trans_id, Trans_date, Source_type, "
                              "Source_id, Debits, Credits, Pay_mode, Deleted, Out_Of_Box, Posted) VALUES (20, 1, ?1, "
                              "20260101, 8, ?1, 2, 0, 0, 0, 0, 0)")),
          box(raw.Prepare("UPDATE POS_Cash_ledger SET Trans_credits = Trans_credits + 2, End_credits = End_credits + "
                          "2 WHERE POS_id = 20 AND Year_id * 100 + Month_id >= ?1")),
          commit(raw.Prepare("COMMIT")) {}
    void operator()(int number, int saleTill, int saleNumber, const std::string& item, int month) {
        raw.Step(begin);
        sqlite3_bind_int(line, 1, number);
        sqlite3_bind_text(line, 2, item.c_str(), -1, SQLITE_TRANSIENT);
        raw.Step(line);
        raw.Step(sale, {saleTill, saleNumber});
        raw.Run(stock, item.c_str());
        raw.Run(ledger, item.c_str(), month);
        raw.Step(totals, {number});
        raw.Step(voucher, {number});
        raw.Step(box, {month});
        raw.Step(commit);
    }
    bench::RawSqlite& raw;
    sqlite3_stmt *begin, *line, *sale, *stock, *ledger, *totals, *voucher, *box, *commit;
};

// Return lines at terminal 1, each on a sale of the year (a new return, the sale typed,
// its line picked: not timed), the line's save timed; on SQLite the hand-written changes
// beside them.
void BM_ReturnLine(benchmark::State& state) {
    const db::ConnectParams* params = Databases(true).OfEngineArg(state.range(0));
    if (!params) return state.SkipWithError("no PostgreSQL cluster (TALLYRA_PG)");
    bench::BenchSession s(*params);
    s.module.SetupData.POSNo = 1;
    auto& f = s.OpenScreen<TPOSReject>();
    auto message = [&] {
        auto dialogs = s.tester.Dialogs();
        std::string text = dialogs.empty() ? "" : dialogs.back().Text;
        while (!s.tester.Dialogs().empty()) s.tester.Answer(s.tester.Dialogs().back().Buttons.front());
        return text;
    };
    std::vector<double> lines, raw;
    for (auto _ : state) {
        for (int i = 0; i < kSamples / 3; ++i) {
            const int sale = 10 * (i + 1);  // sale i on terminal 1 + i % 10
            if (f.db1.State() != TDataSetState::dsInsert) s.tester.Click(f.btnAdd);
            s.tester.SetText(f.xRej_Trans_id, std::to_string(sale));
            s.tester.Change(f.xRej_Trans_id);
            s.tester.Click(f.btnAdd2);
            auto* picker = dynamic_cast<TSalesSelectPOSItem*>(&s.module.Form<TSalesSelectPOSItem>());
            if (picker->List.RecordCount() == 0) return state.SkipWithError(("no line: " + message()).c_str());
            s.tester.Click(picker->btnOk);
            lines.push_back(Timed([&] { s.tester.Click(f.btnSave2); }));
            if (const std::string m = message(); !m.empty()) return state.SkipWithError(m.c_str());
        }
        if (state.range(0) == 0) {
            {
                auto conn = db::Connection::Open(*params);
                conn->Execute(
                    "INSERT INTO Trans_pos_a (Cashier_id, Store_id, Trans_type, Trans_id, Trans_date, User_id, "
                    "Deleted, Posted) SELECT 20, 1, 8, 900000 + i, 20260101, 2, 0, 0 FROM (" +
                    bench::NumbersSql(false, kSamples) + ") q");
            }
            bench::RawSqlite by(Databases(true).sqliteFile.string());
            HandWrittenReturnLine handWritten(by);
            const int month = TodayIntDate() / 100;
            for (int i = 0; i < kSamples / 3; ++i) {
                const int sale = 10 * (i + 1) + 5;  // not returned by the screen
                char item[16];
                std::snprintf(item, sizeof item, "I%06d", (sale * 3 + 1) % kItems);
                raw.push_back(Timed([&] { handWritten(900001 + i, 1 + sale % kHistoryTills, sale, item, month); }));
            }
        }
    }
    if (raw.empty())
        Report(state, lines);
    else
        bench::ReportBesideRaw(state, lines, raw);
}

// A busy day at terminal 21: 1,500 cash and 500 card vouchers today; the end of day's two
// lists and amounts read again (F7), then the screen opened whole.
void BM_EndOfDay(benchmark::State& state) {
    const db::ConnectParams* params = Databases(true).OfEngineArg(state.range(0));
    if (!params) return state.SkipWithError("no PostgreSQL cluster (TALLYRA_PG)");
    {
        auto conn = db::Connection::Open(*params);
        const bool pg = conn->Engine() == db::EngineType::Postgres;
        db::TransactionGuard unit(*conn);
        conn->Execute("DELETE FROM POS_Vouchers WHERE POS_id = 21");
        conn->Execute(
            "INSERT INTO POS_Vouchers (POS_id, Trans_type, Trans_id, Trans_date, Source_type, Source_id, Debits, "
            "Credits, Pay_mode, User_id, Deleted, Out_Of_Box, Posted) SELECT 21, 0, i, ?, 7, i, 0, 5, CASE WHEN i % 4 "
            "= 0 THEN 2 ELSE 0 END, 2, 0, 0, 0 FROM (" +
                bench::NumbersSql(pg, 2000) + ") q",
            {TodayIntDate()});
        unit.Commit();
    }
    bench::BenchSession s(*params);
    s.module.SetupData.POSNo = 21;
    std::vector<double> prepared, opened;
    for (auto _ : state) {
        auto& f = s.OpenScreen<TPOSBOXCheckOUT>();
        if (f.CashList.RecordCount() != 1500 || f.CardList.RecordCount() != 500)
            return state.SkipWithError("the day's vouchers are not listed");
        for (int i = 0; i < 30; ++i) prepared.push_back(Timed([&] { s.tester.Run([&] { f.OpenData(); }); }));
        s.tester.CloseForm(f);
        for (int i = 0; i < 10; ++i) {
            opened.push_back(Timed([&] { s.OpenScreen<TPOSBOXCheckOUT>(); }));
            s.tester.CloseForm(s.module.Form<TPOSBOXCheckOUT>());
        }
    }
    Report(state, prepared);
    Report(state, opened, "open_");
}

}  // namespace

BENCHMARK(BM_SaleSearch)->Apply(bench::OnEachEngine)->Iterations(1);
BENCHMARK(BM_ReturnLine)->Apply(bench::OnEachEngine)->Iterations(1);
BENCHMARK(BM_EndOfDay)->Apply(bench::OnEachEngine)->Iterations(1);
BENCHMARK(BM_Scan)
    ->ArgNames({"engine", "history"})
    ->ArgsProduct({{0, 1}, {1, 0}})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Sale)->Apply(bench::OnEachEngine)->Iterations(1);
BENCHMARK(BM_Scan_20Tills)
    ->ArgName("engine")
    ->Arg(0)
    ->Arg(1)
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    Databases(true);  // filled first, outside every timing
    Databases(false);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
}
