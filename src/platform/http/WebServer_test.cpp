/*
 * Tests path checks and host name checks directly, then starts a real server on loopback and talks
 * to it over the network. A base fixture builds a temporary client folder, lets derived fixtures
 * change options and add routes, serves on its own thread and stops it after each test. The
 * derived fixtures shrink the budgets and deadlines so that a limit is reached with small bodies
 * or within seconds. Ordinary requests go through the client class; raw sockets send partial or
 * oddly timed ones, and Boost streams cover TLS. Handlers that must stay busy are held with
 * promises, which the tests release before they end.
 */
#include "platform/http/WebServer.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <boost/asio.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <cstdio>
#include <fstream>
#include <future>
#include <thread>

#include "platform/http/Client.h"

#include "testing/TempDir.h"

using tallyra::http::ResolveStaticPath;

// Builds a real folder tree, because the result depends on what is on disk: /missing.js is well
// formed and still gives an empty path. secret.ini lies beside the root, one level up, so the
// paths with ".." point at a file that exists.
TEST(ResolveStaticPath, KeepsToTheClientFolder) {
    tallyra::testing::TempDir dir;
    std::filesystem::create_directories(dir / "client/imgs");
    std::ofstream(dir / "client/app.js") << "x";
    std::ofstream(dir / "client/imgs/a.png") << "x";
    std::ofstream(dir / "secret.ini") << "x";
    auto root = dir / "client";
    EXPECT_EQ(ResolveStaticPath(root, "/app.js").filename(), "app.js");
    EXPECT_EQ(ResolveStaticPath(root, "/imgs/a.png").filename(), "a.png");
    // Besides the paths that climb out, the list holds directories ("/", "/imgs", "/imgs/"), a
    // path without its leading slash, a hidden name, backslashes and a double slash. Each must
    // give an empty path.
    for (const char* bad : {"/../secret.ini", "/imgs/../../secret.ini", "/", "/imgs", "/imgs/", "app.js",
                            "/.hidden", "/imgs\\..\\..\\secret.ini", "//etc/passwd", "/missing.js"})
        EXPECT_TRUE(ResolveStaticPath(root, bad).empty()) << bad;
}

using tallyra::http::HostAllowed;
using tallyra::http::HostRule;

// Address literals pass without being listed in the rule, but an IPv6 one must stand in brackets:
// "[::1]:8077" is allowed, "::1" and the unclosed "[::1" are not. Names are compared whole, so a
// listed name as the prefix of a longer one is refused, and a port must be present after a colon
// and numeric.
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
    // An empty rule knows no own name, so the name accepted above is refused here: it passed
    // because of the rule alone.
    EXPECT_FALSE(HostAllowed("shopserver", HostRule{}));
}

namespace {

// Derived fixtures override Configure, which runs before the server is built from the options, and
// AddRoutes, which runs before the port is bound. By the time a test body starts, the server is
// running and port holds its real number.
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
        // The length is what the Range test compares against: a full answer has 8,192 bytes.
        std::ofstream(dir / "client/app.js") << std::string(8192, 'x');
        tallyra::http::WebServerOptions o;
        o.clientFolder = dir / "client";
        o.host = "127.0.0.1";
        // Port 0 lets the system pick a free one, so tests do not collide over a fixed number. The
        // chosen port is read back after Bind.
        o.port = 0;
        o.threads = 2;
        Configure(o);
        server = std::make_unique<tallyra::http::WebServer>(o);
        // Answers with the body's length as text, so a test can tell that the whole body arrived.
        // The limit of 1000 is inclusive: 1,000 bytes pass and 1,001 are answered 413.
        server->Post("/echo", [](const tallyra::http::Request& q, tallyra::http::Response& r) {
            r.SetContent(std::to_string(q.body.size()), "text/plain");
        }, 1000);
        // The exception's text holds the word "secret", which the table of refusals looks for in
        // every answer.
        server->Get("/boom", [](const tallyra::http::Request&, tallyra::http::Response&) {
            throw std::runtime_error("secret detail");
        });
        AddRoutes(*server);
        // Binding comes before the thread starts, so the port is known here and connections can be
        // made to it. Serve blocks until Stop, hence the thread of its own.
        ASSERT_TRUE(server->Bind());
        port = server->Port();
        serving = std::thread([this] { server->Serve(); });
        while (!server->IsRunning()) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    void TearDown() override {
        // Stop makes Serve return, which lets the join finish. The join must come before the
        // fixture is destroyed: the thread uses server, and destroying a std::thread that is still
        // joinable ends the process.
        server->Stop();
        serving.join();
    }
};

}  // namespace

// Checks the common headers on a normal page, then runs a table of requests that must each end in
// one exact status, with the same page policy header present on the error answers.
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
    // Three one-byte ranges were asked for; a server that honoured them would answer 206 with a
    // few bytes.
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
        // Each row gets a connection of its own, so a refusal that closes the connection cannot
        // spoil the next row.
        tallyra::http::Client own("127.0.0.1", port);
        auto res = own.Send(k.method, k.target, k.headers, k.body);
        ASSERT_TRUE(res) << k.what;
        EXPECT_EQ(res->status, k.status) << k.what;
        // Matters most for /boom: the 500 must not carry the text of the exception.
        EXPECT_EQ(res->body.find("secret"), std::string::npos) << k.what;
        EXPECT_FALSE(res->get_header_value("Content-Security-Policy").empty()) << k.what;
    }
}

namespace {
// A route whose first request waits for the test: its body stays in flight meanwhile.
struct BudgetServer : LiveServer {
    // A test waits on entered to know that the handler is running and sets release to let it go
    // on. A promise can be set only once, so first lets a single request through to
    // entered.set_value(); a second call would throw.
    std::promise<void> release, entered;
    std::atomic<bool> first{true};
    // Bodies over 100 bytes count against the budget. Two of 1,000 need 2,000 of the 1,500, so the
    // second is refused. The share of one address equals the whole budget, so it is never the
    // tighter limit here.
    void Configure(tallyra::http::WebServerOptions& o) override {
        o.defaultBodyBytes = 100;
        o.maxBodyBytesInFlight = 1500;
        o.maxBodyBytesPerAddress = 1500;
    }
    void AddRoutes(tallyra::http::WebServer& s) override {
        // The future is shared because a std::function must be copyable and a plain std::future is
        // not.
        s.Post("/hold", [this, wait = release.get_future().share()](const tallyra::http::Request&, tallyra::http::Response& r) {
            if (first.exchange(false)) {
                entered.set_value();
                // The wait is bounded so that a test which fails before releasing still lets the
                // server stop.
                wait.wait_for(std::chrono::seconds(20));
            }
            r.SetContent("done", "text/plain");
        }, 1000);
    }
};
}  // namespace

TEST_F(BudgetServer, LargeBodiesShareOneBudget) {
    // Post blocks until the answer comes, so the held request runs on another thread while this
    // one sends more.
    auto held = std::async(std::launch::async, [&] {
        tallyra::http::Client c("127.0.0.1", port);
        return c.Post("/hold", {}, std::string(1000, 'x'), "text/plain")->status;
    });
    // The first body holds 1,000 of the 1,500 bytes until its handler answers.
    ASSERT_EQ(entered.get_future().wait_for(std::chrono::seconds(20)), std::future_status::ready);
    tallyra::http::Client c("127.0.0.1", port);
    // 1,000 held plus 1,000 asked for is over 1,500. The next request's 50 bytes are within
    // defaultBodyBytes and so outside the budget, and its handler does not wait because first is
    // already false.
    EXPECT_EQ(c.Post("/hold", {}, std::string(1000, 'x'), "text/plain")->status, 503);
    EXPECT_EQ(c.Post("/hold", {}, std::string(50, 'x'), "text/plain")->status, 200);  // small bodies pass
    release.set_value();
    EXPECT_EQ(held.get(), 200);
    tallyra::http::Client again("127.0.0.1", port);
    // The same size that was refused now passes, which shows that the first request gave its bytes
    // back.
    EXPECT_EQ(again.Post("/hold", {}, std::string(1000, 'x'), "text/plain")->status, 200);
}

TEST_F(BudgetServer, AHandlerThatHoldsItsThreadDelaysNoOtherConnection) {
    // Two threads: every connection is served by the same one, and the other is spare.
    auto held = std::async(std::launch::async, [&] {
        tallyra::http::Client c("127.0.0.1", port);
        return c.Post("/hold", {}, "x", "text/plain")->status;
    });
    // From here on one of the two threads is certainly stuck in the handler. The body of one byte
    // keeps the budget out of this test.
    ASSERT_EQ(entered.get_future().wait_for(std::chrono::seconds(20)), std::future_status::ready);
    for (int i = 0; i < 5; ++i) {
        tallyra::http::Client c("127.0.0.1", port);
        auto start = std::chrono::steady_clock::now();
        auto page = c.Get("/");
        ASSERT_TRUE(page);
        EXPECT_EQ(page->status, 200);
        // Two seconds is far below the 20 the handler may hold its thread, so a page that had to
        // wait for that thread would fail here.
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
    }
    release.set_value();
    EXPECT_EQ(held.get(), 200);
}

namespace {

// A raw connection, for what the client class cannot do: send part of a request, or wait
// for the server to close.
struct RawSocket {
    int fd = -1;
    // With from set, the socket is bound to that local address first, so the server sees another
    // peer, such as 127.0.0.2. No local port is given, so the system picks one.
    explicit RawSocket(int port, const char* from = nullptr) {
        fd = ::socket(AF_INET, SOCK_STREAM, 0);
        if (from) {
            sockaddr_in local{};
            local.sin_family = AF_INET;
            ::inet_pton(AF_INET, from, &local.sin_addr);
            if (::bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0) ADD_FAILURE() << "cannot bind";
        }
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(uint16_t(port));
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) ADD_FAILURE() << "cannot connect";
    }
    ~RawSocket() { ::close(fd); }
    // Without MSG_NOSIGNAL, writing to a connection the server has closed would raise SIGPIPE and
    // end the whole test run instead of failing one check.
    void Send(std::string_view text) { ASSERT_EQ(::send(fd, text.data(), text.size(), MSG_NOSIGNAL), ssize_t(text.size())); }
    // Reads what comes for up to `ms`; true once the server has closed the connection.
    bool ClosedWithin(int ms, std::string* received = nullptr) {
        auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (std::chrono::steady_clock::now() < end) {
            pollfd p{fd, POLLIN, 0};
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
            // At least 1 ms is passed: the time left can round to 0 or fall below it, and a
            // negative timeout would make poll wait without end. A timeout goes back to the loop's
            // own clock check.
            if (::poll(&p, 1, int(std::max<int64_t>(1, left.count()))) <= 0) continue;
            char buf[4096];
            ssize_t n = ::recv(fd, buf, sizeof buf, 0);
            // 0 is an orderly close and a negative result an error such as a reset; both count as
            // closed.
            if (n <= 0) return true;
            if (received) received->append(buf, size_t(n));
        }
        // Still open at the deadline. Whatever arrived is in received all the same, so callers
        // that only want the answer may ignore the result.
        return false;
    }
};

// Short deadlines let the tests see each cut-off within seconds. At 500 bytes a second after the
// default grace of one second, n bytes are due by 1 + n / 500 seconds.
struct DeadlineServer : LiveServer {
    void Configure(tallyra::http::WebServerOptions& o) override {
        o.headerTimeout = std::chrono::seconds(1);
        o.idleTimeout = std::chrono::seconds(1);
        o.minBodyBytesPerSecond = 500;
        o.defaultBodyBytes = 100;  // the echo's bodies are large ones, held to the rate
    }
};

// The deadlines as shipped.
struct PatientServer : LiveServer {};

}  // namespace

TEST_F(DeadlineServer, ClosesIdleAndTricklingConnections) {
    using Clock = std::chrono::steady_clock;
    {
        RawSocket idle(port);
        auto start = Clock::now();
        EXPECT_TRUE(idle.ClosedWithin(10000)) << "a connection that sends nothing";
        // The lower bound shows that the idle time closed the connection, not an immediate
        // refusal. It is 900 ms rather than 1,000 because the clock here starts after the
        // connection was made.
        EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(900));
    }
    {
        // A header that never ends, one byte at a time, each well within the idle time.
        RawSocket slow(port);
        slow.Send("GET / HTTP/1.1\r\n");
        bool closed = false;
        std::string answer;
        // One byte about every 250 ms never reaches the idle limit of a second, so only the
        // header's deadline can end this, after about four bytes. Forty rounds give it some ten
        // seconds. The byte is sent without a check because the server may close at any moment.
        for (int i = 0; i < 40 && !closed; ++i) {
            ::send(slow.fd, "X", 1, MSG_NOSIGNAL);
            closed = slow.ClosedWithin(250, &answer);
        }
        EXPECT_TRUE(closed) << "a header trickled in was not cut off";
        // rfind with position 0 matches at the start only, so this asks whether the answer begins
        // with that status line.
        EXPECT_EQ(answer.rfind("HTTP/1.1 408", 0), 0u) << answer;
    }
    {
        // Kept alive after an answer, then idle.
        RawSocket kept(port);
        // HTTP/1.1 keeps a connection open unless told otherwise, so the server has to end this
        // one by its idle time.
        kept.Send("GET / HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) + "\r\n\r\n");
        std::string answer;
        auto start = Clock::now();
        EXPECT_TRUE(kept.ClosedWithin(10000, &answer));
        EXPECT_EQ(answer.rfind("HTTP/1.1 200 OK\r\n", 0), 0u) << answer;
        EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(900));
    }
    // Each closed connection is counted off once its last step has run.
    auto end = Clock::now() + std::chrono::seconds(10);
    while (server->ConnectionCount() != 0 && Clock::now() < end) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_EQ(server->ConnectionCount(), 0u);
}

namespace {

// Three clients may hold 1,000-byte bodies at once, but one address only one of them.
struct ShareServer : BudgetServer {
    // A second body of 1,000 bytes brings one address to 2,000, over its 1,200, while the total of
    // 2,000 is still under 3,000. A refusal therefore comes from the share and not from the whole
    // budget.
    void Configure(tallyra::http::WebServerOptions& o) override {
        o.defaultBodyBytes = 100;
        o.maxBodyBytesInFlight = 3000;
        o.maxBodyBytesPerAddress = 1200;
    }
};

// Gives the head alone, up to and including the blank line, so a caller can send the body late, in
// pieces or not at all. Origin repeats the Host's address, as a POST needs to be accepted. Each
// line in extra must end with its own line break.
std::string PostHead(int port, const char* path, size_t length, std::string_view extra = {}) {
    return std::string("POST ") + path + " HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) +
           "\r\nOrigin: http://127.0.0.1:" + std::to_string(port) + "\r\nContent-Length: " + std::to_string(length) +
           "\r\n" + std::string(extra) + "\r\n";
}

}  // namespace

TEST_F(ShareServer, OneAddressHoldsOnlyItsShareOfTheBodyBudget) {
    // A body of 127.0.0.2 held by its handler: 1,000 bytes of that address's share.
    RawSocket held(port, "127.0.0.2");
    held.Send(PostHead(port, "/hold", 1000) + std::string(1000, 'x'));
    // The second request must wait until the first is in its handler; sent earlier, it could be
    // the one that takes the share.
    ASSERT_EQ(entered.get_future().wait_for(std::chrono::seconds(20)), std::future_status::ready);
    RawSocket again(port, "127.0.0.2");
    again.Send(PostHead(port, "/hold", 1000) + std::string(1000, 'x'));
    std::string answer;
    again.ClosedWithin(5000, &answer);
    EXPECT_EQ(answer.rfind("HTTP/1.1 503", 0), 0u) << answer;
    // Another address still has room.
    tallyra::http::Client c("127.0.0.1", port);
    EXPECT_EQ(c.Post("/hold", {}, std::string(1000, 'x'), "text/plain")->status, 200);
    // Lets the held handler return now; otherwise stopping the server could wait for its 20
    // seconds to pass.
    release.set_value();
}

TEST_F(DeadlineServer, ABodyMustKeepItsRateFromItsFirstSecond) {
    using Clock = std::chrono::steady_clock;
    {
        // A declared body that never comes is cut off after about a second, not after the
        // time its whole length would take, and the client is told why.
        RawSocket silent(port);
        // 1,000 bytes is over the fixture's defaultBodyBytes of 100, so the body is held to the
        // rate and not to the header's time.
        silent.Send(PostHead(port, "/echo", 1000));
        auto start = Clock::now();
        std::string answer;
        EXPECT_TRUE(silent.ClosedWithin(5000, &answer));
        // The whole body would be due at 1 + 1000 / 500 = 3 seconds, so closing sooner shows that
        // the rate is checked along the way.
        EXPECT_LT(Clock::now() - start, std::chrono::milliseconds(3000));
        EXPECT_EQ(answer.rfind("HTTP/1.1 408", 0), 0u) << answer;
        EXPECT_NE(answer.find("\r\nConnection: close\r\n"), std::string::npos) << answer;
    }
    {
        // Sent at a fair rate, a body is read whole.
        RawSocket steady(port);
        steady.Send(PostHead(port, "/echo", 1000));
        // 250 bytes every 300 ms stay ahead of the rate: the first are due at 1.5 seconds and come
        // at 0.3, and the last come at about 1.2 seconds, when 1,000 are due by 3.
        for (int i = 0; i < 4; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            steady.Send(std::string(250, 'x'));
        }
        std::string answer;
        steady.ClosedWithin(1000, &answer);
        // The text right after the blank line is the echo's count, so all 1,000 bytes reached the
        // handler.
        EXPECT_NE(answer.find("\r\n\r\n1000"), std::string::npos) << answer;
    }
}

// A small body sent in a second write, a moment behind its header (a busy network, a
// client that writes twice), is read and answered; one that never comes is answered 408
// at the header's deadline, so the client knows its request did not run.
TEST_F(PatientServer, ASmallBodyBehindItsHeaderHasTheHeadersTime) {
    using Clock = std::chrono::steady_clock;
    {
        RawSocket late(port);
        // Asking for the connection to close lets ClosedWithin return as soon as the answer is
        // complete, and lets the check below look at the very end of it.
        late.Send(PostHead(port, "/echo", 4, "Connection: close\r\n"));
        // Two seconds is past the one-second grace of large bodies but well within the ten seconds
        // of the header's time, which is what a body of 4 bytes gets.
        std::this_thread::sleep_for(std::chrono::seconds(2));
        ::send(late.fd, "abcd", 4, MSG_NOSIGNAL);
        std::string answer;
        EXPECT_TRUE(late.ClosedWithin(10000, &answer));
        EXPECT_EQ(answer.rfind("HTTP/1.1 200", 0), 0u) << answer;
        EXPECT_TRUE(answer.ends_with("\r\n\r\n4")) << answer;
    }
    {
        RawSocket never(port);
        never.Send(PostHead(port, "/echo", 4));
        auto start = Clock::now();
        std::string answer;
        EXPECT_TRUE(never.ClosedWithin(30000, &answer));
        // Close to the full default of ten seconds, with half a second of slack for the time
        // between the header's end and the start of this clock.
        EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(9500));
        EXPECT_EQ(answer.rfind("HTTP/1.1 408", 0), 0u) << answer;
        EXPECT_NE(answer.find("\r\nConnection: close\r\n"), std::string::npos) << answer;
    }
}

namespace {
struct NamedFileServer : LiveServer {
    void AddRoutes(tallyra::http::WebServer& s) override {
        s.Get("/named", [](const tallyra::http::Request&, tallyra::http::Response& r) {
            // Written out unchanged, the line break in this value would end the header and start a
            // second one, Set-Cookie.
            r.SetHeader("Content-Disposition", "attachment; filename=\"a\r\nSet-Cookie: x=1\"");
            r.SetContent("four", "text/plain");
        });
    }
};
}  // namespace

TEST_F(NamedFileServer, AnswersTellTheirLengthAndKeepNoLineBreaks) {
    RawSocket raw(port);
    std::string host = "Host: 127.0.0.1:" + std::to_string(port) + "\r\n";
    // Two requests at once on one connection: both answered, in order.
    raw.Send("GET /named HTTP/1.1\r\n" + host + "\r\nGET /named HTTP/1.1\r\n" + host + "Connection: close\r\n\r\n");
    std::string answers;
    ASSERT_TRUE(raw.ClosedWithin(10000, &answers));
    // Searching from position 1 skips the first answer's own status line, so this finds where the
    // second answer begins.
    size_t second = answers.find("HTTP/1.1 200 OK", 1);
    ASSERT_NE(second, std::string::npos) << answers;
    std::string first = answers.substr(0, second);
    EXPECT_NE(first.find("\r\nContent-Length: 4\r\n"), std::string::npos) << first;
    EXPECT_EQ(first.find("\r\nSet-Cookie"), std::string::npos) << first;
    // Only the line break is dropped; the text on both sides of it stays, joined into one header
    // value.
    EXPECT_NE(first.find("filename=\"aSet-Cookie: x=1\""), std::string::npos) << first;
    // Eight bytes are the blank line's four and the body's four, so nothing stands between the
    // first body and the second answer.
    EXPECT_EQ(first.substr(first.size() - 8), "\r\n\r\nfour");
    EXPECT_NE(answers.find("\r\nConnection: close\r\n", second), std::string::npos);
}

namespace {

// A self-signed certificate for the test, made with OpenSSL at run time.
void WriteSelfSigned(const std::filesystem::path& certFile, const std::filesystem::path& keyFile) {
    EVP_PKEY* key = EVP_EC_gen("P-256");
    X509* cert = X509_new();
    ASN1_INTEGER_set(X509_get_serialNumber(cert), 1);
    // Valid from now for 3,600 seconds, long enough for one test run.
    X509_gmtime_adj(X509_getm_notBefore(cert), 0);
    X509_gmtime_adj(X509_getm_notAfter(cert), 3600);
    X509_set_pubkey(cert, key);
    X509_NAME* name = X509_get_subject_name(cert);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("localhost"), -1, -1, 0);
    // Issuer and subject are the same name and the key signs its own certificate, which makes it
    // self-signed. Signing comes last because the signature covers the fields set before it.
    X509_set_issuer_name(cert, name);
    X509_sign(cert, key, EVP_sha256());
    FILE* f = std::fopen(certFile.c_str(), "w");
    PEM_write_X509(f, cert);
    std::fclose(f);
    f = std::fopen(keyFile.c_str(), "w");
    // No cipher or passphrase is given, so the key is written as plain PEM and can be loaded
    // without a prompt.
    PEM_write_PrivateKey(f, key, nullptr, nullptr, 0, nullptr, nullptr);
    std::fclose(f);
    // The certificate holds its own reference to the key, so both are freed here. name belongs to
    // the certificate and must not be freed separately.
    X509_free(cert);
    EVP_PKEY_free(key);
}

// The server uses TLS when both files exist, so they are written in Configure, before it is built.
// The shorter headerTimeout also bounds the wait for a small body that never comes.
struct TlsServer : LiveServer {
    void Configure(tallyra::http::WebServerOptions& o) override {
        o.certFile = dir / "cert.pem";
        o.keyFile = dir / "key.pem";
        o.headerTimeout = std::chrono::seconds(2);
        WriteSelfSigned(o.certFile, o.keyFile);
    }
};

}  // namespace

TEST_F(TlsServer, ServesOverTlsOnAKeptAliveConnection) {
    namespace asio = boost::asio;
    namespace bhttp = boost::beast::http;
    ASSERT_TRUE(server->Tls());
    asio::io_context ioc;
    // No verify mode is set, and OpenSSL's default for a client is not to check the peer, so the
    // self-signed certificate is accepted.
    asio::ssl::context ctx(asio::ssl::context::tls_client);
    asio::ssl::stream<asio::ip::tcp::socket> stream(ioc, ctx);
    stream.next_layer().connect({asio::ip::make_address("127.0.0.1"), static_cast<unsigned short>(port)});
    stream.handshake(asio::ssl::stream_base::client);
    std::string authority = "127.0.0.1:" + std::to_string(port);
    // Shared by all reads on this stream: a read may take in bytes beyond its own message, and
    // they have to be there for the next one.
    boost::beast::flat_buffer buffer;
    auto send = [&](bhttp::verb verb, const char* target, std::string body) {
        bhttp::request<bhttp::string_body> req(verb, target, 11);
        req.set(bhttp::field::host, authority);
        // The origin's scheme must be https here, since the page would have come from this server
        // over TLS.
        if (verb == bhttp::verb::post) req.set(bhttp::field::origin, "https://" + authority);
        req.body() = std::move(body);
        // Sets Content-Length from the body, so it has to run after the body is assigned.
        req.prepare_payload();
        bhttp::write(stream, req);
        bhttp::response<bhttp::string_body> res;
        bhttp::read(stream, buffer, res);
        return res;
    };
    auto page = send(bhttp::verb::get, "/", "");
    EXPECT_EQ(page.result_int(), 200u);
    // The fixture sets no pageTitle, so the placeholder in index.html is replaced by nothing.
    EXPECT_EQ(page.body(), "<title></title>");
    EXPECT_FALSE(page["Content-Security-Policy"].empty());
    auto echo = send(bhttp::verb::post, "/echo", std::string(999, 'x'));
    EXPECT_EQ(echo.result_int(), 200u);
    EXPECT_EQ(echo.body(), "999");
    // Still one connection after two requests, so the second ran on the one kept alive from the
    // first.
    EXPECT_EQ(server->ConnectionCount(), 1u);
}

// Over TLS too, a body that never comes is answered 408.
TEST_F(TlsServer, ABodyThatNeverComesIsAnswered408) {
    namespace asio = boost::asio;
    namespace bhttp = boost::beast::http;
    asio::io_context ioc;
    asio::ssl::context ctx(asio::ssl::context::tls_client);
    asio::ssl::stream<asio::ip::tcp::socket> stream(ioc, ctx);
    stream.next_layer().connect({asio::ip::make_address("127.0.0.1"), static_cast<unsigned short>(port)});
    stream.handshake(asio::ssl::stream_base::client);
    const std::string authority = "127.0.0.1:" + std::to_string(port);
    // Written by hand because the request declares 4 bytes and sends none, which prepare_payload
    // would not produce.
    const std::string head = "POST /echo HTTP/1.1\r\nHost: " + authority + "\r\nOrigin: https://" + authority +
                             "\r\nContent-Length: 4\r\n\r\n";
    asio::write(stream, asio::buffer(head));
    boost::beast::flat_buffer buffer;
    bhttp::response<bhttp::string_body> res;
    // Blocks until the server gives up on the body, about two seconds after the header's end with
    // this fixture's headerTimeout.
    bhttp::read(stream, buffer, res);
    EXPECT_EQ(res.result_int(), 408u);
    EXPECT_FALSE(res.keep_alive());
}
