// The shop page over 300,000 web items (a unit and a price each, every tenth with a photo
// of 1 MB, stock in two batches of the shop's store), on each engine.
//
//     build/bench/webshop/bench_webshop                      SQLite only
//     scripts/bench-pg.sh build/bench/webshop/bench_webshop  both engines
//
// - BM_FirstPage/<engine>/<stock>: an anonymous session from its start to the first answer,
//   the page of cards built (stock 1: only items in stock shown). Timed is the server's work,
//   from making the session to the last byte of its answer written out as the server sends it
//   (the answer's tree freed too); the test client's parsing and applying of the answer is the
//   browser's work and left out. whole_ms and x_raw_whole keep the earlier figure beside it:
//   the median of a whole visit with the test client applying the answer, timed on a second
//   visitor in each iteration. Targets on SQLite: under
//   150 ms, under 300 ms with the stock filter; x_raw: its median over the same reads (the
//   settings, the groups of the tree, the page and each card's photo; no count, which the
//   shop takes once for all visitors) as hand-written SQL on one connection, which
//   BM_FirstPageRawSql times alone (target: x_raw within 3 with the stock filter on both
//   engines); stmts and trips: what a visitor's page sends the database, raw_stmts and
//   raw_trips what the reads by hand send; allocs: the median of the operator new calls of a
//   visitor's timed work (the server's).
// - BM_Page/<engine>/<scope>/<move>: one move of the pager, timed as the server answers the
//   click (the event handled and its answer's bytes written; the browser's part left out),
//   in the whole catalogue (scope 0), with only items in stock (1), in the group of all but
//   twelve items (2) and for the search word "55" (3, about one name in twenty); move 0 the
//   first page (from the second), 1 the next page (page after page onward), 2 the last page
//   (from the first). x_raw: its median over that of a hand-written read of the same twelve
//   cards (one range of the offered items' index from the key, with their photos, no count),
//   each sample of it taken right after the page's on the same engine (target: within 3);
//   page: the page the next moves reached, so that the last moves read as far into the
//   catalogue as the first did not; stmts and trips: what a move sends the database (its
//   median), raw_stmts and raw_trips what the read by hand sends; allocs: the median of the
//   operator new calls of a move (the server's). The next pages are timed once their photos are in the
//   process's cache (a walk over them before): first_visit_median_ms is that walk's, each
//   photo decoded and scaled.
// - BM_SessionWithTwelvePhotos: what a visitor's session holds more on a page of twelve
//   photo cards (session_kib; under 2 MiB): the photos are scaled to the cards and shared.
// - BM_Visitors/<engine>: 200 visitors at once over HTTP, arriving within 2 s, each opening
//   the page and then paging every 2 s: p95 and the slowest page (target: p95 under 1 s on
//   SQLite), refused requests (none), heap per session, and the database connections the
//   sessions held (they share a pool while nobody has logged in); on PostgreSQL, its p95
//   over SQLite's of the same run (x_sqlite_p95; target: within 2; SQLite's runs first).
//   Each engine's run starts with no scaled photo in the process's cache, as a server just
//   started: on both, the first visitors of a page wait for its photos' one decode (with the
//   cache the earlier run left, the later engine's p95 would leave the decodes out).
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
#include "common/ScaledPictures.h"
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

// Where a visitor pages: the whole catalogue, only items in stock, one group, a search word.
enum TScope { kAll, kInStock, kGroup, kWord };
// The group of all but the twelve photo items, and a word in about one name in twenty.
constexpr int kPagedGroup = 3;
constexpr const char* kSearchWord = "55";

// The cards of a page read by hand: one range of the index of the items the shop offers,
// from the key onward (none: from the start) or backward (none: from the end), with each
// card's photo, twelve and one more to tell whether more follow; the rows read.
size_t CardsByHand(db::Connection& conn, TScope scope, const std::string* from = nullptr, bool backward = false) {
    const std::string key = conn.Engine() == db::EngineType::Postgres ? "i.Item_id COLLATE \"C\"" : "i.Item_id";
    std::string sql =
        "SELECT i.Item_id, i.Name_a, i.Name_e, i.Unit_id, i.WebSitePrice, i.WebSiteShotDesc, u.Name_a, u.Name_e, "
        "(SELECT p.Photo FROM Items_Photos p WHERE p.Item_ID = i.Item_id ORDER BY p.IMainPhoto DESC LIMIT 1) FROM "
        "Items i LEFT JOIN Items_units iu ON iu.Item_id = i.Item_id AND iu.Unit_id = i.Unit_id LEFT JOIN LUnit u ON "
        "u.Item_id = iu.Unit_id WHERE i.Visible_inWebPage <> 0 AND i.Is_asm = 0";
    db::Params values;
    if (scope == kInStock)
        sql +=
            " AND (SELECT SUM(s.Qty_in - s.Qty_out) FROM Items_stock s WHERE s.Store_id = 1 AND s.Item_id = "
            "i.Item_id) <> 0";
    if (scope == kGroup) {
        sql += " AND i.Group_id = ?";
        values.emplace_back(kPagedGroup);
    }
    if (scope == kWord) {
        sql += " AND (lower(i.Name_a) LIKE ? OR lower(i.Name_e) LIKE ?)";
        values.emplace_back("%" + std::string(kSearchWord) + "%");
        values.emplace_back("%" + std::string(kSearchWord) + "%");
    }
    if (from) {
        sql += " AND " + key + (backward ? " < ?" : " > ?");
        values.emplace_back(*from);
    }
    sql += " ORDER BY " + key + (backward ? " DESC" : "") + " LIMIT 13";
    return conn.Query(sql, values).RowCount();
}

// The shop's first page read by hand on one connection (the shared settings, the groups of
// the page's tree, the page of items the shop offers (no kit) and each card's photo); the
// number of cards. The shop counts its items once for all visitors, not on a visitor's page.
size_t FirstPageByHand(db::Connection& conn, bool stock) {
    const std::string where =
        std::string("Items.Visible_inWebPage <> 0 AND Items.Is_asm = 0") +
        (stock ? " AND (SELECT ROUND(SUM(s.Qty_in - s.Qty_out), 4) FROM Items_stock s WHERE s.Store_id = 1 AND "
                 "s.Item_id = Items.Item_id) <> 0"
               : "");
    conn.Query("SELECT Setting_id, User_ID, Setting_value FROM Settings WHERE User_ID IN (0, -1)");
    conn.Query("SELECT Group_id, Parent_id, Group_name, Group_name_e FROM IGroups ORDER BY Parent_id, Group_id");
    db::RecordSet page = conn.Query(
        "SELECT Items.*, LUnit.Name_a, LUnit.Name_e, Items_units.Price FROM Items LEFT JOIN Items_units ON "
        "Items.Item_id = Items_units.Item_id AND Items.Unit_id = Items_units.Unit_id LEFT JOIN LUnit ON "
        "Items_units.Unit_id = LUnit.Item_id WHERE " +
        where + " ORDER BY Items.Item_id" + (conn.Engine() == db::EngineType::Postgres ? " COLLATE \"C\"" : "") +
        " LIMIT 12");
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

// The same reads by hand: the shared settings, the groups, the page and each card's photo.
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

// A visitor on the scope's first page.
std::unique_ptr<ui::TUiTester> PagingVisitor(TScope scope) {
    std::unique_ptr<ui::TUiTester> t = Visitor(0);
    auto& form = dynamic_cast<TMainForm&>(*t->Session().MainForm());
    if (scope == kGroup) t->SelectNode(form.Tree, *form.Tree.FindData(Variant(kPagedGroup)));
    if (scope == kWord) {
        t->SetText(form.txtSearch, kSearchWord);
        t->Click(form.UniSpeedButton1);
    }
    return t;
}

enum TMove { kFirst, kNext, kLast };

void BM_Page(benchmark::State& state) {
    if (!Ready(state)) return;
    const db::ConnectParams& params = Databases().Params(EngineOf(state));
    const auto scope = TScope(state.range(1));
    const auto move = TMove(state.range(2));
    SetStockFilter(params, scope == kInStock);
    testing::ServeMainFormsOn(params);
    std::unique_ptr<ui::TUiTester> t = PagingVisitor(scope);
    std::unique_ptr<db::Connection> conn = db::Connection::Open(params);
    const int samples = bench::Sized(40, 3);
    std::vector<double> pages, raw, firstVisits, allocations;
    bench::TrafficSamples traffic, rawTraffic;
    int reached = 0;
    // The next pages are timed as the shop serves them once their photos are in the process's
    // cache; their first showing, which decodes and scales each photo, is reported apart.
    if (move == kNext) {
        // From no scaled photo, on either engine, whatever an earlier case left in the cache.
        TScaledPictures::Process().Clear();
        for (int i = 0; i < samples && ShopOf(*t).HasNextPage(); ++i) {
            std::string answer;
            firstVisits.push_back(bench::Timed([&] { answer = t->ServeClick(ShopOf(*t).btnNext); }));
            t->TakeAnswer(answer);
        }
        t->Click(ShopOf(*t).btnFirst);
    }
    for (auto _ : state) {
        for (int i = 0; i < samples; ++i) {
            TMasterLayOut* shop = &ShopOf(*t);
            // Where the move starts: the second page for the first, the first for the last.
            if (move == kFirst && !shop->HasPriorPage()) t->Click(shop->btnNext);
            if (move == kLast && shop->HasPriorPage()) t->Click(shop->btnFirst);
            if (move == kNext && !shop->HasNextPage()) t->Click(shop->btnFirst);
            const std::string lastCard = shop->Cards().back().ItemId;
            ui::TUniButton& button = move == kFirst ? shop->btnFirst : move == kNext ? shop->btnNext : shop->btnLast;
            std::string answer;
            // The hand-written read takes turns with the shop's move, before it and after it:
            // whichever runs second reads the very rows the first just brought into the caches.
            auto byHand = [&] {
                raw.push_back(rawTraffic.Timed(
                    *conn, [&] { CardsByHand(*conn, scope, move == kNext ? &lastCard : nullptr, move == kLast); }));
            };
            if (i % 2 == 0) byHand();
            const db::Traffic before = SentByThePool(params);
            const size_t allocated = testing::AllocationsOnThisThread();
            pages.push_back(bench::Timed([&] { answer = t->ServeClick(button); }));
            allocations.push_back(double(testing::AllocationsOnThisThread() - allocated));
            traffic.Add(SentByThePool(params) - before);
            t->TakeAnswer(answer);
            if (i % 2 == 1) byHand();
            if (ShopOf(*t).Cards().empty()) return state.SkipWithError("a page without cards");
            reached = std::max(reached, ShopOf(*t).Page() + 1);
        }
    }
    bench::ReportBesideRaw(state, pages, raw);
    traffic.Report(state);
    rawTraffic.Report(state, "raw_");
    std::sort(allocations.begin(), allocations.end());
    state.counters["allocs"] = allocations[allocations.size() / 2];
    if (!firstVisits.empty()) bench::Report(state, firstVisits, "first_visit_");
    state.counters["cards"] = double(ShopOf(*t).Cards().size());
    state.counters["page"] = reached;
}
BENCHMARK(BM_Page)
    ->ArgsProduct({{0, 1}, {kAll, kInStock, kGroup, kWord}, {kFirst, kNext, kLast}})
    ->ArgNames({"pg", "scope", "move"})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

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
        t->SelectNode(form.Tree, *form.Tree.FindData(Variant(7)));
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
    static double sqliteP95 = 0;
    if (!Ready(state)) return;
    const db::ConnectParams& params = Databases().Params(EngineOf(state));
    SetStockFilter(params, false);
    testing::ServeMainFormsOn(params);
    for (auto _ : state) {
        db::ConnectionPool::Process().CloseIdle();
        db::ConnectionPool::Process().SetLimits({.maxOpen = size_t(http::WebServerOptions{}.threads)});
        bench::ShopServer shop(Program().folder.path());
        TScaledPictures::Process().Clear();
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
    if (state.range(0) == 0)
        sqliteP95 = state.counters["p95_ms"];
    else if (sqliteP95 > 0)
        state.counters["x_sqlite_p95"] = state.counters["p95_ms"] / sqliteP95;
}
BENCHMARK(BM_Visitors)->Arg(0)->Arg(1)->ArgNames({"pg"})->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
