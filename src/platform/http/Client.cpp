/*
 * Sends one request at a time over a connection it keeps open between calls. Get and Post both go
 * through Send, which connects if needed, writes the request, reads the whole answer and copies it
 * into a ClientResponse. The stream and its read buffer live in Impl and are shared by successive
 * calls without a lock, so one Client must not be used from two threads at once.
 */
#include "platform/http/Client.h"

#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>

#include "platform/rtl/Text.h"

namespace tallyra::http {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace bhttp = boost::beast::http;
using tcp = asio::ip::tcp;

// Names match without regard to case and the first match wins; a missing header and an empty one
// both give an empty string.
std::string ClientResponse::get_header_value(std::string_view name) const {
    for (const auto& [k, v] : headers)
        if (SameText(k, name)) return v;
    return {};
}

struct Client::Impl {
    std::string host;
    int port;
    asio::io_context ioc;
    std::optional<beast::tcp_stream> stream;
    beast::flat_buffer buffer;

    bool Connect() {
        // An open socket only means that this side has not closed it. The server may have, which
        // shows up when Send writes or reads.
        if (stream && stream->socket().is_open()) return true;
        stream.emplace(ioc);
        beast::error_code ec;
        // The host must be an IP address in text form: make_address resolves no names and throws
        // on one.
        stream->socket().connect(tcp::endpoint(asio::ip::make_address(host), static_cast<unsigned short>(port)), ec);
        if (ec) {
            stream.reset();
            return false;
        }
        stream->socket().set_option(tcp::no_delay(true), ec);
        // Bytes left from the previous connection would otherwise be parsed as the start of the
        // next answer.
        buffer.clear();
        return true;
    }
};

Client::Client(std::string host, int port) : impl_(std::make_unique<Impl>()) {
    impl_->host = std::move(host);
    impl_->port = port;
}

Client::~Client() = default;

std::optional<ClientResponse> Client::Get(const std::string& target, const Headers& headers) {
    return Send("GET", target, headers, {});
}

std::optional<ClientResponse> Client::Post(const std::string& target, const Headers& headers, const std::string& body,
                                           const std::string& contentType) {
    Headers all = headers;
    all.emplace_back("Content-Type", contentType);
    return Send("POST", target, all, body);
}

std::optional<ClientResponse> Client::Send(const std::string& method, const std::string& target, const Headers& headers,
                                           const std::string& body) {
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (!impl_->Connect()) return std::nullopt;
        std::string authority = impl_->host + ":" + std::to_string(impl_->port);
        bhttp::request<bhttp::string_body> req(bhttp::string_to_verb(method), target, 11);
        req.set(bhttp::field::host, authority);
        bool hasOrigin = false;
        for (const auto& [k, v] : headers) {
            // set replaces a field of the same name, so a caller's Host overrides the default one,
            // and of two equal names in the list the last stays.
            req.set(k, v);
            hasOrigin = hasOrigin || SameText(k, "Origin") || SameText(k, "Host");
        }
        // A caller that passes its own Origin or Host gets no default Origin, so a test can send a
        // foreign or missing one.
        if (method == "POST" && !hasOrigin) req.set(bhttp::field::origin, "http://" + authority);
        req.body() = body;
        // Sets Content-Length from the body, so it has to come after the body is assigned.
        req.prepare_payload();
        beast::error_code ec;
        bhttp::write(*impl_->stream, req, ec);
        bhttp::response_parser<bhttp::string_body> parser;
        // One GiB, in place of the parser's much smaller default, so large downloads can be read.
        parser.body_limit(1024 * 1024 * 1024);
        if (!ec) bhttp::read(*impl_->stream, impl_->buffer, parser, ec);
        if (ec) {
            impl_->stream.reset();
            continue;  // a kept-alive connection the server closed: once more on a new one
        }
        auto res = parser.release();
        ClientResponse out;
        out.status = int(res.result_int());
        for (const auto& f : res) out.headers.emplace_back(std::string(f.name_string()), std::string(f.value()));
        out.body = std::move(res.body());
        // The server has announced that it will close, so the next call starts on a new connection
        // instead of spending its first attempt on this one.
        if (!res.keep_alive()) impl_->stream.reset();
        return out;
    }
    return std::nullopt;
}

}  // namespace tallyra::http
