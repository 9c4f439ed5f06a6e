// The custody cash engine. A voucher's save is one unit of work: its number, the box's and
// the custodian's locks, its cVouchers row, the box's and the custodian's month postings
// and the custodian's Employees totals, committed durably (SQLite in WAL mode with
// synchronous=FULL).
//
//     build/bench/engine/bench_custody                      SQLite only
//     TALLYRA_PG="host=... user=... dbname=postgres" build/bench/engine/bench_custody
//
// Cases: the save with one writer, and 20 sessions on their own connections saving over 5
// custodians; a back-dated custodian posting that shifts 36 later months; the cash book's
// six balances (before the day and on it, for each pay method) over 200,000 vouchers.
// Baselines in the same run, on the same file: the save's row changes as hand-written
// sqlite3 statements, and one durable commit of a one-row change (the disk's fsync floor).
// Counters: units per second and the 50th and 95th percentile of one unit in ms.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "../SmallForm.h"
#include "BenchDatabases.h"
#include "Percentiles.h"
#include "RawSqlite.h"
#include "Together.h"
#include "engine/CustodyCash.h"
#include "lib/Tx11AdoConnection.h"
#include "platform/db/Connection.h"
#include "platform/db/Transaction.h"
#include "schema/SchemaCreation.h"

using namespace tallyra;

namespace {

constexpr int kCustodians = 5;
const int kSessions = bench::Sized(20, 4);
const int kSavesPerSession = bench::Sized(50, 5);
const int kHistory = bench::Sized(200000, 2000);
constexpr int kBookDay = 20240615;
constexpr int kSaveDay = 20240620;
// The custodian whose 37 months the back-dated posting shifts.
constexpr int kLongCustodian = 99;

using Clock = std::chrono::steady_clock;
double MsSince(Clock::time_point t0) { return std::chrono::duration<double, std::milli>(Clock::now() - t0).count(); }

void Fill(const db::ConnectParams& params) {
    auto conn = db::Connection::Open(params);
    schema::CreateSchema(*conn);
    db::TransactionGuard unit(*conn);
    for (int c = 1; c <= kCustodians; ++c)
        conn->Execute("INSERT INTO Employees (Emp_id, Emp_Code, Name_a, Name_e) VALUES (?, ?, ?, ?)",
                      {c, "E" + std::to_string(c), "موظف", "Employee " + std::to_string(c)});
    // Three years of vouchers of every kind and pay method by five users, a few deleted,
    // written 500 to a statement.
    std::mt19937 rng(11);
    const int kinds[] = {0, 1, 2, 3, 4, 9, 10};
    const std::string one = "(?, ?, ?, 1200, ?, ?, ?, ?, ?, ?)";
    for (int first = 1; first <= kHistory; first += 500) {
        std::string sql =
            "INSERT INTO cVouchers (Voucher_type, Voucher_id, Voucher_date, Voucher_time, Cust_id, Debits, Credits, "
            "Pay_method, User_id, Deleted) VALUES ";
        db::Params params;
        for (int i = first; i < first + 500 && i <= kHistory; ++i) {
            const int kind = kinds[rng() % 7];
            const int pay = kind == 9 ? 1 : kind == 10 ? 2 : kind == 2 ? 0 : int(rng() % 10 < 7 ? 0 : 1 + rng() % 2);
            const int day = 20210101 + int(rng() % 3) * 10000 + int(rng() % 12) * 100 + int(rng() % 28);
            const bool in = kind == 0 || kind == 3;
            sql += (i == first ? "" : ", ") + one;
            for (Variant v : {Variant(kind), Variant(1000000 + i), Variant(day),
                              Variant(kind <= 2 ? int(1 + rng() % kCustodians) : 0),
                              Variant(in ? 0 : int(1 + rng() % 500)), Variant(in ? int(1 + rng() % 500) : 0),
                              Variant(pay), Variant(int(1 + rng() % 5)), Variant(rng() % 50 == 0 ? 1 : 0)})
                params.push_back(v);
        }
        conn->Execute(sql, params);
    }
    // 37 months of one custodian, 2021/01 to 2024/01.
    for (int m = 0; m < 37; ++m)
        conn->Execute("INSERT INTO cCust_ledger (Cust_id, Year_id, Month_id) VALUES (?, ?, ?)",
                      {kLongCustodian, 2021 + m / 12, 1 + m % 12});
    bench::CreateTickTable(*conn);
    unit.Commit();
}

bench::BenchDatabases& Dbs() {
    static bench::BenchDatabases dbs("tallyra-custody-bench", Fill, 60000);
    return dbs;
}

// One session: its connection and its custody engine.
struct Desk {
    Tx11AdoConnection conn;
    std::string lastError;
    TCustodyCash custody{conn, lastError};

    explicit Desk(const db::ConnectParams& params) {
        conn.SetConnectParams(params);
        conn.Open();
    }
    // A custodian's cash outlay, saved as the voucher screens save one.
    bool Save(int custodian, Currency amount) {
        try {
            db::TransactionGuard unit(conn.Db());
            const int id = conn.GetNextID("cVouchers", "Voucher_id", "Voucher_type = 1").AsInt();
            if (!custody.LockForVoucher(true, custodian)) return false;
            conn.Db().Execute(
                "INSERT INTO cVouchers (Voucher_type, Voucher_id, Voucher_date, Voucher_time, Cust_id, Debits, "
                "Credits, Pay_method, User_id, Deleted) VALUES (1, ?, ?, 930, ?, ?, 0, 0, 1, 0)",
                {id, kSaveDay, custodian, amount});
            if (!custody.UpdateCashLedger(1, kSaveDay, Currency(), amount) ||
                !custody.UpdateCustLedger(1, kSaveDay, custodian, amount, Currency()))
                return false;
            unit.Commit();
            return true;
        } catch (const db::DbError& e) {
            lastError = e.what();
            return false;
        }
    }
};

void Report(benchmark::State& state, std::vector<double>& ms, double seconds) {
    std::sort(ms.begin(), ms.end());
    state.counters["units/s"] = seconds > 0 ? double(ms.size()) / seconds : 0;
    state.counters["p50_ms"] = ms.empty() ? 0 : ms[ms.size() / 2];
    state.counters["p95_ms"] = bench::P95(ms);
}

// Runs the unit once an iteration and reports its rate and percentiles.
void Timed(benchmark::State& state, const std::function<void()>& unit) {
    std::vector<double> ms;
    const auto start = Clock::now();
    for (auto _ : state) {
        const auto t0 = Clock::now();
        unit();
        ms.push_back(MsSince(t0));
    }
    Report(state, ms, std::chrono::duration<double>(Clock::now() - start).count());
}

void SaveOneWriter(benchmark::State& state, const db::ConnectParams& params) {
    Desk desk(params);
    int n = 0;
    Timed(state, [&] {
        if (!desk.Save(1 + n++ % kCustodians, 7)) state.SkipWithError(desk.lastError.c_str());
    });
}

// 20 sessions, each on its own thread and connection, start together and save their
// vouchers over 5 custodians; the time is the wall time of all of them.
void SaveConcurrent(benchmark::State& state, const db::ConnectParams& params) {
    for (auto _ : state) {
        std::vector<std::unique_ptr<Desk>> desks;
        for (int s = 0; s < kSessions; ++s) desks.push_back(std::make_unique<Desk>(params));
        bench::RunTogether(state, kSessions, kSavesPerSession,
                           [&](int s, int k) { return desks[size_t(s)]->Save(1 + (s + k) % kCustodians, 3); });
    }
}

// A posting into the custodian's first month, shifting the 36 after it, in its own unit;
// the next one takes it back.
void BackDated(benchmark::State& state, const db::ConnectParams& params) {
    Desk desk(params);
    int n = 0;
    Timed(state, [&] {
        if (!desk.custody.UpdateCustLedger(1, 20210105, kLongCustodian, n++ % 2 ? -5 : 5, Currency()))
            state.SkipWithError(desk.lastError.c_str());
    });
}

// What the cash book reads for its day: each pay method's balance before the day and the
// day's credits and debits.
void CashBookBalances(benchmark::State& state, const db::ConnectParams& params) {
    Desk desk(params);
    Currency sink;
    Timed(state, [&] {
        Currency credits, debits;
        sink += desk.custody.PreviousCashAmount(kBookDay);
        desk.custody.CurrentCashAmount(kBookDay, credits, debits);
        sink += desk.custody.PreviousCheckAmount(kBookDay);
        desk.custody.CurrentCheckAmount(kBookDay, credits, debits);
        sink += desk.custody.PreviousCreditCardAmount(kBookDay);
        desk.custody.CurrentCreditCardAmount(kBookDay, credits, debits);
    });
    benchmark::DoNotOptimize(sink);
    if (!desk.lastError.empty()) state.SkipWithError(desk.lastError.c_str());
}

// The save's row changes as hand-written sqlite3 statements on the same file.
void RawSave(benchmark::State& state) {
    bench::RawSqlite raw(Dbs().sqliteFile.string());
    sqlite3_stmt* begin = raw.Prepare("BEGIN IMMEDIATE");
    sqlite3_stmt* commit = raw.Prepare("COMMIT");
    sqlite3_stmt* number = raw.Prepare("SELECT COALESCE(MAX(Voucher_id), 0) + 1 FROM cVouchers WHERE Voucher_type = 1");
    sqlite3_stmt* row = raw.Prepare(
        "INSERT INTO cVouchers (Voucher_type, Voucher_id, Voucher_date, Voucher_time, Cust_id, Debits, Credits, "
        "Pay_method, User_id, Deleted) VALUES (1, ?1, 20240620, 930, ?2, 7, 0, 0, 1, 0)");
    sqlite3_stmt* box = raw.Prepare(
        "UPDATE cCash_ledger SET Trans_credits = ROUND(Trans_credits + 7, 4), End_credits = ROUND(End_credits + 7, "
        "4) WHERE Year_id = 2024 AND Month_id = 6");
    sqlite3_stmt* newBox =
        raw.Prepare("INSERT INTO cCash_ledger (Year_id, Month_id, Trans_credits, End_credits) VALUES (2024, 6, 7, 7)");
    sqlite3_stmt* boxLater = raw.Prepare(
        "UPDATE cCash_ledger SET Start_credits = Start_credits + 7, End_credits = End_credits + 7 "
        "WHERE Year_id * 100 + Month_id > 202406");
    sqlite3_stmt* cust = raw.Prepare(
        "UPDATE cCust_ledger SET Trans_debits = ROUND(Trans_debits + 7, 4), End_debits = ROUND(End_debits + 7, 4) "
        "WHERE Cust_id = ?1 AND Year_id = 2024 AND Month_id = 6");
    sqlite3_stmt* newCust = raw.Prepare(
        "INSERT INTO cCust_ledger (Cust_id, Year_id, Month_id, Trans_debits, End_debits) VALUES (?1, 2024, 6, 7, 7)");
    sqlite3_stmt* custLater = raw.Prepare(
        "UPDATE cCust_ledger SET Start_debits = Start_debits + 7, End_debits = End_debits + 7 WHERE Cust_id = ?1 AND "
        "Year_id * 100 + Month_id > 202406");
    sqlite3_stmt* totals = raw.Prepare(
        "UPDATE Employees SET Debits = (SELECT End_debits FROM cCust_ledger WHERE Cust_id = ?1 ORDER BY Year_id DESC, "
        "Month_id DESC LIMIT 1) WHERE Emp_id = ?1");
    int n = 0;
    Timed(state, [&] {
        const int64_t custodian = 1 + n++ % kCustodians;
        raw.Step(begin);
        raw.Step(row, {raw.Step(number), custodian});
        if (raw.Step(box) == 0) raw.Step(newBox);
        raw.Step(boxLater);
        if (raw.Step(cust, {custodian}) == 0) raw.Step(newCust, {custodian});
        raw.Step(custLater, {custodian});
        raw.Step(totals, {custodian});
        raw.Step(commit);
    });
}

bool NoPg(benchmark::State& state) {
    if (Dbs().hasPg) return false;
    state.SkipWithError("TALLYRA_PG is not set");
    return true;
}

void BM_Sqlite_DurableCommitFloor(benchmark::State& state) {
    bench::DurableCommitFloor(state, Dbs().sqliteFile.string());
}
void BM_Sqlite_RawStatements_Save(benchmark::State& state) { RawSave(state); }
void BM_Sqlite_Save_OneWriter(benchmark::State& state) { SaveOneWriter(state, Dbs().sqlite); }
void BM_Sqlite_Save_20Sessions(benchmark::State& state) { SaveConcurrent(state, Dbs().sqlite); }
void BM_Sqlite_BackDated36Months(benchmark::State& state) { BackDated(state, Dbs().sqlite); }
void BM_Sqlite_CashBookBalances(benchmark::State& state) { CashBookBalances(state, Dbs().sqlite); }
void BM_Postgres_Save_OneWriter(benchmark::State& state) {
    if (!NoPg(state)) SaveOneWriter(state, Dbs().postgres);
}
void BM_Postgres_Save_20Sessions(benchmark::State& state) {
    if (!NoPg(state)) SaveConcurrent(state, Dbs().postgres);
}
void BM_Postgres_BackDated36Months(benchmark::State& state) {
    if (!NoPg(state)) BackDated(state, Dbs().postgres);
}
void BM_Postgres_CashBookBalances(benchmark::State& state) {
    if (!NoPg(state)) CashBookBalances(state, Dbs().postgres);
}

}  // namespace

BENCHMARK(BM_Sqlite_DurableCommitFloor)->MinTime(2.0)->UseRealTime();
BENCHMARK(BM_Sqlite_RawStatements_Save)->MinTime(2.0)->UseRealTime();
BENCHMARK(BM_Sqlite_Save_OneWriter)->MinTime(2.0)->UseRealTime();
BENCHMARK(BM_Sqlite_Save_20Sessions)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Sqlite_BackDated36Months)->MinTime(2.0)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Sqlite_CashBookBalances)->MinTime(2.0)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Postgres_Save_OneWriter)->MinTime(2.0)->UseRealTime();
BENCHMARK(BM_Postgres_Save_20Sessions)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Postgres_BackDated36Months)->MinTime(2.0)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Postgres_CashBookBalances)->MinTime(2.0)->UseRealTime()->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
