#pragma once
// A small blocking HTTP/1.1 client over one kept-alive connection, for tests and
// benchmarks that talk to the server the way the browser client does: it sends the
// server's own Host and, for a POST, the server's own Origin.
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace tallyra::http {

using Headers = std::vector<std::pair<std::string, std::string>>;

struct ClientResponse {
    int status = 0;
    Headers headers;
    std::string body;
    std::string get_header_value(std::string_view name) const;
};

class Client {
public:
    Client(std::string host, int port);
    ~Client();
    Client(const Client&) = delete;
    Client& operator=(const Client&) = delete;

    // Empty when the server could not be reached or closed the connection without an
    // answer (a second attempt reconnects).
    std::optional<ClientResponse> Get(const std::string& target, const Headers& headers = {});
    std::optional<ClientResponse> Post(const std::string& target, const Headers& headers, const std::string& body,
                                       const std::string& contentType);
    std::optional<ClientResponse> Send(const std::string& method, const std::string& target, const Headers& headers,
                                       const std::string& body);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace tallyra::http
