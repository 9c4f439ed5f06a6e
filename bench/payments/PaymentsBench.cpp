// The customer receipt screen on each engine over 200,000 receipts (100 customers, each
// with its invoice, its ledger month and the cash box's month):
//   - opening the screen (its first answer), the heap it holds, and moves to the next
//     receipt;
//   - an edit's save (the receipt's amount changed: its old effects taken back and the new
//     ones posted to the customer's month, the cash box and the invoice), from the Save
//     event to its answer through the widget layer, beside the same row changes written by
//     hand in one unit on the same connection.
// SQLite runs as the program runs it (WAL, synchronous=FULL). Every timed event is one
// sample; the counters give its median, p95 and mean in milliseconds.
//
//     build/bench/payments/bench_payments                      SQLite only
//     TALLYRA_PG="host=... user=... dbname=postgres" build/bench/payments/bench_payments
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "../BenchDatabases.h"
#include "../BenchSession.h"
#include "../Percentiles.h"
#include "payments/Cust_Pay.h"
#include "platform/db/Transaction.h"
#include "platform/ui/UiTester.h"
#include "schema/SchemaCreation.h"
#include "shell/MainModule.h"

using namespace tallyra;
using bench::OnEachEngine;
using bench::Timed;

namespace {

constexpr int kVouchers = 200000;
constexpr int kCustomers = 100;
constexpr int kSamples = 200;

// Receipts of 1 in cash dated 2024-03-10, voucher n for customer 1 + n % 100 and that
// customer's invoice; the ledgers and invoices hold what they post.
void Fill(const db::ConnectParams& params) {
    auto conn = db::Connection::Open(params);
    schema::CreateSchema(*conn);
    const bool pg = conn->Engine() == db::EngineType::Postgres;
    auto numbers = [pg](int count) { return bench::NumbersSql(pg, count); };
    const std::string perCustomer = std::to_string(kVouchers / kCustomers);
    db::TransactionGuard unit(*conn);
    conn->Execute("INSERT INTO Stores (Store_id, Store_name, Store_nameE) VALUES (1, 'أ', 'A')");
    conn->Execute(
        "INSERT INTO Customers (Cust_id, Cust_Code, Cust_name, Cust_nameE, Is_active, Credits) SELECT i, "
        "'C' || i, 'عميل ' || i, 'Customer ' || i, 1, " +
        perCustomer + " FROM (" + numbers(kCustomers) + ") q");
    conn->Execute(
        "INSERT INTO Trans_a (Store_id, Trans_type, Trans_ID, Trans_date, Cust_id, Vendor_id, Net_cost, Amount) "
        "SELECT 1, 7, i, 20240301, i, -1, 1000000, " +
        perCustomer + " FROM (" + numbers(kCustomers) + ") q");
    conn->Execute(
        "INSERT INTO Vouchers (Trans_type, Trans_id, Trans_date, Cust_id, Vendor_id, Debits, Credits, Pay_mode, "
        "Source_type, Source_id, Bank_id, User_id, Deleted, Posted) SELECT 0, i, 20240310, 1 + i % " +
        std::to_string(kCustomers) + ", -1, 0, 1, 0, 7, 1 + i % " + std::to_string(kCustomers) + ", 0, 2, 0, 0 FROM (" +
        numbers(kVouchers) + ") q");
    conn->Execute(
        "INSERT INTO Cust_ledger (Cust_id, Year_id, Month_id, Start_debits, Start_credits, Trans_debits, "
        "Trans_credits, End_debits, End_credits) SELECT i, 2024, 3, 0, 0, 0, " +
        perCustomer + ", 0, " + perCustomer + " FROM (" + numbers(kCustomers) + ") q");
    conn->Execute(
        "INSERT INTO Cash_ledger (Year_id, Month_id, Start_debits, Start_credits, Trans_debits, Trans_credits, "
        "End_debits, End_credits) VALUES (2024, 3, 0, 0, " +
        std::to_string(kVouchers) + ", 0, " + std::to_string(kVouchers) + ", 0)");
    unit.Commit();
    conn->ExecuteDirect("ANALYZE");
}

const bench::BenchDatabases& Databases() {
    static const bench::BenchDatabases databases("tallyra-payments", Fill);
    return databases;
}

const db::ConnectParams* ParamsOf(const benchmark::State& state) { return Databases().OfEngineArg(state.range(0)); }

using Session = bench::BenchSession;

// The screen opened (its first answer, the heap it holds), then moves to the next receipt.
void BM_OpenAndNext(benchmark::State& state) {
    bench::MeasureOpenAndNext<TCustPay>(state, ParamsOf(state), kVouchers, kSamples);
}

// The last receipt's amount changed between 1 and 2 and saved, each save one sample; beside
// it the same changes by hand: the voucher claimed and written, the customer's month and
// totals, the cash box's month, the invoice's paid amount, the commit.
void BM_EditSave(benchmark::State& state) {
    const db::ConnectParams* params = ParamsOf(state);
    if (!params) return state.SkipWithError("no PostgreSQL cluster (TALLYRA_PG)");
    Session s(*params);
    TCustPay& f = s.OpenScreen<TCustPay>();
    s.tester.Click(f.btnCancel);
    s.tester.Click(f.btnLast);
    std::vector<double> screen, raw;
    for (auto _ : state) {
        for (int i = 0; i < kSamples; ++i) {
            s.tester.SetText(f.xAmount, i % 2 ? "1" : "2");
            s.tester.Change(f.xAmount);
            screen.push_back(Timed([&] { s.tester.Click(f.btnSave); }));
            if (!s.tester.Dialogs().empty()) return state.SkipWithError(s.tester.Dialogs().back().Text.c_str());
        }
        db::Connection& db = s.module.Conn.Db();
        const int32_t number = f.CurrentNumber();
        const int cust = 1 + number % kCustomers;
        for (int i = 0; i < kSamples; ++i) {
            const int amount = i % 2 ? 1 : 2, delta = i % 2 ? -1 : 1;
            raw.push_back(Timed([&] {
                db::TransactionGuard unit(db);
                db.Execute("Update Vouchers Set Deleted = Deleted Where Trans_type = 0 And Trans_id = ?", {number});
                db.Execute(
                    "Update Cust_ledger Set Trans_credits = Trans_credits + ?, End_credits = End_credits + ? Where "
                    "Cust_id = ? And Year_id = 2024 And Month_id = 3",
                    {delta, delta, cust});
                db.Execute("Update Customers Set Credits = Credits + ? Where Cust_id = ?", {delta, cust});
                db.Execute(
                    "Update Cash_ledger Set Trans_debits = Trans_debits + ?, End_debits = End_debits + ? Where "
                    "Year_id = 2024 And Month_id = 3",
                    {delta, delta});
                db.Execute("Update Trans_a Set Amount = Amount + ? Where Trans_type = 7 And Trans_ID = ?",
                           {delta, cust});
                db.Execute("Update Vouchers Set Credits = ?, User_id = 2 Where Trans_type = 0 And Trans_id = ?",
                           {amount, number});
                unit.Commit();
            }));
        }
    }
    bench::ReportBesideRaw(state, screen, raw);
}

}  // namespace

// Five openings: the first reads a cold cache.
BENCHMARK(BM_OpenAndNext)->Apply(OnEachEngine)->Iterations(5);
BENCHMARK(BM_EditSave)->Apply(OnEachEngine)->Iterations(1);

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    Databases();  // filled first, outside every timing
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
}
