// The shop page's memory under anonymous visitors, over HTTP with the program's own session
// module: a catalogue whose first page shows twelve photos of 9.6 MB each.
//     build/bench/webshop/bench_webshop
// - BM_AnonymousVisitors/200: 200 visitors each open the page and fetch its pictures.
//   rss_growth_mib is what the process holds more once they are all open (it should stay
//   under 200 MB), kib_per_visitor the same per visitor, picture_kib a card's picture,
//   peak_rss_mib the process's peak; after_expiry_pct is the resident memory once the
//   sessions have expired, against the start (within 10 %). The start is a server that has
//   served one visitor whose session has expired.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>
#include <thread>

#include "platform/http/Client.h"
#include "platform/http/WebServer.h"
#include "platform/rtl/ProgramFolders.h"
#include "platform/ui/SessionHost.h"
#include "shell/MainForm.h"
#include "shell/MainModule.h"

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
        std::string pattern = (std::filesystem::temp_directory_path() / "tallyra-bench-shop-XXXXXX").string();
        if (!mkdtemp(pattern.data())) std::abort();
        root = pattern;
        std::filesystem::create_directories(root / "client");
        std::ofstream(root / "client" / "index.html") << "<title>%PAGE_TITLE%</title>";
        const std::string seed = std::string(TALLYRA_SHOP_SEED) + " --root " + root.string() + " --photos 12";
        if (std::system(seed.c_str()) != 0) std::abort();
        InitProgramFolders(root);
        RegisterTMainForm();
    }
    ~TShopFolder() {
        std::error_code ec;
        std::filesystem::remove_all(root, ec);
    }
    std::filesystem::path root;
};

// The program's server and session host, with sessions that expire after a second.
struct TShopServer {
    http::WebServer server;
    ui::TSessionHost host;
    std::thread serving;
    int port = 0;
    explicit TShopServer(const std::filesystem::path& root)
        : server([&] {
              http::WebServerOptions o;
              o.clientFolder = root / "client";
              o.host = "127.0.0.1";
              o.port = 0;
              return o;
          }()),
          host(
              server, [](ui::TSessionStart s) { return std::make_unique<TUniMainModule>(std::move(s)); },
              [&] {
                  ui::TSessionHostOptions h;
                  h.tempFolder = root / "temp";
                  h.timeout = std::chrono::seconds(1);
                  h.sweepInterval = std::chrono::seconds(1);
                  h.maxAnonymousPerAddress = h.maxAnonymousSessions;  // every visitor is on this machine
                  return h;
              }()) {
        if (server.Bind()) port = server.Port();
        serving = std::thread([this] { server.Serve(); });
        while (!server.IsRunning()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~TShopServer() {
        server.Stop();
        serving.join();
    }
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
        TShopServer shop(folder.root);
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

}  // namespace

BENCHMARK_MAIN();
