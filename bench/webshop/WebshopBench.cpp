// The shop page over 300,000 web items (a unit and a price each, every tenth with a photo
// of 1 MB, stock in two batches of the shop's store), on each engine.
//
//     build/bench/webshop/bench_webshop                      SQLite only
//     TALLYRA_PG="host=... user=... dbname=postgres" build/bench/webshop/bench_webshop
//
// - BM_FirstPage/<engine>/<stock>: an anonymous session from its start to the first answer,
//   the page of cards built (stock 1: only items in stock shown). Timed is the server's work,
//   from making the session to the last byte of its answer written out as the server sends it
//   (the answer's tree freed too); the test client's parsing and applying of the answer is the
//   browser's work and left out. whole_ms and x_raw_whole keep the earlier figure beside it:
//   the median of a whole visit with the test client applying the answer, timed on a second
//   visitor in each iteration. Targets on SQLite: under
//   150 ms, under 300 ms with the stock filter; x_raw: its median over the same reads (the
//   settings, the groups of the tree, the count, the page and each card's photo) as
//   hand-written SQL on one connection, which BM_FirstPageRawSql times alone (target: x_raw
//   within 3 with the stock filter on both engines); stmts and trips: what a visitor's page
//   sends the database, raw_stmts and raw_trips what the reads by hand send; allocs: the
//   median of the operator new calls of a visitor's timed work (the server's).
// - BM_NextPage and BM_LastPage: one step of the pager, and a jump to the last page.
// - BM_SessionWithTwelvePhotos: what a visitor's session holds more on a page of twelve
//   photo cards (session_kib; under 2 MiB): the photos are scaled to the cards and shared.
// - BM_Visitors/<engine>: 200 visitors at once over HTTP, arriving within 2 s, each opening
//   the page and then paging every 2 s: p95 and the slowest page (target: p95 under 1 s on
//   SQLite), refused
//   requests (none), heap per session, and the database connections the sessions held
//   (they share a pool while nobody has logged in).
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <algorithm>
#include <atomic>
#include <fstream>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <random>
#include <thread>

#include "../BenchDatabases.h"
#include "../Percentiles.h"
#include "../ShopServer.h"
#include "../SmallForm.h"
#include "../Traffic.h"
#include "engine/Stock.h"
#include "platform/db/ConnectionPool.h"
#include "platform/db/Transaction.h"
#include "platform/http/Client.h"
#include "platform/http/WebServer.h"
#include "platform/image/Image.h"
#include "platform/rtl/IniFile.h"
#include "platform/rtl/ProgramFolders.h"
#include "platform/ui/SessionHost.h"
#include "platform/ui/UiTester.h"
#include "schema/SchemaCreation.h"
#include "shell/MainForm.h"
#include "shell/MainModule.h"
#include "testing/AllocationCount.h"
#include "testing/ProgramFolderScope.h"
#include "testing/ServedMainForms.h"
#include "webshop/DynamicUnit.h"

using namespace tallyra;

namespace {

const int kItems = bench::Sized(300000, 3000);
const int kVisitors = bench::Sized(200, 10);
constexpr int kPagesPerVisitor = 5;

size_t HeapBytes() { return mallinfo2().uordblks; }

// A photo of about 1 MB: noise compresses badly, as a camera's detail does.
std::vector<std::uint8_t> Photo() {
    image::Bitmap noise(1200, 900);
    std::mt19937 random(11);
    for (size_t i = 0; i < noise.rgba.size(); i += 4)
        for (int c = 0; c < 3; ++c) noise.rgba[i + size_t(c)] = std::uint8_t(random());
    return image::Encode(noise, image::Format::Jpeg, {.jpegQuality = 92});
}

void Fill(const db::ConnectParams& params) {
    std::unique_ptr<db::Connection> conn = db::Connection::Open(params);
    schema::CreateSchema(*conn);
    const bool pg = conn->Engine() == db::EngineType::Postgres;
    db::TransactionGuard unit(*conn);
    conn->Execute("INSERT INTO Stores (Store_id, Store_name, Store_nameE) VALUES (1, 'الرئيسي', 'Main')");
    conn->Execute("INSERT INTO LUnit (Item_id, Name_a, Name_e) VALUES (1, 'حبة', 'Piece')");
    conn->Execute(
        "INSERT INTO IGroups (Group_id, Group_name, Group_name_e, Parent_id) VALUES (3, 'أغذية', 'Food', 0), "
        "(7, 'صور', 'Photos', 0)");
    const std::string numbers = bench::NumbersSql(pg, kItems);
    const std::string code = bench::CodeSql(pg, "I", "i", 6);
    // The first twelve items with a photo make a group of their own.
    conn->Execute(
        "INSERT INTO Items (Item_id, Name_a, Name_e, Group_id, Unit_id, Visible_inWebPage, WebSitePrice, "
        "WebSiteShotDesc) SELECT " +
        code +
        ", 'صنف رقم ' || i, 'Item number ' || i, CASE WHEN i % 10 = 0 AND i <= 120 THEN 7 ELSE 3 END, 1, 1, "
        "1 + i % 50, 'Item ' || i FROM (" +
        numbers + ") q");
    conn->Execute("INSERT INTO Items_units (Item_id, Unit_id, Qty, Cost, Price) SELECT Item_id, 1, 1, 1, 2 FROM Items");
    const std::string number = pg ? "CAST(SUBSTRING(Item_id, 2) AS INTEGER)" : "CAST(SUBSTR(Item_id, 2) AS INTEGER)";
    conn->Execute(
        "INSERT INTO Items_Photos (Item_ID, Row_ID, Photo, IMainPhoto) SELECT Item_id, 1, 'p' || Item_id || "
        "'.jpg', 1 FROM Items WHERE " +
        number + " % 10 = 0");
    // Two batches each; every fifth item's come to 0.
    conn->Execute(
        "INSERT INTO Items_stock (Store_id, Item_id, Batch_id, Exp_date, Qty_in, Qty_out, Qty_book) "
        "SELECT 1, Item_id, 1, 20301231, 4, 0, 0 FROM Items");
    conn->Execute(
        "INSERT INTO Items_stock (Store_id, Item_id, Batch_id, Exp_date, Qty_in, Qty_out, Qty_book) "
        "SELECT 1, Item_id, 2, 20311231, 0, CASE WHEN " +
        number + " % 5 = 0 THEN 4 ELSE 1 END, 0 FROM Items");
    unit.Commit();
    conn->ExecuteDirect("ANALYZE");
}

bench::BenchDatabases& Databases() {
    static bench::BenchDatabases databases("tallyra-webshop", [](const db::ConnectParams& p) { Fill(p); });
    return databases;
}

// The program folder: the photos (one file of 1 MB under each item's name) and the shop's
// settings in the databases.
struct TShopProgram {
    testing::ProgramFolderScope folder;
    size_t photoBytes = 0;
    TShopProgram() {
        std::filesystem::create_directories(folder / "client");
        std::ofstream(folder / "client" / "index.html") << "<title>%PAGE_TITLE%</title>";
        // The benchmark's sessions are given their database: no visitor is offered the
        // first start's database set-up.
        IniFile(Folders().iniFile).Write("DatabaseSetup", "AllowedAddresses", "192.0.2.1");
        const std::filesystem::path items = folder / "files" / "items";
        std::filesystem::create_directories(items);
        const std::vector<std::uint8_t> photo = Photo();
        photoBytes = photo.size();
        std::ofstream(items / "photo.jpg", std::ios::binary)
            .write(reinterpret_cast<const char*>(photo.data()), std::streamsize(photo.size()));
        // Links of one file: every photo is a file of its own to the shop (decoded once per
        // name), the disk holds one.
        char name[32];
        for (int i = 10; i <= kItems; i += 10) {
            std::snprintf(name, sizeof name, "pI%06d.jpg", i);
            std::filesystem::create_hard_link(items / "photo.jpg", items / name);
        }
    }
};

TShopProgram& Program() {
    static TShopProgram program;
    return program;
}

db::EngineType EngineOf(const benchmark::State& state) {
    return state.range(0) == 0 ? db::EngineType::Sqlite : db::EngineType::Postgres;
}

// The shop's settings, as the operator sets them.
void SetStockFilter(const db::ConnectParams& params, bool onlyInStock) {
    std::unique_ptr<db::Connection> conn = db::Connection::Open(params);
    for (auto [id, name, value] : {std::tuple{258, "ShowonlyItemshasStock", onlyInStock ? "True" : "False"},
                                   std::tuple{253, "WebDStoreNo", "1"}}) {
        conn->Execute("DELETE FROM Settings WHERE Setting_id = ? AND User_ID = 0", {id});
        conn->Execute("INSERT INTO Settings (Setting_id, Setting_name, Setting_value) VALUES (?, ?, ?)",
                      {id, name, value});
    }
}

bool Ready(benchmark::State& state) {
    if (EngineOf(state) == db::EngineType::Postgres && !Databases().hasPg) {
        state.SkipWithError("TALLYRA_PG is not set");
        return false;
    }
    Program();
    return true;
}

std::unique_ptr<TUniMainModule> VisitorSession(int n) {
    return std::make_unique<TUniMainModule>(
        ui::TSessionStart{"127.0.0.1", Program().folder / "temp" / ("v" + std::to_string(n))});
}

std::unique_ptr<ui::TUiTester> Visitor(int n) { return std::make_unique<ui::TUiTester>(VisitorSession(n)); }

TMasterLayOut& ShopOf(ui::TUiTester& t) {
    return dynamic_cast<TMasterLayOut&>(*dynamic_cast<TMainForm&>(*t.Session().MainForm()).ShopFrame());
}

// The shop's first page read by hand on one connection (the shared settings, the groups of
// the page's tree, the count without the stock condition, the page of items the shop offers
// (no kit) and each card's photo); the number of cards.
size_t FirstPageByHand(db::Connection& conn, bool stock) {
    const std::string where =
        std::string("Items.Visible_inWebPage <> 0 AND Items.Is_asm = 0") +
        (stock ? " AND (SELECT ROUND(SUM(s.Qty_in - s.Qty_out), 4) FROM Items_stock s WHERE s.Store_id = 1 AND "
                 "s.Item_id = Items.Item_id) <> 0"
               : "");
    conn.Query("SELECT Setting_id, User_ID, Setting_value FROM Settings WHERE User_ID IN (0, -1)");
    conn.Query("SELECT Group_id, Parent_id, Group_name, Group_name_e FROM IGroups ORDER BY Parent_id, Group_id");
    // The pager's total is counted only without the stock condition, as the shop does.
    if (!stock) benchmark::DoNotOptimize(conn.Scalar("SELECT COUNT(*) FROM Items WHERE " + where));
    db::RecordSet page = conn.Query(
        "SELECT Items.*, LUnit.Name_a, LUnit.Name_e, Items_units.Price FROM Items LEFT JOIN Items_units ON "
        "Items.Item_id = Items_units.Item_id AND Items.Unit_id = Items_units.Unit_id LEFT JOIN LUnit ON "
        "Items_units.Unit_id = LUnit.Item_id WHERE " +
        where + " ORDER BY Items.Item_id LIMIT 12 OFFSET 0");
    const size_t cards = std::min<size_t>(page.RowCount(), 12);
    for (size_t r = 0; r < cards; ++r) {
        const Variant id = page.Value(r, "Item_id");
        if (conn.Scalar("SELECT Photo FROM Items_Photos WHERE IMainPhoto = 1 AND Item_ID = ?", {id}).IsNothing())
            conn.Scalar("SELECT Photo FROM Items_Photos WHERE Item_ID = ?", {id});
    }
    return cards;
}

// What the pool's connection of the database has sent so far: a visitor of this benchmark,
// the only borrower, is lent the one connection the pool holds idle.
db::Traffic SentByThePool(const db::ConnectParams& params) {
    std::unique_ptr<db::Connection> lent = db::ConnectionPool::Process().Acquire(params);
    const db::Traffic sent = lent->Sent();
    db::ConnectionPool::Process().Release(params, std::move(lent));
    return sent;
}

void BM_FirstPage(benchmark::State& state) {
    if (!Ready(state)) return;
    const db::ConnectParams& params = Databases().Params(EngineOf(state));
    const bool stock = state.range(1) != 0;
    SetStockFilter(params, stock);
    testing::ServeMainFormsOn(params);
    db::ConnectionPool::Process().CloseIdle();
    size_t cards = 0, answer = 0;
    int n = 0;
    std::vector<double> pages, wholes, allocations;
    bench::TrafficSamples traffic, rawTraffic;
    for (auto _ : state) {
        std::unique_ptr<TUniMainModule> session;
        std::string bytes;
        state.PauseTiming();
        const db::Traffic before = SentByThePool(params);
        const size_t allocated = testing::AllocationsOnThisThread();
        state.ResumeTiming();
        // The server's work: the session made and started, and its answer's bytes written.
        pages.push_back(bench::Timed([&] {
            session = VisitorSession(++n);
            bytes = ui::StartSession(*session);
        }));
        state.PauseTiming();
        allocations.push_back(double(testing::AllocationsOnThisThread() - allocated));
        traffic.Add(SentByThePool(params) - before);
        auto t = std::make_unique<ui::TUiTester>(std::move(session), bytes);
        cards = ShopOf(*t).Cards().size();
        answer = bytes.size();
        t.reset();
        // The whole visit as the test client sees it, its applying of the answer included.
        wholes.push_back(bench::Timed([&] { t = Visitor(++n); }));
        t.reset();
        state.ResumeTiming();
    }
    state.counters["cards"] = double(cards);
    state.counters["answer_kib"] = double(answer) / 1024;
    // Beside the page, the same reads by hand (x_raw: the page's median over theirs).
    std::unique_ptr<db::Connection> conn = db::Connection::Open(params);
    std::vector<double> raw;
    for (int i = 0; i < 20; ++i) raw.push_back(rawTraffic.Timed(*conn, [&] { FirstPageByHand(*conn, stock); }));
    std::sort(pages.begin(), pages.end());
    std::sort(wholes.begin(), wholes.end());
    std::sort(raw.begin(), raw.end());
    state.counters["x_raw"] = pages[pages.size() / 2] / raw[raw.size() / 2];
    state.counters["whole_ms"] = wholes[wholes.size() / 2];
    std::sort(allocations.begin(), allocations.end());
    state.counters["allocs"] = allocations[allocations.size() / 2];
    state.counters["x_raw_whole"] = wholes[wholes.size() / 2] / raw[raw.size() / 2];
    // What each sends the database: the page's median per visitor (the first visitor's
    // connection also checks the schema: trips_max), and the reads by hand.
    traffic.Report(state);
    rawTraffic.Report(state, "raw_");
}
BENCHMARK(BM_FirstPage)
    ->ArgsProduct({{0, 1}, {0, 1}})
    ->ArgNames({"pg", "stock"})
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(10)
    ->ComputeStatistics("p95", bench::P95)
    ->DisplayAggregatesOnly();

// The same reads by hand: the shared settings, the count, the page and each card's photo.
void BM_FirstPageRawSql(benchmark::State& state) {
    if (!Ready(state)) return;
    const db::ConnectParams& params = Databases().Params(EngineOf(state));
    std::unique_ptr<db::Connection> conn = db::Connection::Open(params);
    size_t cards = 0;
    for (auto _ : state) cards = FirstPageByHand(*conn, state.range(1) != 0);
    state.counters["cards"] = double(cards);
}
BENCHMARK(BM_FirstPageRawSql)
    ->ArgsProduct({{0, 1}, {0, 1}})
    ->ArgNames({"pg", "stock"})
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(10)
    ->ComputeStatistics("p95", bench::P95)
    ->DisplayAggregatesOnly();

void BM_NextPage(benchmark::State& state) {
    if (!Ready(state)) return;
    const db::ConnectParams& params = Databases().Params(EngineOf(state));
    SetStockFilter(params, state.range(1) != 0);
    testing::ServeMainFormsOn(params);
    std::unique_ptr<ui::TUiTester> t = Visitor(0);
    TMasterLayOut& shop = ShopOf(*t);
    for (auto _ : state) t->Click(shop.btnNext);
    state.counters["page"] = double(shop.Page() + 1);
}
BENCHMARK(BM_NextPage)
    ->ArgsProduct({{0, 1}, {0, 1}})
    ->ArgNames({"pg", "stock"})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(20);

void BM_LastPage(benchmark::State& state) {
    if (!Ready(state)) return;
    const db::ConnectParams& params = Databases().Params(EngineOf(state));
    const bool stock = state.range(1) != 0;
    SetStockFilter(params, stock);
    testing::ServeMainFormsOn(params);
    // The last page's number: the shop counts no pages while it shows only items in stock.
    const int64_t offered =
        db::Connection::Open(params)
            ->Scalar(std::string("SELECT COUNT(*) FROM Items WHERE Visible_inWebPage <> 0") +
                     (stock ? " AND (SELECT ROUND(SUM(s.Qty_in - s.Qty_out), 4) FROM Items_stock s WHERE "
                              "s.Store_id = 1 AND s.Item_id = Items.Item_id) <> 0"
                            : ""))
            .AsInt64();
    const int last = int((offered + 11) / 12) - 1;
    std::unique_ptr<ui::TUiTester> t = Visitor(0);
    TMasterLayOut& shop = ShopOf(*t);
    for (auto _ : state) {
        t->Run([&] { shop.ShowPage(last); });
        state.PauseTiming();
        t->Run([&] { shop.ShowPage(0); });
        state.ResumeTiming();
    }
    t->Run([&] { shop.ShowPage(last); });
    state.counters["cards"] = double(shop.Cards().size());
    state.counters["page"] = double(shop.Page() + 1);
}
BENCHMARK(BM_LastPage)
    ->ArgsProduct({{0, 1}, {0, 1}})
    ->ArgNames({"pg", "stock"})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

// A visitor on the group of twelve photo cards: what the session holds besides the shared
// photos (measured on a second session, once the photos are in the process's cache).
void BM_SessionWithTwelvePhotos(benchmark::State& state) {
    if (!Ready(state)) return;
    const db::ConnectParams& params = Databases().Params(EngineOf(state));
    SetStockFilter(params, false);
    testing::ServeMainFormsOn(params);
    auto open = [](int n) {
        std::unique_ptr<ui::TUiTester> t = Visitor(n);
        auto& form = dynamic_cast<TMainForm&>(*t->Session().MainForm());
        for (const auto& node : form.Tree.Items())
            if (node->Text().rfind("7:", 0) == 0) t->SelectNode(form.Tree, *node);
        return t;
    };
    std::unique_ptr<ui::TUiTester> warm = open(1);
    size_t photos = 0, pictureBytes = 0;
    for (auto _ : state) {
        malloc_trim(0);
        const size_t before = HeapBytes();
        std::unique_ptr<ui::TUiTester> t = open(2);
        state.counters["session_kib"] = double(HeapBytes() - before) / 1024;
        photos = 0;
        for (const auto& card : ShopOf(*t).Cards())
            if (!card.Photo->PictureBytes().empty()) ++photos, pictureBytes = card.Photo->PictureBytes().size();
    }
    state.counters["photos"] = double(photos);
    state.counters["card_picture_kib"] = double(pictureBytes) / 1024;
    state.counters["stored_photo_kib"] = double(Program().photoBytes) / 1024;
}
BENCHMARK(BM_SessionWithTwelvePhotos)->Arg(0)->Arg(1)->ArgNames({"pg"})->Unit(benchmark::kMillisecond)->Iterations(3);

struct TVisit {
    std::vector<double> pageSeconds;
    int refused = 0;
};

// One visitor: arrives within the first 2 s, opens the page, then the next page every 2 s.
void Visit(int port, TVisit& visit, std::atomic<int>& open, std::chrono::milliseconds arrival) {
    std::this_thread::sleep_for(arrival);
    http::Client client("127.0.0.1", port);
    using Clock = std::chrono::steady_clock;
    auto started = Clock::now();
    auto res = client.Post("/ui/start", {{"X-Requested-With", "tallyra"}}, "{}", "application/json");
    for (int attempt = 0; attempt < 50 && !res; ++attempt) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        res = client.Post("/ui/start", {{"X-Requested-With", "tallyra"}}, "{}", "application/json");
    }
    if (!res || res->status != 200) {
        ++visit.refused;
        ++open;
        return;
    }
    visit.pageSeconds.push_back(std::chrono::duration<double>(Clock::now() - started).count());
    std::string cookie = res->get_header_value("Set-Cookie");
    cookie = cookie.substr(0, cookie.find(';'));
    const nlohmann::json start = nlohmann::json::parse(res->body);
    int next = 0;
    for (const auto& op : start["ops"])
        if (op.value("op", "") == "new" && op["p"].value("name", "") == "btnNext") next = op["id"];
    ++open;
    const http::Headers headers{
        {"X-Requested-With", "tallyra"}, {"X-Tallyra-Token", start["token"]}, {"Cookie", cookie}};
    for (int page = 1; page < kPagesPerVisitor && next; ++page) {
        std::this_thread::sleep_for(std::chrono::seconds(2));
        nlohmann::json body = {{"seq", page}, {"ev", {{"id", next}, {"type", "click"}}}};
        started = Clock::now();
        auto r = client.Post("/ui/event", headers, body.dump(), "application/json");
        if (!r || r->status != 200) {
            ++visit.refused;
            continue;
        }
        visit.pageSeconds.push_back(std::chrono::duration<double>(Clock::now() - started).count());
    }
}

int64_t ServerConnections(const db::ConnectParams& params) {
    if (params.engine != db::EngineType::Postgres) return -1;
    return db::Connection::Open(params)
               ->Scalar("SELECT COUNT(*) FROM pg_stat_activity WHERE datname = current_database()")
               .AsInt64() -
           1;
}

void BM_Visitors(benchmark::State& state) {
    if (!Ready(state)) return;
    const db::ConnectParams& params = Databases().Params(EngineOf(state));
    SetStockFilter(params, false);
    testing::ServeMainFormsOn(params);
    for (auto _ : state) {
        db::ConnectionPool::Process().CloseIdle();
        db::ConnectionPool::Process().SetLimits({.maxOpen = size_t(http::WebServerOptions{}.threads)});
        bench::ShopServer shop(Program().folder.path());
        malloc_trim(0);
        const size_t heapBefore = HeapBytes();
        std::vector<TVisit> visits(kVisitors);
        std::atomic<int> open{0};
        std::vector<std::thread> visitors;
        for (int i = 0; i < kVisitors; ++i)
            visitors.emplace_back(
                [&, i] { Visit(shop.port, visits[size_t(i)], open, std::chrono::milliseconds(2000 * i / kVisitors)); });
        while (open < kVisitors) std::this_thread::sleep_for(std::chrono::milliseconds(50));
        const size_t heapOpen = HeapBytes();
        const int64_t held = ServerConnections(params);
        for (auto& v : visitors) v.join();
        std::vector<double> pages;
        int refused = 0;
        for (const TVisit& v : visits) {
            pages.insert(pages.end(), v.pageSeconds.begin(), v.pageSeconds.end());
            refused += v.refused;
        }
        state.counters["pages"] = double(pages.size());
        state.counters["p95_ms"] = bench::P95(pages) * 1000;
        state.counters["slowest_ms"] = pages.empty() ? 0 : *std::max_element(pages.begin(), pages.end()) * 1000;
        state.counters["refused"] = refused;
        state.counters["sessions"] = double(shop.host.SessionCount());
        state.counters["heap_kib_per_session"] = double(heapOpen - heapBefore) / 1024 / kVisitors;
        state.counters["pool_peak_connections"] = double(db::ConnectionPool::Process().GetStats().peakOpen);
        state.counters["server_connections_held"] = double(held);
        state.counters["hardware_threads"] = std::thread::hardware_concurrency();
        double load[1] = {0};
        if (getloadavg(load, 1) == 1) state.counters["load_average"] = load[0];
    }
}
BENCHMARK(BM_Visitors)->Arg(0)->Arg(1)->ArgNames({"pg"})->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
