// The web shop's checkout on each engine: a cart of 10 lines, each line's quantity taken
// from 3 batches of its item (30 booking lines), booked in one unit by the stock engine
// (reservations, item-ledger months, lines, header, history row):
//   - one customer alone, beside the same rows written by hand in one unit on the same
//     connection;
//   - 50 customers at once, each on its own connection and its own items.
// Before each checkout (not timed) the first two batches of the cart's items are set to
// hold one unit each, so every line spans three batches. SQLite runs as the program runs
// it (WAL, synchronous=FULL). Every checkout is one sample; the counters give its median,
// p95 and mean in milliseconds, and the statements and round trips of a checkout (Traffic.h),
// beside the hand-written rows' (x_raw_trips), those from its number to its commit, which
// every other checkout waits through (held_trips), and those from its first stock
// reservation to its commit, which another cart of the same items waits through
// (stock_held_trips); the crowd's PostgreSQL p95 over SQLite's of the same run
// (x_sqlite_p95), and the p95 of each customer's first checkout, on a connection that has
// prepared nothing yet, beside that of the others (first_p95_ms, later_p95_ms). The crowd
// runs again on connections that served a checkout before (Warm), and on PostgreSQL with
// the server's waits sampled (ServerWaits), and with each checkout's hold of the number lock
// stamped beside the commit of a small write (Holds: NumberHolds, FlushProbe).
//
//     build/bench/webshop/bench_webshop_checkout                      SQLite only
//     TALLYRA_PG="host=... user=... dbname=postgres" build/bench/webshop/bench_webshop_checkout
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <barrier>
#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "../BenchDatabases.h"
#include "../Percentiles.h"
#include "../SmallForm.h"
#include "../Traffic.h"
#include "common/AppSettings.h"
#include "common/WebCart.h"
#include "engine/Stock.h"
#include "lib/IntDates.h"
#include "lib/Tx11AdoConnection.h"
#include "platform/db/Transaction.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Text.h"
#include "schema/SchemaCreation.h"

using namespace tallyra;

namespace {

const int kCustomers = bench::Sized(50, 5);
constexpr int kLines = 10;
const int kSamples = bench::Sized(100, 5);
constexpr int kPerCustomer = 10;
const int kItems = (kCustomers + 1) * kLines;

std::string Item(int n) { return "W" + std::to_string(1000 + n); }

// Items of store 1 in three batches each (the third one deep), one ledger month.
void Fill(const db::ConnectParams& params) {
    auto conn = db::Connection::Open(params);
    schema::CreateSchema(*conn);
    const bool pg = conn->Engine() == db::EngineType::Postgres;
    const int32_t today = DateToInt(Now());
    db::TransactionGuard unit(*conn);
    conn->Execute("INSERT INTO Stores (Store_id, Store_name, Store_nameE) VALUES (1, 'أ', 'A')");
    conn->Execute("INSERT INTO LUnit (Item_id, Name_a, Name_e) VALUES (1, 'حبة', 'Piece')");
    // The customer every cart is booked for: a checkout books for a customer who is there.
    conn->Execute(
        "INSERT INTO Customers (Cust_id, Cust_Code, Cust_name, Cust_nameE, EnableLogin) VALUES (15, '15', 'م', 'M', 1)");
    conn->Execute(
        "INSERT INTO Items (Item_id, Name_a, Name_e, Unit_id) SELECT 'W' || (1000 + i), 'صنف ' || i, "
        "'Item ' || i, 1 FROM (" +
        bench::NumbersSql(pg, kItems) + ") q");
    conn->Execute(
        "INSERT INTO Items_stock (Store_id, Item_id, Batch_id, Exp_date, Qty_in, Qty_out, Qty_book) SELECT 1, "
        "i.Item_id, b.i, 20300101 + b.i, 100000000, 0, 0 FROM Items i CROSS JOIN (" +
        bench::NumbersSql(pg, 3) + ") b");
    conn->Execute(
        "INSERT INTO Items_ledger (Store_id, Item_id, Year_id, Month_id, Qty_start, Qty_in, Qty_out, Qty_end) "
        "SELECT 1, Item_id, ?, ?, 0, 300000000, 0, 300000000 FROM Items",
        {today / 10000, today % 10000 / 100});
    unit.Commit();
    // The server's figures of what was filled; the documents' tables, empty, are left unread
    // as a new shop's server leaves them until they have rows (read empty, they would be
    // planned as holding none while the crowd fills them).
    conn->ExecuteDirect(pg ? "ANALYZE Stores, LUnit, Customers, Items, Items_stock, Items_ledger" : "ANALYZE");
}

const bench::BenchDatabases& Databases() {
    static const bench::BenchDatabases databases("tallyra-checkout", Fill, 120000);
    return databases;
}

// One customer's session: its connection, its engine and its ten items.
struct Customer {
    Tx11AdoConnection conn;
    std::unique_ptr<TTStock> stock;
    TAppSetupDataRec settings;
    int first;

    Customer(const db::ConnectParams& params, int index) : first(1 + index * kLines) {
        conn.SetConnectParams(params);
        conn.Open();
        stock = TTStock::CreateUser(conn);
        settings.SalesTax = 15;
        stock->SetupData = &settings;
    }
    // The first two batches of the cart's items hold one unit each again.
    void Refill() {
        db::TransactionGuard unit(conn.Db());
        conn.Db().Execute(
            "UPDATE Items_stock SET Qty_out = Qty_in - 1 WHERE Store_id = 1 AND Batch_id < 3 AND Item_id IN (SELECT "
            "Item_id FROM Items WHERE Item_id BETWEEN ? AND ?)",
            {Item(first), Item(first + kLines - 1)});
        unit.Commit();
    }
    TCartList Cart() const {
        TCartList cart;
        for (int i = 0; i < kLines; ++i) {
            TCart line;
            line.Store_id = 1;
            line.Item_id = Item(first + i);
            line.Qty = 3;
            line.Unit_qty = 1;
            line.Unit_id = line.MainUnit_id = 1;
            line.Price = 12;
            line.TaxAmount = Currency::FromDouble(1.8);
            line.TaxPercent = 15;
            cart.Cart.push_back(line);
        }
        return cart;
    }
    bool Checkout() {
        TCartList cart = Cart();
        Currency items, tax, net;
        return stock->InserWebCustBook(cart, 15, items, tax, net) > 0;
    }
    // The same rows by hand: the number, per line and batch the reservation, the ledger
    // month and the booking line, then the header and the history row.
    void CheckoutByHand() {
        db::Connection& db = conn.Db();
        const int32_t today = DateToInt(Now());
        db::TransactionGuard unit(db);
        const int32_t n = db.Scalar("SELECT COALESCE(MAX(Trans_ID), 0) + 1 FROM Trans_a WHERE Trans_type = 9").AsInt();
        int row = 0;
        for (int i = 0; i < kLines; ++i) {
            const std::string item = Item(first + i);
            const db::RecordSet batches = db.Query(
                "SELECT Batch_id, Exp_date, Qty_in - Qty_out FROM Items_stock WHERE Item_id = ? AND Store_id = 1 AND "
                "Qty_in > Qty_out ORDER BY Batch_id, Exp_date",
                {item});
            for (size_t b = 0; b < 3 && b < batches.RowCount(); ++b) {
                const int batch = batches.Value(b, 0).AsInt(), exp = batches.Value(b, 1).AsInt();
                db.Execute(
                    "UPDATE Items_stock SET Qty_out = Qty_out + 1, Qty_book = Qty_book + 1 WHERE Store_id = 1 AND "
                    "Item_id = ? AND Batch_id = ? AND Exp_date = ?",
                    {item, batch, exp});
                db.Execute(
                    "UPDATE Items_ledger SET Qty_out = Qty_out + 1, Qty_end = Qty_end - 1 WHERE Store_id = 1 AND "
                    "Item_id = ? AND Year_id = ? AND Month_id = ?",
                    {item, today / 10000, today % 10000 / 100});
                db.Execute(
                    "INSERT INTO Trans_b (Trans_type, Store_id, Trans_id, Trans_date, Row_id, Item_id, Unit_id, "
                    "Unit_qty, Qty, Qty_out, Batch_id, Exp_date, Cost, Price, Disc_a, TaxAmount, TaxPercent, "
                    "ISWebSite) VALUES (9, 1, ?, ?, ?, ?, 1, 1, 1, 1, ?, ?, 0, 12, 0, 1.8, 15, 1)",
                    {n, today, ++row, item, batch, exp});
            }
        }
        db.Execute(
            "INSERT INTO Trans_a (Trans_type, Store_id, Trans_ID, Cust_id, Trans_date, User_id, TaxAmount, TaxPercent, "
            "Net_cost, Items_cost, ISWebSite, DeliveryStatus_id) VALUES (9, 1, ?, 15, ?, 0, 54, 15, 414, 360, 1, 3)",
            {n, today});
        db.Execute(
            "INSERT INTO Trans_A_Action_Log (Store_id, Trans_type, Trans_id, Row_id, User_ID, Trans_date, Trans_Time, "
            "BeforeSate_ID, NextSate_ID, ISWebSite) VALUES (1, 9, ?, 1, 0, ?, 0, 0, 3, 1)",
            {n, today});
        unit.Commit();
    }
};

const db::ConnectParams* ParamsOf(benchmark::State& state) {
    const bench::BenchDatabases& d = Databases();
    if (state.range(0) == 1 && !d.hasPg) {
        state.SkipWithError("TALLYRA_PG not set");
        return nullptr;
    }
    return state.range(0) == 1 ? &d.postgres : &d.sqlite;
}

void BM_Checkout(benchmark::State& state) {
    const db::ConnectParams* params = ParamsOf(state);
    if (!params) return;
    Customer one(*params, kCustomers);  // items of its own, past the crowd's
    std::vector<double> engine, raw;
    bench::TrafficSamples traffic, rawTraffic, held, stockHeld;
    for (auto _ : state) {
        for (int k = 0; k < kSamples; ++k) {
            one.Refill();
            bool ok = false;
            engine.push_back(traffic.Timed(one.conn.Db(), [&] { ok = one.Checkout(); }));
            if (!ok) state.SkipWithError("a checkout was refused");
            held.Add(one.conn.SentSinceNumber());
            stockHeld.Add(one.stock->SentSinceReserved());
            one.Refill();
            raw.push_back(rawTraffic.Timed(one.conn.Db(), [&] { one.CheckoutByHand(); }));
        }
    }
    bench::ReportBesideRaw(state, engine, raw);
    traffic.Report(state);
    rawTraffic.Report(state, "raw_");
    // What others booking wait through: from the number to the commit (held_trips).
    held.Report(state, "held_");
    stockHeld.Report(state, "stock_held_");
    // The engine's round trips over the hand-written rows' of one checkout.
    if (state.counters["raw_trips"] > 0)
        state.counters["x_raw_trips"] = state.counters["trips"] / state.counters["raw_trips"];
}
BENCHMARK(BM_Checkout)->Apply(bench::OnEachEngine)->Iterations(1);

// Where the crowd's checkouts wait on the server: every couple of milliseconds, while the
// crowd runs, each of its sessions is sorted by what pg_stat_activity says it waits on, and
// the one holding the booking-number lock (pg_locks) by what it does meanwhile. Reported as
// each kind's share of the sessions' samples (wait_*_pct), the share of samples in which
// some session held the number lock (number_held_pct), the time one checkout holds it
// (hold_ms, from that share, the run's length and the checkouts) split by what the holder
// did (hold_run_ms, hold_flush_ms, hold_other_ms), and the serial floor: the customers
// times hold_ms, which the last of them waits at the least.
class ServerWaits {
public:
    explicit ServerWaits(const db::ConnectParams& params)
        : conn_(db::Connection::Open(params)),
          key_(LowerAscii(NumberingLockKey("Trans_a", "Trans_id", "(Trans_type = ?)", {9}))),
          thread_([this] { Sample(); }) {}
    ~ServerWaits() { Stop(); }
    void Stop() {
        stop_ = true;
        if (thread_.joinable()) thread_.join();
    }
    void Report(benchmark::State& state, double elapsedMs, int checkouts) {
        Stop();
        double all = 0;
        for (const auto& [kind, n] : waits_) all += n;
        for (const auto& [kind, n] : waits_) state.counters["wait_" + kind + "_pct"] = all > 0 ? 100 * n / all : 0;
        double held = 0;
        for (const auto& [kind, n] : holder_) held += n;
        state.counters["number_held_pct"] = rounds_ > 0 ? 100 * held / rounds_ : 0;
        const double holdMs = rounds_ > 0 && checkouts > 0 ? held / rounds_ * elapsedMs / checkouts : 0;
        state.counters["hold_ms"] = holdMs;
        for (const char* kind : {"run", "flush", "other"})
            state.counters[std::string("hold_") + kind + "_ms"] = held > 0 ? holdMs * holder_[kind] / held : 0;
        state.counters["serial_floor_ms"] = holdMs * kCustomers;
    }

private:
    void Sample() {
        // An advisory lock on a 64-bit key shows its high half as classid, its low half as objid.
        const std::string sql =
            "SELECT COALESCE(a.wait_event_type, ''), COALESCE(a.wait_event, ''), a.state, EXISTS (SELECT 1 FROM "
            "pg_locks l WHERE l.pid = a.pid AND l.granted AND l.locktype = 'advisory' AND l.classid::bigint = "
            "(k.k >> 32) & 4294967295 AND l.objid::bigint = k.k & 4294967295) FROM pg_stat_activity a, (SELECT "
            "hashtextextended(?, 0) AS k) k WHERE a.datname = current_database() AND a.pid <> pg_backend_pid() "
            "AND a.backend_type = 'client backend'";
        while (!stop_) {
            const db::RecordSet rows = conn_->Query(sql, {key_});
            ++rounds_;
            for (size_t r = 0; r < rows.RowCount(); ++r) {
                const std::string type = rows.Value(r, 0).AsString(), event = rows.Value(r, 1).AsString();
                const bool flush = event == "WALSync" || event == "WALWrite" || event == "WALInsert";
                if (rows.Value(r, 3).AsBool()) ++holder_[type.empty() ? "run" : flush ? "flush" : "other"];
                std::string kind = type.empty() ? "run" : flush ? "flush" : LowerAscii(type + "_" + event);
                if (rows.Value(r, 2).AsString() == "idle") kind = "idle";
                ++waits_[kind];
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }

    std::unique_ptr<db::Connection> conn_;
    std::string key_;
    std::map<std::string, double> waits_, holder_;
    double rounds_ = 0;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

// Each crowd checkout's hold of the booking-number lock, stamped on the server: a trigger
// on the booking header notes the time its row is written (the lock was granted just
// before, in the same pipeline), a deferred one the time the commit starts; the client
// notes when the commit returned. Reported: the hold (granted to returned: what the next
// in the queue waits through), its part before the commit (run_*) and the commit with its
// flush (commit_*), the holds' sum over the run's span (holds_pct: near 100 when the lock
// is never free), and the hand-over, from one checkout's commit returning to the next grant
// (handover_*: the next holder's wake-up; below zero when it was woken before the client
// heard its commit). PostgreSQL only; the stamps add a few statements under the lock, so
// the times are not the crowd's figures.
class NumberHolds {
public:
    explicit NumberHolds(const db::ConnectParams& params) : conn_(db::Connection::Open(params)) {
        conn_->ExecuteDirect(
            "CREATE OR REPLACE FUNCTION bench_stamp() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN PERFORM "
            "set_config(TG_ARGV[0], extract(epoch FROM clock_timestamp())::text, false); RETURN NEW; END $$");
        conn_->ExecuteDirect(
            "CREATE TRIGGER bench_granted BEFORE INSERT ON Trans_a FOR EACH ROW EXECUTE FUNCTION "
            "bench_stamp('bench.granted')");
        conn_->ExecuteDirect(
            "CREATE CONSTRAINT TRIGGER bench_committing AFTER INSERT ON Trans_a DEFERRABLE INITIALLY DEFERRED FOR "
            "EACH ROW EXECUTE FUNCTION bench_stamp('bench.committing')");
    }
    ~NumberHolds() {
        try {
            conn_->ExecuteDirect("DROP TRIGGER bench_granted ON Trans_a");
            conn_->ExecuteDirect("DROP TRIGGER bench_committing ON Trans_a");
        } catch (const std::exception& e) {
            std::fprintf(stderr, "could not remove the hold stamps: %s\n", e.what());
        }
    }
    // The stamps' own first-use cost (the trigger language loaded by a new server process)
    // paid before the crowd, not under the lock.
    static void Ready(db::Connection& conn) { conn.ExecuteDirect("DO $$ BEGIN END $$"); }
    static double Now() {
        return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
    }
    // A checkout on conn returned at `returned` (Now()): its stamps, read after it. First:
    // the connection's first checkout, its holds reported apart too (first_hold_*, split as
    // first_run_* and first_commit_*).
    void Add(db::Connection& conn, double returned, bool first) {
        const db::RecordSet rs =
            conn.Query("SELECT current_setting('bench.granted')::float8, current_setting('bench.committing')::float8");
        std::lock_guard lock(mutex_);
        holds_.push_back({rs.Value(0, 0).AsFloat(), rs.Value(0, 1).AsFloat(), returned, first});
    }
    void Report(benchmark::State& state) {
        std::vector<Hold> h = holds_;
        std::sort(h.begin(), h.end(), [](const Hold& a, const Hold& b) { return a.granted < b.granted; });
        if (h.empty()) return;
        std::vector<double> hold, run, commit, handover, firstHold, firstRun, firstCommit;
        double sum = 0;
        for (size_t i = 0; i < h.size(); ++i) {
            hold.push_back(1000 * (h[i].returned - h[i].granted));
            run.push_back(1000 * (h[i].committing - h[i].granted));
            commit.push_back(1000 * (h[i].returned - h[i].committing));
            if (h[i].first) {
                firstHold.push_back(hold.back());
                firstRun.push_back(run.back());
                firstCommit.push_back(commit.back());
            }
            sum += hold.back();
            if (i > 0) handover.push_back(1000 * (h[i].granted - h[i - 1].returned));
        }
        const double span = 1000 * (h.back().returned - h.front().granted);
        bench::Report(state, hold, "hold_");
        bench::Report(state, run, "run_");
        bench::Report(state, commit, "commit_");
        bench::Report(state, handover, "handover_");
        if (!firstHold.empty()) {
            bench::Report(state, firstHold, "first_hold_");
            bench::Report(state, firstRun, "first_run_");
            bench::Report(state, firstCommit, "first_commit_");
        }
        state.counters["holds_pct"] = span > 0 ? 100 * sum / span : 0;
        state.counters["span_ms"] = span;
    }

private:
    struct Hold {
        double granted, committing, returned;
        bool first;
    };
    std::unique_ptr<db::Connection> conn_;
    std::mutex mutex_;
    std::vector<Hold> holds_;
};

// The commit of one small write on a connection of its own (a row of a table of its own
// updated, then COMMIT timed): alone before the crowd, each PostgreSQL commit beside one of
// the SQLite file's on the same disk (flush_alone_*, flush_alone_sqlite_*), then now and
// again while the crowd runs (flush_crowd_*); and the server's WAL flushes over the run
// beside its checkouts (wal_syncs_per_checkout). The label names the server's wal_sync_method.
class FlushProbe {
public:
    FlushProbe(const db::ConnectParams& params, const db::ConnectParams& sqlite) : conn_(db::Connection::Open(params)) {
        std::unique_ptr<db::Connection> file = db::Connection::Open(sqlite);
        for (db::Connection* c : {conn_.get(), file.get()}) {
            c->ExecuteDirect("CREATE TABLE IF NOT EXISTS bench_flush (k int PRIMARY KEY, v int)");
            c->ExecuteDirect("INSERT INTO bench_flush VALUES (1, 0) ON CONFLICT DO NOTHING");
        }
        method_ = conn_->Query("SHOW wal_sync_method").Value(0, 0).AsString();
        for (int i = 0; i < 50; ++i) {
            alone_.push_back(OneCommit(*conn_));
            aloneSqlite_.push_back(OneCommit(*file));
        }
        syncs_ = WalSyncs();
    }
    ~FlushProbe() { Stop(); }
    void Start() {
        thread_ = std::thread([this] {
            while (!stop_) {
                crowd_.push_back(OneCommit(*conn_));
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            }
        });
    }
    void Stop() {
        stop_ = true;
        if (thread_.joinable()) thread_.join();
    }
    void Report(benchmark::State& state, int checkouts) {
        Stop();
        bench::Report(state, alone_, "flush_alone_");
        bench::Report(state, aloneSqlite_, "flush_alone_sqlite_");
        bench::Report(state, crowd_, "flush_crowd_");
        state.counters["wal_syncs_per_checkout"] = double(WalSyncs() - syncs_) / checkouts;
        state.SetLabel("wal_sync_method=" + method_);
    }

private:
    static double OneCommit(db::Connection& conn) {
        conn.ExecuteDirect(conn.Engine() == db::EngineType::Postgres ? "BEGIN" : "BEGIN IMMEDIATE");
        conn.ExecuteDirect("UPDATE bench_flush SET v = v + 1 WHERE k = 1");
        return bench::Timed([&] { conn.ExecuteDirect("COMMIT"); });
    }
    int64_t WalSyncs() { return conn_->Query("SELECT wal_sync FROM pg_stat_wal").Value(0, 0).AsInt64(); }

    std::unique_ptr<db::Connection> conn_;
    std::string method_;
    std::vector<double> alone_, aloneSqlite_, crowd_;
    int64_t syncs_ = 0;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

// How a crowd runs: on connections that have served a checkout before (as the server's
// pooled connections mostly have), and with the server's waits sampled (PostgreSQL only).
struct CrowdRun {
    bool warm = false, waits = false, holds = false;
};

// Each customer checks out kPerCustomer times, all starting together; every checkout is
// one sample.
void RunCrowd(benchmark::State& state, const db::ConnectParams& params, CrowdRun how) {
    std::vector<std::unique_ptr<Customer>> customers;
    for (int c = 0; c < kCustomers; ++c) customers.push_back(std::make_unique<Customer>(params, c));
    // One checkout each, one customer at a time, not timed: the connection has prepared its
    // statements and the server has read the tables' descriptions for it.
    if (how.warm)
        for (const std::unique_ptr<Customer>& c : customers) {
            c->Refill();
            if (!c->Checkout()) state.SkipWithError("a checkout was refused");
        }
    std::vector<double> all, firsts, later;
    int refused = 0;
    for (auto _ : state) {
        std::mutex mutex;
        std::barrier start(kCustomers);
        std::vector<std::thread> threads;
        std::unique_ptr<ServerWaits> watch;
        if (how.waits) watch = std::make_unique<ServerWaits>(params);
        std::unique_ptr<NumberHolds> holds;
        std::unique_ptr<FlushProbe> flush;
        if (how.holds) {
            holds = std::make_unique<NumberHolds>(params);
            for (const std::unique_ptr<Customer>& c : customers) NumberHolds::Ready(c->conn.Db());
            flush = std::make_unique<FlushProbe>(params, Databases().sqlite);
            flush->Start();
        }
        const double ms = bench::Timed([&] {
            for (int c = 0; c < kCustomers; ++c)
                threads.emplace_back([&, c] {
                    std::vector<double> mine;
                    int lost = 0;
                    start.arrive_and_wait();
                    for (int k = 0; k < kPerCustomer; ++k) {
                        customers[size_t(c)]->Refill();
                        bool ok = false;
                        mine.push_back(bench::Timed([&] {
                            try {
                                ok = customers[size_t(c)]->Checkout();
                            } catch (const std::exception&) {
                            }
                        }));
                        if (!ok) ++lost;
                        if (holds && ok)
                            holds->Add(customers[size_t(c)]->conn.Db(), NumberHolds::Now(), k == 0 && !how.warm);
                    }
                    std::lock_guard lock(mutex);
                    all.insert(all.end(), mine.begin(), mine.end());
                    firsts.push_back(mine.front());
                    later.insert(later.end(), mine.begin() + 1, mine.end());
                    refused += lost;
                });
            for (std::thread& t : threads) t.join();
        });
        if (watch) watch->Report(state, ms, kCustomers * kPerCustomer);
        if (holds) {
            flush->Report(state, kCustomers * kPerCustomer);
            holds->Report(state);
        }
    }
    bench::Report(state, all);
    // Each customer's first checkout runs on a connection that has prepared nothing yet.
    state.counters["first_p95_ms"] = bench::P95(firsts);
    state.counters["later_p95_ms"] = bench::P95(later);
    state.counters["refused"] = refused;
}

// The crowd on each engine, and PostgreSQL's p95 over SQLite's of the same run (SQLite's
// runs first).
void Crowd(benchmark::State& state, CrowdRun how, double& sqliteP95) {
    const db::ConnectParams* params = ParamsOf(state);
    if (!params) return;
    RunCrowd(state, *params, how);
    if (state.range(0) == 0)
        sqliteP95 = state.counters["p95_ms"];
    else if (sqliteP95 > 0)
        state.counters["x_sqlite_p95"] = state.counters["p95_ms"] / sqliteP95;
}

// Fifty fresh sessions' connections, each customer's first checkout its connection's first.
void BM_CheckoutFiftyAtOnce(benchmark::State& state) {
    static double sqliteP95 = 0;
    Crowd(state, {}, sqliteP95);
}
BENCHMARK(BM_CheckoutFiftyAtOnce)->Apply(bench::OnEachEngine)->Iterations(1)->UseRealTime();

// The same crowd on connections that have served a checkout: what the server's pooled
// connections give once each has been used.
void BM_CheckoutFiftyAtOnceWarm(benchmark::State& state) {
    static double sqliteP95 = 0;
    Crowd(state, {.warm = true}, sqliteP95);
}
BENCHMARK(BM_CheckoutFiftyAtOnceWarm)->Apply(bench::OnEachEngine)->Iterations(1)->UseRealTime();

// The crowd on PostgreSQL, its waits sampled (the sampling itself takes the server's lock
// table often, so its times are not the crowd's figures).
void BM_CheckoutFiftyAtOnceWaits(benchmark::State& state) {
    const bench::BenchDatabases& d = Databases();
    if (!d.hasPg) return state.SkipWithError("TALLYRA_PG not set");
    RunCrowd(state, d.postgres, {.waits = true});
}
BENCHMARK(BM_CheckoutFiftyAtOnceWaits)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

// The crowd on PostgreSQL with each checkout's hold of the number lock stamped and a small
// commit timed beside it (NumberHolds, FlushProbe), on fresh connections (warm:0) and on
// connections that served a checkout before (warm:1).
void BM_CheckoutFiftyAtOnceHolds(benchmark::State& state) {
    const bench::BenchDatabases& d = Databases();
    if (!d.hasPg) return state.SkipWithError("TALLYRA_PG not set");
    RunCrowd(state, d.postgres, {.warm = state.range(0) == 1, .holds = true});
}
BENCHMARK(BM_CheckoutFiftyAtOnceHolds)
    ->ArgName("warm")
    ->Arg(0)
    ->Arg(1)
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
