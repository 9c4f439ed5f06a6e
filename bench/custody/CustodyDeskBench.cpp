// The custody cash desk over 200,000 custody vouchers, on each engine: the cash book's
// Refresh of a day of 500 vouchers (the day's list with its names and the six balances
// per pay method), and the vouchers preview's Find without a filter up to the first rows
// the grid shows, each beside the same reads written as plain SQL on the same connection.
// The preview's counters say how many rows it listed and how many it read.
//
//     build/bench/custody/bench_custody_desk                      SQLite only
//     TALLYRA_PG="host=... user=... dbname=postgres" build/bench/custody/bench_custody_desk
//
// Every timed event is one sample; the counters give its median, p95 and mean in
// milliseconds, the hand-written reads' as raw_..., and x_raw the ratio of the medians.
#include <benchmark/benchmark.h>

#include <random>
#include <string>
#include <vector>

#include "../BenchDatabases.h"
#include "../BenchSession.h"
#include "../Percentiles.h"
#include "../SmallForm.h"
#include "custody/cash/Cash_Book.h"
#include "custody/cash/Vouchers_Preview.h"
#include "engine/CustodyCash.h"
#include "platform/db/Transaction.h"
#include "platform/ui/UiTester.h"
#include "schema/SchemaCreation.h"
#include "shell/MainModule.h"

using namespace tallyra;

namespace {

const int kVouchers = bench::Sized(200000, 2000);
constexpr int kDayVouchers = 500;
constexpr int kBookDay = 20240615;

void Fill(const db::ConnectParams& params) {
    auto conn = db::Connection::Open(params);
    schema::CreateSchema(*conn);
    db::TransactionGuard unit(*conn);
    for (int c = 1; c <= 50; ++c)
        conn->Execute("Insert Into Employees (Emp_id, Emp_Code, Name_a, Name_e) Values (?, ?, ?, ?)",
                      {c, "E" + std::to_string(c), "موظف " + std::to_string(c), "Employee " + std::to_string(c)});
    for (int u = 2; u <= 6; ++u)
        conn->Execute("Insert Into secUsers (User_id, Parent_id, User_name) Values (?, 1, ?)",
                      {u, "user" + std::to_string(u)});
    conn->Execute("Insert Into Lists (List_Id, Item_Id, Name_a, Name_e) Values (11, 1, 'ضيافة', 'Hospitality')");
    // Three years of vouchers of every kind and pay method by five users, a few deleted;
    // the book's day holds the last 500, of the box's kinds. Written 500 to a statement.
    std::mt19937 rng(17);
    const int kinds[] = {0, 1, 2, 3, 4, 9, 10};
    const int dayKinds[] = {0, 1, 3, 4, 9, 10};
    int nextId[11] = {};
    for (int first = 0; first < kVouchers; first += 500) {
        const bool bookDay = first >= kVouchers - kDayVouchers;
        std::string sql =
            "Insert Into cVouchers (Voucher_type, Voucher_id, Voucher_date, Voucher_time, Cust_id, Debits, Credits, "
            "Pay_method, User_id, Deleted, ExpenseType, Asset_name) Values ";
        db::Params values;
        for (int i = first; i < first + 500; ++i) {
            const int kind = bookDay ? dayKinds[rng() % 6] : kinds[rng() % 7];
            const int pay = kind == 9 ? 1 : kind == 10 ? 2 : kind == 2 ? 0 : int(rng() % 10 < 7 ? 0 : 1 + rng() % 2);
            const int day =
                bookDay ? kBookDay : 20210101 + int(rng() % 3) * 10000 + int(rng() % 12) * 100 + int(rng() % 28);
            const bool in = kind == 0 || kind == 3;
            sql += std::string(i == first ? "" : ", ") + "(?, ?, ?, 1200, ?, ?, ?, ?, ?, ?, ?, ?)";
            for (Variant v :
                 {Variant(kind), Variant(++nextId[kind]), Variant(day), Variant(kind <= 2 ? int(1 + rng() % 50) : 0),
                  Variant(in ? 0 : int(1 + rng() % 500)), Variant(in ? int(1 + rng() % 500) : 0), Variant(pay),
                  Variant(int(2 + rng() % 5)), Variant(rng() % 50 == 0 ? 1 : 0),
                  Variant(kind == 4 && rng() % 3 == 0 ? 1 : 0), Variant("Custody " + std::to_string(i % 997))})
                values.push_back(v);
        }
        conn->Execute(sql, values);
    }
    unit.Commit();
    conn->ExecuteDirect("ANALYZE");
}

bench::BenchDatabases& Dbs() {
    static bench::BenchDatabases dbs("tallyra-custody-desk-bench", Fill);
    return dbs;
}

// The cash book on the day of 500 vouchers: each Refresh from the form (the list with its
// names and the six balances) up to the rows the grid shows, beside the same reads by hand.
void BM_CashBookRefresh(benchmark::State& state) {
    const db::ConnectParams* params = Dbs().OfEngineArg(state.range(0));
    if (!params) return state.SkipWithError("no PostgreSQL cluster (TALLYRA_PG)");
    bench::BenchSession s(*params);
    TCashBook* book = nullptr;
    s.tester.Run([&] {
        ShowCashBook();
        book = &s.module.Form<TCashBook>();
        book->SetDay(kBookDay);
    });
    auto conn = db::Connection::Open(*params);
    std::vector<double> screen, raw;
    for (auto _ : state) {
        screen.push_back(bench::Timed([&] {
            s.tester.Run([&] { book->Refresh(); });
            benchmark::DoNotOptimize(s.tester.Rows(book->G, 0, 40));
        }));
        if (book->db.RecordCount() != kDayVouchers) return state.SkipWithError("the day's vouchers are not all listed");
        raw.push_back(bench::Timed([&] {
            benchmark::DoNotOptimize(conn->Query(
                "Select V.*, VT.Name_a, VT.Name_e, C.Name_a, C.Name_e, SU.User_name, L.Name_a, L.Name_e From "
                "cVouchers V Left Join cVoucherTypes VT On V.Voucher_type = VT.Voucher_type Left Join Employees C "
                "On V.Cust_id = C.Emp_id Left Join secUsers SU On V.User_id = SU.User_id Left Join Lists L On "
                "L.List_Id = 11 And V.ExpenseType = L.Item_Id Where V.Voucher_type In (0, 1, 3, 4, 9, 10) And "
                "V.Voucher_date = ? Order By V.Voucher_date Desc, V.Voucher_id Desc, V.Voucher_type Desc",
                {kBookDay}));
            for (TCustodyPay pay : {TCustodyPay::Cash, TCustodyPay::Cheque, TCustodyPay::Card})
                for (TCustodyDays days : {TCustodyDays::Before, TCustodyDays::On})
                    benchmark::DoNotOptimize(CustodyBoxSums(*conn, pay, days, kBookDay, std::nullopt));
        }));
    }
    bench::ReportBesideRaw(state, screen, raw);
}

// The preview's Find without a filter up to the first rows the grid shows, beside the
// count and the first window newest first by hand; how many rows it listed and held.
void BM_PreviewFind(benchmark::State& state) {
    const db::ConnectParams* params = Dbs().OfEngineArg(state.range(0));
    if (!params) return state.SkipWithError("no PostgreSQL cluster (TALLYRA_PG)");
    bench::BenchSession s(*params);
    TVouchersPreview* preview = nullptr;
    s.tester.Run([&] {
        ShowVouchersPreview();
        preview = &s.module.Form<TVouchersPreview>();
    });
    auto conn = db::Connection::Open(*params);
    const std::string select =
        "Select V.*, VT.Name_a As VoucherTypeNameA, VT.Name_e As VoucherTypeNameE, C.Name_a As CustNameA, "
        "C.Name_e As CustNameE, SU.User_name From cVouchers V Left Join cVoucherTypes VT On V.Voucher_type = "
        "VT.Voucher_type Left Join Employees C On V.Cust_id = C.Emp_id Left Join secUsers SU On V.User_id = "
        "SU.User_id Where V.Deleted = ?";
    std::vector<double> screen, raw;
    for (auto _ : state) {
        screen.push_back(bench::Timed([&] {
            s.tester.Click(preview->btnFind);
            if (s.tester.Rows(preview->G, 0, 40).size() != 40) state.SkipWithError("no rows shown");
        }));
        raw.push_back(bench::Timed([&] {
            benchmark::DoNotOptimize(conn->Scalar("Select Count(*) From (" + select + ") counted", {0}));
            benchmark::DoNotOptimize(conn->Query(
                select + " Order By V.Voucher_date Desc, V.Voucher_id Desc, V.Voucher_type Desc Limit 200 Offset 0",
                {0}));
        }));
    }
    bench::ReportBesideRaw(state, screen, raw);
    state.counters["listed"] = preview->List.RecordCount();
    state.counters["held"] = double(preview->List.RowsHeld());
}

}  // namespace

// Twenty samples each; the first reads a cold cache.
BENCHMARK(BM_CashBookRefresh)->Apply(bench::OnEachEngine)->Iterations(20);
BENCHMARK(BM_PreviewFind)->Apply(bench::OnEachEngine)->Iterations(20);

int main(int argc, char** argv) {
    return tallyra::bench::RunBenchmarks(argc, argv, [] { Dbs(); });
}
