// Logins and the main page's first show.
//     build/bench/shell/bench_shell
// - BM_VerifyPassword beside BM_LoginUser: a whole staff login (lookup, throttle, check)
//   should cost little more than its argon2id check.
// - BM_ParallelLogins: 64 logins at once; hashes and checks run at most one per core, the
//   others waiting in line, so peak_rss_mib stays near cores x 19 MiB, the memory of one
//   check.
// - BM_MainPageFirstShow/0 and /2000: a session's first page on an empty catalogue and on
//   2,000 visible items (one page of cards is built); answer_bytes is the page's first
//   answer, heap_kib_per_session what each of 20 open sessions holds.
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <sys/resource.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <thread>

#include "../SmallForm.h"
#include "lib/TextUtils.h"
#include "lib/Tx11AdoConnection.h"
#include "platform/rtl/ProgramFolders.h"
#include "platform/ui/UiTester.h"
#include "shell/MainForm.h"
#include "shell/MainModule.h"
#include "shell/PasswordHash.h"
#include "shell/UserSecurity.h"
#include "schema/SchemaCreation.h"

using namespace tallyra;

namespace {

// The program folder of the run, removed at its end.
struct TBenchFolder {
    TBenchFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "tallyra-bench-XXXXXX").string();
        if (!mkdtemp(pattern.data())) std::abort();
        path = pattern;
        std::filesystem::create_directories(path / "files");
        InitProgramFolders(path);
    }
    ~TBenchFolder() {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
    std::filesystem::path path;
};

const std::filesystem::path& BenchFolder() {
    static const TBenchFolder folder;
    return folder.path;
}

const int kParallelLogins = bench::Sized(64, 8);

// What the heap holds now.
size_t HeapBytes() { return mallinfo2().uordblks; }

// A database file with the schema, one staff user and Items visible items.
std::filesystem::path MakeDatabase(int items) {
    const std::filesystem::path file = BenchFolder() / ("shop" + std::to_string(items) + ".db");
    if (std::filesystem::exists(file)) return file;
    auto db = db::Connection::Open(db::ConnectParams::Sqlite(file.string()));
    db->BeginUnit(db::TxMode::Write);
    schema::CreateSchema(*db);
    db->Execute("Insert Into secUsers (User_id, Parent_id, User_name) Values (1, 0, 'Admins')");
    const std::string hash = HashPassword("Secret1");
    db->Execute("Insert Into secUsers (User_id, Parent_id, User_name, User_pass) Values (2, 1, 'ali', ?)", {hash});
    for (int u = 0; u < kParallelLogins; ++u)
        db->Execute("Insert Into secUsers (User_id, Parent_id, User_name, User_pass) Values (?, 1, ?, ?)",
                    {10 + u, "user" + std::to_string(u), hash});
    db->Execute("Insert Into LUnit (Item_id, Name_a, Name_e) Values (1, 'حبة', 'Piece')");
    for (int i = 0; i < items; ++i) {
        const std::string id = "I" + std::to_string(100000 + i);
        db->Execute(
            "Insert Into Items (Item_id, Name_a, Name_e, Unit_id, Visible_inWebPage, WebSitePrice) Values (?, ?, ?, 1, "
            "1, 5)",
            {id, "صنف " + id, "Item " + id});
        db->Execute("Insert Into Items_units (Item_id, Unit_id, Qty, Cost, Price) Values (?, 1, 1, 0, 0)", {id});
    }
    db->CommitUnit();
    return file;
}

std::unique_ptr<Tx11AdoConnection> Connect(const std::filesystem::path& file) {
    auto c = std::make_unique<Tx11AdoConnection>();
    c->SetConnectParams(db::ConnectParams::Sqlite(file.string()));
    c->Open();
    return c;
}

void BM_VerifyPassword(benchmark::State& state) {
    const std::string hash = HashPassword("Secret1");
    for (auto _ : state) benchmark::DoNotOptimize(VerifyPassword(hash, "Secret1"));
}
BENCHMARK(BM_VerifyPassword)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_LoginUser(benchmark::State& state) {
    auto conn = Connect(MakeDatabase(0));
    TLoginThrottle throttle;
    TUserSecurity security(*conn, "10.0.0.1", throttle);
    const std::string name = EncodeTransport("ali"), password = EncodeTransport("Secret1");
    for (auto _ : state)
        if (!security.Login_User(name, password)) state.SkipWithError("login refused");
}
BENCHMARK(BM_LoginUser)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ParallelLogins(benchmark::State& state) {
    const auto file = MakeDatabase(0);
    const int kLogins = kParallelLogins;
    std::vector<std::unique_ptr<Tx11AdoConnection>> conns;
    for (int i = 0; i < kLogins; ++i) conns.push_back(Connect(file));
    TLoginThrottle throttle;
    for (auto _ : state) {
        std::atomic<int> ok{0};
        std::vector<std::thread> threads;
        for (int i = 0; i < kLogins; ++i)
            threads.emplace_back([&, i] {
                TUserSecurity security(*conns[i], "10.0.1." + std::to_string(i), throttle);
                if (security.Login_User(EncodeTransport("user" + std::to_string(i)), EncodeTransport("Secret1"))) ++ok;
            });
        for (auto& t : threads) t.join();
        if (ok != kLogins) state.SkipWithError("a login was refused");
    }
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    state.counters["peak_rss_mib"] = double(usage.ru_maxrss) / 1024;
    state.counters["hardware_threads"] = std::thread::hardware_concurrency();
}
BENCHMARK(BM_ParallelLogins)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(bench::Sized(3, 1));

std::unique_ptr<ui::TUiTester> OpenMainPage(const std::filesystem::path& file, int n) {
    auto t = std::make_unique<ui::TUiTester>(std::make_unique<TUniMainModule>(
        ui::TSessionStart{"10.0.0.9", BenchFolder() / "temp" / ("s" + std::to_string(n))}));
    auto& m = t->SessionAs<TUniMainModule>();
    m.Conn.SetConnectParams(db::ConnectParams::Sqlite(file.string()));
    m.Conn.Open();
    t->Run([&] { m.Form<TMainForm>().Show(); });
    return t;
}

void BM_MainPageFirstShow(benchmark::State& state) {
    const auto file = MakeDatabase(int(state.range(0)));
    size_t answer = 0;
    int n = 0;
    for (auto _ : state) answer = OpenMainPage(file, ++n)->LastAnswer().size();
    state.counters["answer_bytes"] = double(answer);
    // What each open session holds.
    const size_t before = HeapBytes();
    std::vector<std::unique_ptr<ui::TUiTester>> open;
    for (int i = 0; i < 20; ++i) open.push_back(OpenMainPage(file, ++n));
    state.counters["heap_kib_per_session"] = double(HeapBytes() - before) / 1024 / 20;
}
BENCHMARK(BM_MainPageFirstShow)->Arg(0)->Arg(2000)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
