#include "platform/ui/SessionHost.h"

#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <thread>

#include "platform/http/Client.h"
#include "platform/ui/Widgets.h"
#include "testing/TempDir.h"

using namespace tallyra;
using namespace tallyra::ui;
using nlohmann::json;

namespace {

struct THelloForm : TUniForm {
    explicit THelloForm(TUniSession& s) : TUniForm(s, "Hello") {
        btn.OnClick = [this] {
            lbl.Caption = "clicked";
            std::ofstream(Session().CacheFolder() / "R-1.pdf") << "%PDF-1.4";
            Session().SendFile(Session().CacheFolder() / "R-1.pdf", "R-1.pdf");
        };
        btnLogin.OnClick = [this] { Session().RenewSessionId(); };
        btnQuit.OnClick = [this] { Session().Restart(); };
    }
    TUniButton btn{*this, "btn"}, btnLogin{*this, "btnLogin"}, btnQuit{*this, "btnQuit"};
    TUniLabel lbl{*this, "lbl"};
};

struct THelloSession : TUniSession {
    using TUniSession::TUniSession;
    std::unique_ptr<TUniForm> CreateMainForm() override { return std::make_unique<THelloForm>(*this); }
};

struct SessionHostTest : ::testing::Test {
    tallyra::testing::TempDir dir;
    std::unique_ptr<http::WebServer> server;
    std::unique_ptr<TSessionHost> host;
    std::thread serving;
    int port = 0;
    std::unique_ptr<http::Client> client;
    std::chrono::seconds timeout{3600};

    void SetUp() override {
        std::filesystem::create_directories(dir / "client");
        std::ofstream(dir / "client" / "index.html") << "<title>%PAGE_TITLE%</title>";
        http::WebServerOptions o;
        o.clientFolder = dir / "client";
        o.host = "127.0.0.1";
        o.threads = 4;
        o.port = 0;
        server = std::make_unique<http::WebServer>(o);
        TSessionHostOptions h;
        h.tempFolder = dir / "temp";
        h.timeout = timeout;
        Configure(h);
        host = std::make_unique<TSessionHost>(*server, [](TSessionStart s) { return std::make_unique<THelloSession>(std::move(s)); }, h);
        ASSERT_TRUE(server->Bind());
        port = server->Port();
        serving = std::thread([this] { server->Serve(); });
        while (!server->IsRunning()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        client = std::make_unique<http::Client>("127.0.0.1", port);
    }
    virtual void Configure(TSessionHostOptions&) {}
    void TearDown() override {
        server->Stop();
        serving.join();
        host.reset();
    }

    struct Started { std::string cookie, token; json answer; };
    Started StartSession() {
        auto res = client->Post("/ui/start", {{"X-Requested-With", "tallyra"}}, "{}", "application/json");
        EXPECT_EQ(res->status, 200);
        std::string cookie = res->get_header_value("Set-Cookie");
        EXPECT_NE(cookie.find("HttpOnly"), std::string::npos);
        EXPECT_NE(cookie.find("SameSite=Strict"), std::string::npos);
        json answer = json::parse(res->body);
        return {cookie.substr(0, cookie.find(';')), answer["token"], answer};
    }
    int IdOf(const json& answer, const std::string& name) {
        for (auto& op : answer["ops"])
            if (op["op"] == "new" && op["p"].value("name", "") == name) return op["id"];
        return 0;
    }
    std::optional<http::ClientResponse> Event(const std::string& cookie, const std::string& token, json body) {
        return client->Post("/ui/event", {{"X-Requested-With", "tallyra"}, {"X-Tallyra-Token", token}, {"Cookie", cookie}},
                            body.dump(), "application/json");
    }
};

}  // namespace

TEST_F(SessionHostTest, CookieTokenAndOwnSessionOnly) {
    auto a = StartSession();
    auto b = StartSession();
    EXPECT_EQ(host->SessionCount(), 2u);
    EXPECT_EQ(a.cookie.size(), std::string("tallyra_sid=").size() + 32);
    int btn = IdOf(a.answer, "btn");
    json click = {{"seq", 1}, {"ev", {{"id", btn}, {"type", "click"}}}};

    EXPECT_EQ(Event(a.cookie, "", click)->status, 403);            // no token
    EXPECT_EQ(Event(a.cookie, b.token, click)->status, 403);       // another session's token
    EXPECT_EQ(Event("tallyra_sid=00", a.token, click)->status, 410);  // unknown session: start again
    auto ok = Event(a.cookie, a.token, click);
    ASSERT_EQ(ok->status, 200);
    json answer = json::parse(ok->body);
    EXPECT_EQ(answer["seq"], 1);
    std::string url;
    for (auto& op : answer["ops"])
        if (op["op"] == "download") url = op["url"];
    ASSERT_FALSE(url.empty());
    EXPECT_EQ(Event(a.cookie, a.token, click)->body, ok->body);  // a retried event is answered again
    // Downloads go only to their own session.
    EXPECT_EQ(client->Get(url.c_str(), {{"Cookie", a.cookie}})->status, 200);
    EXPECT_EQ(client->Get(url.c_str(), {{"Cookie", b.cookie}})->status, 404);
    // A request without the client's header is refused (no cross-site form posts).
    EXPECT_EQ(client->Post("/ui/event", {{"Cookie", a.cookie}, {"X-Tallyra-Token", a.token}}, click.dump(), "text/plain")->status, 400);
}

TEST_F(SessionHostTest, RenewalRestartAndExpiry) {
    auto a = StartSession();
    auto res = Event(a.cookie, a.token, {{"seq", 1}, {"ev", {{"id", IdOf(a.answer, "btnLogin")}, {"type", "click"}}}});
    std::string renewed = res->get_header_value("Set-Cookie");
    renewed = renewed.substr(0, renewed.find(';'));
    ASSERT_NE(renewed, a.cookie);
    int btn = IdOf(a.answer, "btn");
    EXPECT_EQ(Event(a.cookie, a.token, {{"seq", 2}, {"ev", {{"id", btn}, {"type", "click"}}}})->status, 410);
    EXPECT_EQ(Event(renewed, a.token, {{"seq", 2}, {"ev", {{"id", btn}, {"type", "click"}}}})->status, 200);
    auto cache = dir / "temp";
    EXPECT_FALSE(std::filesystem::is_empty(cache));  // the session's cache folder holds its export

    res = Event(renewed, a.token, {{"seq", 3}, {"ev", {{"id", IdOf(a.answer, "btnQuit")}, {"type", "click"}}}});
    EXPECT_NE(res->body.find("reload"), std::string::npos);
    EXPECT_EQ(host->SessionCount(), 0u);
    EXPECT_TRUE(std::filesystem::is_empty(cache));  // deleted with the session

    StartSession();
    EXPECT_EQ(host->SessionCount(), 1u);
    host->ExpireIdleSessions();  // within the timeout: stays
    EXPECT_EQ(host->SessionCount(), 1u);
}

struct ExpiringHostTest : SessionHostTest {
    ExpiringHostTest() { timeout = std::chrono::seconds(0); }
};

TEST_F(ExpiringHostTest, IdleSessionsEndWithTheirCacheFolder) {
    auto a = StartSession();
    int btn = IdOf(a.answer, "btn");
    ASSERT_EQ(Event(a.cookie, a.token, {{"seq", 1}, {"ev", {{"id", btn}, {"type", "click"}}}})->status, 200);
    EXPECT_FALSE(std::filesystem::is_empty(dir / "temp"));
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    host->ExpireIdleSessions();
    EXPECT_EQ(host->SessionCount(), 0u);
    EXPECT_TRUE(std::filesystem::is_empty(dir / "temp"));
    auto res = Event(a.cookie, a.token, {{"seq", 2}, {"ev", {{"id", btn}, {"type", "click"}}}});
    EXPECT_EQ(res->status, 410);
    EXPECT_EQ(json::parse(res->body)["restart"], true);
}
