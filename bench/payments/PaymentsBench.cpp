// The customer receipt screen on each engine over 200,000 receipts (100 customers, each
// with its invoice, its ledger month and the cash box's month):
//   - opening the screen (its first answer), the heap it holds, and moves to the next
//     receipt;
//   - an edit's save (the receipt's amount changed: its old effects taken back and the new
//     ones posted to the customer's month, the cash box and the invoice), from the Save
//     event to its answer through the widget layer, beside the same row changes written by
//     hand in one unit on the same connection;
//   - the cash deposit screen opening on its 100,000 deposits (its first voucher read, a new
//     one started and the cash on hand at its date), and the day book showing a day of 2,000 vouchers with its
//     totals, each beside the same reads in hand-written SQL. With them the table holds
//     500,000 vouchers: the deposits, 2,000 a day over 50 days of May and June, and
//     200,000 withdrawals, 2,000 a day over 100 days of July to October.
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
#include "../SmallForm.h"
#include "common/DateTexts.h"
#include "payments/Cash_Deposit.h"
#include "payments/Cust_Pay.h"
#include "payments/Daily_Trans.h"
#include "platform/db/Transaction.h"
#include "platform/ui/UiTester.h"
#include "reports/Rep_404.h"
#include "schema/SchemaCreation.h"
#include "shell/MainModule.h"

using namespace tallyra;
using bench::OnEachEngine;
using bench::Timed;

namespace {

const int kVouchers = bench::Sized(200000, 2000);
constexpr int kCustomers = 100;
const int kSamples = bench::Sized(200, 5);
const int kDeposits = bench::Sized(100000, 1000), kWithdrawals = bench::Sized(200000, 2000), kPerDay = bench::Sized(2000, 20);
constexpr int32_t kShownDay = 20240510;

// Day n (0-based) of 25-day stretches from the first of the month: 2024-05-01, ...,
// 2024-05-25, 2024-06-01, ...
std::string DayOfSql(const std::string& n, int firstMonth) {
    return "(20240001 + (" + std::to_string(firstMonth) + " + (" + n + ") / 25) * 100 + (" + n + ") % 25)";
}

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
    // The cash box's deposits (1 each) and withdrawals (0.1 each), and their months.
    conn->Execute(
        "INSERT INTO Vouchers (Trans_type, Trans_id, Trans_date, Debits, Credits, Pay_mode, User_id, Deleted, Posted) "
        "SELECT 3, i, " +
        DayOfSql("(i - 1) / " + std::to_string(kPerDay), 5) + ", 0, 1, 0, 2, 0, 0 FROM (" + numbers(kDeposits) + ") q");
    conn->Execute(
        "INSERT INTO Vouchers (Trans_type, Trans_id, Trans_date, Debits, Credits, Pay_mode, User_id, Deleted, Posted) "
        "SELECT 4, i, " +
        DayOfSql("(i - 1) / " + std::to_string(kPerDay), 7) + ", 0.1, 0, 0, 2, 0, 0 FROM (" + numbers(kWithdrawals) +
        ") q");
    int64_t cash = kVouchers;
    for (int month = 5; month <= 10; ++month) {
        const int64_t in = month <= 6 ? kDeposits / 2 : 0, out = month >= 7 ? kWithdrawals / 4 / 10 : 0;
        conn->Execute(
            "INSERT INTO Cash_ledger (Year_id, Month_id, Start_debits, Start_credits, Trans_debits, Trans_credits, "
            "End_debits, End_credits) VALUES (2024, ?, ?, 0, ?, ?, ?, 0)",
            {month, cash, in, out, cash + in - out});
        cash += in - out;
    }
    unit.Commit();
    // A shop's server has long since vacuumed its tables in the background, marking their
    // pages as seen by every unit (which lets an index answer alone); a fresh fill has not.
    if (pg) conn->ExecuteDirect("VACUUM");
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

// The deposit screen opened and closed, each opening a sample; beside it its reads by hand:
// the first deposit's key and row, and the cash on hand at the date of the new voucher it
// opens on (today), in one pass.
void BM_DepositOpen(benchmark::State& state) {
    const db::ConnectParams* params = ParamsOf(state);
    if (!params) return state.SkipWithError("no PostgreSQL cluster (TALLYRA_PG)");
    Session s(*params);
    std::vector<double> screen, raw;
    constexpr int kOpenings = 20;
    for (auto _ : state) {
        for (int i = 0; i < kOpenings; ++i) {
            TCashDeposit* f = nullptr;
            screen.push_back(Timed([&] { f = &s.OpenScreen<TCashDeposit>(); }));
            int listed = 0;
            s.tester.Run([&] { listed = f->DocumentCount(); });
            if (listed != kDeposits) return state.SkipWithError("the screen does not list the deposits");
            s.tester.CloseForm(*f);
        }
        db::Connection& db = s.module.Conn.Db();
        const int32_t today = TodayIntDate();
        const std::string cash =
            " From Vouchers Where Trans_date <= ? And (Pay_mode = 0 Or Pay_mode Is Null) And Deleted = 0 ";
        for (int i = 0; i < kOpenings; ++i) {
            raw.push_back(Timed([&] {
                const db::RecordSet first = db.Query(
                    "Select Trans_type, Trans_id From Vouchers Where Trans_type = 3 And Deleted = 0 Order By Trans_id "
                    "Limit 1");
                const db::RecordSet row =
                    db.Query("Select * From Vouchers Where Trans_type = 3 And Trans_id = ?", {first.Value(0, 1)});
                benchmark::DoNotOptimize(row);
                // The cash on hand of the new voucher the screen opens on, at today's date.
                benchmark::DoNotOptimize(
                    db.Scalar("Select Sum(Case When Trans_type In (0, 3, 5) Then Credits Else -Debits End)" + cash +
                                  "And Trans_type In (0, 3, 5, 1, 4, 6, 8)",
                              {today}));
            }));
        }
    }
    bench::ReportBesideRaw(state, screen, raw);
}

// The day book stepping between two days of 2,000 deposits, each step (the day's list, its
// totals and count) a sample; beside it the same list and sums by hand.
void BM_DayBookShowDay(benchmark::State& state) {
    const db::ConnectParams* params = ParamsOf(state);
    if (!params) return state.SkipWithError("no PostgreSQL cluster (TALLYRA_PG)");
    Session s(*params);
    TDailyTrans& book = s.OpenScreen<TDailyTrans>();
    s.tester.Run([&] { book.ShowDay(kShownDay); });
    if (book.db.RecordCount() != kPerDay) return state.SkipWithError("the day does not hold its vouchers");
    std::vector<double> screen, raw;
    constexpr int kSteps = 50;
    for (auto _ : state) {
        for (int i = 0; i < kSteps; ++i)
            screen.push_back(Timed([&] { s.tester.Click(i % 2 ? book.btnPrior : book.btnNext); }));
        db::Connection& db = s.module.Conn.Db();
        std::string sql;
        s.tester.Run([&] { sql = DayVouchersSql(); });
        for (int i = 0; i < kSteps; ++i) {
            const int32_t day = kShownDay + (i % 2 ? 0 : 1);
            raw.push_back(Timed([&] {
                benchmark::DoNotOptimize(db.Query(sql, {day}));
                for (const char* column : {"Debits", "Credits"})
                    benchmark::DoNotOptimize(db.Scalar(
                        std::string("Select Sum(") + column + ") From Vouchers Where Trans_date = ? And Deleted = 0",
                        {day}));
            }));
        }
    }
    bench::ReportBesideRaw(state, screen, raw);
}

}  // namespace

// Five openings: the first reads a cold cache.
BENCHMARK(BM_OpenAndNext)->Apply(OnEachEngine)->Iterations(5);
BENCHMARK(BM_EditSave)->Apply(OnEachEngine)->Iterations(1);
BENCHMARK(BM_DepositOpen)->Apply(OnEachEngine)->Iterations(1);
BENCHMARK(BM_DayBookShowDay)->Apply(OnEachEngine)->Iterations(1);

int main(int argc, char** argv) {
    return tallyra::bench::RunBenchmarks(argc, argv, [] { Databases(); });
}
