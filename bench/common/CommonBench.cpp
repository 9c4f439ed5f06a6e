// Shared services under load.
//
// The block compressor against raw zlib on the same 35,840-byte blocks of the same data
// in the same run: compression and restore in MB/s (bytes of the plain document per
// second). The block framing should cost little beside zlib itself.
//
// The department tree from its table: 1,000 to 10,000 rows, read, built and shown in a
// session; the time should grow linearly with the rows.
//
//     build/bench/common/bench_common
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "common/BlockCompressor.h"
#include "common/CustodyTrees.h"
#include "common/SessionServices.h"
#include "lib/Tx11AdoConnection.h"
#include "platform/db/Transaction.h"
#include "platform/ui/Tree.h"
#include "platform/ui/UiTester.h"
#include "testing/TempDir.h"

using namespace tallyra;

namespace {

constexpr size_t kDocument = 4 * 1024 * 1024;

// Text-like data: words from a small vocabulary with some random noise, so zlib has work
// of the kind stored documents give it.
const std::string& Document() {
    static const std::string doc = [] {
        std::mt19937 gen(42);
        const char* words[] = {"invoice ", "store ", "batch ", "expiry ", "1250.00 ", "ledger ", "صنف ", "\n"};
        std::string s;
        while (s.size() < kDocument) {
            s += words[gen() % 8];
            if (gen() % 16 == 0) s += char(gen());
        }
        s.resize(kDocument);
        return s;
    }();
    return doc;
}

void BM_RawZlibCompress(benchmark::State& state) {
    const std::string& doc = Document();
    std::vector<uint8_t> out(compressBound(TDGCompressor::kBlockSize));
    for (auto _ : state) {
        for (size_t at = 0; at < doc.size(); at += TDGCompressor::kBlockSize) {
            uLongf len = uLongf(out.size());
            size_t n = std::min<size_t>(TDGCompressor::kBlockSize, doc.size() - at);
            compress2(out.data(), &len, reinterpret_cast<const Bytef*>(doc.data() + at), uLong(n),
                      Z_DEFAULT_COMPRESSION);
            benchmark::DoNotOptimize(len);
        }
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(doc.size()));
}

void BM_BlockCompress(benchmark::State& state) {
    const std::string& doc = Document();
    for (auto _ : state) {
        std::istringstream in(doc);
        std::ostringstream out;
        TDGCompressor().CompressStream(in, out);
        benchmark::DoNotOptimize(out.tellp());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(doc.size()));
}

// Where restored bytes go when only the restoring is measured (raw zlib writes nowhere
// either).
struct Discard : std::streambuf {
    std::streamsize xsputn(const char*, std::streamsize n) override { return n; }
    int overflow(int c) override { return c; }
};

// The stored blocks of the document, made once for both restore cases.
struct Stored {
    std::string file;
    std::vector<std::pair<size_t, size_t>> blocks;  // offset and size of each block's data
};
const Stored& StoredDocument() {
    static const Stored stored = [] {
        Stored s;
        std::istringstream in(Document());
        std::ostringstream out;
        TDGCompressor().CompressStream(in, out);
        s.file = out.str();
        for (size_t at = 0; at + 8 <= s.file.size();) {
            uint32_t size = 0;
            for (int i = 0; i < 4; ++i) size |= uint32_t(uint8_t(s.file[at + 4 + i])) << (8 * i);
            s.blocks.emplace_back(at + 8, size);
            at += 8 + size;
        }
        return s;
    }();
    return stored;
}

void BM_RawZlibRestore(benchmark::State& state) {
    const Stored& s = StoredDocument();
    std::vector<uint8_t> out(TDGCompressor::kBlockSize);
    for (auto _ : state) {
        for (auto [offset, size] : s.blocks) {
            uLongf len = uLongf(out.size());
            uncompress(out.data(), &len, reinterpret_cast<const Bytef*>(s.file.data() + offset), uLong(size));
            benchmark::DoNotOptimize(len);
        }
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(Document().size()));
}

void BM_BlockRestore(benchmark::State& state) {
    const Stored& s = StoredDocument();
    for (auto _ : state) {
        std::istringstream in(s.file);
        Discard sink;
        std::ostream out(&sink);
        TDGCompressor().DecompressStream(in, out);
        benchmark::DoNotOptimize(out.good());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(Document().size()));
}

struct TBenchSession : ui::TUniSession, TSessionServices {
    TBenchSession(ui::TSessionStart s, Tx11AdoConnection& c) : TUniSession(std::move(s)), conn(c) {}
    Tx11AdoConnection& SessionConnection() override { return conn; }
    int32_t SessionStoreId() const override { return 0; }
    Tx11AdoConnection& conn;
};

struct TTreeForm : ui::TUniForm {
    explicit TTreeForm(ui::TUniSession& s) : TUniForm(s, "TreeForm") {}
    ui::TUniTreeView tree{*this, "tree"};
};

// Departments ten to a parent, listed children first so every parent comes late.
void BM_LoadFirmsTree(benchmark::State& state) {
    const int rows = int(state.range(0));
    tallyra::testing::TempDir dir;
    Tx11AdoConnection conn;
    conn.SetConnectParams(db::ConnectParams::Sqlite((dir / "bench.db").string()));
    conn.Open();
    conn.Db().ExecuteDirect(
        "CREATE TABLE Firms (Firm_ID NUMERIC, Parent_id NUMERIC, Desc_Name_a VARCHAR(50), "
        "Desc_Name_e VARCHAR(50))");
    {
        db::TransactionGuard unit(conn.Db());
        for (int id = rows; id >= 1; --id)
            conn.Db().Execute("INSERT INTO Firms VALUES (?, ?, ?, ?)",
                              {id, id <= 10 ? 0 : id / 10, "قسم " + std::to_string(id), "Dept " + std::to_string(id)});
        unit.Commit();
    }
    ui::TUiTester t(std::make_unique<TBenchSession>(ui::TSessionStart{"127.0.0.1", dir / "cache"}, conn));
    auto& form = t.Open<TTreeForm>();
    for (auto _ : state) {
        size_t placed = 0;
        t.Run([&] { placed = LoadFirmsTree(form, form.tree).size(); });
        benchmark::DoNotOptimize(placed);
    }
    state.SetComplexityN(rows);
}

}  // namespace

BENCHMARK(BM_LoadFirmsTree)->Arg(1000)->Arg(2500)->Arg(5000)->Arg(10000)->Unit(benchmark::kMillisecond)->Complexity();
BENCHMARK(BM_RawZlibCompress)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BlockCompress)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RawZlibRestore)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BlockRestore)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
