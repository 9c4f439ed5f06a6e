// Memory taken by pictures.
//     build/bench/pictures/bench_pictures
// The shop page under anonymous visitors, over HTTP with the program's own session module:
// a catalogue whose first page shows twelve photos of 9.6 MB each.
// - BM_AnonymousVisitors/200: 200 visitors each open the page and fetch its pictures.
//   rss_growth_mib is what the process holds more once they are all open (it should stay
//   under 200 MB), kib_per_visitor the same per visitor, picture_kib a card's picture,
//   peak_rss_mib the process's peak; after_expiry_pct is the resident memory once the
//   sessions have expired, against the start (within 10 %). The start is a server that has
//   served one visitor whose session has expired.
// - BM_LargePicturesAtOnce: six PNGs of 10,000 by 10,000 pixels (the size limit) decoded at
//   once, as six uploads would be; peak_growth_mib is the process's peak above what it held
//   before. /1 under the process's decode limits, /0 with no limit, for comparison.
#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <nlohmann/json.hpp>
#include <thread>

#include "../ShopServer.h"
#include "platform/http/Client.h"
#include "platform/http/WebServer.h"
#include "platform/image/Image.h"
#include "platform/rtl/ProgramFolders.h"
#include "platform/ui/SessionHost.h"
#include "shell/MainForm.h"
#include "shell/MainModule.h"
#include "testing/ProgramFolderScope.h"

using namespace tallyra;

namespace {

// VmRSS or VmHWM of this process, in bytes.
double Memory(const char* field) {
    std::ifstream in("/proc/self/status");
    for (std::string line; std::getline(in, line);)
        if (line.rfind(field, 0) == 0) return std::atof(line.c_str() + std::strlen(field) + 1) * 1024;
    return 0;
}

// A program folder with the seeded shop, removed at the end.
struct TShopFolder {
    TShopFolder() {
        std::filesystem::create_directories(program / "client");
        std::ofstream(program / "client" / "index.html") << "<title>%PAGE_TITLE%</title>";
        const std::string seed = std::string(TALLYRA_SHOP_SEED) + " --root " + root.string() + " --photos 12";
        if (std::system(seed.c_str()) != 0) std::abort();
        RegisterTMainForm();
    }
    tallyra::testing::ProgramFolderScope program;
    const std::filesystem::path& root = program.path();
};

// One visitor: the page, then every picture on it; the bytes of the last picture.
size_t Visit(http::Client& client) {
    auto start = client.Post("/ui/start", {{"X-Requested-With", "tallyra"}}, "{}", "application/json");
    if (!start || start->status != 200) return 0;
    std::string cookie = start->get_header_value("Set-Cookie");
    cookie = cookie.substr(0, cookie.find(';'));
    size_t bytes = 0;
    const nlohmann::json answer = nlohmann::json::parse(start->body);
    for (const auto& op : answer["ops"]) {
        if (op.value("t", "") != "image" || !op["p"].contains("src")) continue;
        auto picture = client.Get(op["p"]["src"].get<std::string>(), {{"Cookie", cookie}});
        if (picture && picture->status == 200) bytes = picture->body.size();
    }
    return bytes;
}

void BM_AnonymousVisitors(benchmark::State& state) {
    static TShopFolder folder;
    const int visitors = int(state.range(0));
    for (auto _ : state) {
        // Sessions that expire after a second.
        bench::ShopServer shop(folder.root, [](ui::TSessionHostOptions& h) {
            h.timeout = std::chrono::seconds(1);
            h.sweepInterval = std::chrono::seconds(1);
        });
        http::Client client("127.0.0.1", shop.port);
        // A server that has served its first visitor: the libraries, the database's schema
        // and the scaled photos are in memory, and that visitor's session has expired.
        Visit(client);
        while (shop.host.SessionCount() > 0) std::this_thread::sleep_for(std::chrono::milliseconds(100));
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        const double before = Memory("VmRSS:");
        size_t picture = 0;
        for (int i = 0; i < visitors; ++i) picture = Visit(client);
        const double open = Memory("VmRSS:");
        // The sweeper ends the idle sessions and hands their memory back.
        while (shop.host.SessionCount() > 0) std::this_thread::sleep_for(std::chrono::milliseconds(100));
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        const double after = Memory("VmRSS:");
        state.counters["rss_start_mib"] = before / (1 << 20);
        state.counters["rss_growth_mib"] = (open - before) / (1 << 20);
        state.counters["kib_per_visitor"] = (open - before) / 1024 / visitors;
        state.counters["picture_kib"] = double(picture) / 1024;
        state.counters["after_expiry_pct"] = 100.0 * (after - before) / before;
        state.counters["rss_after_expiry_mib"] = after / (1 << 20);
        state.counters["peak_rss_mib"] = Memory("VmHWM:") / (1 << 20);
    }
}
BENCHMARK(BM_AnonymousVisitors)->Arg(200)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

// A PNG of side by side pixels, RGBA, all white: a few hundred kilobytes that decode to
// side * side * 4 bytes.
std::vector<std::uint8_t> LargePng(int side) {
    std::vector<std::uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    auto chunk = [&](const char* type, const std::vector<std::uint8_t>& data) {
        const uint32_t length = htonl(uint32_t(data.size()));
        png.insert(png.end(), reinterpret_cast<const std::uint8_t*>(&length),
                   reinterpret_cast<const std::uint8_t*>(&length) + 4);
        const size_t start = png.size();
        png.insert(png.end(), type, type + 4);
        png.insert(png.end(), data.begin(), data.end());
        const uint32_t crc = htonl(uint32_t(crc32(0, png.data() + start, uInt(png.size() - start))));
        png.insert(png.end(), reinterpret_cast<const std::uint8_t*>(&crc),
                   reinterpret_cast<const std::uint8_t*>(&crc) + 4);
    };
    const uint32_t size = htonl(uint32_t(side));
    std::vector<std::uint8_t> header(13, 0);
    std::memcpy(header.data(), &size, 4);
    std::memcpy(header.data() + 4, &size, 4);
    header[8] = 8, header[9] = 6;
    chunk("IHDR", header);
    std::vector<std::uint8_t> row(size_t(side) * 4 + 1, 0xFF), compressed(1 << 20);
    row[0] = 0;  // no filter
    z_stream z{};
    deflateInit(&z, 9);
    std::vector<std::uint8_t> idat;
    for (int y = 0; y < side; ++y) {
        z.next_in = row.data();
        z.avail_in = uInt(row.size());
        do {
            z.next_out = compressed.data();
            z.avail_out = uInt(compressed.size());
            deflate(&z, y + 1 == side ? Z_FINISH : Z_NO_FLUSH);
            idat.insert(idat.end(), compressed.data(), z.next_out);
        } while (z.avail_out == 0);
    }
    deflateEnd(&z);
    chunk("IDAT", idat);
    chunk("IEND", {});
    return png;
}

void BM_LargePicturesAtOnce(benchmark::State& state) {
    const image::DecodeLimits saved = image::GetDecodeLimits();
    if (state.range(0) == 0) image::SetDecodeLimits({.atOnce = 64, .pixels = int64_t(1) << 40});
    const std::vector<std::uint8_t> png = LargePng(10000);
    for (auto _ : state) {
        const double before = Memory("VmRSS:");
        std::atomic<int> decoded{0}, refused{0};
        std::vector<std::thread> uploads;
        for (int i = 0; i < 6; ++i)
            uploads.emplace_back([&] {
                try {
                    if (image::Decode(png).width == 10000) ++decoded;
                } catch (const image::ImageError&) {
                    ++refused;
                }
            });
        for (auto& t : uploads) t.join();
        state.counters["decoded"] = decoded.load();
        state.counters["refused"] = refused.load();
        state.counters["peak_growth_mib"] = (Memory("VmHWM:") - before) / (1 << 20);
    }
    image::SetDecodeLimits(saved);
}
BENCHMARK(BM_LargePicturesAtOnce)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
