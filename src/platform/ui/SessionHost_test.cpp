/*
 * Runs a real web server on a loopback port with a small form behind it, and drives the session
 * host over HTTP as a browser page would. StartSession returns the cookie, the token and the first
 * answer; IdOf finds a widget's id in that answer, and Event or Post sends a request with all of
 * them. Each button of the form sets off one session feature, so a test reaches renewal, restart,
 * downloads and hidden widgets by clicking. The tests number a session's events from 1 upward, and
 * a refused request uses up no number, so the order of requests inside a test matters.
 */
#include "platform/ui/SessionHost.h"

#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <condition_variable>
#include <future>
#include <mutex>
#include <thread>

#include "platform/http/Client.h"
#include "platform/ui/Widgets.h"
#include "testing/TempDir.h"

using namespace tallyra;
using namespace tallyra::ui;
using nlohmann::json;

namespace {

// A click that waits until the test opens the gate: a slow handler.
struct TGate {
    std::mutex m;
    std::condition_variable cv;
    // Both flags are guarded by m and stay set once set, so a gate serves one slow click.
    bool entered = false, open = false;
    void Pass() {
        std::unique_lock lock(m);
        entered = true;
        cv.notify_all();
        // The predicate covers an Open that came first. The time limit lets the handler end even
        // if the test never opens the gate.
        cv.wait_for(lock, std::chrono::seconds(30), [this] { return open; });
    }
    void WaitEntered() {
        std::unique_lock lock(m);
        cv.wait_for(lock, std::chrono::seconds(30), [this] { return entered; });
    }
    void Open() {
        std::lock_guard lock(m);
        open = true;
        cv.notify_all();
    }
};
// The form is made by the server's factory and cannot see a test's local gate, so the pointer is
// global. It must be set before btnSlow is clicked, as the handler uses it unchecked.
TGate* g_gate = nullptr;

struct THelloForm : TUniForm {
    explicit THelloForm(TUniSession& s) : TUniForm(s, "Hello") {
        btnSlow.OnClick = [] { g_gate->Pass(); };
        btnPage.OnClick = [this] {
            // The temporary stream closes at the end of the statement, so the file is complete
            // before SendFile gets its path.
            std::ofstream(Session().CacheFolder() / "page.html") << "<script>alert(1)</script>";
            Session().SendFile(Session().CacheFolder() / "page.html", "page.html");
        };
        btnShow.OnClick = [this] { img.Visible = true; };
        // The picture and the upload control start hidden, so that tests can see requests for them
        // refused before a click shows them.
        img.Visible = false;
        btnShowUpload.OnClick = [this] { up.Visible = true; };
        up.Visible = false;
        // In bytes: the upload test sends 500, which fits, and 102400, which does not.
        up.MaxFileSize = 1000;
        // The new caption travels back in the answer to the upload, where the test looks for it.
        up.OnCompleted = [this](const TUploadedFile& f) { lbl.Caption = "got " + std::to_string(f.Size); };
        // The smallest GIF: a header is all the picture check looks at.
        img.SetPicture(std::string("GIF89a\x01\x00\x01\x00\x00\x00\x00;", 14));
        // One click changes a caption and offers a file, so its answer holds a "download"
        // operation whose address the tests fetch.
        btn.OnClick = [this] {
            lbl.Caption = "clicked";
            std::ofstream(Session().CacheFolder() / "R-1.pdf") << "%PDF-1.4";
            Session().SendFile(Session().CacheFolder() / "R-1.pdf", "R-1.pdf");
        };
        btnLogin.OnClick = [this] { Session().RenewSessionId(); };
        btnQuit.OnClick = [this] { Session().Restart(); };
    }
    // These initializers run before the constructor's body, so the handlers above are assigned to
    // finished widgets. The names are what IdOf searches for.
    TUniButton btn{*this, "btn"}, btnLogin{*this, "btnLogin"}, btnQuit{*this, "btnQuit"};
    TUniButton btnSlow{*this, "btnSlow"}, btnPage{*this, "btnPage"}, btnShow{*this, "btnShow"};
    TUniButton btnShowUpload{*this, "btnShowUpload"};
    TUniImage img{*this, "img"};
    TUniFileUpload up{*this, "up"};
    TUniLabel lbl{*this, "lbl"};
};

struct THelloSession : TUniSession {
    using TUniSession::TUniSession;
    std::unique_ptr<TUniForm> CreateMainForm() override { return std::make_unique<THelloForm>(*this); }
};

struct SessionHostTest : ::testing::Test {
    // Declared first and so destroyed last, after the server and the host that use folders below
    // it.
    tallyra::testing::TempDir dir;
    std::unique_ptr<http::WebServer> server;
    std::unique_ptr<TSessionHost> host;
    std::thread serving;
    int port = 0;
    std::unique_ptr<http::Client> client;
    // An hour, so no session expires during an ordinary test. A derived fixture changes it in its
    // constructor, before SetUp copies it into the options.
    std::chrono::seconds timeout{3600};
    // The factory adds one entry to both lists for each session it is asked for, even when it then
    // throws. Tests read them after the start has been answered.
    std::vector<std::string> setupKeys;
    std::vector<bool> forwarded;

    void SetUp() override {
        std::filesystem::create_directories(dir / "client");
        // Gives the server a start page, which the slow-session test fetches to see that static
        // files are still answered.
        std::ofstream(dir / "client" / "index.html") << "<title>%PAGE_TITLE%</title>";
        http::WebServerOptions o;
        o.clientFolder = dir / "client";
        o.host = "127.0.0.1";
        // More than one, since a slow handler holds a thread while other requests must be
        // answered.
        o.threads = 4;
        // Port 0 lets the system pick a free port; the real number is known only after Bind.
        o.port = 0;
        server = std::make_unique<http::WebServer>(o);
        TSessionHostOptions h;
        h.tempFolder = dir / "temp";
        h.timeout = timeout;
        // Called after the defaults are set, so an override has the last word. SetUp runs on the
        // finished object, so the derived fixture's version is reached.
        Configure(h);
        host = std::make_unique<TSessionHost>(
            *server,
            [this](TSessionStart s) {
                setupKeys.push_back(s.setupKey);
                forwarded.push_back(s.forwarded);
                if (s.setupKey == "fail") throw std::runtime_error("secret detail");
                return std::make_unique<THelloSession>(std::move(s));
            },
            h);
        ASSERT_TRUE(server->Bind());
        port = server->Port();
        // Serve keeps its thread until the server stops, so it gets one of its own, and the loop
        // below waits until it is running.
        serving = std::thread([this] { server->Serve(); });
        while (!server->IsRunning()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        client = std::make_unique<http::Client>("127.0.0.1", port);
    }
    virtual void Configure(TSessionHostOptions&) {}
    void TearDown() override {
        // The order matters: Stop ends Serve, join waits for it, and only then is the host, which
        // the routes use, destroyed.
        server->Stop();
        serving.join();
        host.reset();
    }

    struct Started { std::string cookie, token; json answer; };
    // Starts a session as a page does; extra headers let a test play a proxy, a second window or a
    // setup page.
    Started StartSession(http::Headers extra = {}) {
        extra.emplace_back("X-Requested-With", "tallyra");
        auto res = client->Post("/ui/start", extra, "{}", "application/json");
        EXPECT_EQ(res->status, 200);
        std::string cookie = res->get_header_value("Set-Cookie");
        EXPECT_NE(cookie.find("HttpOnly"), std::string::npos);
        EXPECT_NE(cookie.find("SameSite=Strict"), std::string::npos);
        json answer = json::parse(res->body);
        // Cuts the cookie at its first semicolon: "name=value; HttpOnly" becomes "name=value", the
        // form a Cookie header needs.
        return {cookie.substr(0, cookie.find(';')), answer["token"], answer};
    }
    int IdOf(const json& answer, const std::string& name) {
        // Widgets are announced by "new" operations with their properties under "p". An unknown
        // name gives 0.
        for (auto& op : answer["ops"])
            if (op["op"] == "new" && op["p"].value("name", "") == name) return op["id"];
        return 0;
    }
    std::optional<http::ClientResponse> Event(const std::string& cookie, const std::string& token, json body) {
        return Post("/ui/event", cookie, token, body.dump());
    }
    // Requests sent from other threads pass a client of their own in via; otherwise the fixture's
    // shared client is used.
    std::optional<http::ClientResponse> Post(const std::string& path, const std::string& cookie, const std::string& token,
                                             const std::string& body, http::Client* via = nullptr) {
        return (via ? via : client.get())
            ->Post(path, {{"X-Requested-With", "tallyra"}, {"X-Tallyra-Token", token}, {"Cookie", cookie}}, body,
                   "application/json");
    }
    json Click(int seq, int id) { return {{"seq", seq}, {"ev", {{"id", id}, {"type", "click"}}}}; }
};

}  // namespace

TEST_F(SessionHostTest, CookieTokenAndOwnSessionOnly) {
    auto a = StartSession();
    auto b = StartSession();
    EXPECT_EQ(host->SessionCount(), 2u);
    // 128 random bits written as hex digits of four bits each make 128 / 4 = 32 characters.
    EXPECT_EQ(a.cookie.size(), std::string("tallyra_sid=").size() + 32);
    int btn = IdOf(a.answer, "btn");
    json click = {{"seq", 1}, {"ev", {{"id", btn}, {"type", "click"}}}};

    // The three refused clicks all carry number 1, and the valid one after them is still accepted
    // as number 1.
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
    // The same number sent twice must give the same body, so a page that lost an answer can ask
    // again.
    EXPECT_EQ(Event(a.cookie, a.token, click)->body, ok->body);  // a retried event is answered again
    // Downloads go only to their own session.
    EXPECT_EQ(client->Get(url.c_str(), {{"Cookie", a.cookie}})->status, 200);
    // The other session's cookie is valid, yet the download is answered as not found.
    EXPECT_EQ(client->Get(url.c_str(), {{"Cookie", b.cookie}})->status, 404);
    // A request without the client's header is refused (no cross-site form posts).
    EXPECT_EQ(client->Post("/ui/event", {{"Cookie", a.cookie}, {"X-Tallyra-Token", a.token}}, click.dump(), "text/plain")->status, 400);
}

// Either proxy header is enough to set the flag; a direct start leaves it false. The list also
// shows that each start called the factory once.
TEST_F(SessionHostTest, APageThroughAProxyIsMarkedForwarded) {
    StartSession();
    StartSession({{"X-Forwarded-For", "203.0.113.7"}});
    StartSession({{"Forwarded", "for=203.0.113.7"}});
    EXPECT_EQ(forwarded, (std::vector<bool>{false, true, true}));
}

TEST_F(SessionHostTest, RenewalRestartAndExpiry) {
    auto a = StartSession();
    auto res = Event(a.cookie, a.token, {{"seq", 1}, {"ev", {{"id", IdOf(a.answer, "btnLogin")}, {"type", "click"}}}});
    std::string renewed = res->get_header_value("Set-Cookie");
    renewed = renewed.substr(0, renewed.find(';'));
    // Renewal changes the cookie but not the token: the later events pair the new cookie with the
    // old token.
    ASSERT_NE(renewed, a.cookie);
    int btn = IdOf(a.answer, "btn");
    // The old cookie no longer leads to a session. Number 2 is not used up by this, so the next
    // line sends it again with the new cookie.
    EXPECT_EQ(Event(a.cookie, a.token, {{"seq", 2}, {"ev", {{"id", btn}, {"type", "click"}}}})->status, 410);
    EXPECT_EQ(Event(renewed, a.token, {{"seq", 2}, {"ev", {{"id", btn}, {"type", "click"}}}})->status, 200);
    auto cache = dir / "temp";
    EXPECT_FALSE(std::filesystem::is_empty(cache));  // the session's cache folder holds its export

    res = Event(renewed, a.token, {{"seq", 3}, {"ev", {{"id", IdOf(a.answer, "btnQuit")}, {"type", "click"}}}});
    EXPECT_NE(res->body.find("reload"), std::string::npos);
    // The session is already gone when the answer telling the page to reload arrives.
    EXPECT_EQ(host->SessionCount(), 0u);
    EXPECT_TRUE(std::filesystem::is_empty(cache));  // deleted with the session

    StartSession();
    EXPECT_EQ(host->SessionCount(), 1u);
    host->ExpireIdleSessions();  // within the timeout: stays
    EXPECT_EQ(host->SessionCount(), 1u);
}

// With a timeout of zero, a session is due as soon as it has been idle for any measurable time.
struct ExpiringHostTest : SessionHostTest {
    ExpiringHostTest() { timeout = std::chrono::seconds(0); }
};

TEST_F(ExpiringHostTest, IdleSessionsEndWithTheirCacheFolder) {
    auto a = StartSession();
    int btn = IdOf(a.answer, "btn");
    ASSERT_EQ(Event(a.cookie, a.token, {{"seq", 1}, {"ev", {{"id", btn}, {"type", "click"}}}})->status, 200);
    EXPECT_FALSE(std::filesystem::is_empty(dir / "temp"));
    // A session must be idle for longer than the timeout, so let a little time pass.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    // Called directly, as the host's own sweeper runs only every 30 seconds by default.
    host->ExpireIdleSessions();
    EXPECT_EQ(host->SessionCount(), 0u);
    EXPECT_TRUE(std::filesystem::is_empty(dir / "temp"));
    auto res = Event(a.cookie, a.token, {{"seq", 2}, {"ev", {{"id", btn}, {"type", "click"}}}});
    EXPECT_EQ(res->status, 410);
    // The flag accompanies the 410 for a session that has ended.
    EXPECT_EQ(json::parse(res->body)["restart"], true);
}

TEST_F(SessionHostTest, WrongFieldTypesAreBadRequestsAndChangeNothing) {
    auto a = StartSession();
    // Each body is wrong in one way. 9007199254740992 is 2^53, the first number over the limit;
    // 4294967297 is 2^32 + 1, which would turn into id 1 if it were cut to 32 bits; "04" is not
    // the canonical way to write 4.
    const char* events[] = {
        R"({"seq":"1"})", R"({"seq":1.5})", R"({"seq":1e308})", R"({"seq":-1})", R"({"seq":9007199254740992})",
        R"({"seq":18446744073709551616})", R"({"seq":1,"ev":{"id":"4","type":"click"}})",
        R"({"seq":1,"ev":{"id":4,"type":5}})", R"({"seq":1,"ev":{"id":4294967297,"type":"click"}})",
        R"({"seq":1,"ev":{"id":4,"type":"key","shift":"yes"}})", R"({"seq":1,"ev":{"id":4,"type":"x","row":[1]}})",
        R"({"seq":1,"values":{"x":{"text":"a"}}})", R"({"seq":1,"values":{"04":{"text":"a"}}})",
        R"({"seq":1,"values":{"4":{"text":1.5}}})", R"({"seq":1,"values":[]})", R"([1])", R"(not json)"};
    for (const char* body : events) {
        auto res = Post("/ui/event", a.cookie, a.token, body);
        ASSERT_TRUE(res) << body;
        EXPECT_EQ(res->status, 400) << body;
        EXPECT_EQ(res->body.find("what"), std::string::npos) << body;
    }
    // In turn: an id as text, a start out of range, a negative start, a fractional start and a
    // missing count.
    const char* rows[] = {R"({"id":"1","start":0,"count":1})", R"({"id":1,"start":1e308,"count":1})",
                          R"({"id":1,"start":-1,"count":1})", R"({"id":1,"start":0.5,"count":2})",
                          R"({"id":1,"start":0})"};
    for (const char* body : rows) EXPECT_EQ(Post("/ui/rows", a.cookie, a.token, body)->status, 400) << body;
    // None of them counted as an event: the first real one is still number 1.
    EXPECT_EQ(Event(a.cookie, a.token, Click(1, IdOf(a.answer, "btn")))->status, 200);

    // The limit lies between 2^53 - 1, accepted, and 2^53, refused. The last text does not even
    // fit into 64 bits. A sign, a leading zero or a trailing space is refused too.
    for (auto [text, ok] : std::vector<std::pair<const char*, bool>>{
             {"1", true}, {"9007199254740991", true}, {"9007199254740992", false}, {"01", false},
             {"", false}, {"+1", false}, {"1 ", false}, {"99999999999999999999", false}}) {
        int64_t seq = 0;
        EXPECT_EQ(detail::ParseSequence(text, seq), ok) << text;
    }
}

TEST_F(SessionHostTest, ASlowSessionQueuesAFewRequestsAndDelaysNoOneElse) {
    TGate gate;
    g_gate = &gate;
    auto a = StartSession();
    auto b = StartSession();
    // One slow event holds a thread; ten more of the same session queue behind it, and
    // the queue holds eight: the other two are refused at once.
    auto slow = std::async(std::launch::async, [&] {
        http::Client own("127.0.0.1", port);
        return Post("/ui/event", a.cookie, a.token, Click(1, IdOf(a.answer, "btnSlow")).dump(), &own)->status;
    });
    // Without this wait one of the ten could run before the slow click, and the queue would not
    // fill as counted.
    gate.WaitEntered();
    std::vector<std::future<int>> more;
    for (int i = 0; i < 10; ++i)
        more.push_back(std::async(std::launch::async, [&, i] {
            // Each thread needs its own connection, so that the requests really are under way at
            // the same time.
            http::Client own("127.0.0.1", port);
            return Post("/ui/event", a.cookie, a.token, Click(2 + i, IdOf(a.answer, "btn")).dump(), &own)->status;
        }));
    int refused = 0;
    // Shorter than the gate's 30 seconds, so the slow handler is still waiting when this loop
    // gives up.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // Marks the futures already read, because get may be called only once on each.
    std::vector<bool> seen(more.size());
    while (refused < 2 && std::chrono::steady_clock::now() < deadline)
        for (size_t i = 0; i < more.size(); ++i)
            if (!seen[i] && more[i].wait_for(std::chrono::milliseconds(5)) == std::future_status::ready) {
                seen[i] = true;
                // While the gate is closed no queued click can finish, so an early answer must be
                // a refusal. Which two are refused depends on arrival, so all ten are polled.
                EXPECT_EQ(more[i].get(), 429);
                ++refused;
            }
    EXPECT_EQ(refused, 2);
    // Meanwhile another session and the page itself are answered.
    EXPECT_EQ(Event(b.cookie, b.token, Click(1, IdOf(b.answer, "btn")))->status, 200);
    EXPECT_EQ(client->Get("/")->status, 200);
    gate.Open();
    EXPECT_EQ(slow.get(), 200);
    for (size_t i = 0; i < more.size(); ++i) {
        if (!seen[i]) {
            // The eight queued clicks may have arrived in any order of their numbers, so the test
            // asks only that they were not refused for a full queue.
            EXPECT_NE(more[i].get(), 429);
        }
    }
    // The gate is a local variable, so the pointer must not outlive this test. The slow click has
    // returned by now.
    g_gate = nullptr;
}

TEST_F(SessionHostTest, AnotherWindowsStartLeavesTheSessionAndTellsItsPage) {
    auto a = StartSession();
    // A second window of the same browser: the cookie of the first, but not its token.
    auto b = StartSession({{"Cookie", a.cookie}});
    EXPECT_EQ(host->SessionCount(), 2u);
    // This is what the first window sends now: the browser holds the newer cookie, while the page
    // still has its old token in memory.
    auto res = Event(b.cookie, a.token, Click(1, IdOf(a.answer, "btn")));
    EXPECT_EQ(res->status, 403);
    EXPECT_EQ(json::parse(res->body)["takenOver"], true);
    // The first page reloaded shows its own token: only its own session ends.
    StartSession({{"Cookie", a.cookie}, {"X-Tallyra-Token", a.token}});
    // One session ended and one began, so the count is again 2 - 1 + 1 = 2.
    EXPECT_EQ(host->SessionCount(), 2u);
    // The token sent with the start named the first session, so that one has ended and the second
    // window's still answers.
    EXPECT_EQ(Event(a.cookie, a.token, Click(1, IdOf(a.answer, "btn")))->status, 410);
    EXPECT_EQ(Event(b.cookie, b.token, Click(1, IdOf(b.answer, "btn")))->status, 200);
}

TEST_F(SessionHostTest, ServedDocumentsAndPictures) {
    auto a = StartSession({{kSetupKeyHeader, "key-from-the-page"}});
    EXPECT_EQ(setupKeys.back(), "key-from-the-page");
    // Returns the address of the first download offered in an answer, or an empty string if there
    // is none.
    auto url = [&](const json& answer) {
        for (auto& op : answer["ops"])
            if (op["op"] == "download") return op["url"].get<std::string>();
        return std::string();
    };
    auto page = Event(a.cookie, a.token, Click(1, IdOf(a.answer, "btnPage")));
    auto html = client->Get(url(json::parse(page->body)), {{"Cookie", a.cookie}});
    ASSERT_EQ(html->status, 200);
    // A page with a script must not run under the server's own origin, so it is sent as plain
    // bytes, as an attachment and sandboxed.
    EXPECT_EQ(html->get_header_value("Content-Type"), "application/octet-stream");
    // rfind from position 0 finds only a match at the very start, so 0 means the header begins
    // with this text.
    EXPECT_EQ(html->get_header_value("Content-Disposition").rfind("attachment;", 0), 0u);
    EXPECT_EQ(html->get_header_value("Content-Security-Policy"), "sandbox");
    auto pdf = Event(a.cookie, a.token, Click(2, IdOf(a.answer, "btn")));
    auto doc = client->Get(url(json::parse(pdf->body)), {{"Cookie", a.cookie}});
    // A PDF keeps its own type but is sandboxed all the same.
    EXPECT_EQ(doc->get_header_value("Content-Type"), "application/pdf");
    EXPECT_EQ(doc->get_header_value("Content-Security-Policy"), "sandbox");

    // A picture is served only while its widget is shown.
    std::string img = "/ui/img/" + std::to_string(IdOf(a.answer, "img"));
    EXPECT_EQ(client->Get(img, {{"Cookie", a.cookie}})->status, 404);
    Event(a.cookie, a.token, Click(3, IdOf(a.answer, "btnShow")));
    EXPECT_EQ(client->Get(img, {{"Cookie", a.cookie}})->status, 200);

    // A failed start says nothing of why.
    auto failed = client->Post("/ui/start", {{"X-Requested-With", "tallyra"}, {kSetupKeyHeader, "fail"}}, "{}",
                               "application/json");
    EXPECT_EQ(failed->status, 500);
    // The factory threw "secret detail"; none of that text may reach the browser.
    EXPECT_EQ(failed->body.find("secret"), std::string::npos);
}

TEST_F(SessionHostTest, UploadsAreAdmittedOnlyForAShownUploadControlWithinItsLimit) {
    auto a = StartSession();
    const int up = IdOf(a.answer, "up");
    // Builds the multipart body by hand with the boundary B. The control's id stands both in the
    // address and in a form field, so a test can make the two disagree.
    auto upload = [&](const std::string& target, int id, int64_t seq, size_t bytes) {
        const std::string body =
            "--B\r\nContent-Disposition: form-data; name=\"id\"\r\n\r\n" + std::to_string(id) +
            "\r\n--B\r\nContent-Disposition: form-data; name=\"seq\"\r\n\r\n" + std::to_string(seq) +
            "\r\n--B\r\nContent-Disposition: form-data; name=\"file\"; filename=\"a.txt\"\r\n\r\n" +
            std::string(bytes, 'x') + "\r\n--B--\r\n";
        http::Client own("127.0.0.1", port);
        return own.Post(target, {{"X-Requested-With", "tallyra"}, {"X-Tallyra-Token", a.token}, {"Cookie", a.cookie}},
                        body, "multipart/form-data; boundary=B");
    };
    const std::string target = "/ui/upload?id=" + std::to_string(up);
    EXPECT_EQ(upload(target, up, 1, 10)->status, 403) << "the control is not shown";
    EXPECT_EQ(upload("/ui/upload?id=" + std::to_string(IdOf(a.answer, "btn")), IdOf(a.answer, "btn"), 1, 10)->status,
              403)
        << "no upload control";
    // Takes number 1, which the refused uploads above did not use up.
    Event(a.cookie, a.token, Click(1, IdOf(a.answer, "btnShowUpload")));
    // 100 * 1024 = 102400 bytes against the control's 1000.
    EXPECT_EQ(upload(target, up, 2, 100 * 1024)->status, 413) << "over the control's own limit, refused by its length";
    EXPECT_EQ(upload("/ui/upload", up, 2, 10)->status, 403) << "the address names no control";
    EXPECT_EQ(upload(target, up + 1, 2, 10)->status, 400) << "the body names another control";
    // 500 bytes are within the limit, and number 2 is still free after three refusals.
    auto stored = upload(target, up, 2, 500);
    EXPECT_EQ(stored->status, 200);
    EXPECT_NE(stored->body.find("got 500"), std::string::npos);
}

// Lowers the cap to two, so that the third start from the same address already meets it.
struct CappedHostTest : SessionHostTest {
    void Configure(TSessionHostOptions& h) override { h.maxAnonymousPerAddress = 2; }
};

TEST_F(CappedHostTest, SessionsWithoutLoginAreCappedPerAddress) {
    auto a = StartSession();
    StartSession();
    // Posted directly, because StartSession expects status 200.
    auto over = client->Post("/ui/start", {{"X-Requested-With", "tallyra"}}, "{}", "application/json");
    EXPECT_EQ(over->status, 503);
    EXPECT_FALSE(over->get_header_value("Retry-After").empty());
    // A login makes a session count no more.
    Event(a.cookie, a.token, Click(1, IdOf(a.answer, "btnLogin")));
    StartSession();
    // One session with a login and two without: three in all, but only two count towards the cap.
    EXPECT_EQ(host->SessionCount(), 3u);
}
