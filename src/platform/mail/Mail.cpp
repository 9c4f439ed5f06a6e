/*
 * Checks a mail message, writes it out as MIME text and delivers it over SMTP with libcurl. Send
 * drives the whole path: it refuses bad input first, then sets up a curl handle, builds the
 * envelope from all recipients and lets curl pull the composed text through a read callback.
 * ComposeMessage relies on CheckMessage having passed, since it puts the addresses into the
 * headers as they are. Refusals and delivery errors come back as text rather than as exceptions.
 * The only state shared between calls is curl's one-time global start-up.
 */
#include "platform/mail/Mail.h"

#include <curl/curl.h>

#include <algorithm>
#include <cstring>
#include <ctime>
#include <memory>
#include <mutex>

#include "platform/rtl/Random.h"

namespace mail {
namespace {

// Strips blanks and tabs only, so line breaks stay for the later checks to find. Text of nothing
// but blanks gives an empty string.
std::string Trim(std::string_view s) {
    auto first = s.find_first_not_of(" \t");
    if (first == std::string_view::npos) return {};
    auto last = s.find_last_not_of(" \t");
    return std::string(s.substr(first, last - first + 1));
}

// Such a character would end a header or SMTP line early and turn the rest into a line of its own.
bool HasLineBreak(std::string_view s) { return s.find_first_of("\r\n") != std::string_view::npos; }

// A plain address: one @ with text on both sides, no blanks, brackets, quotes or commas
// (those belong to display names, which this system does not write).
bool IsPlainAddress(std::string_view a) {
    // "@x" fails on at > 0 and "x@" on at + 1 < size. Bytes above 0x7F pass, since they are
    // compared as unsigned.
    auto at = a.find('@');
    return at != std::string_view::npos && at > 0 && at + 1 < a.size() &&
           a.find('@', at + 1) == std::string_view::npos &&
           a.find_first_of(" \t<>\"(),;:\\[]") == std::string_view::npos &&
           std::none_of(a.begin(), a.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7F; });
}

// Packs three bytes into 24 bits and writes them as four characters of six bits. "Hi" gives the
// indexes 18, 6 and 36 and one missing byte, so the result is "SGk=".
std::string Base64(std::string_view data) {
    static const char* table = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    out.reserve((data.size() + 2) / 3 * 4);
    for (std::size_t i = 0; i < data.size(); i += 3) {
        // The cast to unsigned char matters: a negative char would be sign-extended and spill ones
        // over the higher bits.
        std::uint32_t v = std::uint32_t(static_cast<unsigned char>(data[i])) << 16;
        if (i + 1 < data.size()) v |= std::uint32_t(static_cast<unsigned char>(data[i + 1])) << 8;
        if (i + 2 < data.size()) v |= static_cast<unsigned char>(data[i + 2]);
        out += table[(v >> 18) & 63];
        out += table[(v >> 12) & 63];
        out += i + 1 < data.size() ? table[(v >> 6) & 63] : '=';
        out += i + 2 < data.size() ? table[v & 63] : '=';
    }
    return out;
}

// Body parts go as base64 in lines of 76 characters, so any UTF-8 text and any line
// (even one starting with a dot) passes every server unchanged.
std::string Base64Lines(std::string_view data) {
    // 100 bytes encode to 136 characters, which make one line of 76 and one of 60. Empty data
    // gives no line at all.
    std::string encoded = Base64(data), out;
    for (std::size_t i = 0; i < encoded.size(); i += 76) out += encoded.substr(i, 76) + "\r\n";
    return out;
}

// Printable ASCII below 900 characters stays readable, which keeps the line under SMTP's limit of
// 998. Anything else, a tab included, becomes a base64 encoded word.
std::string EncodedHeaderText(std::string_view text) {
    bool ascii = std::all_of(text.begin(), text.end(), [](char c) { return c >= 0x20 && c < 0x7F; });
    if (ascii && text.size() < 900) return std::string(text);
    return "=?UTF-8?B?" + Base64(text) + "?=";
}

std::string Join(const std::vector<std::string>& list) {
    std::string out;
    for (const auto& a : list) out += (out.empty() ? "" : ", ") + a;
    return out;
}

// The fixed +0000 is right only because the time is broken down with gmtime_r, not in local time.
std::string RfcDate() {
    std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    char text[64];
    std::strftime(text, sizeof text, "%a, %d %b %Y %H:%M:%S +0000", &utc);
    return text;
}

// Used for the Message-ID and for the name the client gives the server in its greeting.
std::string Domain(const std::string& address) {
    auto at = address.find('@');
    return at == std::string::npos ? "localhost" : address.substr(at + 1);
}

// Starts with headers and ends them with the blank line, so callers append it straight after their
// own header lines or a boundary.
std::string Part(std::string_view type, std::string_view body) {
    return "Content-Type: " + std::string(type) + "; charset=UTF-8\r\nContent-Transfer-Encoding: base64\r\n\r\n" +
           Base64Lines(body);
}

// The composed message and how much of it curl has taken so far.
struct Upload {
    std::string data;
    std::size_t pos = 0;
};

// curl calls this repeatedly until it returns 0, which marks the end of the message. With 100
// bytes left and room for 64, it hands over 64, then 36, then 0.
std::size_t ReadUpload(char* to, std::size_t size, std::size_t count, void* user) {
    auto* u = static_cast<Upload*>(user);
    std::size_t take = std::min(size * count, u->data.size() - u->pos);
    std::memcpy(to, u->data.data() + u->pos, take);
    u->pos += take;
    return take;
}

struct CurlDeleter {
    void operator()(CURL* c) const { curl_easy_cleanup(c); }
};
struct ListDeleter {
    void operator()(curl_slist* l) const { curl_slist_free_all(l); }
};

}  // namespace

// Splits at commas and semicolons and drops empty entries, so "a@x; ,b@y" gives two addresses. It
// does not judge them; that is CheckMessage's work.
std::vector<std::string> SplitAddresses(std::string_view text) {
    std::vector<std::string> out;
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = text.find_first_of(",;", start);
        if (end == std::string_view::npos) end = text.size();
        if (std::string a = Trim(text.substr(start, end - start)); !a.empty()) out.push_back(a);
        // After the last entry this is size + 1, which ends the loop.
        start = end + 1;
    }
    return out;
}

// Returns the reason for refusing, or an empty string when the message may go out. A bad address
// is quoted only up to its first line break, so the reason stays on one line.
std::string CheckMessage(const Message& m) {
    if (HasLineBreak(m.subject)) return "The subject may not contain a line break.";
    for (const auto* list : {&m.to, &m.cc, &m.bcc})
        for (const auto& a : *list)
            if (HasLineBreak(a) || !IsPlainAddress(a))
                return "Invalid e-mail address: " + Trim(a.substr(0, a.find_first_of("\r\n")));
    if (m.from.empty() || HasLineBreak(m.from) || !IsPlainAddress(m.from)) return "Invalid sender address.";
    if (m.to.empty() && m.cc.empty() && m.bcc.empty()) return "The message has no recipient.";
    return {};
}

// Bcc recipients are left out of the headers on purpose: they appear just in the envelope that
// Send builds, so the other recipients do not see them.
std::string ComposeMessage(const Message& m) {
    std::string head = "Date: " + RfcDate() + "\r\nFrom: " + m.from + "\r\n";
    if (!m.to.empty()) head += "To: " + Join(m.to) + "\r\n";
    if (!m.cc.empty()) head += "Cc: " + Join(m.cc) + "\r\n";
    head += "Subject: " + EncodedHeaderText(m.subject) + "\r\n";
    head += "Message-ID: <" + tallyra::RandomHex(16, false) + "@" + Domain(m.from) + ">\r\nMIME-Version: 1.0\r\n";
    if (m.htmlBody.empty()) return head + Part("text/plain", m.textBody);
    // The underscore is not in the base64 alphabet, so no encoded body line can look like this
    // boundary.
    std::string boundary = "=_" + tallyra::RandomHex(12, false);
    // Plain text goes first and HTML last, because mail readers show the last alternative they can
    // handle.
    return head + "Content-Type: multipart/alternative; boundary=\"" + boundary + "\"\r\n\r\n--" + boundary + "\r\n" +
           Part("text/plain", m.textBody) + "--" + boundary + "\r\n" + Part("text/html", m.htmlBody) + "--" + boundary +
           "--\r\n";
}

// Blocks until the server has accepted the message, an error occurs or the timeout runs out.
SendResult Send(const Server& server, const Message& message) {
    if (std::string refused = CheckMessage(message); !refused.empty()) return {false, refused};
    // The host is pasted into a URL, where a slash or an @ would shift what counts as host, path
    // or user.
    if (server.host.empty() || HasLineBreak(server.host) || server.host.find_first_of(" /@") != std::string::npos)
        return {false, "No mail server is set."};
    if (server.port <= 0 || server.port > 65535) return {false, "Invalid mail server port."};
    // curl's global start-up must run once before any handle is made; call_once makes parallel
    // first calls wait for it.
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });

    std::unique_ptr<CURL, CurlDeleter> curl(curl_easy_init());
    if (!curl) return {false, "The mail library could not start."};
    CURL* c = curl.get();
    // On port 465 TLS starts with the connection; on other ports the session begins plain and is
    // upgraded by STARTTLS.
    const bool implicitTls = server.port == 465;
    std::string url = std::string(implicitTls ? "smtps://" : "smtp://") + server.host + ":" +
                      std::to_string(server.port) + "/" + Domain(message.from);
    curl_easy_setopt(c, CURLOPT_URL, url.c_str());
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "smtp,smtps");
    // Keeps curl from using signals for its timeouts, which would disturb a process with several
    // threads.
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, long(server.timeout.count()));
    // The same value also limits the whole transfer, connecting included.
    curl_easy_setopt(c, CURLOPT_TIMEOUT, long(server.timeout.count()));
    // With a login, encryption is required, so the password is not sent over a plain connection.
    // Without one, TLS is tried but a server lacking it is accepted.
    curl_easy_setopt(c, CURLOPT_USE_SSL, server.user.empty() ? long(CURLUSESSL_TRY) : long(CURLUSESSL_ALL));
    if (!server.caFile.empty()) curl_easy_setopt(c, CURLOPT_CAINFO, server.caFile.c_str());
    if (!server.user.empty()) {
        curl_easy_setopt(c, CURLOPT_USERNAME, server.user.c_str());
        curl_easy_setopt(c, CURLOPT_PASSWORD, server.password.c_str());
    }
    std::string from = "<" + message.from + ">";
    curl_easy_setopt(c, CURLOPT_MAIL_FROM, from.c_str());
    std::unique_ptr<curl_slist, ListDeleter> rcpt;
    for (const auto* list : {&message.to, &message.cc, &message.bcc})
        for (const auto& a : *list) {
            // Returns the head of the list, or null with the old list untouched and still owned by
            // rcpt.
            curl_slist* grown = curl_slist_append(rcpt.get(), ("<" + a + ">").c_str());
            if (!grown) return {false, "Out of memory."};
            // From the second address on, grown is the pointer rcpt already holds; reset without
            // release would free the list just extended.
            rcpt.release();
            rcpt.reset(grown);
        }
    // curl does not copy this list, so rcpt has to live until the transfer is over.
    curl_easy_setopt(c, CURLOPT_MAIL_RCPT, rcpt.get());
    // Must outlive curl_easy_perform, which reads through its address.
    Upload upload{ComposeMessage(message)};
    curl_easy_setopt(c, CURLOPT_READFUNCTION, ReadUpload);
    curl_easy_setopt(c, CURLOPT_READDATA, &upload);
    curl_easy_setopt(c, CURLOPT_UPLOAD, 1L);
    // Starts empty, so the test below can tell whether curl added details to its general error
    // text.
    char detail[CURL_ERROR_SIZE] = "";
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, detail);

    CURLcode rc = curl_easy_perform(c);
    if (rc == CURLE_OK) return {true, {}};
    std::string why = curl_easy_strerror(rc);
    if (detail[0]) why += std::string(": ") + detail;
    return {false, "The mail could not be sent (" + why + ")."};
}

}  // namespace mail
