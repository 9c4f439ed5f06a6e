// The item picker over 300,000 items (two units, a barcode and stock in two stores each), on each engine: from
// the opening event to the first window sorted by name, a type-ahead search's first
// window, the barcode and code lookups, and the memory the open picker holds. Each case
// runs through the picker (or the layer) and as raw SQL on the same connection. The items
// screen on the same items: opening on the first item, and one move to the next or prior
// item with its lists.
//
//     build/bench/masterdata/bench_masterdata                      SQLite only
//     TALLYRA_PG="host=... user=... dbname=postgres" build/bench/masterdata/bench_masterdata
//
// Percentiles: every case runs in 20 repetitions and reports mean, median and p95.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "../BenchDatabases.h"
#include "../BenchSession.h"
#include "../Percentiles.h"
#include "../SmallForm.h"
#include "lib/SearchText.h"
#include "masterdata/Item_Edit.h"
#include "masterdata/Pickers.h"
#include "platform/db/Transaction.h"
#include "platform/ui/UiTester.h"
#include "schema/SchemaCreation.h"
#include "shell/MainModule.h"

using namespace tallyra;

namespace {

const int kItems = bench::Sized(300000, 3000);

// The items, their units and barcodes made by the database itself.
void Fill(db::Connection& conn) {
    schema::CreateSchema(conn);
    db::TransactionGuard unit(conn);
    conn.Execute("INSERT INTO LUnit (Item_id, Name_a, Name_e) VALUES (1, 'حبة', 'Piece'), (2, 'كرتون', 'Carton')");
    const bool pg = conn.Engine() == db::EngineType::Postgres;
    const std::string numbers = bench::NumbersSql(pg, kItems);
    const std::string code = bench::CodeSql(pg, "I", "i", 6);
    conn.Execute("INSERT INTO Items (Item_id, Name_a, Name_e, Unit_id, Location) SELECT " + code +
                 ", 'صنف رقم ' || i, 'Item number ' || i, 1, 'A' FROM (" + numbers + ") q");
    conn.Execute("INSERT INTO Items_units (Item_id, Unit_id, Qty, Cost, Price) SELECT Item_id, 1, 1, 1, 2 FROM Items");
    conn.Execute(
        "INSERT INTO Items_units (Item_id, Unit_id, Qty, Cost, Price) SELECT Item_id, 2, 12, 12, 24 FROM Items");
    conn.Execute("INSERT INTO Items_Barcode (Item_ID, BarCode) SELECT Item_id, 'B' || Item_id FROM Items");
    // Stock in two stores: the items screen asks whether the shown item is in use.
    conn.Execute("INSERT INTO Items_stock (Store_id, Item_id, Qty_in) SELECT 1, Item_id, 10 FROM Items");
    conn.Execute("INSERT INTO Items_stock (Store_id, Item_id, Qty_in) SELECT 2, Item_id, 5 FROM Items");
    unit.Commit();
    conn.ExecuteDirect(pg ? "ANALYZE" : "ANALYZE");
}

struct Engine {
    db::ConnectParams params;
    std::string pgAdmin, pgName;
    std::filesystem::path sqliteFile;
};

using Session = bench::BenchSession;

std::vector<std::unique_ptr<Engine>>& Engines() {
    static std::vector<std::unique_ptr<Engine>> engines = [] {
        std::vector<std::unique_ptr<Engine>> list;
        auto file = std::make_unique<Engine>();
        file->sqliteFile = std::filesystem::temp_directory_path() / (bench::RunName("tallyra-md") + ".db");
        file->params = db::ConnectParams::Sqlite(file->sqliteFile.string());
        Fill(*db::Connection::Open(file->params));
        list.push_back(std::move(file));
        if (const char* pg = std::getenv("TALLYRA_PG")) {
            auto server = std::make_unique<Engine>();
            server->pgAdmin = pg;
            server->pgName = bench::RunName("tallyra_mdbench");
            std::replace(server->pgName.begin(), server->pgName.end(), '-', '_');
            db::ConnectParams admin = db::ConnectParams::PostgresFromKeywordString(pg);
            db::Connection::Open(admin)->ExecuteDirect("CREATE DATABASE " + server->pgName);
            server->params = admin;
            server->params.SetKeyword("dbname", server->pgName);
            Fill(*db::Connection::Open(server->params));
            list.push_back(std::move(server));
        }
        return list;
    }();
    return engines;
}

void DropDatabases() {
    for (auto& e : Engines()) {
        for (const char* suffix : {"", "-wal", "-shm"})
            if (!e->sqliteFile.empty()) std::filesystem::remove(e->sqliteFile.string() + suffix);
        if (!e->pgName.empty()) {
            try {
                db::Connection::Open(db::ConnectParams::PostgresFromKeywordString(e->pgAdmin))
                    ->ExecuteDirect("DROP DATABASE IF EXISTS " + e->pgName + " WITH (FORCE)");
            } catch (const std::exception& ex) {
                std::fprintf(stderr, "could not drop %s: %s\n", e->pgName.c_str(), ex.what());
            }
        }
    }
}

// The i-th of a spread of texts: a prefix and a number of 1 to Count.
std::string Spread(const char* format, int i, int count) {
    char text[32];
    std::snprintf(text, sizeof text, format, 1 + (i * 7919) % count);
    return text;
}

Engine* EngineOf(const benchmark::State& state) {
    auto& engines = Engines();
    return size_t(state.range(0)) < engines.size() ? engines[size_t(state.range(0))].get() : nullptr;
}

// Opening event to the first window, sorted by name over every item.
void BM_ItemPickerOpenSortedByName(benchmark::State& state) {
    Engine* engine = EngineOf(state);
    if (!engine) return state.SkipWithError("no such engine here");
    Session s(engine->params);
    size_t held = 0;
    for (auto _ : state) {
        TUniFormSelectItem* picker = nullptr;
        s.tester.Run([&] {
            ShowSelectItem({}, 0);
            picker = &s.module.Form<TUniFormSelectItem>();
        });
        s.tester.Click(picker->mName);
        auto rows = s.tester.Rows(picker->G, 0, 40);
        benchmark::DoNotOptimize(rows);
        held = picker->List.RowsHeld();
        if (picker->List.RecordCount() != kItems) state.SkipWithError("the list is not every item");
        s.tester.Key(*picker, "Escape");
    }
    state.counters["rows_held"] = double(held);
}

void BM_ItemPickerSortedByNameRawSql(benchmark::State& state) {
    Engine* engine = EngineOf(state);
    if (!engine) return state.SkipWithError("no such engine here");
    auto conn = db::Connection::Open(engine->params);
    const std::string select = "Select Item_id, Name_a, Name_e, Location From Items";
    const std::string order = SearchOrderExpression(conn->Engine(), "Name_e") + ", Item_id";
    for (auto _ : state) {
        auto n = conn->Scalar("Select Count(*) From (" + select + ") counted");
        auto rows = conn->Query(select + " Order By " + order + " Limit 200 Offset 0");
        benchmark::DoNotOptimize(n);
        benchmark::DoNotOptimize(rows);
    }
}

// A type-ahead search's first window (the open picker, one typed text per run).
void BM_ItemPickerTypeAhead(benchmark::State& state) {
    Engine* engine = EngineOf(state);
    if (!engine) return state.SkipWithError("no such engine here");
    Session s(engine->params);
    TUniFormSelectItem* picker = nullptr;
    s.tester.Run([&] {
        ShowSelectItem({}, 0);
        picker = &s.module.Form<TUniFormSelectItem>();
    });
    int i = 0;
    for (auto _ : state) {
        s.tester.SetText(picker->xName, Spread("item number %d", i++, 299));
        s.tester.Change(picker->xName);
        auto rows = s.tester.Rows(picker->G, 0, 40);
        benchmark::DoNotOptimize(rows);
    }
}

void BM_ItemPickerTypeAheadRawSql(benchmark::State& state) {
    Engine* engine = EngineOf(state);
    if (!engine) return state.SkipWithError("no such engine here");
    auto conn = db::Connection::Open(engine->params);
    int i = 0;
    for (auto _ : state) {
        db::Params values;
        std::string where = SearchPrefixCondition(conn->Engine(), "Name_e", Spread("item number %d", i++, 299), values);
        std::string select = "Select Item_id, Name_a, Name_e, Location From Items Where " + where;
        auto n = conn->Scalar("Select Count(*) From (" + select + ") counted", values);
        auto rows = conn->Query(
            select + " Order By " + SearchOrderExpression(conn->Engine(), "Name_e") + ", Item_id Limit 200 Offset 0",
            values);
        benchmark::DoNotOptimize(n);
        benchmark::DoNotOptimize(rows);
    }
}

// The barcode lookup a scanner makes (letter case ignored) and the code lookup.
void BM_BarcodeLookup(benchmark::State& state) {
    Engine* engine = EngineOf(state);
    if (!engine) return state.SkipWithError("no such engine here");
    auto conn = db::Connection::Open(engine->params);
    int i = 0;
    for (auto _ : state) {
        db::Params values;
        std::string where = SameKeyCondition("BarCode", Spread("bi%06d", i++, kItems), values);
        auto item = conn->Scalar("Select Item_ID From Items_Barcode Where " + where, values);
        if (item.IsNothing()) state.SkipWithError("barcode not found");
    }
}

void BM_CodeLookup(benchmark::State& state) {
    Engine* engine = EngineOf(state);
    if (!engine) return state.SkipWithError("no such engine here");
    auto conn = db::Connection::Open(engine->params);
    int i = 0;
    for (auto _ : state) {
        auto row = conn->Query("Select Item_id, Name_a, Name_e, Unit_id From Items Where Item_id = ?",
                               {Spread("I%06d", i++, kItems)});
        if (row.Empty()) state.SkipWithError("code not found");
    }
}

// The items screen from the opening event to its first item with every list read.
void BM_ItemEditOpen(benchmark::State& state) {
    Engine* engine = EngineOf(state);
    if (!engine) return state.SkipWithError("no such engine here");
    Session s(engine->params);
    for (auto _ : state) {
        TItemEdit* form = nullptr;
        s.tester.Run([&] {
            form = &s.module.Form<TItemEdit>();
            form->Show();
        });
        if (form->CurrentCode() != "I000001" || form->db2.ds.RecordCount() != 2)
            state.SkipWithError("the screen did not show the first item");
        state.PauseTiming();
        s.tester.CloseForm(*form);
        state.ResumeTiming();
    }
}

// One move (next, then prior, alternately) with the item's lists.
void BM_ItemEditNextPrior(benchmark::State& state) {
    Engine* engine = EngineOf(state);
    if (!engine) return state.SkipWithError("no such engine here");
    Session s(engine->params);
    // The item in the middle of the catalogue and the one after it.
    char middle[16], after[16];
    std::snprintf(middle, sizeof middle, "I%06d", kItems / 2);
    std::snprintf(after, sizeof after, "I%06d", kItems / 2 + 1);
    TItemEdit* form = nullptr;
    s.tester.Run([&] {
        form = &s.module.Form<TItemEdit>();
        form->Show();
        form->LocateItem(middle);
    });
    bool next = true;
    for (auto _ : state) {
        s.tester.Click(next ? form->btnNext : form->btnPrior);
        next = !next;
    }
    if (form->CurrentCode() != middle && form->CurrentCode() != after) state.SkipWithError("moved elsewhere");
}

void OnEachEngine(benchmark::internal::Benchmark* b) {
    b->ArgName("engine")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Repetitions(bench::Sized(20, 1))->ComputeStatistics("p95", bench::P95);
}

}  // namespace

BENCHMARK(BM_ItemPickerOpenSortedByName)->Apply(OnEachEngine)->Iterations(1);
BENCHMARK(BM_ItemPickerSortedByNameRawSql)->Apply(OnEachEngine)->Iterations(1);
BENCHMARK(BM_ItemPickerTypeAhead)->Apply(OnEachEngine)->Iterations(5);
BENCHMARK(BM_ItemPickerTypeAheadRawSql)->Apply(OnEachEngine)->Iterations(5);
BENCHMARK(BM_BarcodeLookup)->Apply(OnEachEngine)->Iterations(50);
BENCHMARK(BM_CodeLookup)->Apply(OnEachEngine)->Iterations(50);
BENCHMARK(BM_ItemEditOpen)->Apply(OnEachEngine)->Iterations(1);
BENCHMARK(BM_ItemEditNextPrior)->Apply(OnEachEngine)->Iterations(1);

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    Engines();  // the databases first, outside every timing
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    DropDatabases();
    return 0;
}
