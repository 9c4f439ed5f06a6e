#pragma once
// The HTTP front of the program: serves the browser client's built files and routes the
// program's own endpoints. Only files under the client folder are served; the program
// and files folders never are.
//
// The server faces the internet, so every request is bounded before a handler sees it:
// the request line and headers (16 KB, and a deadline for the whole header), the body
// (each route's own limit, chunked bodies counted the same way, a deadline, and a minimum
// rate for large bodies), the number of connections (in total and per peer address) and
// the idle time of a kept-alive connection. A request cut off for coming too slowly is
// answered 408 and its connection closed, so the client knows it did not run. Bodies
// with a Content-Encoding are refused (415); Range is not served (the whole file, 200).
// The Host header must name this server (HostAllowed), and a POST must come from a page
// of the same origin. Sockets are waited on, read and written asynchronously by a pool
// of threads, which also run the handlers: a thread holds a request only while its
// handler runs, so slow or idle clients hold no thread.
//
// Handlers see only the types of this header; the engine stays inside WebServer.cpp.
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tallyra::http {

struct Request {
    std::string method;  // "GET", "POST", ...
    std::string path;    // the target without its query
    std::string query;
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;
    std::string remoteAddress;         // the socket's peer address
    std::vector<std::string> matches;  // the route pattern's groups, [0] the whole path

    // The first header of that name (compared without regard to case), or "".
    std::string Header(std::string_view name) const;
    bool HasHeader(std::string_view name) const;
};

struct Response {
    int status = 200;
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;

    // Replaces a header of the same name (Set-Cookie is added, never replaced).
    void SetHeader(std::string name, std::string value);
    std::string Header(std::string_view name) const;
    void SetContent(std::string content, std::string contentType);
};

// One part of a multipart/form-data body.
struct FormPart {
    std::string name, filename, content;
};
// The parts of a multipart/form-data request; empty when the body is not one.
std::optional<std::vector<FormPart>> ParseMultipart(const Request& req);

// A request whose answer may come later, from another thread (see PostAsync). Finish sends
// the response once; a call that is dropped unfinished answers 500.
class Call {
public:
    virtual ~Call() = default;
    Request request;
    Response response;
    virtual void Finish() = 0;
};

using Handler = std::function<void(const Request&, Response&)>;
using AsyncHandler = std::function<void(std::shared_ptr<Call>)>;
// Looks at a request's headers before any of its body is read or counted against the
// server's body budget (keep it quick); a response refuses the request there and then.
// maxBody comes in as the route's limit and may be lowered for this request.
using HeaderCheck = std::function<std::optional<Response>(const Request&, size_t& maxBody)>;

// Which names the server answers for: IP literals, "localhost", the machine's own host
// name and the names the program ini lists. Anything else may be a name an attacker has
// pointed at this machine (DNS rebinding).
struct HostRule {
    std::string ownName;             // the machine's host name ("" when unknown)
    std::vector<std::string> names;  // further names, lower case
};

// True when the Host header (a name or address with an optional port) names this server.
bool HostAllowed(std::string_view hostHeader, const HostRule& rule);
// The names of a comma-separated ini value, trimmed and lower-cased.
std::vector<std::string> HostList(std::string_view text);

struct WebServerOptions {
    std::filesystem::path clientFolder;   // built client: index.html, app.js, app.css, pictures
    std::filesystem::path picturesFolder; // button and menu pictures served as /imgs/NAME (the
                                          // file NAME.svg, .bmp, .png, .gif or .jpg); none when empty
    std::string pageTitle;                // put into index.html's %PAGE_TITLE%
    std::string host = "0.0.0.0";
    int port = 8077;
    // The threads that read, write and run handlers: as many handlers run at once, and
    // waiting clients take none. Half of them (at most one a core) each serve a share of
    // the connections; the others are lent to a share whose threads are all held up in
    // long handlers.
    int threads = 16;
    std::filesystem::path certFile, keyFile;  // TLS when both exist
    HostRule hosts;                       // ownName filled from the machine when empty
    // Further origins the page may show pictures from (the map's tile server), as page
    // policy sources ("https://tiles.example.com"); checked by the caller.
    std::vector<std::string> imageSources;

    size_t maxHeaderBytes = 16 * 1024;
    size_t defaultBodyBytes = 64 * 1024;  // for routes that name no limit
    // From the first byte to the header's end; a body within defaultBodyBytes has as long
    // again, from the header's end to its own.
    std::chrono::seconds headerTimeout{10};
    std::chrono::seconds idleTimeout{60};     // a kept-alive connection waiting for a request
    // A larger body (it holds a share of the body budget) must arrive at this rate on
    // average from its first second on: by any moment bodyGrace + n / rate after it began,
    // n bytes of it have come, or it is cut off.
    size_t minBodyBytesPerSecond = 16 * 1024;
    std::chrono::seconds bodyGrace{1};
    std::chrono::seconds writeTimeout{60};
    size_t maxConnections = 4096;
    size_t maxConnectionsPerAddress = 256;
    // Large bodies (uploads) being read or handled at once, all connections together:
    // beyond it a request is answered 503 before its body is read. One client address
    // holds at most its share of it (0: a quarter), so that a few clients cannot take the
    // whole budget from everyone else.
    size_t maxBodyBytesInFlight = 256 * 1024 * 1024;
    size_t maxBodyBytesPerAddress = 0;
};

class WebServer {
public:
    explicit WebServer(WebServerOptions options);
    ~WebServer();
    WebServer(const WebServer&) = delete;
    WebServer& operator=(const WebServer&) = delete;

    // Routes: the pattern is a regular expression matched against the whole path. The
    // handler runs on a thread of the pool. maxBody bounds the request's body (0: the default).
    void Get(std::string pattern, Handler handler);
    void Post(std::string pattern, Handler handler, size_t maxBody = 0);
    void PostAsync(std::string pattern, AsyncHandler handler, size_t maxBody = 0, HeaderCheck check = {});
    void GetAsync(std::string pattern, AsyncHandler handler);

    const WebServerOptions& options() const { return options_; }
    bool Tls() const;

    // Binds and serves until Stop(); false when the port cannot be bound.
    bool Listen();
    // Binds the port without serving yet (port 0: any free port); false when it cannot be
    // bound.
    bool Bind();
    // The bound port (after Bind).
    int Port() const;
    // Serves on a port bound by Bind() until Stop().
    void Serve();
    void Stop();
    bool IsRunning() const;
    size_t ConnectionCount() const;

    struct Impl;  // the engine, inside WebServer.cpp

private:
    std::unique_ptr<Impl> impl_;
    WebServerOptions options_;
};

// The Content-Type of a file by its extension ("application/octet-stream" when unknown).
const char* MimeType(const std::filesystem::path& file);

// True when a request path names a file inside the client folder: no "..", no
// backslash, no NUL, no hidden names. Returns the file or an empty path.
std::filesystem::path ResolveStaticPath(const std::filesystem::path& root, const std::string& requestPath);

// Headers every answer carries (Content-Security-Policy with the given page policy,
// nosniff, Referrer-Policy).
void SetSecurityHeaders(Response& res, std::string_view policy);

}  // namespace tallyra::http
