// E-mail: one message to one SMTP server through libcurl.
//
// Contract: `Send` never throws for a mail failure; it returns the reason in plain
// English, which the screens show. A message is checked before anything is sent: an
// address or a subject holding a line break (which would let the text add headers or
// recipients) is refused, as is a message without a recipient. The login password goes
// to the server only, never into a log or an error text, and never over a plain
// connection: with a login the connection must be encrypted (port 465 from the start,
// any other port by STARTTLS); without one, STARTTLS is used when the server offers it.
// Safe to call from parallel sessions.
#pragma once

#include <chrono>
#include <string>
#include <string_view>
#include <vector>

namespace mail {

struct Server {
    std::string host{};
    int port = 587;
    std::string user{};  // empty: no login
    std::string password{};
    std::chrono::seconds timeout{30};
    // Certificate authorities to trust besides the system's (a firm's own mail server);
    // a PEM file, empty for none.
    std::string caFile{};
};

struct Message {
    std::string from;
    std::vector<std::string> to, cc, bcc;
    std::string subject;   // UTF-8
    std::string textBody;  // UTF-8; line ends may be LF or CR LF
    std::string htmlBody;  // optional; with it the message carries both forms
};

struct SendResult {
    bool ok = false;
    std::string error;  // empty when ok
    explicit operator bool() const { return ok; }
};

// Addresses typed in one box, separated by commas or semicolons; blanks dropped.
std::vector<std::string> SplitAddresses(std::string_view text);

// Empty when the message may be sent, else the reason it is refused.
std::string CheckMessage(const Message& message);

// The message as it goes over the wire (headers and MIME body, CR LF line ends, ending
// without the final dot). Bcc recipients are not written into it.
std::string ComposeMessage(const Message& message);

SendResult Send(const Server& server, const Message& message);

}  // namespace mail
