/*
 * Checks the mail layer by sending messages to a listener inside the test process and reading back
 * what it recorded. Delivery tests hand `Sample` to `Send`, then compare the recorded commands and
 * message data with what was asked for. Composing, checking and address splitting are also called
 * directly, without a connection. A listener, and the certificate given to it, must stay alive
 * until the test has read the record for the last time.
 */
#include "platform/mail/Mail.h"
#include "platform/mail/SmtpListener.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <mutex>
#include <thread>

#include "testing/TempDir.h"

using namespace mail;
using mail::testing::SmtpListener;
using mail::testing::TestCertificate;

namespace {

// Each recipient list holds a different address, so a test can tell which list an address came
// from. The subject is not ASCII, which forces header encoding, and the body has a line with a
// single dot, the mark that ends a message in SMTP.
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

// Collects six bits per character and emits a byte once eight are waiting: for "TW", 19 and 22
// give 1238 in twelve bits, the top eight are 77 ("M") and four wait for the next character. Bits
// shifted out of the accumulator were already emitted.
std::string DecodeBase64(const std::string& text) {
    std::string out;
    int bits = 0;
    std::uint32_t acc = 0;
    for (char ch : text) {
        const char* table = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
        const char* p = std::strchr(table, ch);
        // Line ends and padding are skipped, so wrapped text needs no joining first. strchr also
        // finds the terminating zero, so a zero character is ruled out separately.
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
    // The substring still begins with the blank line, which the decoder drops. Equality also shows
    // that the lone dot did not cut the message short.
    EXPECT_EQ(DecodeBase64(data.substr(body)), Sample().textBody);
}

TEST(Mail, ALoginGoesOnlyOverStartTls) {
    tallyra::testing::TempDir dir;
    TestCertificate cert(dir / "ca.pem");
    SmtpListener smtp(true, "250 ok", &cert);
    Server server{.host = "127.0.0.1",
                  .port = smtp.port(),
                  .user = "shop@example.com",
                  .password = "s3cret-word",
                  .timeout = std::chrono::seconds(10),
                  .caFile = (dir / "ca.pem").string()};
    SendResult r = Send(server, Sample());
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_TRUE(smtp.sawTls());
    std::string d = smtp.dialogue();
    // `find` gives the largest value when nothing is found, so a missing AUTH would pass here;
    // `sawTls` above has already ruled that out.
    EXPECT_LT(d.find("STARTTLS"), d.find("AUTH")) << d;
    EXPECT_NE(smtp.data().find("Subject: "), std::string::npos);

    // A certificate nobody vouches for is refused before the login is sent.
    SmtpListener untrusted(true, "250 ok", &cert);
    server.port = untrusted.port();
    server.caFile.clear();
    EXPECT_FALSE(Send(server, Sample()).ok);
    EXPECT_EQ(untrusted.dialogue().find("AUTH"), std::string::npos);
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
    struct Case {
        const char* name;
        void (*change)(Message&);
    };
    // Each case spoils one thing in an otherwise sendable message, so a refusal can come only from
    // that change.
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
        EXPECT_EQ(r.error, CheckMessage(m)) << c.name;  // refused before any connection
    }
}

TEST(Mail, FailuresComeBackAsErrorsWithoutThePassword) {
    {  // the server refuses the recipient
        SmtpListener smtp(false, "550 no such user");
        SendResult r = Send({.host = "127.0.0.1", .port = smtp.port(), .timeout = std::chrono::seconds(10)}, Sample());
        EXPECT_FALSE(r.ok);
        EXPECT_FALSE(r.error.empty());
    }
    {  // a login never travels over a plain connection
        // Offers AUTH but has no certificate, so STARTTLS is not announced and the client has to
        // give up instead of logging in.
        SmtpListener smtp(true);
        Server server{.host = "127.0.0.1",
                      .port = smtp.port(),
                      .user = "shop@example.com",
                      .password = "s3cret-word",
                      .timeout = std::chrono::seconds(10)};
        SendResult r = Send(server, Sample());
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.error.find("s3cret-word"), std::string::npos);
        EXPECT_EQ(smtp.dialogue().find("AUTH"), std::string::npos);
    }
    {  // nobody listens
        // The inner scope ends the listener and leaves a port number with nobody behind it.
        int port;
        {
            SmtpListener gone;
            port = gone.port();
        }
        SendResult r = Send({.host = "127.0.0.1", .port = port, .timeout = std::chrono::seconds(5)}, Sample());
        EXPECT_FALSE(r.ok);
    }
    EXPECT_FALSE(Send({.host = "", .port = 25}, Sample()).ok);
}

TEST(Mail, AddressesTypedInOneBox) {
    EXPECT_EQ(SplitAddresses(" a@x.com; b@y.org ,, c@z.net "),
              (std::vector<std::string>{"a@x.com", "b@y.org", "c@z.net"}));
    EXPECT_TRUE(SplitAddresses("  ").empty());
}
