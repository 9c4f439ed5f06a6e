#include "platform/mail/Mail.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstring>
#include <mutex>
#include <thread>

using namespace mail;

namespace {

// A one-connection SMTP listener on the loopback: enough of the protocol for libcurl to
// deliver one message, with the dialogue kept for the test to read.
class SmtpListener {
public:
    explicit SmtpListener(bool offerLogin = false, std::string rcptReply = "250 ok")
        : offerLogin_(offerLogin), rcptReply_(std::move(rcptReply)) {
        fd_ = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        socklen_t len = sizeof addr;
        getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &len);
        port_ = ntohs(addr.sin_port);
        listen(fd_, 1);
        thread_ = std::thread([this] { Serve(); });
    }
    ~SmtpListener() {
        shutdown(fd_, SHUT_RDWR);
        close(fd_);
        thread_.join();
    }
    int port() const { return port_; }
    std::string dialogue() {
        std::lock_guard lock(mutex_);
        return dialogue_;
    }
    std::string data() {
        std::lock_guard lock(mutex_);
        return data_;
    }

private:
    void Serve() {
        int c = accept(fd_, nullptr, nullptr);
        if (c < 0) return;
        auto say = [&](const std::string& line) { (void)!write(c, (line + "\r\n").data(), line.size() + 2); };
        say("220 test ESMTP");
        std::string buffer;
        bool inData = false;
        char chunk[4096];
        for (;;) {
            ssize_t n = read(c, chunk, sizeof chunk);
            if (n <= 0) break;
            buffer.append(chunk, std::size_t(n));
            for (;;) {
                if (inData) {
                    auto end = buffer.find("\r\n.\r\n");
                    if (end == std::string::npos) break;
                    std::lock_guard lock(mutex_);
                    data_ = buffer.substr(0, end + 2);
                    buffer.erase(0, end + 5);
                    inData = false;
                    say("250 queued");
                    continue;
                }
                auto eol = buffer.find("\r\n");
                if (eol == std::string::npos) break;
                std::string line = buffer.substr(0, eol);
                buffer.erase(0, eol + 2);
                {
                    std::lock_guard lock(mutex_);
                    dialogue_ += line + "\n";
                }
                std::string verb = line.substr(0, 4);
                if (verb == "EHLO") say(offerLogin_ ? "250-test\r\n250 AUTH PLAIN LOGIN" : "250 test");
                else if (verb == "RCPT") say(rcptReply_);
                else if (verb == "DATA") say("354 go on"), inData = true;
                else if (verb == "QUIT") { say("221 bye"); close(c); return; }
                else if (verb == "AUTH") say("235 ok");
                else say("250 ok");
            }
        }
        close(c);
    }

    bool offerLogin_;
    std::string rcptReply_;
    int fd_ = -1, port_ = 0;
    std::thread thread_;
    std::mutex mutex_;
    std::string dialogue_, data_;
};

Message Sample() {
    Message m;
    m.from = "shop@example.com";
    m.to = {"customer@example.com"};
    m.cc = {"sales@example.com"};
    m.bcc = {"archive@example.com"};
    m.subject = "طلب شراء 12";
    m.textBody = "Dear :\r\nThanks\r\n.\r\n";
    return m;
}

std::string DecodeBase64(const std::string& text) {
    std::string out;
    int bits = 0;
    std::uint32_t acc = 0;
    for (char ch : text) {
        const char* table = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
        const char* p = std::strchr(table, ch);
        if (!p || !ch) continue;
        acc = acc << 6 | std::uint32_t(p - table);
        bits += 6;
        if (bits >= 8) bits -= 8, out += char((acc >> bits) & 0xFF);
    }
    return out;
}

}  // namespace

TEST(Mail, DeliversToEveryRecipientWithBccHidden) {
    SmtpListener smtp;
    Server server{.host = "127.0.0.1", .port = smtp.port(), .timeout = std::chrono::seconds(10)};
    SendResult r = Send(server, Sample());
    ASSERT_TRUE(r.ok) << r.error;
    std::string d = smtp.dialogue();
    EXPECT_NE(d.find("MAIL FROM:<shop@example.com>"), std::string::npos) << d;
    for (const char* rcpt : {"<customer@example.com>", "<sales@example.com>", "<archive@example.com>"})
        EXPECT_NE(d.find(std::string("RCPT TO:") + rcpt), std::string::npos) << rcpt;
    std::string data = smtp.data();
    EXPECT_NE(data.find("To: customer@example.com\r\n"), std::string::npos);
    EXPECT_NE(data.find("Cc: sales@example.com\r\n"), std::string::npos);
    EXPECT_EQ(data.find("archive@"), std::string::npos);
    EXPECT_NE(data.find("Subject: =?UTF-8?B?"), std::string::npos);
    auto body = data.find("\r\n\r\n");
    EXPECT_EQ(DecodeBase64(data.substr(body)), Sample().textBody);
}

TEST(Mail, PlainAndHtmlGoAsAlternatives) {
    Message m = Sample();
    m.htmlBody = "<p>عزيزى</p>";
    std::string text = ComposeMessage(m);
    EXPECT_NE(text.find("multipart/alternative"), std::string::npos);
    EXPECT_NE(text.find("text/plain; charset=UTF-8"), std::string::npos);
    EXPECT_NE(text.find("text/html; charset=UTF-8"), std::string::npos);
}

TEST(Mail, RefusesHeaderInjectionAndEmptyMessages) {
    struct Case { const char* name; void (*change)(Message&); };
    const Case cases[] = {
        {"line break in subject", [](Message& m) { m.subject = "Hi\r\nBcc: victim@example.com"; }},
        {"LF in To", [](Message& m) { m.to = {"a@example.com\nBcc: b@example.com"}; }},
        {"CR in Cc", [](Message& m) { m.cc = {"a@example.com\r"}; }},
        {"not an address", [](Message& m) { m.bcc = {"nobody"}; }},
        {"no recipient", [](Message& m) { m.to.clear(), m.cc.clear(), m.bcc.clear(); }},
        {"no sender", [](Message& m) { m.from.clear(); }},
    };
    for (const Case& c : cases) {
        Message m = Sample();
        c.change(m);
        EXPECT_FALSE(CheckMessage(m).empty()) << c.name;
        SendResult r = Send({.host = "127.0.0.1", .port = 1}, m);
        EXPECT_FALSE(r.ok) << c.name;
        EXPECT_EQ(r.error, CheckMessage(m)) << c.name;   // refused before any connection
    }
}

TEST(Mail, FailuresComeBackAsErrorsWithoutThePassword) {
    {   // the server refuses the recipient
        SmtpListener smtp(false, "550 no such user");
        SendResult r = Send({.host = "127.0.0.1", .port = smtp.port(), .timeout = std::chrono::seconds(10)}, Sample());
        EXPECT_FALSE(r.ok);
        EXPECT_FALSE(r.error.empty());
    }
    {   // a login never travels over a plain connection
        SmtpListener smtp(true);
        Server server{.host = "127.0.0.1", .port = smtp.port(), .user = "shop@example.com",
                      .password = "s3cret-word", .timeout = std::chrono::seconds(10)};
        SendResult r = Send(server, Sample());
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.error.find("s3cret-word"), std::string::npos);
        EXPECT_EQ(smtp.dialogue().find("AUTH"), std::string::npos);
    }
    {   // nobody listens
        int port;
        { SmtpListener gone; port = gone.port(); }
        SendResult r = Send({.host = "127.0.0.1", .port = port, .timeout = std::chrono::seconds(5)}, Sample());
        EXPECT_FALSE(r.ok);
    }
    EXPECT_FALSE(Send({.host = "", .port = 25}, Sample()).ok);
}

TEST(Mail, AddressesTypedInOneBox) {
    EXPECT_EQ(SplitAddresses(" a@x.com; b@y.org ,, c@z.net "), (std::vector<std::string>{"a@x.com", "b@y.org", "c@z.net"}));
    EXPECT_TRUE(SplitAddresses("  ").empty());
}
