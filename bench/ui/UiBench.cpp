// Events per second of the widget layer, in-process (the event cycle and its answer) and
// over HTTP (with the session host, cookie and token), for one session and for 50 sessions
// at once; the answer's size is reported as answer_bytes.
//     build/bench/ui/bench_ui
#include <benchmark/benchmark.h>

#include <atomic>
#include <fstream>
#include <mutex>
#include <nlohmann/json.hpp>
#include <thread>

#include "../BenchDatabases.h"
#include "platform/http/Client.h"
#include "platform/ui/DataSource.h"
#include "platform/ui/SessionHost.h"
#include "platform/ui/UiTester.h"

using namespace tallyra;
using namespace tallyra::ui;

namespace {

// A typical data-entry screen: a header of edits and labels, a line grid, buttons.
class TInvoiceForm : public TUniForm {
public:
    // Members are built in declaration order before this body runs, so the panel, the grid and the
    // widgets inside the panel already exist when it configures them.
    explicit TInvoiceForm(TUniSession& s) : TUniForm(s, "Invoice") {
        SetClientSize(900, 600);
        pnlTop.Align = alTop;
        pnlTop.Height = 90;
        for (int i = 0; i < 12; ++i) {
            auto& e = pnlTop.Add<TUniEdit>("edt" + std::to_string(i));
            // Six edits to a row: i = 7 lands in column 1, row 1, at x = 148, y = 48. Its label
            // shares the x and starts 26 lower, just under the 24-high edit.
            e.SetBounds(8 + (i % 6) * 140, 8 + (i / 6) * 40, 130, 24);
            auto& l = pnlTop.Add<TUniLabel>("lbl" + std::to_string(i));
            l.SetBounds(8 + (i % 6) * 140, 34 + (i / 6) * 40, 130, 18);
        }
        data.SetFields({"Item_id", "Name", "Qty", "Price", "Total"});
        for (int i = 0; i < 1000; ++i)
            data.AppendRow({Variant(i + 1), Variant("Item " + std::to_string(i)), Variant(1.0), Variant(2.5), Variant(2.5)});
        grid.Align = alClient;
        grid.SetDataSource(&data);
        for (auto* f : {"Item_id", "Name", "Qty", "Price", "Total"}) grid.AddColumn(f, f, 90);
        grid.ShowFooter = true;
        btnPost.Caption = "Post";
        // The handler captures the form itself, so the form must stay at one address while the
        // button can fire. Each click changes both the label and the footer, so no iteration
        // merely repeats the last one's output; the third click writes "Total: 7.500000".
        btnPost.OnClick = [this] {
            ++posts;
            lblTotal.Caption = "Total: " + std::to_string(posts * 2.5);
            grid.SetFooter(4, std::to_string(posts));
        };
    }
    int posts = 0;
    // Declared before the grid, which is handed its address, so it is destroyed after the grid.
    TMemoryDataSource data;
    // Must stay above the button, label and edit below, which take it as their parent on
    // construction.
    TUniPanel pnlTop{*this, "pnlTop"};
    TUniDBGrid grid{*this, "grid"};
    TUniButton btnPost{pnlTop, "btnPost"};
    TUniLabel lblTotal{pnlTop, "lblTotal"};
    TUniEdit edtQty{pnlTop, "edtQty"};
};

struct TBenchSession : TUniSession {
    using TUniSession::TUniSession;
    std::unique_ptr<TUniForm> CreateMainForm() override { return std::make_unique<TInvoiceForm>(*this); }
};

std::filesystem::path TempRoot() {
    // The initialiser runs once even when many benchmark threads arrive together, so all of them
    // share one folder.
    static std::filesystem::path root = [] {
        const auto p = bench::RunFolder("tallyra-bench-ui");
        std::filesystem::create_directories(p / "client");
        std::ofstream(p / "client" / "index.html") << "<title>%PAGE_TITLE%</title>";
        return p;
    }();
    return root;
}

// One event: the user typed a quantity and clicked Post.
void BM_EventInProcess(benchmark::State& state) {
    // Each benchmark thread drives its own session with its own folder (s0, s1, ...), so the
    // threads share no form.
    TUiTester t(std::make_unique<TBenchSession>(TSessionStart{"127.0.0.1", TempRoot() / ("s" + std::to_string(state.thread_index()))}));
    auto& form = dynamic_cast<TInvoiceForm&>(*t.Session().MainForm());
    // Done ahead of the loop, so its cost stays out of the timing.
    t.Rows(form.grid, 0, 40);
    int i = 0;
    size_t bytes = 0;
    for (auto _ : state) {
        t.SetText(form.edtQty, std::to_string(++i));
        t.Click(form.btnPost);
        // Overwritten on every pass, so the counter reports the size of the last answer, not a
        // mean over iterations.
        bytes = t.LastAnswer().size();
    }
    state.SetItemsProcessed(state.iterations());
    // Counters are summed over threads; kAvgThreads divides by their number, otherwise 50 threads
    // would show about 50 times one answer's size.
    state.counters["answer_bytes"] = benchmark::Counter(double(bytes), benchmark::Counter::kAvgThreads);
}
BENCHMARK(BM_EventInProcess)->Threads(1)->Threads(50)->UseRealTime();

// The same over HTTP: JSON request, cookie, token, session lock, answer.
struct THttpFixture {
    // The host is built on the server, so the server must be declared first; it is then also
    // destroyed last.
    http::WebServer server;
    TSessionHost host;
    std::thread serving;
    int port = 0;
    THttpFixture()
        : server([] {
              http::WebServerOptions o;
              o.clientFolder = TempRoot() / "client";
              // The program's own pool size: a connection holds a thread only while its
              // handler runs, so fifty clients need no fifty threads.
              o.host = "127.0.0.1";
              // Port 0 lets the system pick a free one; the real number is read back after Bind.
              o.port = 0;
              return o;
          }()),
          host(server, [](TSessionStart s) { return std::make_unique<TBenchSession>(std::move(s)); },
               [] {
                   TSessionHostOptions h;
                   h.tempFolder = TempRoot() / "temp";
                   h.maxAnonymousPerAddress = h.maxAnonymousSessions;  // every client is on this machine
                   return h;
               }()) {
        if (server.Bind()) port = server.Port();
        serving = std::thread([this] { server.Serve(); });
        while (!server.IsRunning()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~THttpFixture() {
        // Stopping comes first because join waits for Serve to return, and destroying a thread
        // that is still joinable would end the program.
        server.Stop();
        serving.join();
    }
};

THttpFixture& Http() {
    // Built on the first call and shared by every client thread and by both thread counts; it
    // lives until the program exits.
    static THttpFixture fixture;
    return fixture;
}

void BM_EventOverHttp(benchmark::State& state) {
    http::Client client("127.0.0.1", Http().port);
    // Fifty connections at once may overflow the listen queue; a browser retries too.
    auto res = client.Post("/ui/start", {{"X-Requested-With", "tallyra"}}, "{}", "application/json");
    // Up to 50 further tries, 20 ms apart, so a client pauses for about one second in total before
    // giving up.
    for (int attempt = 0; attempt < 50 && !(res && res->status == 200); ++attempt) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        res = client.Post("/ui/start", {{"X-Requested-With", "tallyra"}}, "{}", "application/json");
    }
    if (!res || res->status != 200) {
        state.SkipWithError("no session");
        return;
    }
    std::string cookie = res->get_header_value("Set-Cookie");
    // Keeps only the name=value pair: "a=b; Path=/" becomes "a=b". Without a semicolon the whole
    // header is kept.
    cookie = cookie.substr(0, cookie.find(';'));
    auto start = nlohmann::json::parse(res->body);
    std::string token = start["token"];
    int post = 0, qty = 0;
    // Widget ids are assigned by the session, so the two needed are found by name among the "new"
    // operations of the start answer. The names must match those given in TInvoiceForm.
    for (auto& op : start["ops"]) {
        if (op["op"] != "new") continue;
        std::string name = op["p"].value("name", "");
        if (name == "btnPost") post = op["id"];
        if (name == "edtQty") qty = op["id"];
    }
    http::Headers headers{{"X-Requested-With", "tallyra"}, {"X-Tallyra-Token", token}, {"Cookie", cookie}};
    int64_t seq = 0;
    size_t bytes = 0;
    for (auto _ : state) {
        ++seq;
        // With ids 7 for the edit and 9 for the button, the third event is
        // {"seq":3,"values":{"7":{"text":"3"}},"ev":{"id":9,"type":"click"}}. The typed value and
        // the click travel in one request.
        nlohmann::json body = {{"seq", seq},
                               {"values", {{std::to_string(qty), {{"text", std::to_string(seq)}}}}},
                               {"ev", {{"id", post}, {"type", "click"}}}};
        auto r = client.Post("/ui/event", headers, body.dump(), "application/json");
        // Only a missing response is retried, with the same body and so the same seq; a status
        // other than 200 ends the run.
        if (!r) r = client.Post("/ui/event", headers, body.dump(), "application/json");  // a retry is answered once
        if (!r || r->status != 200) {
            state.SkipWithError("event refused");
            // SkipWithError does not leave the loop by itself.
            break;
        }
        bytes = r->body.size();
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["answer_bytes"] = benchmark::Counter(double(bytes), benchmark::Counter::kAvgThreads);
}
BENCHMARK(BM_EventOverHttp)->Threads(1)->Threads(50)->UseRealTime();

// The first answer of a session: every widget of the screen.
void BM_StartAnswer(benchmark::State& state) {
    size_t bytes = 0;
    for (auto _ : state) {
        // Session, form and its 1000 rows are created and destroyed inside the timed loop, so the
        // time covers far more than producing the answer.
        TUiTester t(std::make_unique<TBenchSession>(TSessionStart{"127.0.0.1", TempRoot() / "start"}));
        bytes = t.LastAnswer().size();
    }
    state.counters["answer_bytes"] = benchmark::Counter(double(bytes), benchmark::Counter::kAvgThreads);
}
BENCHMARK(BM_StartAnswer);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::error_code ec;
    // The error_code overload keeps a failed removal from throwing, and the result is ignored, so
    // cleanup cannot change the exit code.
    std::filesystem::remove_all(TempRoot(), ec);
    return 0;
}
