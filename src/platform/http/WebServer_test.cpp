#include "platform/http/WebServer.h"

#include <gtest/gtest.h>

#include <fstream>
#include <atomic>
#include <future>
#include <thread>

#include "platform/http/Client.h"

#include "testing/TempDir.h"

using tallyra::http::ResolveStaticPath;

TEST(ResolveStaticPath, KeepsToTheClientFolder) {
    tallyra::testing::TempDir dir;
    std::filesystem::create_directories(dir / "client/imgs");
    std::ofstream(dir / "client/app.js") << "x";
    std::ofstream(dir / "client/imgs/a.png") << "x";
    std::ofstream(dir / "secret.ini") << "x";
    auto root = dir / "client";
    EXPECT_EQ(ResolveStaticPath(root, "/app.js").filename(), "app.js");
    EXPECT_EQ(ResolveStaticPath(root, "/imgs/a.png").filename(), "a.png");
    for (const char* bad : {"/../secret.ini", "/imgs/../../secret.ini", "/", "/imgs", "/imgs/", "app.js",
                            "/.hidden", "/imgs\\..\\..\\secret.ini", "//etc/passwd", "/missing.js"})
        EXPECT_TRUE(ResolveStaticPath(root, bad).empty()) << bad;
}

using tallyra::http::HostAllowed;
using tallyra::http::HostRule;

TEST(HostAllowed, OnlyTheServersOwnNames) {
    HostRule rule{"shopserver", {"shop.example", "back.example"}};
    struct Case {
        const char* host;
        bool allowed;
    } cases[] = {
        {"127.0.0.1:8077", true},      {"10.1.2.3", true},           {"[::1]:8077", true},
        {"[fe80::1]", true},           {"localhost:8077", true},     {"LOCALHOST", true},
        {"localhost.", true},          {"shopserver:8077", true},    {"ShopServer", true},
        {"shop.example", true},        {"back.example:443", true},   {"evil.example:8077", false},
        {"127.0.0.1.evil.example", false}, {"localhost.evil.example", false}, {"shop.example.evil", false},
        {"", false},                   {"shop.example:", false},     {"shop.example:80x", false},
        {"[::1", false},               {"[shop.example]", false},    {"::1", false},
    };
    for (const Case& c : cases) EXPECT_EQ(HostAllowed(c.host, rule), c.allowed) << c.host;
    EXPECT_FALSE(HostAllowed("shopserver", HostRule{}));
}

namespace {

struct LiveServer : ::testing::Test {
    virtual void Configure(tallyra::http::WebServerOptions&) {}
    virtual void AddRoutes(tallyra::http::WebServer&) {}
    tallyra::testing::TempDir dir;
    std::unique_ptr<tallyra::http::WebServer> server;
    std::thread serving;
    int port = 0;
    void SetUp() override {
        std::filesystem::create_directories(dir / "client");
        std::ofstream(dir / "client/index.html") << "<title>%PAGE_TITLE%</title>";
        std::ofstream(dir / "client/app.js") << std::string(8192, 'x');
        tallyra::http::WebServerOptions o;
        o.clientFolder = dir / "client";
        o.host = "127.0.0.1";
        o.port = 0;
        o.threads = 2;
        Configure(o);
        server = std::make_unique<tallyra::http::WebServer>(o);
        server->Post("/echo", [](const tallyra::http::Request& q, tallyra::http::Response& r) {
            r.SetContent(std::to_string(q.body.size()), "text/plain");
        }, 1000);
        server->Get("/boom", [](const tallyra::http::Request&, tallyra::http::Response&) {
            throw std::runtime_error("secret detail");
        });
        AddRoutes(*server);
        ASSERT_TRUE(server->Bind());
        port = server->Port();
        serving = std::thread([this] { server->Serve(); });
        while (!server->IsRunning()) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    void TearDown() override {
        server->Stop();
        serving.join();
    }
};

}  // namespace

TEST_F(LiveServer, RefusesWhatItMustNotReadAndMarksEveryAnswer) {
    tallyra::http::Client c("127.0.0.1", port);
    auto page = c.Get("/");
    ASSERT_TRUE(page);
    EXPECT_EQ(page->status, 200);
    EXPECT_NE(page->get_header_value("Content-Security-Policy").find("frame-ancestors 'self'"), std::string::npos);
    EXPECT_EQ(page->get_header_value("X-Content-Type-Options"), "nosniff");
    EXPECT_EQ(page->get_header_value("Referrer-Policy"), "same-origin");
    // No ranges: the whole file.
    auto file = c.Get("/static/app.js", {{"Range", "bytes=0-0,1-1,2-2"}});
    EXPECT_EQ(file->status, 200);
    EXPECT_EQ(file->body.size(), 8192u);

    struct Case {
        const char* what;
        std::string method, target;
        tallyra::http::Headers headers;
        std::string body;
        int status;
    } cases[] = {
        {"a name of someone else's", "GET", "/", {{"Host", "evil.example"}}, "", 421},
        {"a post from another site", "POST", "/echo", {{"Origin", "http://evil.example"}}, "x", 403},
        {"a post with no origin", "POST", "/echo", {{"Origin", ""}}, "x", 403},
        {"a compressed body", "POST", "/echo", {{"Content-Encoding", "gzip"}}, "x", 415},
        {"a body over the route's limit", "POST", "/echo", {}, std::string(1001, 'x'), 413},
        {"a header over 16 KB", "GET", "/", {{"X-Long", std::string(20000, 'x')}}, "", 431},
        {"an unknown path", "GET", "/nothing", {}, "", 404},
        {"a handler that throws", "GET", "/boom", {}, "", 500},
        {"a body within the limit", "POST", "/echo", {}, std::string(1000, 'x'), 200},
    };
    for (const Case& k : cases) {
        tallyra::http::Client own("127.0.0.1", port);
        auto res = own.Send(k.method, k.target, k.headers, k.body);
        ASSERT_TRUE(res) << k.what;
        EXPECT_EQ(res->status, k.status) << k.what;
        EXPECT_EQ(res->body.find("secret"), std::string::npos) << k.what;
        EXPECT_FALSE(res->get_header_value("Content-Security-Policy").empty()) << k.what;
    }
}

namespace {
// A route whose first request waits for the test: its body stays in flight meanwhile.
struct BudgetServer : LiveServer {
    std::promise<void> release, entered;
    std::atomic<bool> first{true};
    void Configure(tallyra::http::WebServerOptions& o) override {
        o.defaultBodyBytes = 100;
        o.maxBodyBytesInFlight = 1500;
    }
    void AddRoutes(tallyra::http::WebServer& s) override {
        s.Post("/hold", [this, wait = release.get_future().share()](const tallyra::http::Request&, tallyra::http::Response& r) {
            if (first.exchange(false)) {
                entered.set_value();
                wait.wait_for(std::chrono::seconds(20));
            }
            r.SetContent("done", "text/plain");
        }, 1000);
    }
};
}  // namespace

TEST_F(BudgetServer, LargeBodiesShareOneBudget) {
    auto held = std::async(std::launch::async, [&] {
        tallyra::http::Client c("127.0.0.1", port);
        return c.Post("/hold", {}, std::string(1000, 'x'), "text/plain")->status;
    });
    // The first body holds 1,000 of the 1,500 bytes until its handler answers.
    ASSERT_EQ(entered.get_future().wait_for(std::chrono::seconds(20)), std::future_status::ready);
    tallyra::http::Client c("127.0.0.1", port);
    EXPECT_EQ(c.Post("/hold", {}, std::string(1000, 'x'), "text/plain")->status, 503);
    EXPECT_EQ(c.Post("/hold", {}, std::string(50, 'x'), "text/plain")->status, 200);  // small bodies pass
    release.set_value();
    EXPECT_EQ(held.get(), 200);
    tallyra::http::Client again("127.0.0.1", port);
    EXPECT_EQ(again.Post("/hold", {}, std::string(1000, 'x'), "text/plain")->status, 200);
}
