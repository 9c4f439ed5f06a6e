#pragma once
// Tests only: a one-connection SMTP listener on the loopback, for the mail layer's tests
// and the screens that send mail.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <mutex>
#include <string>
#include <thread>

namespace mail::testing {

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
                if (verb == "EHLO")
                    say(offerLogin_ ? "250-test\r\n250 AUTH PLAIN LOGIN" : "250 test");
                else if (verb == "RCPT")
                    say(rcptReply_);
                else if (verb == "DATA")
                    say("354 go on"), inData = true;
                else if (verb == "QUIT") {
                    say("221 bye");
                    close(c);
                    return;
                } else if (verb == "AUTH")
                    say("235 ok");
                else
                    say("250 ok");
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

}  // namespace mail::testing
