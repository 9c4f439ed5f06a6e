/*
 * Plays the server side of a mail delivery inside the test process. When TLS is wanted, a
 * certificate is built first and handed over by pointer; the listener binds a free port, and its
 * thread takes one client, answers its commands and records them. Tests read the record through
 * accessors that copy it under a mutex shared with the thread. The certificate must outlive the
 * listener, whose destructor waits for the thread before it frees the TLS objects.
 */
#pragma once
// Tests only: a self-signed certificate and a one-connection SMTP listener on the loopback,
// for the mail layer's tests and the screens that send mail. Link OpenSSL::SSL and
// OpenSSL::Crypto.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>

namespace mail::testing {

// A self-signed certificate for 127.0.0.1, written as PEM for the client to trust.
struct TestCertificate {
    EVP_PKEY* key = nullptr;
    X509* cert = nullptr;
    explicit TestCertificate(const std::filesystem::path& pemFile) {
        key = EVP_EC_gen("P-256");
        cert = X509_new();
        // The field counts from zero, so 2 means X.509 version 3, which the extensions below need.
        X509_set_version(cert, 2);
        ASN1_INTEGER_set(X509_get_serialNumber(cert), 1);
        // Valid from a minute ago to an hour ahead, so no stored certificate can expire under the
        // tests.
        X509_gmtime_adj(X509_getm_notBefore(cert), -60);
        X509_gmtime_adj(X509_getm_notAfter(cert), 3600);
        X509_set_pubkey(cert, key);
        X509_NAME* name = X509_get_subject_name(cert);
        X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("127.0.0.1"), -1,
                                   -1, 0);
        X509_set_issuer_name(cert, name);
        X509V3_CTX ctx;
        X509V3_set_ctx_nodb(&ctx);
        X509V3_set_ctx(&ctx, cert, cert, nullptr, nullptr, 0);
        // The client connects by address, so the address must stand among the alternative names to
        // match; CA:TRUE lets the same certificate serve as the trusted root.
        for (auto [nid, value] :
             {std::pair{NID_subject_alt_name, "IP:127.0.0.1"}, {NID_basic_constraints, "critical,CA:TRUE"}}) {
            X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
            X509_add_ext(cert, ext, -1);
            X509_EXTENSION_free(ext);
        }
        // Signing follows the last change, because the signature covers the fields and the
        // extensions.
        X509_sign(cert, key, EVP_sha256());
        FILE* f = std::fopen(pemFile.c_str(), "w");
        PEM_write_X509(f, cert);
        std::fclose(f);
    }
    ~TestCertificate() {
        X509_free(cert);
        EVP_PKEY_free(key);
    }
};

// A one-connection SMTP listener on the loopback: enough of the protocol for libcurl to
// deliver one message, optionally with STARTTLS, with the dialogue kept for the test.
class SmtpListener {
public:
    explicit SmtpListener(bool offerLogin = false, std::string rcptReply = "250 ok", TestCertificate* tls = nullptr)
        : offerLogin_(offerLogin), rcptReply_(std::move(rcptReply)), tls_(tls) {
        fd_ = socket(AF_INET, SOCK_STREAM, 0);
        // The zeroed port lets the system choose a free one, which getsockname then reports, so
        // parallel tests do not collide.
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        socklen_t len = sizeof addr;
        getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &len);
        port_ = ntohs(addr.sin_port);
        listen(fd_, 1);
        // Started last, when the socket already listens and the mutex and strings, declared after
        // the thread, are constructed.
        thread_ = std::thread([this] { Serve(); });
    }
    ~SmtpListener() {
        // Wakes a thread still blocked in accept, so join can return when no client came. A
        // connected client must hang up first.
        shutdown(fd_, SHUT_RDWR);
        close(fd_);
        thread_.join();
        if (ssl_) SSL_free(ssl_);
        if (ctx_) SSL_CTX_free(ctx_);
    }
    // Tells whether the latest AUTH command arrived under TLS; a handshake alone does not set it.
    bool sawTls() {
        std::lock_guard lock(mutex_);
        return encryptedAuth_;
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
        auto say = [&](const std::string& line) {
            std::string out = line + "\r\n";
            if (ssl_)
                SSL_write(ssl_, out.data(), int(out.size()));
            else
                (void)!write(c, out.data(), out.size());
        };
        say("220 test ESMTP");
        std::string buffer;
        bool inData = false, authPending = false;
        char chunk[4096];
        for (;;) {
            ssize_t n = ssl_ ? SSL_read(ssl_, chunk, sizeof chunk) : read(c, chunk, sizeof chunk);
            if (n <= 0) break;
            buffer.append(chunk, std::size_t(n));
            // One read may bring several commands or only part of one; whole lines are taken out
            // and the rest waits for the next read.
            for (;;) {
                if (inData) {
                    auto end = buffer.find("\r\n.\r\n");
                    if (end == std::string::npos) break;
                    std::lock_guard lock(mutex_);
                    // Keeps the line end before the dot: two of the five matched characters stay.
                    // Stored before the 250 reply, so a test whose `Send` succeeded finds the
                    // message complete.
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
                if (authPending) {  // the credentials after "334"
                    authPending = false;
                    say("235 ok");
                    continue;
                }
                std::string verb = line.substr(0, 4);
                if (verb == "STAR" && tls_ && !ssl_) {
                    // Must go out before ssl_ is set, since `say` encrypts from then on and the
                    // client expects this reply in plain text.
                    say("220 go ahead");
                    ctx_ = SSL_CTX_new(TLS_server_method());
                    SSL_CTX_use_certificate(ctx_, tls_->cert);
                    SSL_CTX_use_PrivateKey(ctx_, tls_->key);
                    ssl_ = SSL_new(ctx_);
                    SSL_set_fd(ssl_, c);
                    // Leaves the inner loop only; the next SSL_read on the failed session then
                    // ends the connection.
                    if (SSL_accept(ssl_) != 1) break;
                    continue;
                }
                if (verb == "AUTH") {
                    std::lock_guard lock(mutex_);
                    encryptedAuth_ = ssl_ != nullptr;
                }
                // A dash after 250 marks a reply that goes on, a space its last line. STARTTLS is
                // left out once TLS is up.
                if (verb == "EHLO")
                    say(std::string("250-test\r\n") + (tls_ && !ssl_ ? "250-STARTTLS\r\n" : "") +
                        (offerLogin_ ? "250 AUTH PLAIN LOGIN" : "250 8BITMIME"));
                else if (verb == "RCPT")
                    say(rcptReply_);
                else if (verb == "DATA")
                    say("354 go on"), inData = true;
                else if (verb == "QUIT") {
                    say("221 bye");
                    close(c);
                    return;
                } else if (line == "AUTH PLAIN")
                    say("334 "), authPending = true;
                else if (verb == "AUTH")
                    say("235 ok");
                else
                    say("250 ok");
            }
        }
        close(c);
    }

    bool offerLogin_;
    std::string rcptReply_;
    TestCertificate* tls_;
    SSL_CTX* ctx_ = nullptr;
    SSL* ssl_ = nullptr;
    bool encryptedAuth_ = false;
    int fd_ = -1, port_ = 0;
    std::thread thread_;
    std::mutex mutex_;
    std::string dialogue_, data_;
};

}  // namespace mail::testing
