// What the rule gate costs a unit of work: an issue voucher of five lines (header, lines,
// stock rows and the items' months written through the stock engine) committed with the
// gate's check, beside the same unit committed with the gate off. The difference is what
// every posting pays for the business's rules at its commit (figure: under 5 ms a unit on
// either engine, a small share of a durable PostgreSQL commit). A unit's figure stays flat
// as the run adds vouchers (the later-day check reads the item's lines, not the store's);
// the first repetition carries the gate's install: compare the two cases interleaved,
// --benchmark_repetitions=4 --benchmark_enable_random_interleaving=true.
//
//     build/bench/engine/bench_rule_gate                      SQLite (WAL, synchronous=FULL)
//     scripts/bench-pg.sh build/bench/engine/bench_rule_gate  PostgreSQL, fsync on
#include <benchmark/benchmark.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <string>

#include "../SmallForm.h"
#include "BenchDatabases.h"
#include "engine/RuleGate.h"
#include "engine/Stock.h"
#include "lib/Tx11AdoConnection.h"
#include "platform/db/Connection.h"
#include "platform/db/Transaction.h"
#include "schema/SchemaCreation.h"

using namespace tallyra;

namespace {

constexpr int kItems = 200;
constexpr int kLinesPerVoucher = 5;
constexpr int32_t kDay = 20261216;
constexpr int32_t kBatch = 1, kExpiry = 20991231;
const int kEarlierSales = bench::Sized(4000, 20);

std::string ItemCode(int i) {
    char code[16];
    std::snprintf(code, sizeof code, "I%04d", i);
    return code;
}

// A credit sales invoice of five lines of one piece at 10, its header stating their sum.
void WriteSalesInvoice(db::Connection& conn, int number) {
    conn.Execute("INSERT INTO Trans_a (Store_id, Trans_type, Trans_ID, Trans_date, Cust_id, Items_cost, Net_cost) "
                 "VALUES (1, 7, ?, ?, 0, 50, 50)",
                 {Variant(number), Variant(kDay)});
    for (int row = 1; row <= kLinesPerVoucher; ++row)
        conn.Execute(
            "INSERT INTO Trans_b (Store_id, Trans_type, Trans_id, Row_id, Item_id, Batch_id, Trans_date, Exp_date, "
            "Unit_id, Unit_qty, Qty, Qty_in, Qty_out, Price) VALUES (1, 7, ?, ?, ?, ?, ?, ?, 1, 1, 1, 0, 1, 10)",
            {Variant(number), Variant(row), Variant(ItemCode((number * kLinesPerVoucher + row) % kItems)),
             Variant(kBatch), Variant(kDay), Variant(kExpiry)});
}

void SalesInvoice(db::Connection& conn, int number) {
    db::TransactionGuard unit(conn);
    WriteSalesInvoice(conn, number);
    unit.Commit();
}

// Items with a unit each and plenty of stock in store 1, its month on the ledger.
void FillGate(const db::ConnectParams& params) {
    {
        auto conn = db::Connection::Open(params);
        schema::CreateSchema(*conn);
        db::TransactionGuard unit(*conn);
        for (int i = 0; i < kItems; ++i) {
            const std::string code = ItemCode(i);
            conn->Execute("INSERT INTO Items (Item_id, Name_a, Name_e, Unit_id, Is_asm) VALUES (?, ?, ?, 1, 0)",
                          {Variant(code), Variant(code), Variant(code)});
            conn->Execute("INSERT INTO Items_units (Item_id, Unit_id, Qty, Cost, Price) VALUES (?, 1, 1, 1, 2)",
                          {Variant(code)});
        }
        unit.Commit();
    }
    Tx11AdoConnection session;
    session.SetConnectParams(params);
    session.Open();
    auto stock = TTStock::CreateUser(session);
    db::TransactionGuard unit(session.Db());
    for (int i = 0; i < kItems; ++i) {
        const std::string code = ItemCode(i);
        stock->DoAddToStock("1", code, kBatch, kExpiry, 1, Currency(1), Currency(1000000), Currency(1));
        stock->DoUpdateItemLedger("1", code, 2026, 12, Currency(1000000), Currency());
    }
    // A year of sales before the run: credit invoices of five lines each.
    for (int invoice = 1; invoice <= kEarlierSales; ++invoice) WriteSalesInvoice(session.Db(), invoice);
    unit.Commit();
}

bench::BenchDatabases& GateDbs() {
    static bench::BenchDatabases dbs("tallyra-gate-bench", FillGate);
    return dbs;
}

// One issue voucher of five lines, written and committed as the voucher screen's save does.
void IssueVoucher(Tx11AdoConnection& session, TTStock& stock, int number) {
    db::Connection& conn = session.Db();
    db::TransactionGuard unit(conn);
    conn.Execute("INSERT INTO Trans_a (Store_id, Trans_type, Trans_ID, Trans_date) VALUES (1, 2, ?, ?)",
                 {Variant(number), Variant(kDay)});
    for (int row = 1; row <= kLinesPerVoucher; ++row) {
        const std::string item = ItemCode((number * kLinesPerVoucher + row) % kItems);
        conn.Execute(
            "INSERT INTO Trans_b (Store_id, Trans_type, Trans_id, Row_id, Item_id, Batch_id, Trans_date, Exp_date, "
            "Unit_id, Unit_qty, Qty, Qty_in, Qty_out) VALUES (1, 2, ?, ?, ?, ?, ?, ?, 1, 1, 1, 0, 1)",
            {Variant(number), Variant(row), Variant(item), Variant(kBatch), Variant(kDay), Variant(kExpiry)});
        if (!stock.DoOuTfrxomStock("1", item, kBatch, kExpiry, 1, Currency(1), Currency(1)))
            throw std::runtime_error(stock.ErrorMsg);
        stock.DoUpdateItemLedgerOn("1", item, kDay, Currency(), Currency(1));
    }
    unit.Commit();
}

// Units of work on a session of the gate's database, the gate on or off, committed one
// after another until the benchmark has its samples; `start` gives what writes and commits
// one (it lives no longer than the session).
using TUnitOn = std::function<std::function<void()>(Tx11AdoConnection&)>;
void RunUnits(benchmark::State& state, db::EngineType engine, bool gated, const TUnitOn& start) {
    if (engine == db::EngineType::Postgres && !GateDbs().hasPg) return state.SkipWithError("TALLYRA_PG not set");
    Tx11AdoConnection session;
    session.SetConnectParams(GateDbs().Params(engine));
    session.Open();
    ArmRuleGate(session.Db());
    std::unique_ptr<TRuleGateOff> off = gated ? nullptr : std::make_unique<TRuleGateOff>(session.Db());
    const std::function<void()> unit = start(session);
    try {
        for (auto _ : state) unit();
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
    }
}

void Voucher(benchmark::State& state, db::EngineType engine, bool gated) {
    static int number = 0;
    RunUnits(state, engine, gated, [](Tx11AdoConnection& session) -> std::function<void()> {
        std::shared_ptr<TTStock> stock = TTStock::CreateUser(session);
        return [&session, stock] { IssueVoucher(session, *stock, ++number); };
    });
}

// A sales invoice of five lines in a database that holds a year of them: the rules over a
// touched invoice read its own lines and returns, however many other invoices there are.
void Sale(benchmark::State& state, db::EngineType engine, bool gated) {
    static int number = kEarlierSales;
    RunUnits(state, engine, gated, [](Tx11AdoConnection& session) -> std::function<void()> {
        return [&session] { SalesInvoice(session.Db(), ++number); };
    });
}

void GatedVoucher(benchmark::State& state, db::EngineType engine) { Voucher(state, engine, true); }
// Baseline: the same unit with the gate off.
void UngatedVoucher(benchmark::State& state, db::EngineType engine) { Voucher(state, engine, false); }

void GatedSale(benchmark::State& state, db::EngineType engine) { Sale(state, engine, true); }
// Baseline: the same invoice with the gate off.
void UngatedSale(benchmark::State& state, db::EngineType engine) { Sale(state, engine, false); }

const int kSamples = bench::Sized(300, 5);

}  // namespace

BENCHMARK_CAPTURE(GatedVoucher, Sqlite, db::EngineType::Sqlite)->Iterations(kSamples)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(UngatedVoucher, Sqlite, db::EngineType::Sqlite)->Iterations(kSamples)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(GatedVoucher, Postgres, db::EngineType::Postgres)
    ->Iterations(kSamples)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(UngatedVoucher, Postgres, db::EngineType::Postgres)
    ->Iterations(kSamples)
    ->Unit(benchmark::kMillisecond);

BENCHMARK_CAPTURE(GatedSale, Sqlite, db::EngineType::Sqlite)->Iterations(kSamples)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(UngatedSale, Sqlite, db::EngineType::Sqlite)->Iterations(kSamples)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(GatedSale, Postgres, db::EngineType::Postgres)->Iterations(kSamples)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(UngatedSale, Postgres, db::EngineType::Postgres)
    ->Iterations(kSamples)
    ->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
